#include "livekit_room.h"

#include "livekit/create_room.h"
#include "media/next_signal.h"

#include <qcoro/qcorotimer.h>

namespace zo::livekit {

using namespace std::chrono_literals;
namespace lk = zolvo::lk;

namespace {

constexpr auto kPrimaryTimeout = 15s;
constexpr auto kSdkVersion = "0.3.0";

ConnectionQuality qualityOf(lk::ConnectionQuality q) {
    switch (q) {
    case lk::EXCELLENT:
        return ConnectionQuality::excellent;
    case lk::GOOD:
        return ConnectionQuality::good;
    case lk::POOR:
        return ConnectionQuality::poor;
    case lk::LOST:
        return ConnectionQuality::lost;
    default:
        return ConnectionQuality::unknown;
    }
}

DisconnectReason reasonOf(lk::DisconnectReason r) {
    switch (r) {
    case lk::CLIENT_INITIATED:
        return DisconnectReason::clientInitiated;
    case lk::DUPLICATE_IDENTITY:
        return DisconnectReason::duplicateIdentity;
    case lk::SERVER_SHUTDOWN:
        return DisconnectReason::serverShutdown;
    case lk::PARTICIPANT_REMOVED:
        return DisconnectReason::participantRemoved;
    case lk::ROOM_DELETED:
    case lk::ROOM_CLOSED:
        return DisconnectReason::roomDeleted;
    case lk::JOIN_FAILURE:
        return DisconnectReason::joinFailure;
    default:
        return DisconnectReason::unknown;
    }
}

} // namespace

LiveKitRoom::LiveKitRoom(const RoomOptions& options, QObject* parent)
    : Room(parent)
    , options_(options) {
    if (!media::gst::ensureInitialized())
        throw RoomError(QStringLiteral("GStreamer could not start"));
    statsTimer_.setInterval(2000);
    QObject::connect(&statsTimer_, &QTimer::timeout, this, [this] { readStats(); });
}

LiveKitRoom::~LiveKitRoom() {
    closeSession(state_ == ConnectionState::connected);
    publications_.clear();
}

QString LiveKitRoom::localParticipantSid() const {
    return QString::fromStdString(join_.participant().sid());
}

QString LiveKitRoom::localParticipantIdentity() const {
    return QString::fromStdString(join_.participant().identity());
}

QString LiveKitRoom::trackSid(const QString& publicationId) const {
    const Publication* p = publications_.find(publicationId);
    return p ? p->sid : QString();
}

void LiveKitRoom::setState(ConnectionState state) {
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

QCoro::Task<void> LiveKitRoom::connect(QString serverUrl, QString token) {
    if (state_ != ConnectionState::disconnected)
        throw RoomError(QStringLiteral("the room is already connected"));
    url_ = serverUrl;
    token_ = token;
    setState(ConnectionState::connecting);
    QPointer<LiveKitRoom> self(this);
    try {
        co_await openSession();
    } catch (...) {
        if (self) {
            closeSession(false);
            setState(ConnectionState::disconnected);
        }
        throw;
    }
    if (!self)
        co_return;
    setState(ConnectionState::connected);
    statsTimer_.start();
}

QCoro::Task<void> LiveKitRoom::openSession() {
    QPointer<LiveKitRoom> self(this);
    const int session = ++session_;
    signal_ = std::make_unique<SignalClient>();
    QObject::connect(signal_.get(), &SignalClient::message, this, &LiveKitRoom::onSignal);
    QObject::connect(signal_.get(), &SignalClient::lost, this,
                     [this](const QString& reason) { startReconnect(reason); });
    join_ = co_await signal_->join(signalUrl(url_, token_, QString::fromLatin1(kSdkVersion)),
                                   options_.joinTimeout);
    if (!self || session != session_)
        throw RoomError(QStringLiteral("closed"));
    signal_->startPings(join_.ping_interval(), join_.ping_timeout());

    PeerConfig config;
    config.localAddresses = options_.iceLocalAddresses;
    if (options_.iceLocalAddresses.isEmpty()) {
        for (const lk::ICEServer& server : join_.ice_servers()) {
            QStringList urls;
            for (const std::string& u : server.urls())
                urls << QString::fromStdString(u);
            const IceServerUris uris =
                iceServerUris(urls, QString::fromStdString(server.username()),
                              QString::fromStdString(server.credential()));
            if (config.stunServer.isEmpty())
                config.stunServer = uris.stun;
            config.turnServers << uris.turn;
        }
    }
    config.name = QStringLiteral("publisher");
    config.dataChannels = true;
    publisher_ = std::make_unique<Peer>(config);
    offerSent_ = false;
    heldCandidates_.clear();
    QObject::connect(publisher_.get(), &Peer::iceCandidate, this,
                     [this](int mline, const QString& candidate) {
                         IceCandidate c{candidate, QString(), mline};
                         if (offerSent_)
                             sendTrickle(c, lk::PUBLISHER);
                         else
                             heldCandidates_ << c;
                     });
    QObject::connect(publisher_.get(), &Peer::connectionStateChanged, this, [this](int state) {
        if (qEnvironmentVariableIsSet("ZOLVO_LIVEKIT_TRACE"))
            qDebug("livekit publisher state %d", state);
        if (state == pcConnected && !join_.subscriber_primary())
            Q_EMIT primaryConnected();
        if (state == pcFailed)
            startReconnect(QStringLiteral("the publisher connection failed"));
    });
    QObject::connect(publisher_.get(), &Peer::failed, this,
                     [this](const QString& reason) { startReconnect(reason); });

    // Republish what was published before a reconnect.
    publications_.rebuildOn(*publisher_);
    if (!join_.subscriber_primary() || !publications_.empty())
        co_await negotiate();
    if (!self || session != session_)
        throw RoomError(QStringLiteral("closed"));
    const bool primaryUp = join_.subscriber_primary()
                               ? subscriber_ && subscriber_->connectionState() == pcConnected
                               : publisher_->connectionState() == pcConnected;
    if (!primaryUp) {
        const auto up =
            co_await media::nextSignal(this, &LiveKitRoom::primaryConnected, kPrimaryTimeout);
        if (!self || session != session_)
            throw RoomError(QStringLiteral("closed"));
        if (!up)
            throw RoomError(QStringLiteral("the media connection did not come up"));
    }
}

void LiveKitRoom::closeSession(bool sayLeave) {
    ++session_;
    publications_.detachAll();
    if (signal_) {
        signal_->disconnect(this);
        signal_->close(sayLeave);
        signal_.release()->deleteLater();
    }
    publisher_.reset();
    subscriber_.reset();
    earlySubscriberCandidates_.clear();
    heldCandidates_.clear();
    negotiating_ = false;
    Q_EMIT negotiationIdle();
}

QCoro::Task<void> LiveKitRoom::disconnect() {
    const bool wasUp = state_ != ConnectionState::disconnected;
    statsTimer_.stop();
    closeSession(state_ == ConnectionState::connected);
    for (auto& [id, p] : publications_)
        if (p->track)
            p->track->disconnect(this);
    publications_.clear();
    setState(ConnectionState::disconnected);
    if (wasUp)
        Q_EMIT disconnected(DisconnectReason::clientInitiated);
    co_return;
}

void LiveKitRoom::finish(DisconnectReason reason) {
    if (state_ == ConnectionState::disconnected)
        return;
    statsTimer_.stop();
    closeSession(false);
    setState(ConnectionState::disconnected);
    Q_EMIT disconnected(reason);
}

void LiveKitRoom::onSignal(const lk::SignalResponse& r) {
    static const bool trace = qEnvironmentVariableIsSet("ZOLVO_LIVEKIT_TRACE");
    if (trace)
        qDebug("livekit <- %d %s", int(r.message_case()),
               r.ShortDebugString().substr(0, 300).c_str());
    switch (r.message_case()) {
    case lk::SignalResponse::kOffer:
        answerSubscriber(r.offer());
        break;
    case lk::SignalResponse::kAnswer:
        Q_EMIT answerArrived(r.answer().id(), QString::fromStdString(r.answer().sdp()));
        break;
    case lk::SignalResponse::kTrickle: {
        const auto c = candidateFromJson(QString::fromStdString(r.trickle().candidateinit()));
        if (!c || c->candidate.isEmpty())
            break;
        if (r.trickle().target() == lk::PUBLISHER) {
            if (publisher_)
                publisher_->addIceCandidate(c->sdpMLineIndex, c->candidate);
        } else if (subscriber_) {
            subscriber_->addIceCandidate(c->sdpMLineIndex, c->candidate);
        } else {
            earlySubscriberCandidates_ << *c;
        }
        break;
    }
    case lk::SignalResponse::kTrackPublished: {
        const QString cid = QString::fromStdString(r.track_published().cid());
        const QString sid = QString::fromStdString(r.track_published().track().sid());
        publications_.published(cid, sid);
        Q_EMIT trackPublishedArrived(cid, sid);
        break;
    }
    case lk::SignalResponse::kRequestResponse: {
        const lk::RequestResponse& rr = r.request_response();
        if (rr.reason() != lk::RequestResponse::OK && rr.has_add_track()) {
            const QString cid = QString::fromStdString(rr.add_track().cid());
            publications_.refused(cid, QString::fromStdString(rr.message()));
            Q_EMIT trackRefused(cid, QString::fromStdString(rr.message()));
            Q_EMIT trackPublishedArrived(cid, QString());
        }
        break;
    }
    case lk::SignalResponse::kLeave:
        if (r.leave().action() == lk::LeaveRequest::DISCONNECT)
            finish(reasonOf(r.leave().reason()));
        else
            startReconnect(QStringLiteral("the server asked to reconnect"));
        break;
    case lk::SignalResponse::kMute: {
        const QString sid = QString::fromStdString(r.mute().sid());
        for (const QString& id : publications_.withSid(sid))
            Q_EMIT publicationMuted(id, r.mute().muted());
        break;
    }
    case lk::SignalResponse::kConnectionQuality:
        for (const lk::ConnectionQualityInfo& info : r.connection_quality().updates())
            Q_EMIT connectionQualityChanged(QString::fromStdString(info.participant_sid()),
                                            qualityOf(info.quality()));
        break;
    case lk::SignalResponse::kRefreshToken:
        token_ = QString::fromStdString(r.refresh_token());
        break;
    default:
        break;
    }
}

void LiveKitRoom::startReconnect(const QString& reason) {
    if (state_ != ConnectionState::connected)
        return;
    qWarning("livekit: reconnecting: %s", qPrintable(reason));
    statsTimer_.stop();
    setState(ConnectionState::reconnecting);
    Q_EMIT reconnecting();
    reconnectLoop();
}

QCoro::Task<void> LiveKitRoom::reconnectLoop() {
    QPointer<LiveKitRoom> self(this);
    closeSession(signal_ && signal_->isOpen());
    const ReconnectPolicy policy = options_.reconnect;
    for (int attempt = 0; attempt < policy.maxAttempts; ++attempt) {
        const auto delay = policy.delays.isEmpty()
                               ? 1000ms
                               : policy.delays.at(qMin(attempt, int(policy.delays.size()) - 1));
        co_await QCoro::sleepFor(delay);
        if (!self || state_ != ConnectionState::reconnecting)
            co_return;
        try {
            co_await openSession();
            if (!self || state_ != ConnectionState::reconnecting)
                co_return;
            setState(ConnectionState::connected);
            statsTimer_.start();
            Q_EMIT reconnected();
            co_return;
        } catch (const std::exception& e) {
            if (!self || state_ != ConnectionState::reconnecting)
                co_return;
            qWarning("livekit: reconnect attempt %d failed: %s", attempt + 1, e.what());
            closeSession(false);
        }
    }
    if (self)
        finish(DisconnectReason::connectionLost);
}

std::unique_ptr<Room> createRoom(const RoomOptions& options, QObject* parent) {
    return std::make_unique<LiveKitRoom>(options, parent);
}

} // namespace zo::livekit
