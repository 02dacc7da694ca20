// Scenes, overlays, the audio mix, the image look, the pause message and the products of the
// live. Each change takes effect here at once and, while a session is open, is sent to it.
#include "studio_controller.h"

#include "core/api_exception.h"
#include "data/studio_api.h"
#include "live/live_api.h"
#include "prefs/studio_prefs.h"

#include <algorithm>

namespace zo {

namespace {

// Runs a session call; its failure as the seller's text.
QCoro::Task<StudioController::Outcome> attemptCall(QCoro::Task<> call, QString otherFailure) {
    try {
        co_await std::move(call);
        co_return std::nullopt;
    } catch (const SellerApiException& e) {
        co_return e.message();
    } catch (...) {
        co_return otherFailure;
    }
}

} // namespace

// Pushing state and running session calls.

QCoro::Task<StudioController::Outcome> StudioController::push(Push call) {
    if (!sessionId_)
        co_return std::nullopt;
    QCoro::Task<> sent = call(*sessionId_);
    co_return co_await attemptCall(std::move(sent),
                                   tr("No se pudo guardar en el vivo. Revisá la conexión."));
}

QCoro::Task<StudioController::Outcome> StudioController::run(Push call) {
    if (!sessionId_)
        co_return tr("No hay un vivo abierto.");
    QPointer<StudioController> self(this);
    QCoro::Task<> ran = call(*sessionId_);
    const Outcome failure = co_await attemptCall(
        std::move(ran), tr("No se pudo. Revisá la conexión y probá de nuevo."));
    if (!self || disposed_)
        co_return failure;
    if (failure)
        co_return failure;
    co_await refresh();
    co_return std::nullopt;
}

QCoro::Task<StudioController::Outcome> StudioController::pushScene() {
    return push(
        [api = api_, scene = scene_](const QString& id) { return api->setScene(id, scene); });
}

QCoro::Task<StudioController::Outcome> StudioController::pushOverlays() {
    return push([api = api_, overlays = overlaysJson()](const QString& id) {
        return api->setOverlays(id, overlays);
    });
}

QCoro::Task<StudioController::Outcome> StudioController::pushMix() {
    return push(
        [api = api_, mix = mix_.toJson()](const QString& id) { return api->setAudioMix(id, mix); });
}

QCoro::Task<StudioController::Outcome> StudioController::pushLook() {
    return push([api = api_, look = look_.toJson()](const QString& id) {
        return api->setVideoLook(id, look);
    });
}

QCoro::Task<StudioController::Outcome> StudioController::pushPauseMessage() {
    return push([api = api_, message = pauseMessage_](const QString& id) {
        return api->setPauseMessage(id, message);
    });
}

QJsonObject StudioController::overlaysJson() const {
    QJsonObject json;
    for (auto it = overlays_.cbegin(); it != overlays_.cend(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// Scenes and overlays.

QCoro::Task<StudioController::Outcome> StudioController::setScene(QString key) {
    if (key == scene_)
        co_return std::nullopt;
    if (key == Scene::screen && !screenTrack())
        co_return tr("Elegí qué pantalla compartir primero.");
    const QString previous = scene_;
    scene_ = key;
    if (key == Scene::pause) {
        sceneBeforePause_ = previous;
        unmuteAfterPause_ = !micMuted_;
        if (cameraTrack_)
            cameraTrack_->setMuted(true);
        if (!micMuted_)
            setMicMuted(true);
    } else if (previous == Scene::pause) {
        if (cameraOn_ && cameraTrack_)
            cameraTrack_->setMuted(false);
        if (unmuteAfterPause_)
            setMicMuted(false);
        unmuteAfterPause_ = false;
    }
    notify();
    co_return co_await pushScene();
}

QCoro::Task<StudioController::Outcome> StudioController::togglePause() {
    if (scene_ != Scene::pause)
        return setScene(Scene::pause);
    // A screen that stopped being shared during the pause cannot be returned to.
    const bool screenGone = sceneBeforePause_ == Scene::screen && !screenTrack();
    return setScene(screenGone ? Scene::camera : sceneBeforePause_);
}

QCoro::Task<StudioController::Outcome> StudioController::setOverlay(QString key, bool visible) {
    overlays_.insert(key, visible);
    notify();
    return pushOverlays();
}

QCoro::Task<StudioController::Outcome> StudioController::toggleProductCard() {
    return setOverlay(Overlay::productCard, !overlayVisible(Overlay::productCard));
}

// The audio mix.

void StudioController::setMicMuted(bool muted) {
    if (!micTrack_ || muted == micMuted_)
        return;
    micTrack_->setMuted(muted);
    micMuted_ = muted;
    if (muted)
        micLevel_.set(0);
    lastHeardAt_.reset();
    mix_ = mix_.copyWith({.micMuted = muted});
    scheduleMixPush();
    notify();
}

void StudioController::toggleMute() {
    setMicMuted(!micMuted_);
}

void StudioController::setMusicMuted(bool muted) {
    if (!musicTrack())
        return;
    musicTrack()->setMuted(muted);
    if (muted)
        musicLevel_.set(0);
    mix_ = mix_.copyWith({.musicMuted = muted});
    scheduleMixPush();
    notify();
}

void StudioController::setMix(const AudioMix& mix) {
    mix_ = mix;
    prefs_->setMicDb(mix.micDb());
    prefs_->setMusicDb(mix.musicDb());
    scheduleMixPush();
    notify();
}

void StudioController::scheduleMixPush() {
    mixTimer_.start();
}

// The look and the pause message.

void StudioController::setLook(const VideoLook& look) {
    look_ = look;
    lookTimer_.start();
    notify();
}

QCoro::Task<StudioController::Outcome> StudioController::setPauseMessage(QString text) {
    const QString trimmed = text.trimmed();
    pauseMessage_ = trimmed.isEmpty() ? kDefaultPauseMessage : trimmed;
    notify();
    return pushPauseMessage();
}

// Products.

QCoro::Task<> StudioController::loadListings() {
    QPointer<StudioController> self(this);
    QCoro::Task<QList<ShowableListing>> listings = live_->showableListings();
    QCoro::Task<std::optional<QString>> hold = live_->holdReason();
    std::optional<QString> failure;
    try {
        QList<ShowableListing> loaded = co_await std::move(listings);
        std::optional<QString> reason = co_await std::move(hold);
        if (!self || disposed_)
            co_return;
        listings_ = std::move(loaded);
        holdReason_ = std::move(reason);
        chosenIds_.removeIf([this](const QString& id) {
            return std::none_of(listings_.begin(), listings_.end(),
                                [&id](const ShowableListing& l) { return l.id == id; });
        });
    } catch (const SellerApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = tr("No se pudieron leer tus productos. Revisá la conexión.");
    }
    if (!self || disposed_)
        co_return;
    if (failure)
        error_ = failure;
    notify();
}

QCoro::Task<StudioController::Outcome> StudioController::setInLive(QString listingId, bool in) {
    if (sessionId_) {
        Push call = [api = api_, listingId, in](const QString& id) {
            return api->setLiveProduct(id, listingId, in);
        };
        co_return co_await run(std::move(call));
    }
    if (!in)
        chosenIds_.removeAll(listingId);
    else if (!chosenIds_.contains(listingId))
        chosenIds_ << listingId;
    notify();
    co_return std::nullopt;
}

QCoro::Task<StudioController::Outcome> StudioController::show(QString listingId) {
    if (phase_ == StudioPhase::onAir) {
        QPointer<StudioController> self(this);
        const bool inLive =
            std::any_of(liveProducts_.begin(), liveProducts_.end(),
                        [&listingId](const LiveProduct& p) { return p.listingId == listingId; });
        if (!inLive) {
            const Outcome added = co_await setInLive(listingId, true);
            if (!self || disposed_ || added)
                co_return added;
        }
        co_return co_await pin(listingId);
    }
    if (!chosenIds_.contains(listingId))
        chosenIds_ << listingId;
    queuedPin_ = listingId;
    notify();
    co_return std::nullopt;
}

QCoro::Task<StudioController::Outcome> StudioController::pin(QString listingId) {
    return run([live = live_, listingId](const QString& id) { return live->pin(id, listingId); });
}

QCoro::Task<StudioController::Outcome> StudioController::unpin() {
    return run([live = live_](const QString& id) { return live->unpin(id); });
}

void StudioController::cancelQueuedPin() {
    if (!queuedPin_)
        return;
    queuedPin_.reset();
    notify();
}

} // namespace zo
