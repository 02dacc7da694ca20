// The room's negotiation: the publisher offers (after announcing each new track and waiting
// for the server to accept it), the subscriber answers the server's offers, and the ICE
// candidates of both go to the server with the mid it wants.
#include "livekit_room.h"

#include "media/next_signal.h"

namespace zo::livekit {

using namespace std::chrono_literals;
namespace lk = zolvo::lk;

namespace {
constexpr auto kTrackPublishedTimeout = 10s;
constexpr auto kAnswerTimeout = 15s;
} // namespace

QCoro::Task<void> LiveKitRoom::negotiate() {
    QPointer<LiveKitRoom> self(this);
    const int session = session_;
    while (negotiating_) {
        co_await media::nextSignal(this, &LiveKitRoom::negotiationIdle, std::chrono::seconds(60));
        if (!self || session != session_)
            throw RoomError(QStringLiteral("closed"));
    }
    negotiating_ = true;
    struct Idle {
        QPointer<LiveKitRoom> room;
        int session;
        ~Idle() {
            if (room && room->session_ == session) {
                room->negotiating_ = false;
                Q_EMIT room->negotiationIdle();
            }
        }
    } idle{self, session};

    const auto alive = [&] { return self && session == session_; };
    const QString offer = co_await publisher_->createOffer();
    if (!alive())
        throw RoomError(QStringLiteral("closed"));
    const QList<SdpSection> sections = parseSdp(offer);
    QList<Publication*> announcing;
    for (auto& [id, p] : publications_) {
        if (p->announced || p->branch.cid.isEmpty())
            continue;
        const std::optional<SdpSection> section = sectionForTrack(sections, p->branch.cid);
        if (!section)
            throw RoomError(QStringLiteral("the offer lacks track ") + p->branch.cid);
        setBranchMid(p->branch, section->mid);
        lk::SignalRequest request;
        *request.mutable_add_track() = addTrackRequest(*p);
        signal_->send(request);
        p->announced = true;
        announcing << p.get();
    }
    co_await publisher_->setLocalDescription(true, offer);
    if (!alive())
        throw RoomError(QStringLiteral("closed"));

    // The server must know every track before it sees the offer.
    for (Publication* p : announcing) {
        const QString cid = p->branch.cid;
        while (p->sid.isEmpty() && p->refusal.isEmpty()) {
            const auto got = co_await media::nextSignal(this, &LiveKitRoom::trackPublishedArrived,
                                                        kTrackPublishedTimeout);
            if (!alive())
                throw RoomError(QStringLiteral("closed"));
            if (!got) {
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
    description->set_id(++offerId_);
    signal_->send(request);
    offerSent_ = true;
    for (const IceCandidate& c : std::exchange(heldCandidates_, {}))
        sendTrickle(c, lk::PUBLISHER);

    const quint32 id = offerId_;
    QString answer;
    while (answer.isEmpty()) {
        const auto got =
            co_await media::nextSignal(this, &LiveKitRoom::answerArrived, kAnswerTimeout);
        if (!alive())
            throw RoomError(QStringLiteral("closed"));
        if (!got)
            throw RoomError(QStringLiteral("the server did not answer the offer"));
        const auto& [answerId, sdp] = *got;
        if (answerId == id || answerId == 0)
            answer = sdp;
    }
    co_await publisher_->setRemoteDescription(false, answer);
    if (!alive())
        throw RoomError(QStringLiteral("closed"));
}

void LiveKitRoom::sendTrickle(const IceCandidate& candidate, int target) {
    if (!signal_)
        return;
    IceCandidate c = candidate;
    if (c.sdpMid.isEmpty()) {
        // webrtcbin gives the m-line index only; the server wants the mid too.
        const Peer* peer = target == lk::PUBLISHER ? publisher_.get() : subscriber_.get();
        if (peer) {
            GstWebRTCSessionDescription* local = nullptr;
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
    signal_->send(request);
}

QCoro::Task<void> LiveKitRoom::answerSubscriber(lk::SessionDescription offer) {
    QPointer<LiveKitRoom> self(this);
    const int session = session_;
    try {
        if (!subscriber_) {
            PeerConfig config;
            config.name = QStringLiteral("subscriber");
            config.localAddresses = options_.iceLocalAddresses;
            if (publisher_) {
                gchar* stun = nullptr;
                g_object_get(publisher_->webrtc(), "stun-server", &stun, nullptr);
                config.stunServer = QString::fromUtf8(stun);
                g_free(stun);
            }
            subscriber_ = std::make_unique<Peer>(config);
            QObject::connect(subscriber_.get(), &Peer::iceCandidate, this,
                             [this](int mline, const QString& candidate) {
                                 sendTrickle({candidate, QString(), mline}, lk::SUBSCRIBER);
                             });
            QObject::connect(subscriber_.get(), &Peer::connectionStateChanged, this,
                             [this](int state) {
                                 if (qEnvironmentVariableIsSet("ZOLVO_LIVEKIT_TRACE"))
                                     qDebug("livekit subscriber state %d", state);
                                 if (state == pcConnected && join_.subscriber_primary())
                                     Q_EMIT primaryConnected();
                                 if (state == pcFailed && join_.subscriber_primary())
                                     startReconnect(QStringLiteral("subscriber connection failed"));
                             });
        }
        Peer* peer = subscriber_.get();
        co_await peer->setRemoteDescription(true, QString::fromStdString(offer.sdp()));
        if (!self || session != session_)
            co_return;
        for (const IceCandidate& c : std::exchange(earlySubscriberCandidates_, {}))
            subscriber_->addIceCandidate(c.sdpMLineIndex, c.candidate);
        const QString answer = co_await subscriber_->createAnswer();
        if (!self || session != session_)
            co_return;
        co_await subscriber_->setLocalDescription(false, answer);
        if (!self || session != session_)
            co_return;
        lk::SignalRequest request;
        request.mutable_answer()->set_type("answer");
        request.mutable_answer()->set_sdp(answer.toStdString());
        request.mutable_answer()->set_id(offer.id());
        signal_->send(request);
    } catch (const std::exception& e) {
        qWarning("livekit: answering the subscriber offer failed: %s", e.what());
        if (self && session == session_)
            startReconnect(QStringLiteral("subscriber negotiation failed"));
    }
}

} // namespace zo::livekit
