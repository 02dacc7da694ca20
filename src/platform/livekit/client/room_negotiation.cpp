// The room's negotiation: the publisher offers (after announcing each new track and waiting
// for the server to accept it), the subscriber answers the server's offers, and the ICE
// candidates of both go to the server with the mid it wants.
#include "livekit_room.h"

#include "media/next_signal.h"

namespace zo::livekit {

using namespace std::chrono_literals;
namespace lk = zolvo::lk;

namespace {
// Limits one wait for trackPublishedArrived; a signal about another track starts it afresh.
constexpr auto kTrackPublishedTimeout = 10s;
constexpr auto kAnswerTimeout = 15s;
} // namespace

// Runs one complete offer and answer exchange on the publisher, one caller at a time. Since the
// room can be destroyed or enter another session during a wait, both are checked after each
// suspension, and a change ends the exchange with a "closed" error.
QCoro::Task<void> LiveKitRoom::negotiate() {
    QPointer<LiveKitRoom> self(this);
    const int session = m_session;
    // One negotiationIdle can wake several waiters. The first to resume takes the flag and the
    // others find it set and wait again, which is why this is a loop. Running into the 60 seconds
    // only causes the flag to be tested again.
    while (m_negotiating) {
        co_await media::nextSignal(this, &LiveKitRoom::negotiationIdle, std::chrono::seconds(60));
        if (!self || session != m_session)
            throw RoomError(QStringLiteral("closed"));
    }
    m_negotiating = true;
    // Releases the turn on every way out, exceptions included. The session test keeps an old
    // exchange from clearing the flag of a newer session.
    struct Idle {
        QPointer<LiveKitRoom> room;
        int session;
        ~Idle() {
            if (room && room->m_session == session) {
                room->m_negotiating = false;
                Q_EMIT room->negotiationIdle();
            }
        }
    } idle{self, session};

    // The order of the two tests matters: m_session may be read only once self shows that the room
    // still exists.
    const auto alive = [&] { return self && session == m_session; };
    const QString offer = co_await m_publisher->createOffer();
    if (!alive())
        throw RoomError(QStringLiteral("closed"));
    const QList<SdpSection> sections = parseSdp(offer);
    QList<Publication*> announcing;
    for (auto& [id, p] : m_publications) {
        // Skips tracks already announced in this session and those without a branch at the moment.
        if (p->announced || p->branch.cid.isEmpty())
            continue;
        // The offer is searched for the branch's cid, because the section found there supplies the
        // mid that the branch needs.
        const std::optional<SdpSection> section = sectionForTrack(sections, p->branch.cid);
        if (!section)
            throw RoomError(QStringLiteral("the offer lacks track ") + p->branch.cid);
        setBranchMid(p->branch, section->mid);
        lk::SignalRequest request;
        *request.mutable_add_track() = addTrackRequest(*p);
        m_signal->send(request);
        // Keeps a later negotiation in the same session from announcing the track a second time.
        p->announced = true;
        announcing << p.get();
    }
    // Applying the offer starts ICE gathering, so candidates can turn up before the offer has been
    // sent. It also gives sendTrickle the local description in which it looks up mids.
    co_await m_publisher->setLocalDescription(true, offer);
    if (!alive())
        throw RoomError(QStringLiteral("closed"));

    // The server must know every track before it sees the offer.
    for (Publication* p : announcing) {
        const QString cid = p->branch.cid;
        // The reply may have arrived while the local description was being set, so the fields are
        // tested before waiting. The signal can also concern another track, hence the loop.
        while (p->sid.isEmpty() && p->refusal.isEmpty()) {
            const auto got = co_await media::nextSignal(this, &LiveKitRoom::trackPublishedArrived,
                                                        kTrackPublishedTimeout);
            if (!alive())
                throw RoomError(QStringLiteral("closed"));
            if (!got) {
                // Recorded as a refusal so that the check after the loop reports a timeout and a
                // server refusal in the same way.
                p->refusal = QStringLiteral("the server did not accept the track in time");
                break;
            }
        }
        if (!p->refusal.isEmpty())
            throw RoomError(p->refusal);
    }

    lk::SignalRequest request;
    lk::SessionDescription* description = request.mutable_offer();
    description->set_type("offer");
    description->set_sdp(offer.toStdString());
    description->set_id(++m_offerId);
    m_signal->send(request);
    m_offerSent = true;
    // Held candidates follow the offer they belong to. The exchange empties the list first, so
    // none is sent twice.
    for (const IceCandidate& c : std::exchange(m_heldCandidates, {}))
        sendTrickle(c, lk::PUBLISHER);

    const quint32 id = m_offerId;
    QString answer;
    while (answer.isEmpty()) {
        const auto got =
            co_await media::nextSignal(this, &LiveKitRoom::answerArrived, kAnswerTimeout);
        if (!alive())
            throw RoomError(QStringLiteral("closed"));
        if (!got)
            throw RoomError(QStringLiteral("the server did not answer the offer"));
        const auto& [answerId, sdp] = *got;
        // With offer 3 outstanding, an answer to 2 is ignored, while 3 is accepted, and so is 0,
        // the protobuf default for an answer that carries no id. An empty SDP also keeps the loop
        // waiting.
        if (answerId == id || answerId == 0)
            answer = sdp;
    }
    co_await m_publisher->setRemoteDescription(false, answer);
    if (!alive())
        throw RoomError(QStringLiteral("closed"));
}

// Without a signal connection the candidate is dropped. A mid already present is kept; otherwise
// it is read from the local description of the peer that the target names.
void LiveKitRoom::sendTrickle(const IceCandidate& candidate, int target) {
    if (!m_signal)
        return;
    IceCandidate c = candidate;
    if (c.sdpMid.isEmpty()) {
        // webrtcbin gives the m-line index only; the server wants the mid too.
        const Peer* peer = target == lk::PUBLISHER ? m_publisher.get() : m_subscriber.get();
        if (peer) {
            GstWebRTCSessionDescription* local = nullptr;
            // The property getter returns a copy, which is freed below. A section without a mid
            // attribute leaves sdpMid empty.
            g_object_get(peer->webrtc(), "local-description", &local, nullptr);
            if (local) {
                if (const GstSDPMedia* media =
                        gst_sdp_message_get_media(local->sdp, guint(c.sdpMLineIndex)))
                    c.sdpMid = QString::fromUtf8(gst_sdp_media_get_attribute_val(media, "mid"));
                gst_webrtc_session_description_free(local);
            }
        }
    }
    lk::SignalRequest request;
    request.mutable_trickle()->set_candidateinit(candidateToJson(c).toStdString());
    request.mutable_trickle()->set_target(lk::SignalTarget(target));
    m_signal->send(request);
}

// Handles one offer from the server. The offer is taken by value because the coroutine still reads
// it after suspending. Errors do not reach the caller: they are logged and lead to a reconnect.
QCoro::Task<void> LiveKitRoom::answerSubscriber(lk::SessionDescription offer) {
    QPointer<LiveKitRoom> self(this);
    const int session = m_session;
    try {
        // The peer is created with the first offer and reused for later ones in which it still
        // exists.
        if (!m_subscriber) {
            PeerConfig config;
            config.name = QStringLiteral("subscriber");
            config.localAddresses = m_options.iceLocalAddresses;
            if (m_publisher) {
                gchar* stun = nullptr;
                // Takes over the publisher's STUN server. The string is a copy to be freed, and a
                // null one becomes an empty setting, which Peer ignores.
                g_object_get(m_publisher->webrtc(), "stun-server", &stun, nullptr);
                config.stunServer = QString::fromUtf8(stun);
                g_free(stun);
            }
            m_subscriber = std::make_unique<Peer>(config);
            QObject::connect(m_subscriber.get(), &Peer::iceCandidate, this,
                             [this](int mline, const QString& candidate) {
                                 // The mid is left empty on purpose, so that sendTrickle fills it
                                 // in from the m-line index.
                                 sendTrickle({candidate, QString(), mline}, lk::SUBSCRIBER);
                             });
            QObject::connect(m_subscriber.get(), &Peer::connectionStateChanged, this,
                             [this](int state) {
                                 if (qEnvironmentVariableIsSet("ZOLVO_LIVEKIT_TRACE"))
                                     qDebug("livekit subscriber state %d", state);
                                 // The subscriber's state decides the room's fate only if the
                                 // server declared it the primary connection in its join reply.
                                 if (state == pcConnected && m_join.subscriber_primary())
                                     Q_EMIT primaryConnected();
                                 if (state == pcFailed && m_join.subscriber_primary())
                                     startReconnect(QStringLiteral("subscriber connection failed"));
                             });
        }
        Peer* peer = m_subscriber.get();
        co_await peer->setRemoteDescription(true, QString::fromStdString(offer.sdp()));
        if (!self || session != m_session)
            co_return;
        // These candidates arrived before there was a remote description to attach them to, so
        // they are added only after it has been applied.
        for (const IceCandidate& c : std::exchange(m_earlySubscriberCandidates, {}))
            m_subscriber->addIceCandidate(c.sdpMLineIndex, c.candidate);
        const QString answer = co_await m_subscriber->createAnswer();
        if (!self || session != m_session)
            co_return;
        co_await m_subscriber->setLocalDescription(false, answer);
        if (!self || session != m_session)
            co_return;
        lk::SignalRequest request;
        request.mutable_answer()->set_type("answer");
        request.mutable_answer()->set_sdp(answer.toStdString());
        // Returns the offer's id, so the server can pair the answer with its offer.
        request.mutable_answer()->set_id(offer.id());
        m_signal->send(request);
    } catch (const std::exception& e) {
        qWarning("livekit: answering the subscriber offer failed: %s", e.what());
        // If the room is gone or has moved to another session, the failure is only logged, since
        // reconnecting would disturb the newer session.
        if (self && session == m_session)
            startReconnect(QStringLiteral("subscriber negotiation failed"));
    }
}

} // namespace zo::livekit
