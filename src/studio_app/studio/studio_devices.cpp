// Devices and preview: listing and choosing the camera and microphone, opening them, the
// microphone meter and status, switching devices on air.
#include "studio_controller.h"

#include "prefs/studio_prefs.h"
#include "system/host_channel.h"

#include <QCoro/QCoroSignal>

namespace zo {

namespace {

QString noCameraText() {
    return StudioController::tr(
        "No encontramos ninguna cámara. Conectá una y tocá «Probar cámara».");
}

QString openFailedText() {
    return StudioController::tr(
        "No se pudo abrir la cámara o el micrófono. Revisá que ninguna otra app los esté "
        "usando y que Windows o macOS le den permiso a Zolvo Studio.");
}

// The level above which the microphone counts as hearing the seller.
constexpr double kHearingLevel = 0.004;

// A device step that throws has failed just like one that answers false.
QCoro::Task<bool> succeeded(QCoro::Task<bool> step) {
    try {
        co_return co_await std::move(step);
    } catch (...) {
        co_return false;
    }
}

} // namespace

QCoro::Task<> StudioController::refreshDevices() {
    QPointer<StudioController> self(this);
    co_await listDevices();
    if (!self || disposed_)
        co_return;
    if (!cameraId_ || !hasCamera(*cameraId_)) {
        cameraId_ =
            cameras_.isEmpty() ? std::nullopt : std::optional<QString>(cameras_.first().deviceId);
    }
    if (!microphoneId_ || !hasMicrophone(*microphoneId_)) {
        microphoneId_ = microphones_.isEmpty()
                            ? std::nullopt
                            : std::optional<QString>(microphones_.first().deviceId);
    }
    notify();
}

QCoro::Task<> StudioController::listDevices() {
    QPointer<StudioController> self(this);
    media::MediaDevices* media = platform_.media;
    if (!media) {
        cameras_.clear();
        microphones_.clear();
        co_return;
    }
    cameras_ = media->videoInputs();
    microphones_ = media->audioInputs();
    if (!microphones_.isEmpty() || micPermissionAsked_)
        co_return;
    // Opening a microphone once makes the system ask for permission and list its inputs.
    micPermissionAsked_ = true;
    try {
        std::unique_ptr<media::LocalAudioTrack> probe = co_await openMicrophone(std::nullopt);
        if (probe)
            probe->stop();
    } catch (...) {
        // Only the list matters here: a refusal leaves it empty, and the studio then shows
        // the microphone as missing.
    }
    if (!self || disposed_)
        co_return;
    microphones_ = media->audioInputs();
}

QCoro::Task<std::unique_ptr<media::LocalAudioTrack>>
StudioController::openMicrophone(std::optional<QString> deviceId) {
    if (!platform_.media)
        throw media::MediaError(QStringLiteral("no media layer"));
    media::MicrophoneOptions options;
    options.deviceId = deviceId.value_or(QString());
    options.echoCancellation = prefs_->echoCancellation();
    options.noiseSuppression = prefs_->noiseSuppression();
    options.autoGainControl = prefs_->autoGain();
    options.highpassFilter = options.noiseSuppression;
    co_return co_await platform_.media->openMicrophone(options);
}

QCoro::Task<> StudioController::openDevices() {
    if (phase_ == StudioPhase::onAir || disposed_)
        co_return;
    QPointer<StudioController> self(this);
    if (opening_) {
        // The latest choice wins: the running opening opens once more when it ends, so that
        // what the menus show is what is open. This call completes after that.
        reopenWanted_ = true;
        co_await qCoro(this, &StudioController::devicesOpened);
        co_return;
    }
    opening_ = true;
    do {
        reopenWanted_ = false;
        error_.reset();
        notify();
        const bool opened = co_await openCameraAndMic();
        if (!self || disposed_)
            co_return;
        if (!cameraTrack_)
            error_ = noCameraText();
        if (!opened)
            error_ = openFailedText();
    } while (reopenWanted_);
    opening_ = false;
    notify();
    Q_EMIT devicesOpened();
}

QCoro::Task<bool> StudioController::openCameraAndMic() {
    QPointer<StudioController> self(this);
    try {
        stopMicProbe();
        stopCameraAndMic();
        if (cameraId_ && platform_.media) {
            const CameraCaptureProfile profile =
                StudioProfile::camera(videoChoice(), *cameraId_, orientation_);
            const media::CameraOptions options{profile.deviceId, profile.size,
                                               profile.maxCaptureFramerate};
            std::unique_ptr<media::LocalVideoTrack> track =
                co_await platform_.media->openCamera(options);
            if (!self || disposed_) {
                track->stop();
                co_return false;
            }
            cameraTrack_ = std::move(track);
            if (!cameraOn_ || scene_ == Scene::pause)
                cameraTrack_->setMuted(true);
            applyCameraAutoLater();
        }
        if (microphoneId_ && platform_.media) {
            const QString id = *microphoneId_;
            std::unique_ptr<media::LocalAudioTrack> mic = co_await openMicrophone(id);
            if (!self || disposed_) {
                mic->stop();
                co_return false;
            }
            micTrack_ = std::move(mic);
            micProfile_ = StudioProfile::microphone(
                prefs_->autoGain(), id, prefs_->echoCancellation(), prefs_->noiseSuppression());
            // The track already listens to that device; making it the system's input as well
            // is a courtesy that may fail on its own.
            co_await succeeded(platform_.media->selectAudioInput(id));
            if (!self || disposed_)
                co_return false;
            if (micMuted_ && micTrack_)
                micTrack_->setMuted(true);
            startMicProbe();
        }
    } catch (...) {
        co_return false;
    }
    co_return true;
}

void StudioController::stopCameraAndMic() {
    if (cameraTrack_) {
        cameraTrack_->stop();
        cameraTrack_.reset();
    }
    if (micTrack_) {
        micTrack_->stop();
        micTrack_.reset();
    }
}

QCoro::Task<> StudioController::selectCamera(QString deviceId) {
    QPointer<StudioController> self(this);
    cameraId_ = deviceId;
    prefs_->setCameraId(deviceId);
    if (phase_ != StudioPhase::onAir || !cameraTrack_) {
        co_await openDevices();
        co_return;
    }
    const bool switched = co_await succeeded(cameraTrack_->switchDevice(deviceId));
    if (!self || disposed_)
        co_return;
    if (switched)
        applyCameraAutoLater();
    else
        error_ = tr("No se pudo cambiar a esa cámara.");
    notify();
}

QCoro::Task<> StudioController::selectMicrophone(QString deviceId) {
    QPointer<StudioController> self(this);
    microphoneId_ = deviceId;
    prefs_->setMicrophoneId(deviceId);
    if (phase_ != StudioPhase::onAir || !micTrack_) {
        co_await openDevices();
        co_return;
    }
    const bool switched =
        platform_.media && co_await succeeded(platform_.media->selectAudioInput(deviceId));
    if (!self || disposed_)
        co_return;
    if (switched) {
        stopMicProbe();
        startMicProbe();
    } else {
        error_ = tr("No se pudo cambiar a ese micrófono.");
    }
    notify();
}

QCoro::Task<> StudioController::setOrientation(StudioOrientation orientation) {
    if (phase_ == StudioPhase::onAir || orientation == orientation_)
        co_return;
    orientation_ = orientation;
    prefs_->setOrientation(orientationText(orientation));
    co_await openDevices();
}

void StudioController::toggleMirror() {
    mirrorPreview_ = !mirrorPreview_;
    prefs_->setMirror(mirrorPreview_);
    notify();
}

void StudioController::toggleSafeAreas() {
    safeAreas_ = !safeAreas_;
    prefs_->setSafeAreas(safeAreas_);
    notify();
}

void StudioController::toggleViewerPreview() {
    viewerPreview_ = !viewerPreview_;
    notify();
}

void StudioController::toggleCamera() {
    cameraOn_ = !cameraOn_;
    // The pause keeps the camera hidden; leaving it shows the camera again when it is on.
    if (cameraTrack_ && scene_ != Scene::pause)
        cameraTrack_->setMuted(!cameraOn_);
    notify();
}

void StudioController::setMonitoring(bool on) {
    prefs_->setMonitoring(on);
    if (micProbe_)
        micProbe_->setMonitor(on);
    notify();
}

QCoro::Task<bool> StudioController::applyCameraAuto() {
    const std::optional<media::MediaDeviceInfo> chosen = camera();
    if (!chosen || !platform_.messenger)
        co_return false;
    co_return co_await setCameraAuto(platform_.messenger, chosen->label, *prefs_);
}

void StudioController::applyCameraAutoLater() {
    applyCameraAuto();
}

QCoro::Task<StudioController::Outcome> StudioController::applyVideoSettings() {
    if (phase_ == StudioPhase::onAir)
        co_return tr("Se aplica en tu próximo vivo: el que está al aire sigue igual.");
    QPointer<StudioController> self(this);
    co_await openDevices();
    if (!self || disposed_)
        co_return std::nullopt;
    // Without an open camera the settings are not in use: say why.
    if (!cameraTrack_)
        co_return error_;
    co_return std::nullopt;
}

QCoro::Task<StudioController::Outcome> StudioController::applyAudioSettings() {
    if (phase_ == StudioPhase::onAir)
        co_return tr("Se aplica en tu próximo vivo: el micrófono al aire sigue igual.");
    QPointer<StudioController> self(this);
    co_await openDevices();
    if (!self || disposed_)
        co_return std::nullopt;
    // A chosen microphone that did not open does not use them either.
    if (microphoneId_ && !micTrack_)
        co_return error_;
    co_return std::nullopt;
}

// The microphone meter and status.

void StudioController::startMicProbe() {
    if (!micTrack_)
        return;
    if (platform_.media) {
        micProbe_ = platform_.media->startLevelProbe(*micTrack_, prefs_->monitoring());
        if (micProbe_) {
            connect(micProbe_.get(), &media::LevelProbe::level, this,
                    &StudioController::onMicLevel);
        }
    }
    micStatusTimer_.start();
}

void StudioController::stopMicProbe() {
    micStatusTimer_.stop();
    if (micProbe_) {
        micProbe_->stop();
        micProbe_.reset();
    }
    micLevel_.set(0);
    lastHeardAt_.reset();
}

void StudioController::onMicLevel(double level) {
    micLevel_.set(micMuted_ ? 0.0 : meterLevel(level, mix_.micDb()));
    if (micMuted_ || level <= kHearingLevel)
        return;
    const bool wasHearing = micStatus() == MicStatus::hearing;
    lastHeardAt_ = now();
    if (!wasHearing) {
        lastMicStatus_ = MicStatus::hearing;
        notify();
    }
}

void StudioController::onMicStatusTick() {
    const MicStatus status = micStatus();
    if (status == lastMicStatus_)
        return;
    lastMicStatus_ = status;
    notify();
}

} // namespace zo
