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

// Keeps a chosen device while it is still listed and otherwise takes the first one. With cameras A
// and B and a chosen C, the choice becomes A; with an empty list it becomes nullopt, and
// openCameraAndMic then skips that device. The fallback is not written to the preferences here.
QCoro::Task<> StudioController::refreshDevices() {
    QPointer<StudioController> self(this);
    co_await listDevices();
    // The QPointer turns null if the controller is destroyed while the coroutine is suspended. It
    // has to be tested first, because m_disposed is itself a member. The same check follows the
    // other awaits that go on to use members.
    if (!self || m_disposed)
        co_return;
    if (!m_cameraId || !hasCamera(*m_cameraId)) {
        m_cameraId =
            m_cameras.isEmpty() ? std::nullopt : std::optional<QString>(m_cameras.first().deviceId);
    }
    if (!m_microphoneId || !hasMicrophone(*m_microphoneId)) {
        m_microphoneId = m_microphones.isEmpty()
                             ? std::nullopt
                             : std::optional<QString>(m_microphones.first().deviceId);
    }
    notify();
}

QCoro::Task<> StudioController::listDevices() {
    QPointer<StudioController> self(this);
    media::MediaDevices* media = m_platform.media;
    if (!media) {
        m_cameras.clear();
        m_microphones.clear();
        co_return;
    }
    m_cameras = media->videoInputs();
    m_microphones = media->audioInputs();
    // The probe below runs only for an empty microphone list and only once per controller, so a
    // refusal does not bring the question back at each refresh.
    if (!m_microphones.isEmpty() || m_micPermissionAsked)
        co_return;
    // Opening a microphone once makes the system ask for permission and list its inputs.
    m_micPermissionAsked = true;
    try {
        std::unique_ptr<media::LocalAudioTrack> probe = co_await openMicrophone(std::nullopt);
        if (probe)
            probe->stop();
    } catch (...) {
        // Only the list matters here: a refusal leaves it empty, and the studio then shows
        // the microphone as missing.
    }
    if (!self || m_disposed)
        co_return;
    m_microphones = media->audioInputs();
}

// Throws when there is no media layer, and both callers catch it. The permission probe passes
// nullopt, so it asks for no particular device.
QCoro::Task<std::unique_ptr<media::LocalAudioTrack>>
StudioController::openMicrophone(std::optional<QString> deviceId) {
    if (!m_platform.media)
        throw media::MediaError(QStringLiteral("no media layer"));
    media::MicrophoneOptions options;
    options.deviceId = deviceId.value_or(QString());
    options.echoCancellation = m_prefs->echoCancellation();
    options.noiseSuppression = m_prefs->noiseSuppression();
    options.autoGainControl = m_prefs->autoGain();
    // The high-pass filter has no preference of its own: it is on exactly when noise suppression
    // is.
    options.highpassFilter = options.noiseSuppression;
    co_return co_await m_platform.media->openMicrophone(options);
}

// Only one opening runs at a time. If camera B is chosen while A is opening, the second call sets
// m_reopenWanted and waits; the loop goes round again, reads B from m_cameraId, and both calls
// finish after that.
QCoro::Task<> StudioController::openDevices() {
    if (m_phase == StudioPhase::onAir || m_disposed)
        co_return;
    QPointer<StudioController> self(this);
    if (m_opening) {
        // The latest choice wins: the running opening opens once more when it ends, so that
        // what the menus show is what is open. This call completes after that.
        m_reopenWanted = true;
        co_await qCoro(this, &StudioController::devicesOpened);
        co_return;
    }
    m_opening = true;
    do {
        // Cleared before the opening starts, so a request that arrives during the await is still
        // seen by the loop condition. Clearing it afterwards would lose that request.
        m_reopenWanted = false;
        m_error.reset();
        notify();
        const bool opened = co_await openCameraAndMic();
        if (!self || m_disposed)
            co_return;
        if (!m_cameraTrack)
            m_error = noCameraText();
        // Written last, so it wins when both apply: a camera that refuses to open leaves no track
        // and also answers false. With no camera chosen and a microphone that opened, the "no
        // camera" text stays.
        if (!opened)
            m_error = openFailedText();
    } while (m_reopenWanted);
    // Cleared before the signal, so the calls it wakes find the opening finished; goLive refuses
    // to start while this is set.
    m_opening = false;
    notify();
    Q_EMIT devicesOpened();
}

