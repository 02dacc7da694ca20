/*
 * Finds the video capture nodes under /dev and offers each as a CameraDevice whose properties are
 * read and set through V4L2 controls. DevSystem opens the nodes and wraps each descriptor in a
 * DevHandle; V4l2CameraEnumerator moves these nodes into V4l2Camera objects, which then own them.
 * V4l2Camera only translates between camera properties and control ids, and reaches the device
 * solely through the V4l2Handle interface. A descriptor stays open as long as its camera object
 * lives.
 */
#include "linux/v4l2_cameras.h"

#include "common/system_channel.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zo::host {

namespace {

// Each property is an automatic switch plus the manual value it leaves in force.
struct ControlPair {
    std::uint32_t automatic;
    std::uint32_t value;
};

// Exposure is the odd one out: its automatic control is a menu of modes, while the other three are
// on/off switches. automaticSetting and manualSetting hide that difference.
ControlPair controlsOf(CameraProperty property) {
    switch (property) {
    case CameraProperty::focus:
        return {V4L2_CID_FOCUS_AUTO, V4L2_CID_FOCUS_ABSOLUTE};
    case CameraProperty::exposure:
        return {V4L2_CID_EXPOSURE_AUTO, V4L2_CID_EXPOSURE_ABSOLUTE};
    case CameraProperty::whiteBalance:
        return {V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CID_WHITE_BALANCE_TEMPERATURE};
    case CameraProperty::gain:
        return {V4L2_CID_AUTOGAIN, V4L2_CID_GAIN};
    }
    // Reached only by a value outside the four cases; both ids are then 0.
    return {};
}

// One camera over an open node. Apart from friendlyName and bind, the methods use the handle
// without a check, so bind must have returned true first.
class V4l2Camera : public CameraDevice {
public:
    explicit V4l2Camera(V4l2Node node)
        : m_node(std::move(node)) {}

    std::optional<std::string> friendlyName() override { return m_node.card; }
    // The node was already opened during enumeration, so there is nothing left to do but confirm
    // the handle.
    bool bind() override { return m_node.handle != nullptr; }
    // V4L2 has no such grouping of controls; a group counts as present when at least one of its
    // two properties is offered.
    bool hasCameraControl() override {
        return offers(CameraProperty::focus) || offers(CameraProperty::exposure);
    }
    bool hasVideoAmplifier() override {
        return offers(CameraProperty::whiteBalance) || offers(CameraProperty::gain);
    }

    std::optional<PropertyRange> range(CameraProperty property) override {
        const ControlPair ids = controlsOf(property);
        const auto automatic = m_node.handle->queryControl(ids.automatic);
        const auto value = m_node.handle->queryControl(ids.value);
        // One of the two controls is enough: a camera may have a switch without a manual value, or
        // a value without a switch. In the first case the numbers keep their defaults.
        if (!automatic && !value)
            return std::nullopt;
        PropertyRange range;
        if (value)
            range = {value->minimum, value->maximum, value->step, value->defaultValue, false};
        // Automatic needs three things: the switch exists, the driver has not disabled it, and
        // there is a setting that turns it on. An exposure menu with only manual modes fails the
        // last one.
        range.canBeAutomatic = automatic && !automatic->disabled && automaticSetting(property);
        return range;
    }

    std::optional<std::int64_t> current(CameraProperty property) override {
        return m_node.handle->getControl(controlsOf(property).value);
    }

    // With automatic set, value is ignored and only the switch is written. Otherwise the switch
    // goes to manual first and the value follows, because a driver may refuse or ignore a manual
    // value while its automatic is running. If the switch fails, the value is not written.
    bool set(CameraProperty property, std::int64_t value, bool automatic) override {
        const ControlPair ids = controlsOf(property);
        const bool hasSwitch = m_node.handle->queryControl(ids.automatic).has_value();
        if (automatic) {
            const auto on = automaticSetting(property);
            return on && m_node.handle->setControl(ids.automatic, *on);
        }
        bool ok = true;
        if (hasSwitch)
            ok = m_node.handle->setControl(ids.automatic, manualSetting(property));
        // Manual at the position the camera had, so switching over does not jump.
        if (ok && m_node.handle->queryControl(ids.value))
            ok = m_node.handle->setControl(ids.value, std::int32_t(value));
        return ok;
    }

private:
    bool offers(CameraProperty property) {
        const ControlPair ids = controlsOf(property);
        return m_node.handle->queryControl(ids.automatic) || m_node.handle->queryControl(ids.value);
    }

    // Exposure is a menu; many webcams offer aperture priority as their only automatic mode.
    std::optional<std::int32_t> automaticSetting(CameraProperty property) {
        if (property != CameraProperty::exposure)
            return 1;
        // Full automatic is preferred; aperture priority is taken only when the menu lacks it.
        // With neither, range reports no automatic and set refuses it.
        if (m_node.handle->menuHasItem(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO))
            return V4L2_EXPOSURE_AUTO;
        if (m_node.handle->menuHasItem(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY))
            return V4L2_EXPOSURE_APERTURE_PRIORITY;
        return std::nullopt;
    }

