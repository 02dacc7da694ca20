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
    // Both kinds of failure end as a returned text, so the callers need no try block of their own;
    // an empty result means success.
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
    // With no session open there is nothing to send, and that counts as success: the change is
    // already held in the controller. Compare run(), where the same case is a failure.
    if (!m_sessionId)
        co_return std::nullopt;
    QCoro::Task<> sent = call(*m_sessionId);
    co_return co_await attemptCall(std::move(sent),
                                   tr("No se pudo guardar en el vivo. Revisá la conexión."));
}

QCoro::Task<StudioController::Outcome> StudioController::run(Push call) {
    // These calls act on the session itself, so without one they cannot be put off and the seller
    // is told.
    if (!m_sessionId)
        co_return tr("No hay un vivo abierto.");
    // The controller can be destroyed while the call is in flight. The guarded pointer then reads
    // null, and it has to be tested before any member is touched after the await.
    QPointer<StudioController> self(this);
    QCoro::Task<> ran = call(*m_sessionId);
    const Outcome failure = co_await attemptCall(
        std::move(ran), tr("No se pudo. Revisá la conexión y probá de nuevo."));
    if (!self || m_disposed)
        co_return failure;
    if (failure)
        co_return failure;
    // Reached only after a successful call: the session has changed, so its state is read again
    // before success is reported to the caller.
    co_await refresh();
    co_return std::nullopt;
}

QCoro::Task<StudioController::Outcome> StudioController::pushScene() {
    // The scene is copied into the call, so the request carries the value of this moment even if
    // the member changes while it is being sent. The other pushes do the same.
    return push(
        [api = m_api, scene = m_scene](const QString& id) { return api->setScene(id, scene); });
}

QCoro::Task<StudioController::Outcome> StudioController::pushOverlays() {
    return push([api = m_api, overlays = overlaysJson()](const QString& id) {
        return api->setOverlays(id, overlays);
    });
}

QCoro::Task<StudioController::Outcome> StudioController::pushMix() {
    return push([api = m_api, mix = m_mix.toJson()](const QString& id) {
        return api->setAudioMix(id, mix);
    });
}

QCoro::Task<StudioController::Outcome> StudioController::pushLook() {
    return push([api = m_api, look = m_look.toJson()](const QString& id) {
        return api->setVideoLook(id, look);
    });
}

QCoro::Task<StudioController::Outcome> StudioController::pushPauseMessage() {
    return push([api = m_api, message = m_pauseMessage](const QString& id) {
        return api->setPauseMessage(id, message);
    });
}

