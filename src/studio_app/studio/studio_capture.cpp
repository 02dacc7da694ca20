// Sharing a screen or window and the computer's sound. Both come from one display capture,
// which is restarted as a whole whenever either changes.
#include "studio_controller.h"

#include "livekit/room.h"

namespace zo {

namespace {

QString screenFailedText() {
    return StudioController::tr("No se pudo compartir esa pantalla. Probá con otra o revisá los "
                                "permisos del sistema.");
}

QString soundFailedText() {
    return StudioController::tr("No se pudo capturar el sonido de la computadora.");
}

} // namespace

QCoro::Task<QList<media::CaptureSource>> StudioController::screenSources() {
    // Unlike the operations that return an Outcome, this one throws, so the caller has to catch.
    if (!m_platform.media)
        throw media::MediaError(QStringLiteral("no media layer"));
    co_return co_await m_platform.media->captureSources();
}

QCoro::Task<> StudioController::unpublishCapture() {
    // The room can be destroyed while an unpublish is awaited. The guarded pointer turns null
    // then, and is tested again before the second call.
    QPointer<livekit::Room> room(m_room.get());
    if (!room)
        co_return;
    // The ids are copied because the members may change during the awaits. The caller clears the
    // members afterwards.
    const std::optional<QString> screen = m_screenPublication;
    const std::optional<QString> music = m_musicPublication;
    try {
        if (screen)
            co_await room->unpublish(*screen);
        if (music && room)
            co_await room->unpublish(*music);
    } catch (...) {
        // The rest of the unpublishing is skipped: the capture is released next, and the
        // room stops publishing a track when it goes away.
    }
}

void StudioController::releaseCapture() {
    // The probe listens to the capture's audio track, so it is stopped and dropped before that
    // track goes.
    if (m_musicProbe) {
        m_musicProbe->stop();
        m_musicProbe.reset();
    }
    // No further level will arrive to bring the meter down, so it is zeroed by hand.
    m_musicLevel.set(0);
    if (m_capture.video)
        m_capture.video->stop();
    if (m_capture.audio)
        m_capture.audio->stop();
    // Assigning an empty value drops both tracks, after which screenTrack() and musicTrack()
    // return null.
    m_capture = {};
    m_screenSourceId.reset();
}

// Tears the current capture down completely, then opens a new one with the requested parts.
// sourceId is taken by value on purpose: setMusic passes m_screenSourceId, which releaseCapture()
// resets before the id is used here.
QCoro::Task<StudioController::Outcome>
StudioController::restartCapture(bool screenVideo, std::optional<QString> sourceId,
                                 bool computerSound) {
    QPointer<StudioController> self(this);
    co_await unpublishCapture();
    // The controller may be deleted or disposed during any co_await, so self is tested before
    // members are touched again. The same test follows the later awaits.
    if (!self || m_disposed)
        co_return std::nullopt;
    m_screenPublication.reset();
    m_musicPublication.reset();
    releaseCapture();
    // Nothing is wanted any more, so the teardown was the whole job.
    if (!screenVideo && !computerSound) {
        notify();
        co_return std::nullopt;
    }

    bool failed = false;
    try {
        if (!m_platform.media)
            throw media::MediaError(QStringLiteral("no media layer"));
        media::DisplayMediaOptions options;
        options.sourceId = sourceId.value_or(QString());
        options.video = screenVideo;
        // With sound alone the picture is thrown away, so one frame per second keeps its cost low.
        options.frameRate = screenVideo ? 15.0 : 1.0;
        options.maxSize = QSize(1920, 1080);
        options.audio = computerSound;
        media::DisplayMedia stream = co_await m_platform.media->openDisplayMedia(options);
        // The new stream belongs only to this coroutine so far and dispose() could not have
        // released it, so it is stopped here.
        if (!self || m_disposed) {
            if (stream.video)
                stream.video->stop();
            if (stream.audio)
                stream.audio->stop();
            co_return std::nullopt;
        }
        m_capture = std::move(stream);
        m_screenSourceId = sourceId;
        // A sound-only capture may still deliver a picture. Dropping it keeps screenTrack() null,
        // which other code reads as no shared screen.
        if (!screenVideo && m_capture.video) {
            m_capture.video->stop();
            m_capture.video.reset();
        }
        // The mute is applied before publishing, so a muted mix does not let sound out at the
        // start.
        if (m_capture.audio) {
            if (m_mix.musicMuted())
                m_capture.audio->setMuted(true);
            m_musicProbe = m_platform.media->startLevelProbe(*m_capture.audio);
            if (m_musicProbe) {
                connect(m_musicProbe.get(), &media::LevelProbe::level, this,
                        &StudioController::onMusicLevel);
            }
        }
        // Before going live the tracks just wait in m_capture.
        if (m_room && m_phase == StudioPhase::onAir)
            co_await publishCaptureTracks();
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the failure is only noted and dealt with
        // below.
        failed = true;
    }
    if (!self || m_disposed)
        co_return std::nullopt;
    if (!screenTrack()) {
        // The old capture is gone: nothing of it may stay on show, and viewers would be left
        // looking at a screen that is no longer shared.
        m_screenName.reset();
        if (m_scene == Scene::screen) {
            co_await setScene(Scene::camera);
            if (!self || m_disposed)
                co_return std::nullopt;
        }
    }
    notify();
    // A capture that kept the sound but lost the picture failed as much as one that broke.
    if (failed || (screenVideo && !screenTrack()))
        co_return screenVideo ? screenFailedText() : soundFailedText();
    co_return std::nullopt;
}

void StudioController::onMusicLevel(double level) {
    // The probe measures the raw track, so mute and gain are applied here to make the meter follow
    // the mix.
    m_musicLevel.set(m_mix.musicMuted() ? 0.0 : meterLevel(level, m_mix.musicDb()));
}

QCoro::Task<StudioController::Outcome>
StudioController::startScreenShare(media::CaptureSource source) {
    QPointer<StudioController> self(this);
    // Passing m_musicOn carries the computer's sound over into the new capture.
    const Outcome restarted = co_await restartCapture(true, source.id, m_musicOn);
    if (!self || m_disposed)
        co_return std::nullopt;
    if (restarted)
        co_return restarted;
    // Named only after success, so a failed share never shows a source name. The scene changes
    // last, once there is a picture for it.
    m_screenName = source.name;
    notify();
    co_return co_await setScene(Scene::screen);
}

QCoro::Task<StudioController::Outcome> StudioController::stopScreenShare() {
    QPointer<StudioController> self(this);
    // The scene leaves the screen before the capture is torn down, so it does not point at a
    // picture that is gone.
    if (m_scene == Scene::screen) {
        co_await setScene(Scene::camera);
        if (!self || m_disposed)
            co_return std::nullopt;
    }
    m_screenName.reset();
    co_return co_await restartCapture(false, std::nullopt, m_musicOn);
}

QCoro::Task<StudioController::Outcome> StudioController::setMusic(bool on) {
    QPointer<StudioController> self(this);
    // Set before the first await so that a screen share started meanwhile asks for the same sound.
    m_musicOn = on;
    // Read before the restart, which releases the track it looks at.
    const bool screen = screenTrack() != nullptr;
    const Outcome restarted = co_await restartCapture(screen, m_screenSourceId, on);
    if (!self || m_disposed)
        co_return std::nullopt;
    if (restarted) {
        // The switch goes back only if no sound track exists; a failure that still left one keeps
        // it on.
        if (on && !musicTrack())
            m_musicOn = false;
        notify();
        co_return restarted;
    }
    // The capture can succeed without delivering sound, which restartCapture does not report.
    if (on && !musicTrack()) {
        m_musicOn = false;
        notify();
        co_return soundFailedText();
    }
    co_return std::nullopt;
}

} // namespace zo