    // For exposure 0 would select the full automatic mode, so manual needs its own menu value; the
    // plain switches are off at 0.
    static std::int32_t manualSetting(CameraProperty property) {
        return property == CameraProperty::exposure ? V4L2_EXPOSURE_MANUAL : 0;
    }

    V4l2Node m_node;
};

// Repeats a call that a signal interrupted, so that EINTR is not mistaken for a control the device
// lacks. Other errors are returned as -1 with errno set.
int xioctl(int fd, unsigned long request, void* arg) {
    int result;
    do {
        result = ioctl(fd, request, arg);
    } while (result == -1 && errno == EINTR);
    return result;
}

// Owns the descriptor and closes it on destruction, so no one else may close it after it has been
// handed over.
class DevHandle : public V4l2Handle {
public:
    explicit DevHandle(int fd)
        : m_fd(fd) {}
    ~DevHandle() override { ::close(m_fd); }

    // Nothing when the driver rejects the id, which is how a missing control shows. A disabled
    // control still gives a result, with the flag set.
    std::optional<V4l2ControlInfo> queryControl(std::uint32_t id) override {
        v4l2_queryctrl query{};
        query.id = id;
        if (xioctl(m_fd, VIDIOC_QUERYCTRL, &query) != 0)
            return std::nullopt;
        return V4l2ControlInfo{query.minimum, query.maximum, query.step, query.default_value,
                               (query.flags & V4L2_CTRL_FLAG_DISABLED) != 0};
    }
    // The driver refuses an index it does not support, so success alone answers the question; the
    // item's name is not used.
    bool menuHasItem(std::uint32_t id, std::uint32_t index) override {
        v4l2_querymenu menu{};
        menu.id = id;
        menu.index = index;
        return xioctl(m_fd, VIDIOC_QUERYMENU, &menu) == 0;
    }
    std::optional<std::int32_t> getControl(std::uint32_t id) override {
        v4l2_control control{};
        control.id = id;
        if (xioctl(m_fd, VIDIOC_G_CTRL, &control) != 0)
            return std::nullopt;
        return control.value;
    }
    bool setControl(std::uint32_t id, std::int32_t value) override {
        v4l2_control control{};
        control.id = id;
        control.value = value;
        return xioctl(m_fd, VIDIOC_S_CTRL, &control) == 0;
    }

private:
    int m_fd;
};

class DevSystem : public V4l2System {
public:
    std::optional<std::vector<V4l2Node>> captureNodes() override {
        std::error_code error;
        std::filesystem::directory_iterator dir("/dev", error);
        if (error)
            return std::nullopt;
        // The number is kept beside the path so that sorting is numeric: video2 comes before
        // video10, which a sort by name would reverse.
        std::vector<std::pair<int, std::string>> paths;
        for (const auto& entry : dir) {
            const std::string name = entry.path().filename().string();
            // Skips names that do not start with "video" and the bare word itself, which has no
            // digits to convert.
            if (name.rfind("video", 0) != 0 || name.size() == 5)
                continue;
            const std::string digits = name.substr(5);
            if (!std::all_of(digits.begin(), digits.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            paths.emplace_back(std::stoi(digits), entry.path().string());
        }
        std::sort(paths.begin(), paths.end());
        std::vector<V4l2Node> nodes;
        for (const auto& [number, path] : paths) {
            // A node that cannot be opened, for instance for lack of permission, is left out and
            // does not fail the whole list. O_CLOEXEC keeps the descriptor out of programs started
            // later.
            const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            v4l2_capability caps{};
            if (xioctl(fd, VIDIOC_QUERYCAP, &caps) != 0) {
                ::close(fd);
                continue;
            }
            // capabilities covers the whole device, device_caps only the node that was opened. A
            // camera's metadata node can therefore show capture in the first but not in the
            // second, and must not be listed as a camera.
            const std::uint32_t deviceCaps =
                (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
            if (!(deviceCaps & V4L2_CAP_VIDEO_CAPTURE)) {
                ::close(fd);
                continue;
            }
            // The name sits in a fixed-size array, so the length search is bounded by that size.
            const auto* card = reinterpret_cast<const char*>(caps.card);
            nodes.push_back({std::string(card, strnlen(card, sizeof(caps.card))),
                             std::make_unique<DevHandle>(fd)});
        }
        return nodes;
    }
};

} // namespace

V4l2CameraEnumerator::V4l2CameraEnumerator(std::unique_ptr<V4l2System> system)
    : m_system(std::move(system)) {}

// Nothing means that the device list could not be read; an empty list means that it was read and
// held no usable camera.
std::optional<std::vector<std::unique_ptr<CameraDevice>>> V4l2CameraEnumerator::devices() {
    auto nodes = m_system->captureNodes();
    if (!nodes)
        return std::nullopt;
    std::vector<std::unique_ptr<CameraDevice>> cameras;
    for (auto& node : *nodes)
        cameras.push_back(std::make_unique<V4l2Camera>(std::move(node)));
    return cameras;
}

std::unique_ptr<V4l2System> createDevV4l2System() {
    return std::make_unique<DevSystem>();
}

std::unique_ptr<CameraEnumerator> createCameraEnumerator() {
    return std::make_unique<V4l2CameraEnumerator>(createDevV4l2System());
}

} // namespace zo::host
