// The media layer as the studio sees it: device lists and their changes, opening cameras,
// microphones and display captures, the audio input, level probes.
#pragma once

#include "media/level_probe.h"
#include "media/local_track.h"
#include "media/types.h"

#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>

namespace zo::media {

// What a display capture gives: a screen or window picture, the computer's sound, or both.
// A part that was asked for but could not be captured is null.
struct DisplayMedia {
    std::unique_ptr<LocalVideoTrack> video;
    std::unique_ptr<LocalAudioTrack> audio;
};

class MediaDevices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<MediaDeviceInfo> videoInputs() const = 0;
    virtual QList<MediaDeviceInfo> audioInputs() const = 0;

    // Each throws MediaError when the device cannot be opened; they complete once the first
    // frame or sound has arrived.
    virtual QCoro::Task<std::unique_ptr<LocalVideoTrack>> openCamera(CameraOptions options) = 0;
    virtual QCoro::Task<std::unique_ptr<LocalAudioTrack>>
    openMicrophone(MicrophoneOptions options) = 0;

    // The input that microphones without a device id open, and that open microphone tracks
    // move to. False when no such input is listed.
    virtual QCoro::Task<bool> selectAudioInput(QString deviceId) = 0;
    virtual QString selectedAudioInput() const = 0;

    // Screens and windows that can be captured, with thumbnails. Throws MediaError when the
    // desktop cannot be read at all.
    virtual QCoro::Task<QList<CaptureSource>> captureSources() = 0;
    // Throws MediaError when nothing that was asked for could be captured.
    virtual QCoro::Task<DisplayMedia> openDisplayMedia(DisplayMediaOptions options) = 0;

    // Null when the track has ended.
    virtual std::unique_ptr<LevelProbe> startLevelProbe(LocalAudioTrack& track,
                                                        bool monitor = false) = 0;

Q_SIGNALS:
    // A device was plugged in or removed; read the lists again.
    void devicesChanged();
};

} // namespace zo::media
