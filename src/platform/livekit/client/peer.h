// One webrtcbin in a pipeline of its own: offers, answers, descriptions, ICE, statistics.
// Results of webrtcbin's promises and signals arrive on the UI thread.
#pragma once

#include "media/gst_util.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <chrono>
#include <memory>
#include <optional>

namespace zo::livekit {

// webrtcbin's peer connection states, as connectionState() and connectionStateChanged give them.
enum PcState { pcNew, pcConnecting, pcConnected, pcDisconnected, pcFailed, pcClosed };

// What webrtcbin's statistics say of the streams we send.
struct SendStats {
    QHash<quint32, quint64> bytes;            // sent, by SSRC
    QHash<quint32, quint32> keyFrameRequests; // picture loss indications and FIRs received, by SSRC
    // From the receiver reports of the other side, by SSRC; -1 where a value is missing.
    struct Remote {
        double fractionLost = -1;
        double rttSeconds = -1;
    };
    QHash<quint32, Remote> remote;
    // Transport-wide congestion control feedback over the last interval, when negotiated.
    struct Twcc {
        double lossPercent = -1;
        qint64 bitrateSent = -1;
        qint64 bitrateReceived = -1;
        int packets = 0;
    };
    std::optional<Twcc> twcc;
};

struct PeerConfig {
    QString name;
    QString stunServer;         // stun://host:port
    QStringList turnServers;    // turn(s)://user:pass@host:port
    QStringList localAddresses; // gather only on these (loopback tests)
    bool dataChannels = false;  // create LiveKit's _reliable and _lossy channels
};

class Peer : public QObject {
    Q_OBJECT
public:
    // Throws RoomError when webrtcbin is missing.
    explicit Peer(const PeerConfig& config, QObject* parent = nullptr);
    ~Peer() override;

    GstElement* webrtc() const { return m_webrtc; }
    media::gst::Pipeline& pipeline() { return *m_pipeline; }

    // Each throws RoomError (refused or timed out).
    QCoro::Task<QString> createOffer();
    QCoro::Task<QString> createAnswer();
    QCoro::Task<void> setLocalDescription(bool offer, QString sdp);
    QCoro::Task<void> setRemoteDescription(bool offer, QString sdp);
    void addIceCandidate(int mlineIndex, const QString& candidate);

    // webrtcbin's aggregate connection state (GstWebRTCPeerConnectionState).
    int connectionState() const { return m_connectionState; }
    // Sent-bytes counters and receiver reports by SSRC; empty on failure, on a late reply and
    // when the peer is destroyed first (a request still waiting then completes at once).
    QCoro::Task<SendStats> sendStats();
    // Statistics requests started and not yet completed.
    int pendingStatsRequests() const { return int(m_statsWaits.size()); }

Q_SIGNALS:
    void iceCandidate(int mlineIndex, const QString& candidate);
    void connectionStateChanged(int state);
    void failed(const QString& reason);
    void operationDone(quint64 id, bool ok, const QString& text);

private:
    struct StatsWait;

    quint64 startOperation(const char* action, GstWebRTCSessionDescription* description);
    QCoro::Task<QString> waitOperation(quint64 id);
    void onMessage(GstMessage* message);
    // Hands a waiting statistics request its result and resumes its coroutine.
    void finishStats(quint64 id, const SendStats& stats);

    std::unique_ptr<media::gst::Pipeline> m_pipeline;
    std::shared_ptr<media::gst::UiDispatch> m_dispatch;
    GstElement* m_webrtc = nullptr;
    quint64 m_nextOperation = 1;
    int m_connectionState = 0;
    // The statistics requests waiting for webrtcbin, by id. The peer completes each one, so
    // that no coroutine is left waiting for a reply that can no longer come.
    QHash<quint64, StatsWait*> m_statsWaits;
    bool m_closing = false;
};

} // namespace zo::livekit
