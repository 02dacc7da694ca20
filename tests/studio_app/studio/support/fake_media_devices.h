// A media layer without media: one camera and one microphone whose tracks open at once and
// deliver nothing, and a display capture of such tracks. Fast and free of GStreamer, for the
// controller's step tests that also run under the sanitizers.
#pragma once

#include "media/media_devices.h"

#include <memory>

namespace zo::test {

// Keeps what a capture layer would report in plain fields, so a test can open, mute, switch and
// stop tracks without hardware. The template base holds the state that both kinds of track share,
// and the video and audio classes add a size or a set of options. FakeMediaDevices builds a new
// track for each request, hands over its ownership and keeps no link to it, so later changes touch
// that track alone. No coroutine here awaits anything: QCoro starts a task eagerly, so the work is
// finished by the time the call returns.
template <typename Base>
class FakeTrack : public Base {
public:
    FakeTrack(media::TrackSource source, QString deviceId)
        : m_source(source)
        , m_deviceId(std::move(deviceId))
        , m_id(QStringLiteral("track-%1").arg(++lastId())) {}

    QString id() const override { return m_id; }
    media::TrackSource source() const override { return m_source; }
    QString deviceId() const override { return m_deviceId; }
    QString label() const override { return m_deviceId; }
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override { m_muted = muted; }
    void stop() override { m_ended = true; }
    bool isEnded() const override { return m_ended; }

private:
    // The static belongs to each instantiation of the template, so video and audio tracks are
    // numbered apart: the first of each kind is track-1. An id tells tracks apart only within its
    // kind.
    static int& lastId() {
        static int id = 0;
        return id;
    }

    media::TrackSource m_source;

protected:
    // Protected because switchDevice() in the subclasses overwrites it; label() then changes too,
    // since it returns the same string.
    QString m_deviceId;

private:
    QString m_id;
    bool m_muted = false;
    bool m_ended = false;
};

class FakeVideoTrack final : public FakeTrack<media::LocalVideoTrack> {
public:
    FakeVideoTrack(media::TrackSource source, QString deviceId, QSize size)
        : FakeTrack(source, std::move(deviceId))
        , m_size(size) {}

    QSize size() const override { return m_size; }
    int frameRate() const override { return 15; }
    // Accepts whatever size it is given and ignores the frame rate, which stays 15. After a change
    // to 640x360, size() and the next captureFrame() both give 640x360.
    bool setCaptureFormat(QSize size, int) override {
        m_size = size;
        return true;
    }
    QCoro::Task<bool> switchDevice(QString deviceId) override {
        m_deviceId = deviceId;
        co_return true;
    }
    QCoro::Task<QImage> captureFrame() override {
        // An empty or invalid m_size makes this a null image, on which fill() does nothing.
        QImage frame(m_size, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        co_return frame;
    }
    void setPreviewSize(QSize) override {}

private:
    QSize m_size;
};

class FakeAudioTrack final : public FakeTrack<media::LocalAudioTrack> {
public:
    // The base is initialised before m_options, so the device id is copied out before options is
    // moved from.
    FakeAudioTrack(media::TrackSource source, media::MicrophoneOptions options)
        : FakeTrack(source, options.deviceId)
        , m_options(std::move(options)) {}

    media::MicrophoneOptions options() const override { return m_options; }
    QCoro::Task<bool> switchDevice(QString deviceId) override {
        m_deviceId = deviceId;
        co_return true;
    }

private:
    media::MicrophoneOptions m_options;
};

class FakeMediaDevices final : public media::MediaDevices {
public:
    static inline const QString kCamera = QStringLiteral("fake:camera");
    static inline const QString kMicrophone = QStringLiteral("fake:microphone");

    QList<media::MediaDeviceInfo> videoInputs() const override {
        return {{kCamera, QStringLiteral("Cámara de prueba"), media::DeviceKind::videoInput}};
    }
    QList<media::MediaDeviceInfo> audioInputs() const override {
        return {
            {kMicrophone, QStringLiteral("Micrófono de prueba"), media::DeviceKind::audioInput}};
    }
    // The device id is not checked against kCamera: what the caller passes becomes the track's
    // deviceId() and label().
    QCoro::Task<std::unique_ptr<media::LocalVideoTrack>>
    openCamera(media::CameraOptions options) override {
        co_return std::make_unique<FakeVideoTrack>(media::TrackSource::camera, options.deviceId,
                                                   options.size);
    }
    QCoro::Task<std::unique_ptr<media::LocalAudioTrack>>
    openMicrophone(media::MicrophoneOptions options) override {
        co_return std::make_unique<FakeAudioTrack>(media::TrackSource::microphone, options);
    }
    // Recorded only for selectedAudioInput(); openMicrophone() goes by the options it receives.
    QCoro::Task<bool> selectAudioInput(QString deviceId) override {
        m_selected = deviceId;
        co_return true;
    }
    QString selectedAudioInput() const override { return m_selected; }
    QCoro::Task<QList<media::CaptureSource>> captureSources() override {
        co_return QList<media::CaptureSource>{{QStringLiteral("screen:0"),
                                               QStringLiteral("Pantalla 1"),
                                               media::CaptureSourceType::screen, QImage()}};
    }
    QCoro::Task<media::DisplayMedia> openDisplayMedia(media::DisplayMediaOptions options) override {
        media::DisplayMedia out;
        // Video and audio are filled in independently, each only on request. The video track takes
        // maxSize as its actual size, not as an upper bound.
        if (options.video) {
            out.video = std::make_unique<FakeVideoTrack>(media::TrackSource::screenShare,
                                                         options.sourceId, options.maxSize);
        }
        if (options.audio) {
            out.audio = std::make_unique<FakeAudioTrack>(media::TrackSource::screenShareAudio,
                                                         media::MicrophoneOptions{});
        }
        co_return out;
    }
    // There is no sound to measure, so the caller must cope with a null probe.
    std::unique_ptr<media::LevelProbe> startLevelProbe(media::LocalAudioTrack&, bool) override {
        return nullptr;
    }

private:
    // Empty until the first selectAudioInput().
    QString m_selected;
};

} // namespace zo::test
