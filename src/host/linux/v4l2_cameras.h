// Camera automatics through Video4Linux2 controls. The device access sits behind V4l2System
// so that the mapping can be tested without a camera.
#pragma once

#include "common/camera_controls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zo::host {

struct V4l2ControlInfo {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 0;
    std::int32_t defaultValue = 0;
    bool disabled = false;
};

class V4l2Handle {
public:
    virtual ~V4l2Handle() = default;
    virtual std::optional<V4l2ControlInfo> queryControl(std::uint32_t id) = 0;
    virtual bool menuHasItem(std::uint32_t id, std::uint32_t index) = 0;
    virtual std::optional<std::int32_t> getControl(std::uint32_t id) = 0;
    virtual bool setControl(std::uint32_t id, std::int32_t value) = 0;
};

struct V4l2Node {
    std::string card; // the device's name
    std::unique_ptr<V4l2Handle> handle;
};

class V4l2System {
public:
    virtual ~V4l2System() = default;
    // Video capture nodes in /dev order; nothing when the device list cannot be read.
    virtual std::optional<std::vector<V4l2Node>> captureNodes() = 0;
};

class V4l2CameraEnumerator : public CameraEnumerator {
public:
    explicit V4l2CameraEnumerator(std::unique_ptr<V4l2System> system);
    std::optional<std::vector<std::unique_ptr<CameraDevice>>> devices() override;

private:
    std::unique_ptr<V4l2System> m_system;
};

std::unique_ptr<V4l2System> createDevV4l2System();

} // namespace zo::host
