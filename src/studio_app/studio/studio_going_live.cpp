// Going live and staying live: scheduling, the studio state, the grant, the room and its
// publications, the start with the rules retry, the on-air timers, ending, abandoning and
// losing the live, and the 3-second refresh.
#include "studio_controller.h"

#include "core/api_exception.h"
#include "data/studio_api.h"
#include "keepawake/keep_awake.h"
#include "live/live_api.h"
#include "room_options.h"

#include <cmath>
#include <vector>

namespace zo {

namespace {

// The one refusal that goLiveSteps answers with a second attempt; it is compared with the hint of
// the exception goOnAir throws.
const QString kRulesNotAccepted = QStringLiteral("live_rules_not_accepted");

// Shown by goLive for a failure that carries no seller message of its own, such as a RoomError.
QString videoServerText() {
    return StudioController::tr(
        "No se pudo conectar con el servidor de video. Revisá tu conexión y probá de nuevo.");
}

// The controller went away in the middle of an attempt: stop without touching it.
struct Gone {};

// The studio state sent before going live: a failed call is not worth abandoning the live
// for, and the next change of the same kind sends the whole value again.
QCoro::Task<> ignoringFailure(QCoro::Task<> task) {
    // The wrapped call is already running when it arrives here, because QCoro tasks start eagerly;
    // this only waits for it and swallows its exception.
    try {
        co_await std::move(task);
    } catch (...) {
        // Nothing to undo: the local state stands.
    }
}

// Turns a failed statistics call into an empty answer, so that refresh can still apply its other
// four answers.
QCoro::Task<std::optional<LiveProductStatsMap>>
statsOrNothing(QCoro::Task<LiveProductStatsMap> task) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Leaves a room; the room lives until it has left.
QCoro::Task<> leaveRoom(std::unique_ptr<livekit::Room> room) {
    // The room is a parameter of the coroutine and so lives in its frame. That keeps it alive
    // until disconnect() finishes, even when the caller drops the returned task.
    try {
        co_await room->disconnect();
    } catch (...) {
        // Nothing is left to do: the room is released when this ends either way, and the
        // seller is already past the live it served.
    }
}

} // namespace

// Wraps one attempt: goLiveSteps does the work and throws on failure, and this turns the exception
// into a text in m_error and lets abandon undo the attempt. The handlers only note the text
// because co_await is not allowed inside a catch block.
QCoro::Task<> StudioController::goLive(RetryRules retryRules) {
    if (!canGoLive() || !m_cameraTrack || m_opening)
        co_return;
    QPointer<StudioController> self(this);
    m_phase = StudioPhase::connecting;
    m_error.reset();
    notify();

    // Filled in by goLiveSteps as soon as a session exists. Still empty on failure means there is
    // nothing to cancel on the server.
    std::optional<QString> scheduled;
    std::optional<QString> failure;
    try {
        co_await goLiveSteps(std::move(retryRules), &scheduled);
    } catch (const Gone&) {
        // The controller may be destroyed by now, so no member may be read or written on this
        // path.
        co_return;
    } catch (const SellerApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = videoServerText();
    }
    if (!self || m_disposed || !failure)
        co_return;
    // Set before abandon, whose closing notify() then announces the text together with the return
    // to setup.
    m_error = failure;
    co_await abandon(scheduled);
}

// The steps depend on each other: a session id is needed for the state and the grant, the grant
// for the room, and the tracks are published before goOnAir is called. Any failure leaves by
// exception, and goLive cleans up.
QCoro::Task<> StudioController::goLiveSteps(RetryRules retryRules,
                                            std::optional<QString>* scheduled) {
    QPointer<StudioController> self(this);
    // Must follow each co_await before a member is used. The pointer is tested first, since
    // m_disposed cannot be read once the controller is destroyed.
    const auto check = [&self, this] {
        if (!self || m_disposed)
            throw Gone{};
    };

    const std::optional<QString> hold = co_await m_live->holdReason();
    check();
    // Asked before anything is scheduled, so a hold leaves no session behind. Throwing this type
    // makes goLive show the exception's message instead of the video server text.
    if (hold) {
        m_holdReason = hold;
        throw SellerApiException(*hold);
    }

    const QString id = co_await m_live->scheduleNow(m_title.trimmed(), m_chosenIds);
    check();
    *scheduled = id;
    // sendStudioState reads this member without testing it, so it has to be set before that call.
    m_sessionId = id;

    co_await m_live->useDesktopCamera(id);
    check();
    co_await sendStudioState();
    check();

    const PublishGrant grant = co_await m_live->publishGrant(id);
    check();

    // A room left behind by a lost connection is replaced.
    disconnectWithoutWaiting();
    // m_room is null at this point because the previous room was just taken out, so without a room
    // factory the test below throws.
    if (m_platform.rooms)
        m_room = m_platform.rooms->createRoom();
    if (!m_room)
        throw livekit::RoomError(QStringLiteral("no room client"));
    // Connected to the signals before connect() so that nothing the room reports while joining is
    // missed.
    watchRoom();
    co_await m_room->connect(grant.serverUrl, grant.token);
    check();
    co_await publishCamera();
    check();
    co_await publishMicrophone();
    check();
    co_await publishCaptureTracks();
    check();

    // Keeps the refusal past the handler, because retryRules has to be awaited outside the catch
    // block.
    std::optional<SellerApiException> refused;
    try {
        co_await m_live->goOnAir(id);
    } catch (const SellerApiException& e) {
        // Other refusals, or a rules refusal with no way to retry, end the attempt at once.
        if (e.hint() != kRulesNotAccepted || !retryRules)
            throw;
        refused = e;
    }
    check();
    // Only one retry: the second goOnAir is outside the try, so a new refusal goes straight to
    // goLive. If the rules are still not accepted, the first refusal is thrown again.
    if (refused) {
        const bool accepted = co_await retryRules();
        check();
        if (!accepted)
            throw *refused;
        co_await m_live->goOnAir(id);
        check();
    }

    // No co_await comes between here and the phase change, so no timer tick can run while the
    // phase still says connecting.
    m_onAirSince = now();
    m_verdict.reset();
    startOnAirTimers();
    holdAwake(true);
    m_phase = StudioPhase::onAir;
    co_await refresh();
    check();
    // Copied and cleared before the call, so the queued product is pinned once.
    if (m_queuedPin) {
        const QString listingId = *m_queuedPin;
        m_queuedPin.reset();
        co_await pin(listingId);
        check();
    }
    // Needed even after refresh, which announces nothing when its calls fail; the on-air phase
    // would otherwise go unseen.
    notify();
}

// Requires m_sessionId. The five calls start as they are added to the list and are then awaited in
// turn. Members are read only before the first wait, so no check for a destroyed controller is
// needed here.
QCoro::Task<> StudioController::sendStudioState() {
    const QString id = *m_sessionId;
    // The screen scene is only real once a screen is shared.
    const QString scene = m_scene == Scene::screen && !screenTrack() ? Scene::camera : m_scene;
    std::vector<QCoro::Task<>> calls;
    calls.push_back(ignoringFailure(m_api->setScene(id, scene)));
    calls.push_back(ignoringFailure(m_api->setOverlays(id, overlaysJson())));
    // The mute state is kept in m_micMuted, so it is written over the mix's own value before
    // sending.
    calls.push_back(
        ignoringFailure(m_api->setAudioMix(id, m_mix.copyWith({.micMuted = m_micMuted}).toJson())));
    calls.push_back(ignoringFailure(m_api->setVideoLook(id, m_look.toJson())));
    calls.push_back(ignoringFailure(m_api->setPauseMessage(id, m_pauseMessage)));
    for (QCoro::Task<>& call : calls)
        co_await std::move(call);
}

// Each connection is kept in m_roomConnections so that takeRoom can cut it before the room is
// left. A deliberate leave therefore never reaches onRoomDisconnected.
void StudioController::watchRoom() {
    livekit::Room* room = m_room.get();
    m_roomConnections << connect(room, &livekit::Room::reconnecting, this, [this] {
        m_reconnecting = true;
        notify();
    });
    m_roomConnections << connect(room, &livekit::Room::reconnected, this, [this] {
        m_reconnecting = false;
        notify();
    });
    m_roomConnections << connect(room, &livekit::Room::connectionQualityChanged, this,
                                 [this, room](const QString& sid, livekit::ConnectionQuality q) {
                                     // Quality reports about other participants are ignored; only
                                     // the seller's own link counts.
                                     if (sid != room->localParticipantSid())
                                         return;
                                     m_connectionQuality = q;
                                     notify();
                                 });
    m_roomConnections << connect(room, &livekit::Room::publicationBitrate, this,
                                 [this](const QString& publication, qint64 bitsPerSecond) {
                                     // Reports for the shared screen's publication, and those
                                     // arriving before publishCamera has stored its id, do not
                                     // match and are dropped.
                                     if (publication != m_cameraPublication)
                                         return;
                                     // Rounded to whole kbit/s, so 2,499,600 bit/s becomes 2500. A
                                     // report that rounds to the value already held causes no
                                     // notify().
                                     const int kbps = int(std::lround(bitsPerSecond / 1000.0));
                                     if (m_sendKbps == kbps)
                                         return;
                                     m_sendKbps = kbps;
                                     notify();
                                 });
    m_roomConnections << connect(
        room, &livekit::Room::videoAdaptationChanged, this,
        [this](const QString& publication, const livekit::VideoAdaptation& adaptation) {
            if (publication != m_cameraPublication || m_cameraAdaptation == adaptation)
                return;
            m_cameraAdaptation = adaptation;
            notify();
        });
    m_roomConnections << connect(room, &livekit::Room::sendEstimateChanged, this,
                                 [this](qint64 bitsPerSecond) {
                                     const int kbps = int(std::lround(bitsPerSecond / 1000.0));
                                     if (m_sendEstimateKbps == kbps)
                                         return;
                                     m_sendEstimateKbps = kbps;
                                     notify();
                                 });
    m_roomConnections << connect(room, &livekit::Room::disconnected, this,
                                 &StudioController::onRoomDisconnected);
}

// Returns without an error when there is no room, no participant id or no camera, so a caller
// cannot tell from the return that something was published.
QCoro::Task<> StudioController::publishCamera() {
    QPointer<StudioController> self(this);
    if (!m_room || m_room->localParticipantSid().isEmpty() || !m_cameraTrack)
        co_return;
    const QString publication = co_await m_room->publishVideo(
        *m_cameraTrack, roomVideoOptions(StudioProfile::video(m_orientation, videoChoice())));
    if (!self || m_disposed)
        co_return;
    m_cameraPublication = publication;
}

QCoro::Task<> StudioController::publishMicrophone() {
    if (!m_room || m_room->localParticipantSid().isEmpty() || !m_micTrack)
        co_return;
    // Its publication is not kept: nothing of the controller is touched once this resumes,
    // so it may resume after the controller is gone.
    co_await m_room->publishAudio(*m_micTrack,
                                  roomAudioOptions(StudioProfile::audio(studioAudio())));
}

QCoro::Task<> StudioController::publishCaptureTracks() {
    QPointer<StudioController> self(this);
    if (!m_room || m_room->localParticipantSid().isEmpty())
        co_return;
    if (screenTrack()) {
        const QString publication = co_await m_room->publishVideo(
            *screenTrack(), roomVideoOptions(StudioProfile::screen(videoChoice())));
        if (!self || m_disposed)
            co_return;
        m_screenPublication = publication;
    }
    // The room is tested again because it may have been taken away while the screen was being
    // published.
    if (musicTrack() && m_room) {
        const QString publication =
            co_await m_room->publishAudio(*musicTrack(), roomAudioOptions(musicProfile()));
        if (!self || m_disposed)
            co_return;
        m_musicPublication = publication;
    }
}

// Undoes a failed attempt: leaves the room, cancels the session if one was scheduled, then returns
// to setup. The title, chosen products and queued pin stay for the next try.
QCoro::Task<> StudioController::abandon(std::optional<QString> sessionId) {
    QPointer<StudioController> self(this);
    co_await disconnect();
    if (!self || m_disposed)
        co_return;
    if (sessionId && m_phase != StudioPhase::onAir) {
        try {
            co_await m_live->cancel(*sessionId);
        } catch (...) {
            // The attempt's own failure is what the seller sees; a session that never went
            // on air stays scheduled on the server and the next attempt schedules its own.
        }
        if (!self || m_disposed)
            co_return;
    }
    m_sessionId.reset();
    m_phase = StudioPhase::setup;
    notify();
}

// Hands the room to the caller and clears the values tied to it, leaving m_room null. The signals
// are cut first so a departing room can no longer change the controller.
std::unique_ptr<livekit::Room> StudioController::takeRoom() {
    for (const QMetaObject::Connection& c : std::as_const(m_roomConnections))
        QObject::disconnect(c);
    m_roomConnections.clear();
    m_cameraPublication.clear();
    m_cameraAdaptation.reset();
    m_sendEstimateKbps.reset();
    m_screenPublication.reset();
    m_musicPublication.reset();
    m_connectionQuality = livekit::ConnectionQuality::unknown;
    m_reconnecting = false;
    return std::move(m_room);
}

QCoro::Task<> StudioController::disconnect() {
    if (std::unique_ptr<livekit::Room> room = takeRoom())
        co_await leaveRoom(std::move(room));
}

// The dropped task keeps running and owns the room, so this suits callers that cannot wait, such
// as checkFrame after a cut.
void StudioController::disconnectWithoutWaiting() {
    if (std::unique_ptr<livekit::Room> room = takeRoom())
        leaveRoom(std::move(room));
}

// Outside the on-air phase the loss is ignored: goLive reports its own failures and end() is
// already leaving. The room is not destroyed here, since it is the sender of this very signal; the
// next goLiveSteps replaces it.
void StudioController::onRoomDisconnected() {
    if (m_phase != StudioPhase::onAir)
        return;
    stopOnAirTimers();
    m_reconnecting = false;
    m_error = tr("Se cortó la transmisión. Revisá la conexión y volvé a salir al aire.");
    m_phase = StudioPhase::setup;
    holdAwake(false);
    notify();
}

QCoro::Task<> StudioController::end() {
    if (!m_sessionId)
        co_return;
    QPointer<StudioController> self(this);
    const QString id = *m_sessionId;
    // Set before the first wait, so a room that drops while the session is ending is not reported
    // as a lost connection.
    m_phase = StudioPhase::ending;
    notify();
    stopOnAirTimers();
    try {
        co_await m_live->end(id);
    } catch (...) {
        // Ending never fails for the seller: the room is left and the studio returns to setup.
    }
    if (!self || m_disposed)
        co_return;
    co_await disconnect();
    if (!self || m_disposed)
        co_return;
    resetLiveState();
    m_phase = StudioPhase::setup;
    notify();
}

void StudioController::backToSetup() {
    stopOnAirTimers();
    resetLiveState();
    m_phase = StudioPhase::setup;
    notify();
}

// Clears what belongs to one live and undoes a pause still in force. It does not notify; callers
// set the phase first and then announce both together.
void StudioController::resetLiveState() {
    m_sessionId.reset();
    m_onAirSince.reset();
    m_liveState.reset();
    m_verdict.reset();
    m_sendKbps.reset();
    m_liveProducts.clear();
    m_offers.clear();
    m_chat.clear();
    m_productStats.clear();
    if (m_scene == Scene::pause) {
        // A screen that stopped being shared during the pause cannot be returned to.
        m_scene = m_sceneBeforePause == Scene::screen && !screenTrack() ? Scene::camera
                                                                        : m_sceneBeforePause;
        // A camera the seller had switched off before the pause stays muted.
        if (m_cameraOn && m_cameraTrack)
            m_cameraTrack->setMuted(false);
        if (m_unmuteAfterPause)
            setMicMuted(false);
        m_unmuteAfterPause = false;
    }
    holdAwake(false);
}

void StudioController::startOnAirTimers() {
    m_clockTimer.start();
    m_refreshTimer.start();
    m_frameTimer.start();
}

void StudioController::stopOnAirTimers() {
    m_clockTimer.stop();
    m_refreshTimer.stop();
    m_frameTimer.stop();
}

// m_awake pairs each acquire with one release, so the overlapping calls from end, resetLiveState
// and onRoomDisconnected are harmless.
void StudioController::holdAwake(bool on) {
    if (on == m_awake)
        return;
    m_awake = on;
    if (!m_platform.keepAwake)
        return;
    if (on)
        m_platform.keepAwake->acquire(tr("Zolvo Studio está transmitiendo en vivo"));
    else
        m_platform.keepAwake->release();
}

QCoro::Task<> StudioController::refresh() {
    if (!m_sessionId)
        co_return;
    QPointer<StudioController> self(this);
    const QString id = *m_sessionId;
    // Numbers the refreshes in starting order. If 6 answers before 5, m_appliedRefresh becomes 6
    // and 5 is dropped; if 6 fails, it stays lower and 5 still applies.
    const quint64 seq = ++m_refreshSeq;
    // All five run at once.
    QCoro::Task<std::optional<LiveState>> state = m_live->state(id);
    QCoro::Task<QList<LiveProduct>> products = m_live->products(id);
    QCoro::Task<QList<LiveOffer>> inbox = m_live->inbox(id);
    QCoro::Task<QList<LiveMessage>> messages = m_live->messages(id);
    QCoro::Task<std::optional<LiveProductStatsMap>> stats =
        statsOrNothing(m_api->liveProductStats(id));
    // Answers are held in locals until all have arrived, so a failure in any of the first four
    // leaves every member as it was.
    try {
        std::optional<LiveState> newState = co_await std::move(state);
        QList<LiveProduct> newProducts = co_await std::move(products);
        QList<LiveOffer> newOffers = co_await std::move(inbox);
        QList<LiveMessage> newChat = co_await std::move(messages);
        std::optional<LiveProductStatsMap> newStats = co_await std::move(stats);
        // Also drops answers for a live that ended, or was replaced by another, while the calls
        // were running.
        if (!self || m_disposed || m_sessionId != id || seq < m_appliedRefresh)
            co_return;
        m_appliedRefresh = seq;
        m_liveState = std::move(newState);
        m_liveProducts = std::move(newProducts);
        m_offers = std::move(newOffers);
        m_chat = std::move(newChat);
        // When only the statistics failed, the previous ones stay beside the new numbers.
        if (newStats)
            m_productStats = std::move(*newStats);
        notify();
    } catch (...) {
        // The last numbers stay.
    }
}

} // namespace zo