// Answers false when something throws or the controller goes away. A device that was not chosen is
// skipped and is no failure, so callers look at the tracks to know what is open. A camera that
// throws also keeps the microphone from being tried.
QCoro::Task<bool> StudioController::openCameraAndMic() {
    QPointer<StudioController> self(this);
    try {
        // The meter listens to m_micTrack, so it stops before that track is destroyed. The old
        // tracks are then stopped before new ones open, so a device is not requested again while
        // still held.
        stopMicProbe();
        stopCameraAndMic();
        if (m_cameraId && m_platform.media) {
            const CameraCaptureProfile profile =
                StudioProfile::camera(videoChoice(), *m_cameraId, m_orientation);
            const media::CameraOptions options{profile.deviceId, profile.size,
                                               profile.maxCaptureFramerate};
            std::unique_ptr<media::LocalVideoTrack> track =
                co_await m_platform.media->openCamera(options);
            // The new track still belongs to this coroutine, not to the controller, so it is
            // stopped here.
            if (!self || m_disposed) {
                track->stop();
                co_return false;
            }
            m_cameraTrack = std::move(track);
            if (!m_cameraOn || m_scene == Scene::pause)
                m_cameraTrack->setMuted(true);
            applyCameraAutoLater();
        }
        if (m_microphoneId && m_platform.media) {
            // Copied because selectMicrophone can change the member during the awaits; the track,
            // the profile and the system input must all speak of the same device.
            const QString id = *m_microphoneId;
            std::unique_ptr<media::LocalAudioTrack> mic = co_await openMicrophone(id);
            if (!self || m_disposed) {
                mic->stop();
                co_return false;
            }
            m_micTrack = std::move(mic);
            m_micProfile = StudioProfile::microphone(
                m_prefs->autoGain(), id, m_prefs->echoCancellation(), m_prefs->noiseSuppression());
            // The track already listens to that device; making it the system's input as well
            // is a courtesy that may fail on its own.
            co_await succeeded(m_platform.media->selectAudioInput(id));
            if (!self || m_disposed)
                co_return false;
            // The mute flag is read after the awaits, so a change made while the microphone was
            // opening counts.
            if (m_micMuted && m_micTrack)
                m_micTrack->setMuted(true);
            startMicProbe();
        }
    } catch (...) {
        co_return false;
    }
    co_return true;
}

void StudioController::stopCameraAndMic() {
    if (m_cameraTrack) {
        m_cameraTrack->stop();
        m_cameraTrack.reset();
    }
    if (m_micTrack) {
        m_micTrack->stop();
        m_micTrack.reset();
    }
}

// The choice is stored before it is tried, so it stays even when the switch fails. Off air the
// devices are reopened; on air the existing track changes device in place, because openDevices
// does nothing then.
QCoro::Task<> StudioController::selectCamera(QString deviceId) {
    QPointer<StudioController> self(this);
    m_cameraId = deviceId;
    m_prefs->setCameraId(deviceId);
    if (m_phase != StudioPhase::onAir || !m_cameraTrack) {
        co_await openDevices();
        co_return;
    }
    const bool switched = co_await succeeded(m_cameraTrack->switchDevice(deviceId));
    if (!self || m_disposed)
        co_return;
    if (switched)
        applyCameraAutoLater();
    else
        m_error = tr("No se pudo cambiar a esa cámara.");
    notify();
}

QCoro::Task<> StudioController::selectMicrophone(QString deviceId) {
    QPointer<StudioController> self(this);
    m_microphoneId = deviceId;
    m_prefs->setMicrophoneId(deviceId);
    if (m_phase != StudioPhase::onAir || !m_micTrack) {
        co_await openDevices();
        co_return;
    }
    const bool switched =
        m_platform.media && co_await succeeded(m_platform.media->selectAudioInput(deviceId));
    if (!self || m_disposed)
        co_return;
    if (switched) {
        // Restarting the meter clears the level and the last-heard time of the previous
        // microphone.
        stopMicProbe();
        startMicProbe();
    } else {
        m_error = tr("No se pudo cambiar a ese micrófono.");
    }
    notify();
}

// The orientation is part of the camera capture profile, so a change reopens the devices. It is
// refused on air, and an unchanged value avoids a needless reopening.
QCoro::Task<> StudioController::setOrientation(StudioOrientation orientation) {
    if (m_phase == StudioPhase::onAir || orientation == m_orientation)
        co_return;
    m_orientation = orientation;
    m_prefs->setOrientation(orientationText(orientation));
    co_await openDevices();
}

void StudioController::toggleMirror() {
    m_mirrorPreview = !m_mirrorPreview;
    m_prefs->setMirror(m_mirrorPreview);
    notify();
}

