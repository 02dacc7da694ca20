// The room client. One session = one signal connection + a publisher webrtcbin + a bare
// subscriber webrtcbin that only answers the server's offer (the server drops participants
// whose primary connection never comes up). webrtcbin cannot restart ICE, so a lost
// connection is rebuilt whole: fresh join with the latest token, new peers, every
// publication republished under its old publication id.
#pragma once

#include "livekit/room.h"
#include "media/track_feed.h"
#include "media_branch.h"
#include "peer.h"
#include "sdp_info.h"
#include "signal_client.h"

#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>

namespace zo::livekit {

class LiveKitRoom final : public Room {
    Q_OBJECT
public:
    explicit LiveKitRoom(const RoomOptions& options, QObject* parent = nullptr);
    ~LiveKitRoom() override;

    QCoro::Task<void> connect(QString serverUrl, QString token) override;
    ConnectionState state() const override { return state_; }
    QString localParticipantSid() const override;
    QString localParticipantIdentity() const override;
    QCoro::Task<QString> publishVideo(media::LocalVideoTrack& track,
                                      VideoPublishOptions options) override;
    QCoro::Task<QString> publishAudio(media::LocalAudioTrack& track,
                                      AudioPublishOptions options) override;
    QCoro::Task<void> unpublish(QString publicationId) override;
    QString trackSid(const QString& publicationId) const override;
    QCoro::Task<void> disconnect() override;

Q_SIGNALS:
    void trackPublishedArrived(const QString& cid, const QString& sid);
    void trackRefused(const QString& cid, const QString& reason);
    void answerArrived(quint32 id, const QString& sdp);
    void negotiationIdle();
    void primaryConnected();

private:
    struct Publication {
        QString id;
        QPointer<media::LocalTrack> track;
        std::shared_ptr<media::TrackFeed> feed;
        bool video = false;
        VideoPublishOptions videoOptions;
        AudioPublishOptions audioOptions;
        MediaBranch branch;
        media::TrackFeed::SinkId sinkId = 0;
        QString sid;
        bool announced = false;
        QString refusal;
        quint64 lastBytes = 0;
        qint64 lastStatsMs = 0;
    };

    QCoro::Task<void> openSession();
    void closeSession(bool sayLeave);
    QCoro::Task<void> negotiate();
    QCoro::Task<QString> addPublication(std::unique_ptr<Publication> publication);
    void buildBranch(Publication& p);
    zolvo::lk::AddTrackRequest addTrackRequest(const Publication& p) const;
    QCoro::Task<void> answerSubscriber(zolvo::lk::SessionDescription offer);
    void onSignal(const zolvo::lk::SignalResponse& response);
    void sendTrickle(const IceCandidate& candidate, int target);
    void startReconnect(const QString& reason);
    QCoro::Task<void> reconnectLoop();
    void finish(DisconnectReason reason);
    void setState(ConnectionState state);
    QCoro::Task<void> readStats();
    void dropPublication(const QString& id);

    RoomOptions options_;
    ConnectionState state_ = ConnectionState::disconnected;
    QString url_;
    QString token_;
    std::unique_ptr<SignalClient> signal_;
    std::unique_ptr<Peer> publisher_;
    std::unique_ptr<Peer> subscriber_;
    zolvo::lk::JoinResponse join_;
    std::map<QString, std::unique_ptr<Publication>> publications_;
    QList<IceCandidate> heldCandidates_;
    QList<IceCandidate> earlySubscriberCandidates_;
    bool offerSent_ = false;
    bool negotiating_ = false;
    quint32 offerId_ = 0;
    int session_ = 0; // bumped whenever a session is torn down
    int nextPublication_ = 1;
    QTimer statsTimer_;
};

} // namespace zo::livekit
