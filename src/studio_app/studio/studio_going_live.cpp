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

const QString kRulesNotAccepted = QStringLiteral("live_rules_not_accepted");

QString videoServerText() {
    return StudioController::tr(
        "No se pudo conectar con el servidor de video. Revisá tu conexión y probá de nuevo.");
}

// The controller went away in the middle of an attempt: stop without touching it.
struct Gone {};

// The studio state sent before going live: a failed call is not worth abandoning the live
// for, and the next change of the same kind sends the whole value again.
QCoro::Task<> ignoringFailure(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        // Nothing to undo: the local state stands.
    }
}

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
    try {
        co_await room->disconnect();
    } catch (...) {
        // Nothing is left to do: the room is released when this ends either way, and the
        // seller is already past the live it served.
    }
}

} // namespace

QCoro::Task<> StudioController::goLive(RetryRules retryRules) {
    if (!canGoLive() || !cameraTrack_ || opening_)
        co_return;
    QPointer<StudioController> self(this);
    phase_ = StudioPhase::connecting;
    error_.reset();
    notify();

    std::optional<QString> scheduled;
    std::optional<QString> failure;
    try {
        co_await goLiveSteps(std::move(retryRules), &scheduled);
    } catch (const Gone&) {
        co_return;
    } catch (const SellerApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = videoServerText();
    }
    if (!self || disposed_ || !failure)
        co_return;
    error_ = failure;
    co_await abandon(scheduled);
}

QCoro::Task<> StudioController::goLiveSteps(RetryRules retryRules,
                                            std::optional<QString>* scheduled) {
    QPointer<StudioController> self(this);
    const auto check = [&self, this] {
        if (!self || disposed_)
            throw Gone{};
    };

    const std::optional<QString> hold = co_await live_->holdReason();
    check();
    if (hold) {
        holdReason_ = hold;
        throw SellerApiException(*hold);
    }

    const QString id = co_await live_->scheduleNow(title_.trimmed(), chosenIds_);
    check();
    *scheduled = id;
    sessionId_ = id;

    co_await live_->useDesktopCamera(id);
    check();
    co_await sendStudioState();
    check();

    const PublishGrant grant = co_await live_->publishGrant(id);
    check();

    // A room left behind by a lost connection is replaced.
    disconnectWithoutWaiting();
    if (platform_.rooms)
        room_ = platform_.rooms->createRoom();
    if (!room_)
        throw livekit::RoomError(QStringLiteral("no room client"));
    watchRoom();
    co_await room_->connect(grant.serverUrl, grant.token);
    check();
    co_await publishCamera();
    check();
    co_await publishMicrophone();
    check();
    co_await publishCaptureTracks();
    check();

    std::optional<SellerApiException> refused;
    try {
        co_await live_->goOnAir(id);
    } catch (const SellerApiException& e) {
        if (e.hint() != kRulesNotAccepted || !retryRules)
            throw;
        refused = e;
    }
    check();
    if (refused) {
        const bool accepted = co_await retryRules();
        check();
        if (!accepted)
            throw *refused;
        co_await live_->goOnAir(id);
        check();
    }

    onAirSince_ = now();
    verdict_.reset();
    startOnAirTimers();
    holdAwake(true);
    phase_ = StudioPhase::onAir;
    co_await refresh();
    check();
    if (queuedPin_) {
        const QString listingId = *queuedPin_;
        queuedPin_.reset();
        co_await pin(listingId);
        check();
    }
    notify();
}

QCoro::Task<> StudioController::sendStudioState() {
    const QString id = *sessionId_;
    // The screen scene is only real once a screen is shared.
    const QString scene = scene_ == Scene::screen && !screenTrack() ? Scene::camera : scene_;
    std::vector<QCoro::Task<>> calls;
    calls.push_back(ignoringFailure(api_->setScene(id, scene)));
    calls.push_back(ignoringFailure(api_->setOverlays(id, overlaysJson())));
    calls.push_back(
        ignoringFailure(api_->setAudioMix(id, mix_.copyWith({.micMuted = micMuted_}).toJson())));
    calls.push_back(ignoringFailure(api_->setVideoLook(id, look_.toJson())));
    calls.push_back(ignoringFailure(api_->setPauseMessage(id, pauseMessage_)));
    for (QCoro::Task<>& call : calls)
        co_await std::move(call);
}