void StudioController::toggleSafeAreas() {
    m_safeAreas = !m_safeAreas;
    m_prefs->setSafeAreas(m_safeAreas);
    notify();
}

void StudioController::toggleViewerPreview() {
    m_viewerPreview = !m_viewerPreview;
    notify();
}

void StudioController::toggleCamera() {
    m_cameraOn = !m_cameraOn;
    // The pause keeps the camera hidden; leaving it shows the camera again when it is on.
    if (m_cameraTrack && m_scene != Scene::pause)
        m_cameraTrack->setMuted(!m_cameraOn);
    notify();
}

// The preference is saved even with no meter running; startMicProbe reads it when the next one
// starts.
void StudioController::setMonitoring(bool on) {
    m_prefs->setMonitoring(on);
    if (m_micProbe)
        m_micProbe->setMonitor(on);
    notify();
}

QCoro::Task<bool> StudioController::applyCameraAuto() {
    const std::optional<media::MediaDeviceInfo> chosen = camera();
    if (!chosen || !m_platform.messenger)
        co_return false;
    co_return co_await setCameraAuto(m_platform.messenger, chosen->label, *m_prefs);
}

// A QCoro task runs from the moment it is called, so dropping it lets the work go on without
// holding up the opening or the switch. Its result is not shown to the seller.
void StudioController::applyCameraAutoLater() {
    applyCameraAuto();
}

// An empty outcome means there is nothing to tell the seller; otherwise it holds the text to show.
// The settings take effect through openDevices, which builds the capture options anew.
QCoro::Task<StudioController::Outcome> StudioController::applyVideoSettings() {
    if (m_phase == StudioPhase::onAir)
        co_return tr("Se aplica en tu próximo vivo: el que está al aire sigue igual.");
    QPointer<StudioController> self(this);
    co_await openDevices();
    if (!self || m_disposed)
        co_return std::nullopt;
    // Without an open camera the settings are not in use: say why.
    if (!m_cameraTrack)
        co_return m_error;
    co_return std::nullopt;
}

QCoro::Task<StudioController::Outcome> StudioController::applyAudioSettings() {
    if (m_phase == StudioPhase::onAir)
        co_return tr("Se aplica en tu próximo vivo: el micrófono al aire sigue igual.");
    QPointer<StudioController> self(this);
    co_await openDevices();
    if (!self || m_disposed)
        co_return std::nullopt;
    // A chosen microphone that did not open does not use them either.
    if (m_microphoneId && !m_micTrack)
        co_return m_error;
    co_return std::nullopt;
}

// The microphone meter and status.

void StudioController::startMicProbe() {
    if (!m_micTrack)
        return;
    if (m_platform.media) {
        m_micProbe = m_platform.media->startLevelProbe(*m_micTrack, m_prefs->monitoring());
        if (m_micProbe) {
            connect(m_micProbe.get(), &media::LevelProbe::level, this,
                    &StudioController::onMicLevel);
        }
    }
    m_micStatusTimer.start();
}

// Also forgets the level and the last-heard time, so sound from an earlier microphone does not
// count for the next one.
void StudioController::stopMicProbe() {
    m_micStatusTimer.stop();
    if (m_micProbe) {
        m_micProbe->stop();
        m_micProbe.reset();
    }
    m_micLevel.set(0);
    m_lastHeardAt.reset();
}

// The meter shows the level after the mix gain, while hearing is judged on the raw level, so the
// gain does not affect it. A level of 0.004 is not yet heard; 0.005 is. A muted microphone shows 0
// and never counts as heard.
void StudioController::onMicLevel(double level) {
    m_micLevel.set(m_micMuted ? 0.0 : meterLevel(level, m_mix.micDb()));
    if (m_micMuted || level <= kHearingLevel)
        return;
    // Taken before m_lastHeardAt moves, so listeners are notified on the change to hearing and not
    // at every level.
    const bool wasHearing = micStatus() == MicStatus::hearing;
    m_lastHeardAt = now();
    if (!wasHearing) {
        m_lastMicStatus = MicStatus::hearing;
        notify();
    }
}

// Catches changes that come from time passing and not from a new level. m_lastMicStatus is shared
// with onMicLevel, so a change announced there is not announced again here.
void StudioController::onMicStatusTick() {
    const MicStatus status = micStatus();
    if (status == m_lastMicStatus)
        return;
    m_lastMicStatus = status;
    notify();
}

} // namespace zo
