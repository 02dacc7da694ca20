// Cameras made of plain data, recording what the channel asks of them.
#pragma once

#include "common/camera_controls.h"

#include <map>

namespace zo::host::testing {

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
    FakeCamera(FakeCameraSpec spec, std::vector<SetCall>* log)
        : spec_(std::move(spec))
        , log_(log) {}
    std::optional<std::string> friendlyName() override { return spec_.name; }
    bool bind() override { return spec_.binds; }
    bool hasCameraControl() override { return spec_.cameraControl; }
    bool hasVideoAmplifier() override { return spec_.videoAmplifier; }
    std::optional<PropertyRange> range(CameraProperty p) override {
        const auto& prop = spec_.properties[p];
        if (!prop.present)
            return std::nullopt;
        return PropertyRange{0, 100, 1, prop.defaultValue, prop.canBeAutomatic};
    }
    std::optional<std::int64_t> current(CameraProperty p) override {
        return spec_.properties[p].currentValue;
    }
    bool set(CameraProperty p, std::int64_t value, bool automatic) override {
        log_->push_back({spec_.name.value_or(""), p, value, automatic});
        return spec_.properties[p].accepts;
    }

private:
    FakeCameraSpec spec_;
    std::vector<SetCall>* log_;
};

class FakeEnumerator : public CameraEnumerator {
public:
    std::vector<FakeCameraSpec> specs;
    bool fails = false;
    std::vector<SetCall> log;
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
