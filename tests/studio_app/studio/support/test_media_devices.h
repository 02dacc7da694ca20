// The real media layer with its virtual devices, with a few levers for tests: hide the
// cameras, make opening fail, list microphones only once one was opened (as systems do before
// permission), and a display capture made of the virtual devices (a screen picture and a
// computer sound without a desktop or a sound server).
#pragma once

#include "media/create_media_devices.h"
#include "media/media_devices.h"

#include <functional>
#include <memory>

namespace zo::test {

class TestMediaDevices : public media::MediaDevices {
    Q_OBJECT
public:
    explicit TestMediaDevices(QObject* parent = nullptr)
        : MediaDevices(parent) {
        media::MediaOptions options;
        options.virtualDevices = true;
        m_real = media::createMediaDevices(options);
        connect(m_real.get(), &MediaDevices::devicesChanged, this, &MediaDevices::devicesChanged);
    }

    // Levers.
    bool hideCameras = false;
    bool failCamera = false;
    // Microphones are listed only after one was opened.
    bool microphonesNeedPermission = false;
    bool displaySound = true;   // the computer's sound can be captured
    bool displayPicture = true; // screens can be captured
    int microphoneOpenings = 0;
    // Runs as a microphone starts opening: a test acts while the devices are still opening.
    std::function<void()> whileOpeningMicrophone;
    int displayOpenings = 0;
    media::CameraOptions lastCameraOptions;
    media::DisplayMediaOptions lastDisplayOptions;

    media::MediaDevices& real() { return *m_real; }
    void announceChange() { Q_EMIT devicesChanged(); }

    QList<media::MediaDeviceInfo> videoInputs() const override {
        return hideCameras ? QList<media::MediaDeviceInfo>() : m_real->videoInputs();
    }
    QList<media::MediaDeviceInfo> audioInputs() const override {
        if (microphonesNeedPermission && microphoneOpenings == 0)
            return {};
        return m_real->audioInputs();
    }
    QCoro::Task<std::unique_ptr<media::LocalVideoTrack>>
    openCamera(media::CameraOptions options) override {
        lastCameraOptions = options;
        if (failCamera || hideCameras)
            throw media::MediaError(QStringLiteral("camera busy"));
        co_return co_await m_real->openCamera(options);
    }
    QCoro::Task<std::unique_ptr<media::LocalAudioTrack>>
    openMicrophone(media::MicrophoneOptions options) override {
        ++microphoneOpenings;
        if (whileOpeningMicrophone)
            whileOpeningMicrophone();
        co_return co_await m_real->openMicrophone(options);
    }
    QCoro::Task<bool> selectAudioInput(QString deviceId) override {
        co_return co_await m_real->selectAudioInput(deviceId);
    }
    QString selectedAudioInput() const override { return m_real->selectedAudioInput(); }

    QCoro::Task<QList<media::CaptureSource>> captureSources() override {
        media::CaptureSource screen{QStringLiteral("screen:0"), QStringLiteral("Pantalla 1"),
                                    media::CaptureSourceType::screen, QImage()};
        media::CaptureSource window{QStringLiteral("window:7"), QStringLiteral("Planilla"),
                                    media::CaptureSourceType::window, QImage()};
        co_return QList<media::CaptureSource>{screen, window};
    }

    QCoro::Task<media::DisplayMedia> openDisplayMedia(media::DisplayMediaOptions options) override {
        ++displayOpenings;
        lastDisplayOptions = options;
        media::DisplayMedia out;
        if (options.video && displayPicture) {
            out.video = co_await m_real->openCamera(
                {QStringLiteral("zolvo:virtual-camera"), QSize(640, 360), 15});
        }
        if (options.audio && displaySound) {
            out.audio = co_await m_real->openMicrophone(
                {QStringLiteral("zolvo:virtual-microphone"), false, false, false, false});
        }
        if (!out.video && !out.audio)
            throw media::MediaError(QStringLiteral("nothing to capture"));
        co_return out;
    }

    std::unique_ptr<media::LevelProbe> startLevelProbe(media::LocalAudioTrack& track,
                                                       bool monitor) override {
        return m_real->startLevelProbe(track, monitor);
    }

private:
    std::unique_ptr<media::MediaDevices> m_real;
};

} // namespace zo::test
