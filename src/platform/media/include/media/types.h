// Plain values exchanged with the media layer: devices, capture options, capture sources.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <stdexcept>

namespace zo::media {

enum class DeviceKind { videoInput, audioInput };

struct MediaDeviceInfo {
    QString deviceId;
    QString label;
    DeviceKind kind = DeviceKind::videoInput;
    bool isVirtual = false;

    friend bool operator==(const MediaDeviceInfo&, const MediaDeviceInfo&) = default;
};

// How the media layer is set up. The virtual devices stand in for a camera and a microphone
// on machines without them (tests, demos, servers).
struct MediaOptions {
    bool virtualDevices = false;
    // A raw Y4M clip that the virtual camera plays in a loop instead of its test pattern.
    QString virtualCameraClip;

    // ZOLVO_VIRTUAL_DEVICES=1 turns the virtual devices on, ZOLVO_VIRTUAL_CAMERA_CLIP names a clip.
    static MediaOptions fromEnvironment();
};

inline MediaOptions MediaOptions::fromEnvironment() {
    MediaOptions options;
    const QByteArray flag = qgetenv("ZOLVO_VIRTUAL_DEVICES").trimmed().toLower();
    options.virtualDevices = !flag.isEmpty() && flag != "0" && flag != "false" && flag != "no";
    options.virtualCameraClip = QString::fromLocal8Bit(qgetenv("ZOLVO_VIRTUAL_CAMERA_CLIP"));
    return options;
}

struct CameraOptions {
    QString deviceId; // empty: the first camera
    QSize size{1080, 1920};
    int frameRate = 30;
};

// The recorded processing choices of a microphone track.
struct MicrophoneOptions {
    QString deviceId; // empty: the selected audio input, else the first microphone
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;
    bool highpassFilter = true;
};

struct DisplayMediaOptions {
    QString sourceId; // empty: the first screen
    bool video = true;
    double frameRate = 15.0;
    QSize maxSize{1920, 1080};
    bool audio = false; // the computer's sound: the default output's monitor
};

enum class CaptureSourceType { screen, window };

struct CaptureSource {
    QString id;
    QString name;
    CaptureSourceType type = CaptureSourceType::screen;
    QImage thumbnail; // 320 x 180, the source letterboxed inside
};

// A device or capture that could not be opened. The text is technical (for logs); callers
// show their own words to the seller.
class MediaError : public std::runtime_error {
public:
    explicit MediaError(const QString& what)
        : std::runtime_error(what.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace zo::media
