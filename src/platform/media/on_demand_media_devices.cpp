#include "media/on_demand_media_devices.h"

#include <cstdio>

namespace zo::media {

namespace {

class OnDemandMediaDevices final : public MediaDevices {
public:
    OnDemandMediaDevices(StartDevices start, QObject* parent)
        : MediaDevices(parent)
        , m_start(std::move(start)) {}

    QList<MediaDeviceInfo> videoInputs() const override {
        MediaDevices* d = devices();
        return d ? d->videoInputs() : QList<MediaDeviceInfo>();
    }
    QList<MediaDeviceInfo> audioInputs() const override {
        MediaDevices* d = devices();
        return d ? d->audioInputs() : QList<MediaDeviceInfo>();
    }
    // Failures surface when the returned task is awaited, as with the real devices.
    QCoro::Task<std::unique_ptr<LocalVideoTrack>> openCamera(CameraOptions options) override {
        co_return co_await started().openCamera(std::move(options));
    }
    QCoro::Task<std::unique_ptr<LocalAudioTrack>>
    openMicrophone(MicrophoneOptions options) override {
        co_return co_await started().openMicrophone(std::move(options));
    }
    QCoro::Task<bool> selectAudioInput(QString deviceId) override {
        // A failed start answers false here instead of throwing, the same result as for an input
        // that is not listed.
        if (MediaDevices* d = devices())
            co_return co_await d->selectAudioInput(std::move(deviceId));
        co_return false;
    }
    QString selectedAudioInput() const override {
        MediaDevices* d = devices();
        return d ? d->selectedAudioInput() : QString();
    }
    QCoro::Task<QList<CaptureSource>> captureSources() override {
        co_return co_await started().captureSources();
    }
    QCoro::Task<DisplayMedia> openDisplayMedia(DisplayMediaOptions options) override {
        co_return co_await started().openDisplayMedia(std::move(options));
    }
    // Null therefore has two causes: the track has ended, or the devices could not start.
    std::unique_ptr<LevelProbe> startLevelProbe(LocalAudioTrack& track, bool monitor) override {
        MediaDevices* d = devices();
        return d ? d->startLevelProbe(track, monitor) : nullptr;
    }

private:
    // Null when the devices could not start.
    MediaDevices* devices() const {
        // A kept failure text blocks another attempt, so later calls neither rerun m_start nor log
        // again.
        if (!m_devices && m_failure.isEmpty()) {
            try {
                m_devices = m_start();
                if (!m_devices)
                    throw MediaError(QStringLiteral("no media devices"));
                // Relays the signal, so listeners connect to this object and may do so before the
                // real devices exist.
                connect(m_devices.get(), &MediaDevices::devicesChanged, this,
                        &MediaDevices::devicesChanged);
            } catch (const MediaError& error) {
                m_failure = error.message();
                std::fprintf(stderr, "zolvo_studio: media devices unavailable: %s\n",
                             qPrintable(m_failure));
            }
        }
        return m_devices.get();
    }
    // The reference stays valid as long as this object, since m_devices is never reset once
    // filled.
    MediaDevices& started() const {
        MediaDevices* d = devices();
        if (!d)
            throw MediaError(m_failure);
        return *d;
    }

    StartDevices m_start;
    // Mutable because const queries such as videoInputs() may trigger the start.
    mutable std::unique_ptr<MediaDevices> m_devices;
    mutable QString m_failure;
};

} // namespace

std::unique_ptr<MediaDevices> createOnDemandMediaDevices(StartDevices start, QObject* parent) {
    return std::make_unique<OnDemandMediaDevices>(std::move(start), parent);
}

} // namespace zo::media
