/*
 * Switches a camera's focus, exposure, white balance and gain between automatic and manual,
 * finding the camera by name. The wanted name and the device's own are folded to lower-case UTF-16
 * before they are compared, and a matching device is bound before its properties are touched. A
 * match that cannot be bound or accepts no property does not end the search; the next device is
 * tried.
 */
#include "camera_controls.h"

namespace zo::host {

namespace {

char16_t lower(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    // Upper and lower case lie 32 apart in these blocks, so U+00C9 becomes U+00E9. The
    // multiplication sign U+00D7 sits among the Latin-1 capitals but has no lower case.
    if ((c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) ||
        (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) || (c >= 0x0410 && c <= 0x042F))
        return char16_t(c + 32);
    if (c >= 0x0400 && c <= 0x040F)
        return char16_t(c + 80);
    if (c >= 0x0100 && c <= 0x017F && c != 0x0130 && c != 0x0138 && c != 0x0149 && c != 0x017F) {
        // Latin Extended-A pairs: upper case at even code points, except 0x139-0x148 and
        // 0x179-0x17E where the upper case is odd.
        const bool oddUpper = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
        // U+0139 is odd inside an odd-upper range and becomes U+013A; U+0101 is odd outside one
        // and stays.
        if ((c % 2 == 1) == oddUpper)
            return char16_t(c + 1);
    }
    return c;
}

bool setOne(CameraDevice& device, CameraProperty property, bool automatic) {
    const auto range = device.range(property);
    if (!range)
        return false;
    if (automatic && !range->canBeAutomatic)
        return false;
    // The device takes a value together with the mode, so its present value is handed back, or the
    // default when that cannot be read.
    std::int64_t value = range->defaultValue;
    if (const auto now = device.current(property))
        value = *now;
    return device.set(property, value, automatic);
}

} // namespace

std::u16string lowerUtf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Stays U+FFFD for a stray continuation byte or a sequence cut off by the end of the text;
        // one byte is then consumed.
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
            cp = ((c & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) |
                 (utf8[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(lower(char16_t(cp)));
        }
    }
    return out;
}

bool applyCameraAutomatics(CameraEnumerator& cameras, const std::string& name, bool focus,
                           bool exposure) {
    auto devices = cameras.devices();
    if (!devices)
        return false;
    const std::u16string wanted = lowerUtf16(name);
    for (auto& device : *devices) {
        const auto friendly = device->friendlyName();
        if (!friendly)
            continue;
        const std::u16string have = lowerUtf16(*friendly);
        // An empty name is contained in any wanted name and would match every request.
        if (have.empty())
            continue;
        const bool matches =
            have.find(wanted) != std::u16string::npos || wanted.find(have) != std::u16string::npos;
        if (!matches || !device->bind())
            continue;
        bool anySet = false;
        if (device->hasCameraControl()) {
            anySet |= setOne(*device, CameraProperty::focus, focus);
            anySet |= setOne(*device, CameraProperty::exposure, exposure);
        }
        if (device->hasVideoAmplifier()) {
            // White balance and gain follow the exposure flag; the focus flag reaches focus alone.
            anySet |= setOne(*device, CameraProperty::whiteBalance, exposure);
            anySet |= setOne(*device, CameraProperty::gain, exposure);
        }
        if (anySet)
            return true;
    }
    return false;
}

} // namespace zo::host
