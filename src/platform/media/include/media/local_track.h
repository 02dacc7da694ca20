// Local audio and video tracks: open captures that the studio previews, meters and publishes.
#pragma once

#include "media/types.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zo::media {

enum class TrackKind { audio, video };
enum class TrackSource { camera, microphone, screenShare, screenShareAudio };

class LocalTrack : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Unique within the process, stable for the track's life.
    virtual QString id() const = 0;
    virtual TrackKind kind() const = 0;
    virtual TrackSource source() const = 0;
    virtual QString deviceId() const = 0;
    virtual QString label() const = 0;

    // A muted track keeps capturing (so unmuting is instant) but hands nothing on: publishers
    // send nothing and meters read nothing.
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;

    // Stops capturing for good; the track stays an empty shell until destroyed.
    virtual void stop() = 0;
    virtual bool isEnded() const = 0;

Q_SIGNALS:
    void mutedChanged(bool muted);
    // The capture stopped: stop() was called, or the device went away or failed.
    void ended();
};

class LocalVideoTrack : public LocalTrack {
    Q_OBJECT
public:
    using LocalTrack::LocalTrack;

    TrackKind kind() const override { return TrackKind::video; }
    virtual QSize size() const = 0;
    virtual int frameRate() const = 0;

    // Changes the delivered size and frame rate while capturing.
    virtual bool setCaptureFormat(QSize size, int frameRate) = 0;
    // Moves the running track to another device; publications follow without renegotiation.
    virtual QCoro::Task<bool> switchDevice(QString deviceId) = 0;

    // The latest frame at full size, or a null image when none has arrived yet.
    virtual QCoro::Task<QImage> captureFrame() = 0;

    // Preview frames fitted into maxSize arrive through previewFrame; an empty size stops them.
    virtual void setPreviewSize(QSize maxSize) = 0;

Q_SIGNALS:
    void previewFrame(const QImage& frame);
};

class LocalAudioTrack : public LocalTrack {
    Q_OBJECT
public:
    using LocalTrack::LocalTrack;

    TrackKind kind() const override { return TrackKind::audio; }
    // The processing asked for when opening.
    virtual MicrophoneOptions options() const = 0;
    // Moves the running track to another input device.
    virtual QCoro::Task<bool> switchDevice(QString deviceId) = 0;
};

} // namespace zo::media