void StudioController::watchRoom() {
    livekit::Room* room = room_.get();
    roomConnections_ << connect(room, &livekit::Room::reconnecting, this, [this] {
        reconnecting_ = true;
        notify();
    });
    roomConnections_ << connect(room, &livekit::Room::reconnected, this, [this] {
        reconnecting_ = false;
        notify();
    });
    roomConnections_ << connect(room, &livekit::Room::connectionQualityChanged, this,
                                [this, room](const QString& sid, livekit::ConnectionQuality q) {
                                    if (sid != room->localParticipantSid())
                                        return;
                                    connectionQuality_ = q;
                                    notify();
                                });
    roomConnections_ << connect(room, &livekit::Room::publicationBitrate, this,
                                [this](const QString& publication, qint64 bitsPerSecond) {
                                    if (publication != cameraPublication_)
                                        return;
                                    const int kbps = int(std::lround(bitsPerSecond / 1000.0));
                                    if (sendKbps_ == kbps)
                                        return;
                                    sendKbps_ = kbps;
                                    notify();
                                });
    roomConnections_ << connect(room, &livekit::Room::disconnected, this,
                                &StudioController::onRoomDisconnected);
}

QCoro::Task<> StudioController::publishCamera() {
    QPointer<StudioController> self(this);
    if (!room_ || room_->localParticipantSid().isEmpty() || !cameraTrack_)
        co_return;
    const QString publication = co_await room_->publishVideo(
        *cameraTrack_, roomVideoOptions(StudioProfile::video(orientation_, videoChoice())));
    if (!self || disposed_)
        co_return;
    cameraPublication_ = publication;
}

QCoro::Task<> StudioController::publishMicrophone() {
    if (!room_ || room_->localParticipantSid().isEmpty() || !micTrack_)
        co_return;
    // Its publication is not kept: nothing of the controller is touched once this resumes,
    // so it may resume after the controller is gone.
    co_await room_->publishAudio(*micTrack_, roomAudioOptions(StudioProfile::audio(studioAudio())));
}

QCoro::Task<> StudioController::publishCaptureTracks() {
    QPointer<StudioController> self(this);
    if (!room_ || room_->localParticipantSid().isEmpty())
        co_return;
    if (screenTrack()) {
        const QString publication = co_await room_->publishVideo(
            *screenTrack(), roomVideoOptions(StudioProfile::screen(videoChoice())));
        if (!self || disposed_)
            co_return;
        screenPublication_ = publication;
    }
    if (musicTrack() && room_) {
        const QString publication =
            co_await room_->publishAudio(*musicTrack(), roomAudioOptions(musicProfile()));
        if (!self || disposed_)
            co_return;
        musicPublication_ = publication;
    }
}

QCoro::Task<> StudioController::abandon(std::optional<QString> sessionId) {
    QPointer<StudioController> self(this);
    co_await disconnect();
    if (!self || disposed_)
        co_return;
    if (sessionId && phase_ != StudioPhase::onAir) {
        try {
            co_await live_->cancel(*sessionId);
        } catch (...) {
            // The attempt's own failure is what the seller sees; a session that never went
            // on air stays scheduled on the server and the next attempt schedules its own.
        }
        if (!self || disposed_)
            co_return;
    }
    sessionId_.reset();
    phase_ = StudioPhase::setup;
    notify();
}

std::unique_ptr<livekit::Room> StudioController::takeRoom() {
    for (const QMetaObject::Connection& c : std::as_const(roomConnections_))
        QObject::disconnect(c);
    roomConnections_.clear();
    cameraPublication_.clear();
    screenPublication_.reset();
    musicPublication_.reset();
    connectionQuality_ = livekit::ConnectionQuality::unknown;
    reconnecting_ = false;
    return std::move(room_);
}

QCoro::Task<> StudioController::disconnect() {
    if (std::unique_ptr<livekit::Room> room = takeRoom())
        co_await leaveRoom(std::move(room));
}

