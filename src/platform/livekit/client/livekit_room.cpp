#include "livekit_room.h"

#include "livekit/create_room.h"

#include "media/next_signal.h"
#include <QDateTime>
#include <qcoro/qcorotimer.h>

namespace zo::livekit {

using namespace std::chrono_literals;
namespace lk = zolvo::lk;

namespace {

constexpr auto kPrimaryTimeout = 15s;
constexpr auto kTrackPublishedTimeout = 10s;
constexpr auto kAnswerTimeout = 15s;
constexpr auto kUnpublishedTimeout = 3s;
constexpr auto kSdkVersion = "0.3.0";

enum PcState { pcNew, pcConnecting, pcConnected, pcDisconnected, pcFailed, pcClosed };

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

lk::TrackSource sourceOf(media::TrackSource s) {
    switch (s) {
    case media::TrackSource::camera:
        return lk::CAMERA;
    case media::TrackSource::microphone:
        return lk::MICROPHONE;
    case media::TrackSource::screenShare:
        return lk::SCREEN_SHARE;
    case media::TrackSource::screenShareAudio:
        return lk::SCREEN_SHARE_AUDIO;
    }
    return lk::UNKNOWN;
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
    auto it = publications_.find(publicationId);
    return it == publications_.end() ? QString() : it->second->sid;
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
    for (auto& [id, p] : publications_) {
        p->sid.clear();
        p->announced = false;
        buildBranch(*p);
    }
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
    for (auto& [id, p] : publications_) {
        if (p->feed && p->sinkId)
            p->feed->removeSink(p->sinkId);
        p->sinkId = 0;
        p->branch = MediaBranch();
    }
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

void LiveKitRoom::buildBranch(Publication& p) {
    if (!p.track || p.track->isEnded())
        throw RoomError(QStringLiteral("the track has ended"));
    if (p.video) {
        auto* track = static_cast<media::LocalVideoTrack*>(p.track.data());
        p.branch = addVideoBranch(*publisher_, {p.videoOptions, track->size(), track->frameRate()});
    } else {
        const bool stereo = p.track->source() == media::TrackSource::screenShareAudio;
        p.branch = addAudioBranch(*publisher_, {p.audioOptions, stereo ? 2 : 1});
    }
    p.sinkId = p.feed->addSink(p.branch.appsrc);
}

lk::AddTrackRequest LiveKitRoom::addTrackRequest(const Publication& p) const {
    lk::AddTrackRequest r;
    r.set_cid(p.branch.cid.toStdString());
    r.set_source(sourceOf(p.track->source()));
    r.set_muted(p.track->isMuted());
    if (p.video) {
        r.set_name(p.videoOptions.name.toStdString());
        r.set_type(lk::VIDEO);
        const LayerInfo& top = p.branch.layers.last();
        r.set_width(uint32_t(top.size.width()));
        r.set_height(uint32_t(top.size.height()));
        const bool simulcast = p.branch.layers.size() > 1;
        lk::SimulcastCodec* codec = r.add_simulcast_codecs();
        codec->set_codec(p.branch.mimeType.section(QLatin1Char('/'), 1).toLower().toStdString());
        codec->set_cid(p.branch.cid.toStdString());
        codec->set_video_layer_mode(lk::VideoLayer::ONE_SPATIAL_LAYER_PER_STREAM);
        for (const LayerInfo& l : p.branch.layers) {
            for (lk::VideoLayer* layer : {r.add_layers(), codec->add_layers()}) {
                layer->set_quality(simulcast ? lk::VideoQuality(l.quality) : lk::HIGH);
                layer->set_width(uint32_t(l.size.width()));
                layer->set_height(uint32_t(l.size.height()));
                layer->set_bitrate(uint32_t(l.bitrate));
                layer->set_ssrc(l.ssrc);
                layer->set_rid(l.rid.toStdString());
                layer->set_spatial_layer(simulcast ? l.quality : 0);
            }
        }
    } else {
        r.set_name(p.audioOptions.name.toStdString());
        r.set_type(lk::AUDIO);
        r.set_disable_dtx(!p.audioOptions.dtx);
        // webrtcbin offers no opus/red; saying so lets the server answer plain Opus.
        r.set_disable_red(true);
        const bool stereo = p.track->source() == media::TrackSource::screenShareAudio;
        r.set_stereo(stereo);
        if (!p.audioOptions.dtx)
            r.add_audio_features(lk::TF_NO_DTX);
        if (stereo)
            r.add_audio_features(lk::TF_STEREO);
        if (auto* mic = qobject_cast<media::LocalAudioTrack*>(p.track.data());
            mic && mic->source() == media::TrackSource::microphone) {
            const media::MicrophoneOptions o = mic->options();
            if (o.autoGainControl)
                r.add_audio_features(lk::TF_AUTO_GAIN_CONTROL);
            if (o.noiseSuppression)
                r.add_audio_features(lk::TF_NOISE_SUPPRESSION);
        }
    }
    return r;
}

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

QCoro::Task<QString> LiveKitRoom::addPublication(std::unique_ptr<Publication> publication) {
    if (state_ != ConnectionState::connected && state_ != ConnectionState::reconnecting)
        throw RoomError(QStringLiteral("the room is not connected"));
    if (!publication->feed)
        throw RoomError(QStringLiteral("the track does not come from this media layer"));
    QPointer<LiveKitRoom> self(this);
    Publication& p = *publication;
    const QString id = p.id;
    QObject::connect(p.track, &media::LocalTrack::mutedChanged, this, [this, id](bool muted) {
        auto it = publications_.find(id);
        if (it == publications_.end() || it->second->sid.isEmpty() || !signal_)
            return;
        lk::SignalRequest request;
        request.mutable_mute()->set_sid(it->second->sid.toStdString());
        request.mutable_mute()->set_muted(muted);
        signal_->send(request);
    });
    QObject::connect(p.track, &QObject::destroyed, this, [this, id] { dropPublication(id); });
    publications_.emplace(id, std::move(publication));
    if (state_ == ConnectionState::reconnecting)
        co_return id; // published with the others once the session is back
    try {
        buildBranch(p);
        co_await negotiate();
    } catch (const std::exception& e) {
        if (self) {
            auto it = publications_.find(id);
            if (it != publications_.end()) {
                if (it->second->track)
                    it->second->track->disconnect(this);
                dropPublication(id);
            }
        }
        throw RoomError(QString::fromUtf8(e.what()));
    }
    co_return id;
}

QCoro::Task<QString> LiveKitRoom::publishVideo(media::LocalVideoTrack& track,
                                               VideoPublishOptions options) {
    auto p = std::make_unique<Publication>();
    p->id = QStringLiteral("pub-%1").arg(nextPublication_++);
    p->track = &track;
    p->feed = media::feedOf(track);
    p->video = true;
    p->videoOptions = options;
    co_return co_await addPublication(std::move(p));
}

QCoro::Task<QString> LiveKitRoom::publishAudio(media::LocalAudioTrack& track,
                                               AudioPublishOptions options) {
    auto p = std::make_unique<Publication>();
    p->id = QStringLiteral("pub-%1").arg(nextPublication_++);
    p->track = &track;
    p->feed = media::feedOf(track);
    p->audioOptions = options;
    co_return co_await addPublication(std::move(p));
}

void LiveKitRoom::dropPublication(const QString& id) {
    auto it = publications_.find(id);
    if (it == publications_.end())
        return;
    Publication& p = *it->second;
    if (p.feed && p.sinkId)
        p.feed->removeSink(p.sinkId);
    if (publisher_ && !p.branch.elements.isEmpty())
        removeBranch(*publisher_, p.branch);
    publications_.erase(it);
    if (publisher_ && state_ == ConnectionState::connected) {
        // Renegotiate so that the server sees the section go inactive.
        [](QPointer<LiveKitRoom> room) -> QCoro::Task<void> {
            try {
                if (room)
                    co_await room->negotiate();
            } catch (const std::exception& e) {
                qWarning("livekit: renegotiation after removing a track failed: %s", e.what());
            }
        }(this);
    }
}

QCoro::Task<void> LiveKitRoom::unpublish(QString publicationId) {
    auto it = publications_.find(publicationId);
    if (it == publications_.end())
        throw RoomError(QStringLiteral("no such publication: ") + publicationId);
    QPointer<LiveKitRoom> self(this);
    const QString sid = it->second->sid;
    if (it->second->track)
        it->second->track->disconnect(this);
    Publication& p = *it->second;
    if (p.feed && p.sinkId)
        p.feed->removeSink(p.sinkId);
    if (publisher_ && !p.branch.elements.isEmpty())
        removeBranch(*publisher_, p.branch);
    publications_.erase(it);
    if (!publisher_ || state_ != ConnectionState::connected)
        co_return;
    co_await negotiate();
    if (!self || sid.isEmpty())
        co_return;
    // The server confirms with track_unpublished; carry on without it after a short wait.
    co_await QCoro::sleepFor(0ms);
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
        for (auto& [id, p] : publications_)
            if (p->branch.cid == cid)
                p->sid = sid;
        Q_EMIT trackPublishedArrived(cid, sid);
        break;
    }
    case lk::SignalResponse::kRequestResponse: {
        const lk::RequestResponse& rr = r.request_response();
        if (rr.reason() != lk::RequestResponse::OK && rr.has_add_track()) {
            const QString cid = QString::fromStdString(rr.add_track().cid());
            for (auto& [id, p] : publications_)
                if (p->branch.cid == cid)
                    p->refusal = QStringLiteral("the server refused the track: ") +
                                 QString::fromStdString(rr.message());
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
        for (auto& [id, p] : publications_)
            if (p->sid == sid)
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

QCoro::Task<void> LiveKitRoom::readStats() {
    if (!publisher_)
        co_return;
    QPointer<LiveKitRoom> self(this);
    const QHash<quint32, quint64> bytes = co_await publisher_->sentBytes();
    if (!self || bytes.isEmpty())
        co_return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto& [id, p] : publications_) {
        quint64 total = 0;
        bool seen = false;
        for (quint32 ssrc : p->branch.ssrcs()) {
            if (bytes.contains(ssrc)) {
                total += bytes.value(ssrc);
                seen = true;
            }
        }
        if (!seen)
            continue;
        if (p->lastStatsMs > 0 && now > p->lastStatsMs && total >= p->lastBytes) {
            const qint64 bps =
                qint64((total - p->lastBytes) * 8 * 1000 / quint64(now - p->lastStatsMs));
            Q_EMIT publicationBitrate(id, bps);
        }
        p->lastBytes = total;
        p->lastStatsMs = now;
    }
}

std::unique_ptr<Room> createRoom(const RoomOptions& options, QObject* parent) {
    return std::make_unique<LiveKitRoom>(options, parent);
}

} // namespace zo::livekit
