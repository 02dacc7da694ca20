/*
 * Keeps a LiveKit session going: it joins over the signal connection, puts the publications on a
 * publisher peer and waits until the primary peer is connected. connect() and reconnectLoop() both
 * go through openSession(), and closeSession() takes down what that built. Both move m_session on,
 * so an openSession() that resumes with an older number gives up. Server messages arrive in
 * onSignal(), which updates the publications or passes the news on as Qt signals. m_state decides
 * who may act: a reconnect starts only from connected, and its loop ends once the state is no
 * longer reconnecting.
 */
#include "livekit_room.h"

#include "livekit/create_room.h"
#include "media/next_signal.h"

#include <QHash>
#include <qcoro/qcorotimer.h>

namespace zo::livekit {

using namespace std::chrono_literals;
namespace lk = zolvo::lk;

namespace {

constexpr auto kPrimaryTimeout = 15s;
constexpr auto kStatsInterval = 2s;
// A video's first seconds are the ones that learn the link: read them four times as often, so
// that a link narrower than the configured bitrates is found before its queue has cost the
// viewers the first pictures for long.
constexpr auto kQuickStatsInterval = 500ms;
// At 500 ms each, eight readings cover about the first four seconds; after them the timer goes
// back to one reading every two seconds.
constexpr int kQuickReadings = 8;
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

// Both ways a room can end on the server, deleted or closed, come out as roomDeleted; a reason
// without a case of its own becomes unknown.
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
    , m_options(options) {
    if (!media::gst::ensureInitialized())
        throw RoomError(QStringLiteral("GStreamer could not start"));
    m_statsTimer.setInterval(kStatsInterval);
    QObject::connect(&m_statsTimer, &QTimer::timeout, this, [this] { readStats(); });
    // CpuAdaptation counts its readings as seconds (3 of overuse, 10 of headroom by default), so
    // this interval has to stay at one second.
    m_adaptTimer.setInterval(1000);
    QObject::connect(&m_adaptTimer, &QTimer::timeout, this, [this] {
        adaptToCpu();
        answerKeyFrameRequests();
    });
}

LiveKitRoom::~LiveKitRoom() {
    m_statsTimer.stop();
    m_adaptTimer.stop();
    // Destroying the peers completes any statistics request of the polls still waiting.
    closeSession(m_state == ConnectionState::connected);
    m_publications.clear();
}

void LiveKitRoom::readStatsQuickly() {
    m_quickReadings = kQuickReadings;
    m_statsTimer.setInterval(kQuickStatsInterval); // an active timer restarts at it
}

// Counts 8 down to 0 and slows the timer on the reading that reaches 0; at 0 it does nothing, so
// later readings leave the interval alone.
void LiveKitRoom::countQuickReading() {
    if (m_quickReadings > 0 && --m_quickReadings == 0)
        m_statsTimer.setInterval(kStatsInterval);
}

// Comes from the last join reply, which closeSession() leaves in place: empty before the first
// join, and replaced when a reconnect joins again.
QString LiveKitRoom::localParticipantSid() const {
    return QString::fromStdString(m_join.participant().sid());
}

QString LiveKitRoom::localParticipantIdentity() const {
    return QString::fromStdString(m_join.participant().identity());
}

QString LiveKitRoom::trackSid(const QString& publicationId) const {
    const Publication* p = m_publications.find(publicationId);
    return p ? p->sid : QString();
}

void LiveKitRoom::setState(ConnectionState state) {
    if (m_state == state)
        return;
    // Stored before the signal, so that a slot asking for the state already sees the new one.
    m_state = state;
    Q_EMIT stateChanged(state);
}

QCoro::Task<void> LiveKitRoom::connect(QString serverUrl, QString token) {
    if (m_state != ConnectionState::disconnected)
        throw RoomError(QStringLiteral("the room is already connected"));
    // Kept for the whole connection, since every reconnect attempt joins with them again.
    m_url = serverUrl;
    m_token = token;
    setState(ConnectionState::connecting);
    QPointer<LiveKitRoom> self(this);
    try {
        co_await openSession();
    } catch (...) {
        // The room may have been deleted during the wait, so its members are touched only while
        // `self` still points to it. No leave is sent, as the session never came up.
        if (self) {
            closeSession(false);
            setState(ConnectionState::disconnected);
        }
        throw;
    }
    if (!self)
        co_return;
    setState(ConnectionState::connected);
    m_statsTimer.start();
    m_adaptTimer.start();
}

// Throws on failure and leaves the clearing up to its caller. After every wait it checks `self`
// first, because reading m_session of a deleted room would be invalid, and then whether the
// session is still its own.
QCoro::Task<void> LiveKitRoom::openSession() {
    QPointer<LiveKitRoom> self(this);
    const int session = ++m_session;
    m_signal = std::make_unique<SignalClient>();
    QObject::connect(m_signal.get(), &SignalClient::message, this, &LiveKitRoom::onSignal);
    QObject::connect(m_signal.get(), &SignalClient::lost, this,
                     [this](const QString& reason) { startReconnect(reason); });
    m_join = co_await m_signal->join(signalUrl(m_url, m_token, QString::fromLatin1(kSdkVersion)),
                                     m_options.joinTimeout);
    if (!self || session != m_session)
        throw RoomError(QStringLiteral("closed"));
    m_signal->startPings(m_join.ping_interval(), m_join.ping_timeout());

    PeerConfig config;
    config.localAddresses = m_options.iceLocalAddresses;
    // With local addresses set in the options, the server's ICE servers are left out altogether.
    // Otherwise the first STUN server found is used and the TURN servers of every entry are
    // collected.
    if (m_options.iceLocalAddresses.isEmpty()) {
        for (const lk::ICEServer& server : m_join.ice_servers()) {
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
    m_publisher = std::make_unique<Peer>(config);
    // Candidates must not reach the server ahead of the offer they belong to, so until m_offerSent
    // is set they gather in m_heldCandidates.
    m_offerSent = false;
    m_heldCandidates.clear();
    QObject::connect(m_publisher.get(), &Peer::iceCandidate, this,
                     [this](int mline, const QString& candidate) {
                         IceCandidate c{candidate, QString(), mline};
                         if (m_offerSent)
                             sendTrickle(c, lk::PUBLISHER);
                         else
                             m_heldCandidates << c;
                     });
    QObject::connect(m_publisher.get(), &Peer::connectionStateChanged, this, [this](int state) {
        if (qEnvironmentVariableIsSet("ZOLVO_LIVEKIT_TRACE"))
            qDebug("livekit publisher state %d", state);
        if (state == pcConnected && !m_join.subscriber_primary())
            Q_EMIT primaryConnected();
        if (state == pcFailed)
            startReconnect(QStringLiteral("the publisher connection failed"));
    });
    QObject::connect(m_publisher.get(), &Peer::failed, this,
                     [this](const QString& reason) { startReconnect(reason); });

    // Republish what was published before a reconnect.
    m_publications.rebuildOn(*m_publisher);
    // A primary publisher has to negotiate now, or the connection awaited below would never come
    // up. With a primary subscriber the server makes the offer, and the publisher can wait until
    // there is something to send.
    if (!m_join.subscriber_primary() || !m_publications.empty())
        co_await negotiate();
    if (!self || session != m_session)
        throw RoomError(QStringLiteral("closed"));
    // The primary peer may have connected during the waits above, when nobody was listening for
    // primaryConnected, so its state is read before waiting for the signal. m_subscriber can still
    // be null here.
    const bool primaryUp = m_join.subscriber_primary()
                               ? m_subscriber && m_subscriber->connectionState() == pcConnected
                               : m_publisher->connectionState() == pcConnected;
    if (!primaryUp) {
        const auto up =
            co_await media::nextSignal(this, &LiveKitRoom::primaryConnected, kPrimaryTimeout);
        if (!self || session != m_session)
            throw RoomError(QStringLiteral("closed"));
        if (!up)
            throw RoomError(QStringLiteral("the media connection did not come up"));
    }
}

// Can be called again when there is nothing left to close. The publications are detached but stay
// listed, which lets openSession() rebuild them on the next publisher.
void LiveKitRoom::closeSession(bool sayLeave) {
    ++m_session;
    m_publications.detachAll();
    if (m_signal) {
        // Cut off before closing, so that the closing itself cannot come back as a lost
        // connection. This may be running inside one of the client's own signals, hence
        // deleteLater() instead of deleting it at once.
        m_signal->disconnect(this);
        m_signal->close(sayLeave);
        m_signal.release()->deleteLater();
    }
    m_publisher.reset();
    m_subscriber.reset();
    m_earlySubscriberCandidates.clear();
    m_heldCandidates.clear();
    m_negotiating = false;
    Q_EMIT negotiationIdle();
}

QCoro::Task<void> LiveKitRoom::disconnect() {
    // Taken before the state changes: a call on a room that is already disconnected still clears
    // up but emits no second disconnected().
    const bool wasUp = m_state != ConnectionState::disconnected;
    m_statsTimer.stop();
    m_adaptTimer.stop();
    closeSession(m_state == ConnectionState::connected);
    // Tracks stop signalling to this room before their publications go.
    for (auto& [id, p] : m_publications)
        if (p->track)
            p->track->disconnect(this);
    m_publications.clear();
    setState(ConnectionState::disconnected);
    if (wasUp)
        Q_EMIT disconnected(DisconnectReason::clientInitiated);
    co_return;
}

// The end that the server or a lost connection brings about. Unlike disconnect() it sends no leave
// and keeps the entries in m_publications. The state check makes a second call do nothing.
void LiveKitRoom::finish(DisconnectReason reason) {
    if (m_state == ConnectionState::disconnected)
        return;
    m_statsTimer.stop();
    m_adaptTimer.stop();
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
        // An empty candidate only marks the end of the list, so there is nothing to add.
        if (!c || c->candidate.isEmpty())
            break;
        if (r.trickle().target() == lk::PUBLISHER) {
            if (m_publisher)
                m_publisher->addIceCandidate(c->sdpMLineIndex, c->candidate);
        } else if (m_subscriber) {
            m_subscriber->addIceCandidate(c->sdpMLineIndex, c->candidate);
        } else {
            // The server can send candidates before there is a subscriber peer; they are kept here
            // instead of being lost.
            m_earlySubscriberCandidates << *c;
        }
        break;
    }
    case lk::SignalResponse::kTrackPublished: {
        const QString cid = QString::fromStdString(r.track_published().cid());
        const QString sid = QString::fromStdString(r.track_published().track().sid());
        // The publications are updated first, so that a slot of the signal below finds them
        // current.
        m_publications.published(cid, sid);
        Q_EMIT trackPublishedArrived(cid, sid);
        break;
    }
    case lk::SignalResponse::kRequestResponse: {
        const lk::RequestResponse& rr = r.request_response();
        if (rr.reason() != lk::RequestResponse::OK && rr.has_add_track()) {
            const QString cid = QString::fromStdString(rr.add_track().cid());
            m_publications.refused(cid, QString::fromStdString(rr.message()));
            Q_EMIT trackRefused(cid, QString::fromStdString(rr.message()));
            // The empty sid tells whoever waits for this track's publication that none will come.
            Q_EMIT trackPublishedArrived(cid, QString());
        }
        break;
    }
    case lk::SignalResponse::kLeave:
        // Only DISCONNECT is final. Any other action, a resume included, leads to a complete new
        // session.
        if (r.leave().action() == lk::LeaveRequest::DISCONNECT)
            finish(reasonOf(r.leave().reason()));
        else
            startReconnect(QStringLiteral("the server asked to reconnect"));
        break;
    case lk::SignalResponse::kMute: {
        const QString sid = QString::fromStdString(r.mute().sid());
        for (const QString& id : m_publications.withSid(sid))
            Q_EMIT publicationMuted(id, r.mute().muted());
        break;
    }
    case lk::SignalResponse::kConnectionQuality:
        for (const lk::ConnectionQualityInfo& info : r.connection_quality().updates())
            Q_EMIT connectionQualityChanged(QString::fromStdString(info.participant_sid()),
                                            qualityOf(info.quality()));
        break;
    case lk::SignalResponse::kSubscribedQualityUpdate:
        onSubscribedQualities(r.subscribed_quality_update());
        break;
    case lk::SignalResponse::kRefreshToken:
        // Later reconnects join with the renewed token, as the one given to connect() may have
        // expired by then.
        m_token = QString::fromStdString(r.refresh_token());
        break;
    default:
        break;
    }
}

// One break often shows up several times, as a lost signal connection and a failed peer; only the
// first report finds the state connected and starts a loop. While a session is still being opened,
// reports are ignored and openSession() fails by its own timeouts.
void LiveKitRoom::startReconnect(const QString& reason) {
    if (m_state != ConnectionState::connected)
        return;
    qWarning("livekit: reconnecting: %s", qPrintable(reason));
    m_statsTimer.stop();
    m_adaptTimer.stop();
    setState(ConnectionState::reconnecting);
    Q_EMIT reconnecting();
    // Not awaited: the loop runs on by itself until it succeeds, the state changes or the attempts
    // run out.
    reconnectLoop();
}

QCoro::Task<void> LiveKitRoom::reconnectLoop() {
    QPointer<LiveKitRoom> self(this);
    // The rebuilt branches start again at the video as published, their adaptation to the
    // computer fresh; whoever showed how a video gave way hears of it.
    QHash<QString, VideoAdaptation> adaptedBefore;
    for (auto& [id, p] : m_publications)
        if (p->video)
            adaptedBefore.insert(id, p->adaptation);
    // A leave is sent only if the signal connection still works, for example after a peer failure.
    closeSession(m_signal && m_signal->isOpen());
    const ReconnectPolicy policy = m_options.reconnect;
    for (int attempt = 0; attempt < policy.maxAttempts; ++attempt) {
        // The last delay repeats: with delays of 1 s, 2 s and 5 s, attempts 0, 1 and 2 take them
        // in turn and attempt 3 waits 5 s again. An empty list means 1 s each time.
        const auto delay = policy.delays.isEmpty()
                               ? 1000ms
                               : policy.delays.at(qMin(attempt, int(policy.delays.size()) - 1));
        co_await QCoro::sleepFor(delay);
        // disconnect() may have been called during the delay; the changed state ends the loop
        // quietly.
        if (!self || m_state != ConnectionState::reconnecting)
            co_return;
        try {
            co_await openSession();
            if (!self || m_state != ConnectionState::reconnecting)
                co_return;
            setState(ConnectionState::connected);
            m_statsTimer.start();
            m_adaptTimer.start();
            // Gathered first and emitted after the loop, because a slot may change m_publications
            // or delete the room while it would still be iterated.
            QList<std::pair<QString, VideoAdaptation>> fresh;
            for (auto& [id, p] : m_publications) {
                if (p->video)
                    readStatsQuickly(); // a new peer learns the link anew
                const auto before = adaptedBefore.constFind(id);
                if (p->video && before != adaptedBefore.cend() && *before != p->adaptation)
                    fresh.append({id, p->adaptation});
            }
            for (const auto& [id, adaptation] : fresh) {
                Q_EMIT videoAdaptationChanged(id, adaptation);
                if (!self)
                    co_return;
            }
            Q_EMIT reconnected();
            co_return;
        } catch (const std::exception& e) {
            // When disconnect() closed the session during the attempt, openSession() throws
            // "closed" and lands here; that is no failed attempt.
            if (!self || m_state != ConnectionState::reconnecting)
                co_return;
            qWarning("livekit: reconnect attempt %d failed: %s", attempt + 1, e.what());
            // Clears the half-built session away before the next attempt.
            closeSession(false);
        }
    }
    // Reached only when all attempts are used up, or at once when the policy allows none.
    if (self)
        finish(DisconnectReason::connectionLost);
}

// Throws RoomError when GStreamer cannot start, as the constructor does.
std::unique_ptr<Room> createRoom(const RoomOptions& options, QObject* parent) {
    return std::make_unique<LiveKitRoom>(options, parent);
}

} // namespace zo::livekit
