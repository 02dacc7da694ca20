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
    if (!platform_.media)
        throw media::MediaError(QStringLiteral("no media layer"));
    co_return co_await platform_.media->captureSources();
}

QCoro::Task<> StudioController::unpublishCapture() {
    QPointer<livekit::Room> room(room_.get());
    if (!room)
        co_return;
    const std::optional<QString> screen = screenPublication_;
    const std::optional<QString> music = musicPublication_;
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
    if (musicProbe_) {
        musicProbe_->stop();
        musicProbe_.reset();
    }
    musicLevel_.set(0);
    if (capture_.video)
        capture_.video->stop();
    if (capture_.audio)
        capture_.audio->stop();
    capture_ = {};
    screenSourceId_.reset();
}

QCoro::Task<StudioController::Outcome>
StudioController::restartCapture(bool screenVideo, std::optional<QString> sourceId,
                                 bool computerSound) {
    QPointer<StudioController> self(this);
    co_await unpublishCapture();
    if (!self || disposed_)
        co_return std::nullopt;
    screenPublication_.reset();
    musicPublication_.reset();
    releaseCapture();
    if (!screenVideo && !computerSound) {
        notify();
        co_return std::nullopt;
    }

    bool failed = false;
    try {
        if (!platform_.media)
            throw media::MediaError(QStringLiteral("no media layer"));
        media::DisplayMediaOptions options;
        options.sourceId = sourceId.value_or(QString());
        options.video = screenVideo;
        options.frameRate = screenVideo ? 15.0 : 1.0;
        options.maxSize = QSize(1920, 1080);
        options.audio = computerSound;
        media::DisplayMedia stream = co_await platform_.media->openDisplayMedia(options);
        if (!self || disposed_) {
            if (stream.video)
                stream.video->stop();
            if (stream.audio)
                stream.audio->stop();
            co_return std::nullopt;
        }
        capture_ = std::move(stream);
        screenSourceId_ = sourceId;
        if (!screenVideo && capture_.video) {
            capture_.video->stop();
            capture_.video.reset();
        }
        if (capture_.audio) {
            if (mix_.musicMuted())
                capture_.audio->setMuted(true);
            musicProbe_ = platform_.media->startLevelProbe(*capture_.audio);
            if (musicProbe_) {
                connect(musicProbe_.get(), &media::LevelProbe::level, this,
                        &StudioController::onMusicLevel);
            }
        }
        if (room_ && phase_ == StudioPhase::onAir)
            co_await publishCaptureTracks();
    } catch (...) {
        failed = true;
    }
    if (!self || disposed_)
        co_return std::nullopt;
    if (!screenTrack()) {
        // The old capture is gone: nothing of it may stay on show, and viewers would be left
        // looking at a screen that is no longer shared.
        screenName_.reset();
        if (scene_ == Scene::screen) {
            co_await setScene(Scene::camera);
            if (!self || disposed_)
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
    musicLevel_.set(mix_.musicMuted() ? 0.0 : meterLevel(level, mix_.musicDb()));
}

QCoro::Task<StudioController::Outcome>
StudioController::startScreenShare(media::CaptureSource source) {
    QPointer<StudioController> self(this);
    const Outcome restarted = co_await restartCapture(true, source.id, musicOn_);
    if (!self || disposed_)
        co_return std::nullopt;
    if (restarted)
        co_return restarted;
    screenName_ = source.name;
    notify();
    co_return co_await setScene(Scene::screen);
}

QCoro::Task<StudioController::Outcome> StudioController::stopScreenShare() {
    QPointer<StudioController> self(this);
    if (scene_ == Scene::screen) {
        co_await setScene(Scene::camera);
        if (!self || disposed_)
            co_return std::nullopt;
    }
    screenName_.reset();
    co_return co_await restartCapture(false, std::nullopt, musicOn_);
}

QCoro::Task<StudioController::Outcome> StudioController::setMusic(bool on) {
    QPointer<StudioController> self(this);
    musicOn_ = on;
    const bool screen = screenTrack() != nullptr;
    const Outcome restarted = co_await restartCapture(screen, screenSourceId_, on);
    if (!self || disposed_)
        co_return std::nullopt;
    if (restarted) {
        if (on && !musicTrack())
            musicOn_ = false;
        notify();
        co_return restarted;
    }
    if (on && !musicTrack()) {
        musicOn_ = false;
        notify();
        co_return soundFailedText();
    }
    co_return std::nullopt;
}

} // namespace zo
