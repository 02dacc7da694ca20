// Cameras made of plain data, recording what the channel asks of them.
#pragma once

#include "common/camera_controls.h"

#include <map>

namespace zo::host::testing {

// The defaults describe a property that exists and accepts every setting. Default 10 and current
// 42 differ so that a logged value shows which of the two was used.
struct FakeProperty {
    bool present = true;
    bool canBeAutomatic = true;
    std::int64_t defaultValue = 10;
    std::optional<std::int64_t> currentValue = 42;
    bool accepts = true;
};

struct SetCall {
    std::string device;
    CameraProperty property;
    std::int64_t value;
    bool automatic;
};

struct FakeCameraSpec {
    // Without a value the device reports no name at all, which differs from reporting an empty
    // one.
    std::optional<std::string> name;
    bool binds = true;
    bool cameraControl = true;
    bool videoAmplifier = true;
    std::map<CameraProperty, FakeProperty> properties{{CameraProperty::focus, {}},
                                                      {CameraProperty::exposure, {}},
                                                      {CameraProperty::whiteBalance, {}},
                                                      {CameraProperty::gain, {}}};
};

class FakeCamera : public CameraDevice {
public:
    // The log is borrowed and must outlive the camera.
    FakeCamera(FakeCameraSpec spec, std::vector<SetCall>* log)
        : m_spec(std::move(spec))
        , m_log(log) {}
    std::optional<std::string> friendlyName() override { return m_spec.name; }
    bool bind() override { return m_spec.binds; }
    bool hasCameraControl() override { return m_spec.cameraControl; }
    bool hasVideoAmplifier() override { return m_spec.videoAmplifier; }
    std::optional<PropertyRange> range(CameraProperty p) override {
        // operator[] adds a default entry for a missing key, so erasing a property does not remove
        // it; set present to false instead.
        const auto& prop = m_spec.properties[p];
        if (!prop.present)
            return std::nullopt;
        return PropertyRange{0, 100, 1, prop.defaultValue, prop.canBeAutomatic};
    }
    std::optional<std::int64_t> current(CameraProperty p) override {
        return m_spec.properties[p].currentValue;
    }
    bool set(CameraProperty p, std::int64_t value, bool automatic) override {
        // Logged before the answer is known, so refused settings appear too. A nameless device is
        // logged as "".
        m_log->push_back({m_spec.name.value_or(""), p, value, automatic});
        return m_spec.properties[p].accepts;
    }

private:
    FakeCameraSpec m_spec;
    std::vector<SetCall>* m_log;
};

class FakeEnumerator : public CameraEnumerator {
public:
    std::vector<FakeCameraSpec> specs;
    bool fails = false;
    std::vector<SetCall> log;
    // Builds new cameras from copies of the specs on each call, all writing to this object's log,
    // so none may outlive it. No specs gives an empty list, while a failure gives no list.
    std::optional<std::vector<std::unique_ptr<CameraDevice>>> devices() override {
        if (fails)
            return std::nullopt;
        std::vector<std::unique_ptr<CameraDevice>> out;
        for (const auto& spec : specs)
            out.push_back(std::make_unique<FakeCamera>(spec, &log));
        return out;
    }
};

} // namespace zo::host::testing
