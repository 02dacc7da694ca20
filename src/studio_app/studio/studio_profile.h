// The stream-quality preferences turned into capture and publishing parameters for the
// camera, the microphone and the shared screen. Plain values; the room client maps them
// onto its own options.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace zo {

class StudioPrefs;

enum class StudioOrientation { vertical, horizontal };

// "horizontal" is horizontal; anything else, the default "vertical" included, is vertical.
StudioOrientation orientationFromText(const QString& text);
QString orientationText(StudioOrientation orientation);

// Short side S → long side S·16/9 rounded; vertical is S wide, horizontal S high.
QSize pictureSize(int shortSide, StudioOrientation orientation);

// "h264", "vp8" and "vp9" as given; anything else, "auto" included, is "vp8".
QString codecFor(const QString& codec);

// The stream-quality choice, as the preferences of the same names hold it.
struct VideoChoice {
    int resolution = 1080; // short side of the picture, pixels
    int fps = 30;
    int bitrateKbps = 4500;
    QString codec = QStringLiteral("auto");
    bool lowBandwidth = true;
    bool stability = true;

    static VideoChoice fromPrefs(const StudioPrefs& prefs);
    friend bool operator==(const VideoChoice&, const VideoChoice&) = default;
};

struct VideoEncoding {
    int maxFramerate = 0;
    qint64 maxBitrate = 0; // bit/s
    friend bool operator==(const VideoEncoding&, const VideoEncoding&) = default;
};

// One lower simulcast layer; the top layer is the track's own encoding.
struct VideoLayer {
    QSize size;
    VideoEncoding encoding;
    friend bool operator==(const VideoLayer&, const VideoLayer&) = default;
};

enum class Degradation { maintainFramerate, balanced, maintainResolution };

struct CameraCaptureProfile {
    QString deviceId;
    QSize size;
    VideoEncoding encoding;
    int maxCaptureFramerate = 0;
    bool frontFacing = true;
    bool autoFocus = true;    // focus mode
    bool autoExposure = true; // exposure mode
    bool stopCaptureOnMute = false;
};

struct VideoPublishProfile {
    QString name; // empty: the room client's default name for the source
    QString codec;
    VideoEncoding encoding;
    bool simulcast = false;
    QList<VideoLayer> layers; // low to high
    QString backupCodec;      // empty: none
    Degradation degradation = Degradation::balanced;
};

struct AudioPublishProfile {
    QString name;
    qint64 maxBitrate = 0; // bit/s
    bool dtx = false;      // discontinuous transmission
    bool red = true;       // redundant audio encoding
    bool preConnectBuffer = false;
};

struct MicrophoneCaptureProfile {
    QString deviceId;
    bool echoCancellation = false;
    bool noiseSuppression = false;
    bool autoGainControl = false;
    bool highPassFilter = false;
    bool typingNoiseDetection = false;
    bool voiceIsolation = false;
    bool autoProcessing = true; // the platform's processing modes left on automatic
};

namespace StudioProfile {

CameraCaptureProfile camera(const VideoChoice& choice, const QString& deviceId,
                            StudioOrientation orientation);
VideoPublishProfile video(StudioOrientation orientation, const VideoChoice& choice);
VideoPublishProfile screen(const VideoChoice& choice);
// Studio audio: music-grade publishing, chosen when noise suppression and automatic gain
// are both off.
AudioPublishProfile audio(bool studioAudio);
MicrophoneCaptureProfile microphone(bool autoGain, const QString& deviceId, bool echoCancellation,
                                    bool noiseSuppression);

} // namespace StudioProfile

} // namespace zo
