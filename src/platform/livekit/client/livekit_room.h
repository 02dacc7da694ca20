// The room client. One session = one signal connection + a publisher webrtcbin + a bare
// subscriber webrtcbin that only answers the server's offer (the server drops participants
// whose primary connection never comes up). webrtcbin cannot restart ICE, so a lost
// connection is rebuilt whole: fresh join with the latest token, new peers, every
// publication republished under its old publication id.
#pragma once

#include "livekit/room.h"
#include "peer.h"
#include "publication_set.h"
#include "rate_control.h"
#include "sdp_info.h"
#include "signal_client.h"

#include <QTimer>

#include <memory>

namespace zo::livekit {

class LiveKitRoom final : public Room {
    Q_OBJECT
public:
    explicit LiveKitRoom(const RoomOptions& options, QObject* parent = nullptr);
    ~LiveKitRoom() override;

    QCoro::Task<void> connect(QString serverUrl, QString token) override;
    ConnectionState state() const override { return m_state; }
    QString localParticipantSid() const override;
    QString localParticipantIdentity() const override;
    QCoro::Task<QString> publishVideo(media::LocalVideoTrack& track,
                                      VideoPublishOptions options) override;
    QCoro::Task<QString> publishAudio(media::LocalAudioTrack& track,
                                      AudioPublishOptions options) override;
    QCoro::Task<void> unpublish(QString publicationId) override;
    QString trackSid(const QString& publicationId) const override;
    QList<VideoLayerState> videoLayers(const QString& publicationId) const override;
    QCoro::Task<void> disconnect() override;

Q_SIGNALS:
    void trackPublishedArrived(const QString& cid, const QString& sid);
    void trackRefused(const QString& cid, const QString& reason);
    void answerArrived(quint32 id, const QString& sdp);
    void negotiationIdle();
    void primaryConnected();

private:
    // The session (livekit_room.cpp): one signal connection and its two peers, from join to
    // leave, rebuilt whole after a loss.
    QCoro::Task<void> openSession();
    void closeSession(bool sayLeave);
    void onSignal(const zolvo::lk::SignalResponse& response);
    void startReconnect(const QString& reason);
    QCoro::Task<void> reconnectLoop();
    void finish(DisconnectReason reason);
    void setState(ConnectionState state);

    // Negotiation (room_negotiation.cpp): the publisher's offers, the subscriber's answers
    // and the ICE candidates between them and the server.
    QCoro::Task<void> negotiate();
    QCoro::Task<void> answerSubscriber(zolvo::lk::SessionDescription offer);
    void sendTrickle(const IceCandidate& candidate, int target);

    // Publishing (room_publishing.cpp): tracks in and out of the publication set.
    QCoro::Task<QString> addPublication(std::unique_ptr<Publication> publication);
    void dropPublication(const QString& id);
    QCoro::Task<void> readStats();
    void readStatsQuickly();
    void countQuickReading();
    void onSubscribedQualities(const zolvo::lk::SubscribedQualityUpdate& update);
    void adaptToCpu();
    QCoro::Task<void> answerKeyFrameRequests();
    void answerKeyFrameRequests(const SendStats& stats);
    void adaptToLink(const SendStats& stats, double seconds);

    RoomOptions m_options;
    ConnectionState m_state = ConnectionState::disconnected;
    QString m_url;
    QString m_token;
    std::unique_ptr<SignalClient> m_signal;
    std::unique_ptr<Peer> m_publisher;
    std::unique_ptr<Peer> m_subscriber;
    zolvo::lk::JoinResponse m_join;
    PublicationSet m_publications;
    QList<IceCandidate> m_heldCandidates;
    QList<IceCandidate> m_earlySubscriberCandidates;
    bool m_offerSent = false;
    bool m_negotiating = false;
    quint32 m_offerId = 0;
    int m_session = 0; // bumped whenever a session is torn down
    QTimer m_statsTimer;
    QTimer m_adaptTimer;
    std::optional<RateControl> m_rate;
    RateControl::Setup m_rateLimits;
    qint64 m_lastEstimate = 0;
    qint64 m_lastLinkMs = 0;
    int m_quickReadings = 0; // statistics readings left at the short interval
};

} // namespace zo::livekit