void StudioController::disconnectWithoutWaiting() {
    if (std::unique_ptr<livekit::Room> room = takeRoom())
        leaveRoom(std::move(room));
}

void StudioController::onRoomDisconnected() {
    if (phase_ != StudioPhase::onAir)
        return;
    stopOnAirTimers();
    reconnecting_ = false;
    error_ = tr("Se cortó la transmisión. Revisá la conexión y volvé a salir al aire.");
    phase_ = StudioPhase::setup;
    holdAwake(false);
    notify();
}

QCoro::Task<> StudioController::end() {
    if (!sessionId_)
        co_return;
    QPointer<StudioController> self(this);
    const QString id = *sessionId_;
    phase_ = StudioPhase::ending;
    notify();
    stopOnAirTimers();
    try {
        co_await live_->end(id);
    } catch (...) {
        // Ending never fails for the seller: the room is left and the studio returns to setup.
    }
    if (!self || disposed_)
        co_return;
    co_await disconnect();
    if (!self || disposed_)
        co_return;
    resetLiveState();
    phase_ = StudioPhase::setup;
    notify();
}

void StudioController::backToSetup() {
    stopOnAirTimers();
    resetLiveState();
    phase_ = StudioPhase::setup;
    notify();
}

void StudioController::resetLiveState() {
    sessionId_.reset();
    onAirSince_.reset();
    liveState_.reset();
    verdict_.reset();
    sendKbps_.reset();
    liveProducts_.clear();
    offers_.clear();
    chat_.clear();
    productStats_.clear();
    if (scene_ == Scene::pause) {
        // A screen that stopped being shared during the pause cannot be returned to.
        scene_ = sceneBeforePause_ == Scene::screen && !screenTrack() ? Scene::camera
                                                                      : sceneBeforePause_;
        if (cameraOn_ && cameraTrack_)
            cameraTrack_->setMuted(false);
        if (unmuteAfterPause_)
            setMicMuted(false);
        unmuteAfterPause_ = false;
    }
    holdAwake(false);
}

void StudioController::startOnAirTimers() {
    clockTimer_.start();
    refreshTimer_.start();
    frameTimer_.start();
}

void StudioController::stopOnAirTimers() {
    clockTimer_.stop();
    refreshTimer_.stop();
    frameTimer_.stop();
}

void StudioController::holdAwake(bool on) {
    if (on == awake_)
        return;
    awake_ = on;
    if (!platform_.keepAwake)
        return;
    if (on)
        platform_.keepAwake->acquire(tr("Zolvo Studio está transmitiendo en vivo"));
    else
        platform_.keepAwake->release();
}

QCoro::Task<> StudioController::refresh() {
    if (!sessionId_)
        co_return;
    QPointer<StudioController> self(this);
    const QString id = *sessionId_;
    const quint64 seq = ++refreshSeq_;
    // All five run at once.
    QCoro::Task<std::optional<LiveState>> state = live_->state(id);
    QCoro::Task<QList<LiveProduct>> products = live_->products(id);
    QCoro::Task<QList<LiveOffer>> inbox = live_->inbox(id);
    QCoro::Task<QList<LiveMessage>> messages = live_->messages(id);
    QCoro::Task<std::optional<LiveProductStatsMap>> stats =
        statsOrNothing(api_->liveProductStats(id));
    try {
        std::optional<LiveState> newState = co_await std::move(state);
        QList<LiveProduct> newProducts = co_await std::move(products);
        QList<LiveOffer> newOffers = co_await std::move(inbox);
        QList<LiveMessage> newChat = co_await std::move(messages);
        std::optional<LiveProductStatsMap> newStats = co_await std::move(stats);
        if (!self || disposed_ || sessionId_ != id || seq < appliedRefresh_)
            co_return;
        appliedRefresh_ = seq;
        liveState_ = std::move(newState);
        liveProducts_ = std::move(newProducts);
        offers_ = std::move(newOffers);
        chat_ = std::move(newChat);
        if (newStats)
            productStats_ = std::move(*newStats);
        notify();
    } catch (...) {
        // The last numbers stay.
    }
}

} // namespace zo
