// Cameras as the "cameraAuto" method sees them: a list of devices with friendly names, each
// offering up to four properties that switch between automatic and manual.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zo::host {

enum class CameraProperty { focus, exposure, whiteBalance, gain };

struct PropertyRange {
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::int64_t step = 0;
    std::int64_t defaultValue = 0;
    bool canBeAutomatic = false;
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    // UTF-8; nothing when the name cannot be read.
    virtual std::optional<std::string> friendlyName() = 0;
    // Opens the device for control; false when that fails.
    virtual bool bind() = 0;
    // Whether the device offers the interface that carries focus and exposure, and the one
    // that carries white balance and gain.
    virtual bool hasCameraControl() = 0;
    virtual bool hasVideoAmplifier() = 0;
    virtual std::optional<PropertyRange> range(CameraProperty property) = 0;
    virtual std::optional<std::int64_t> current(CameraProperty property) = 0;
    // True when the device accepts the value with the automatic or manual flag.
    virtual bool set(CameraProperty property, std::int64_t value, bool automatic) = 0;
};

class CameraEnumerator {
public:
    virtual ~CameraEnumerator() = default;
    // The video input devices in enumeration order; nothing when enumeration fails.
    virtual std::optional<std::vector<std::unique_ptr<CameraDevice>>> devices() = 0;
};

// The camera of `name` (matched by containment either way, ignoring letter case; an empty
// name matches the first named device) gets its automatics switched as asked. True when at
// least one property of a matched device was set.
bool applyCameraAutomatics(CameraEnumerator& cameras, const std::string& name, bool focus,
                           bool exposure);

// Lower-cases each UTF-16 code unit of a UTF-8 text (ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic letters), as the name matching compares them.
std::u16string lowerUtf16(const std::string& utf8);

} // namespace zo::host