QJsonObject StudioController::overlaysJson() const {
    // The whole map goes out on each push, not just the overlay that was switched.
    QJsonObject json;
    for (auto it = m_overlays.cbegin(); it != m_overlays.cend(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// Scenes and overlays.

QCoro::Task<StudioController::Outcome> StudioController::setScene(QString key) {
    if (key == m_scene)
        co_return std::nullopt;
    // Refused before any state changes, so the present scene stays and nothing is sent.
    if (key == Scene::screen && !screenTrack())
        co_return tr("Elegí qué pantalla compartir primero.");
    const QString previous = m_scene;
    m_scene = key;
    if (key == Scene::pause) {
        // Notes what the way back needs: the scene for togglePause() and whether the microphone
        // was open. The flag must be read before setMicMuted() below changes m_micMuted; read
        // afterwards, a microphone muted by the pause would look as if the seller had muted it,
        // and would stay muted.
        m_sceneBeforePause = previous;
        m_unmuteAfterPause = !m_micMuted;
        if (m_cameraTrack)
            m_cameraTrack->setMuted(true);
        if (!m_micMuted)
            setMicMuted(true);
    } else if (previous == Scene::pause) {
        // Leaving the pause reopens only what was on: a camera switched off stays off, and a
        // microphone muted before the pause stays muted.
        if (m_cameraOn && m_cameraTrack)
            m_cameraTrack->setMuted(false);
        if (m_unmuteAfterPause)
            setMicMuted(false);
        m_unmuteAfterPause = false;
    }
    // Observers see the new scene before the request is awaited. If the push fails the scene is
    // not rolled back; the caller only gets the failure text.
    notify();
    co_return co_await pushScene();
}

QCoro::Task<StudioController::Outcome> StudioController::togglePause() {
    // Going through setScene() is what records m_sceneBeforePause, which the second press reads
    // back.
    if (m_scene != Scene::pause)
        return setScene(Scene::pause);
    // A screen that stopped being shared during the pause cannot be returned to.
    const bool screenGone = m_sceneBeforePause == Scene::screen && !screenTrack();
    return setScene(screenGone ? Scene::camera : m_sceneBeforePause);
}

QCoro::Task<StudioController::Outcome> StudioController::setOverlay(QString key, bool visible) {
    m_overlays.insert(key, visible);
    notify();
    return pushOverlays();
}

QCoro::Task<StudioController::Outcome> StudioController::toggleProductCard() {
    return setOverlay(Overlay::productCard, !overlayVisible(Overlay::productCard));
}

// The audio mix.

void StudioController::setMicMuted(bool muted) {
    // Without a microphone track the flag stays as it is, and repeating the present state neither
    // notifies nor schedules a push.
    if (!m_micTrack || muted == m_micMuted)
        return;
    m_micTrack->setMuted(muted);
    m_micMuted = muted;
    // Drops the meter at once, so it does not stay at the last reading.
    if (muted)
        m_micLevel.set(0);
    // Cleared on muting and on unmuting alike, so a time noted before the switch is not carried
    // across it.
    m_lastHeardAt.reset();
    m_mix = m_mix.copyWith({.micMuted = muted});
    scheduleMixPush();
    notify();
}

void StudioController::toggleMute() {
    setMicMuted(!m_micMuted);
}

void StudioController::setMusicMuted(bool muted) {
    // Only a missing track stops this one; unlike the microphone, a repeated value schedules a
    // push again.
    if (!musicTrack())
        return;
    musicTrack()->setMuted(muted);
    if (muted)
        m_musicLevel.set(0);
    m_mix = m_mix.copyWith({.musicMuted = muted});
    scheduleMixPush();
    notify();
}

void StudioController::setMix(const AudioMix& mix) {
    m_mix = mix;
    // Only the two levels are written to the preferences; the mute flags of the mix are not.
    m_prefs->setMicDb(mix.micDb());
    m_prefs->setMusicDb(mix.musicDb());
    scheduleMixPush();
    notify();
}

void StudioController::scheduleMixPush() {
    // Starting the timer again while it runs begins its wait afresh, so a dragged slider ends in
    // one push and not one for each step. The look's timer is used in the same way.
    m_mixTimer.start();
}

// The look and the pause message.

void StudioController::setLook(const VideoLook& look) {
    m_look = look;
    m_lookTimer.start();
    notify();
}

QCoro::Task<StudioController::Outcome> StudioController::setPauseMessage(QString text) {
    const QString trimmed = text.trimmed();
    // Text of spaces alone trims to nothing and so also gives the default message.
    m_pauseMessage = trimmed.isEmpty() ? kDefaultPauseMessage : trimmed;
    notify();
    return pushPauseMessage();
}

// Products.

QCoro::Task<> StudioController::loadListings() {
    QPointer<StudioController> self(this);
    // QCoro tasks start when they are created, so making both before awaiting either lets the two
    // requests run side by side.
    QCoro::Task<QList<ShowableListing>> listings = m_live->showableListings();
    QCoro::Task<std::optional<QString>> hold = m_live->holdReason();
    std::optional<QString> failure;
    try {
        // Results wait in locals until both requests have succeeded. If either throws, the
        // previous listings and hold reason both stay.
        QList<ShowableListing> loaded = co_await std::move(listings);
        std::optional<QString> reason = co_await std::move(hold);
        if (!self || m_disposed)
            co_return;
        m_listings = std::move(loaded);
        m_holdReason = std::move(reason);
        // A chosen product that can no longer be shown is dropped: with a and b chosen and only b
        // loaded, b remains.
        m_chosenIds.removeIf([this](const QString& id) {
            return std::none_of(m_listings.begin(), m_listings.end(),
                                [&id](const ShowableListing& l) { return l.id == id; });
        });
    } catch (const SellerApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = tr("No se pudieron leer tus productos. Revisá la conexión.");
    }
    // Tested again because the catch blocks lead here without having checked that the controller
    // outlived the await.
    if (!self || m_disposed)
        co_return;
    if (failure)
        m_error = failure;
    notify();
}

QCoro::Task<StudioController::Outcome> StudioController::setInLive(QString listingId, bool in) {
    // With a session open the change goes to the server and run() refreshes afterwards;
    // m_chosenIds is left alone. Without one, the choice is only noted here.
    if (m_sessionId) {
        Push call = [api = m_api, listingId, in](const QString& id) {
            return api->setLiveProduct(id, listingId, in);
        };
        co_return co_await run(std::move(call));
    }
    // Removing an id that is not chosen does nothing, and adding one twice keeps a single entry.
    if (!in)
        m_chosenIds.removeAll(listingId);
    else if (!m_chosenIds.contains(listingId))
        m_chosenIds << listingId;
    notify();
    co_return std::nullopt;
}

QCoro::Task<StudioController::Outcome> StudioController::show(QString listingId) {
    if (m_phase == StudioPhase::onAir) {
        QPointer<StudioController> self(this);
        // A product has to be in the live before it is pinned, so a missing one is added first. If
        // adding fails, its message is returned and no pin is tried.
        const bool inLive =
            std::any_of(m_liveProducts.begin(), m_liveProducts.end(),
                        [&listingId](const LiveProduct& p) { return p.listingId == listingId; });
        if (!inLive) {
            const Outcome added = co_await setInLive(listingId, true);
            if (!self || m_disposed || added)
                co_return added;
        }
        co_return co_await pin(listingId);
    }
    if (!m_chosenIds.contains(listingId))
        m_chosenIds << listingId;
    // Off air there is one queued pin, so showing a second product replaces the first in the
    // queue, while both stay chosen.
    m_queuedPin = listingId;
    notify();
    co_return std::nullopt;
}

QCoro::Task<StudioController::Outcome> StudioController::pin(QString listingId) {
    return run([live = m_live, listingId](const QString& id) { return live->pin(id, listingId); });
}

QCoro::Task<StudioController::Outcome> StudioController::unpin() {
    return run([live = m_live](const QString& id) { return live->unpin(id); });
}

void StudioController::cancelQueuedPin() {
    if (!m_queuedPin)
        return;
    m_queuedPin.reset();
    notify();
}

} // namespace zo
