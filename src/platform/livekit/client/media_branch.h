// Encoding branches of the publisher: from a track's feed (appsrc) through encoders and
// payloaders into a sendonly webrtcbin transceiver.
//   video:     appsrc ! tee ! [queue ! videorate ! videoscale ! caps ! enc ! pay] ! funnel
//              where a smaller layer starts from the next larger layer's scaled picture
//              (1080 -> 540 -> 270), through a tee behind that layer's caps
//   audio:     appsrc ! queue ! audioconvert ! audioresample ! opusenc ! rtpopuspay
// The RTP caps carry a=msid (track id = the transceiver's name, which webrtcbin also writes
// and which we send as the AddTrack cid), the ssrc, and for simulcast the rids.
#pragma once

#include "livekit/room.h"
#include "peer.h"

#include <QList>
#include <QString>
#include <gst/rtp/rtp.h>

#include <atomic>
#include <memory>

namespace zo::livekit {

// One encoder of a video branch as the streaming threads and the UI thread share it. The
// gate drops pictures before the encoder (and before the layer's own scaling when nothing
// else starts from it) while the layer is paused; the counters measure what the encoder does.
struct LayerControl {
    std::atomic<bool> unsubscribed{false}; // no subscriber receives it (the server says so)
    std::atomic<bool> cpuPaused{false};    // the computer cannot keep up with it
    std::atomic<bool> linkPaused{false};   // the link cannot carry it
    std::atomic<quint64> framesArrived{0}; // pictures offered to the layer's queue
    std::atomic<quint64> framesIn{0};      // pictures that passed the gate
    std::atomic<quint64> encodedFrames{0};
    std::atomic<quint64> encodeNs{0};          // time spent in the encoder, all frames
    std::atomic<qint64> enteredNs{0};          // when the frame being encoded went in
    std::atomic<qint64> throttleNsPerPixel{0}; // test hook: a starved encoder
    std::atomic<int> pixels{0};
    // UI thread only.
    GstElement* encoder = nullptr;
    GstElement* sizeCaps = nullptr;
    GstElement* rate = nullptr;
    QSize size;
    int fps = 0;
    VideoCodec codec = VideoCodec::vp8;
    qint64 bitrate = 0; // what the encoder aims at now
    // The counters at the last reading.
    quint64 readArrived = 0;
    quint64 readEncoded = 0;
    quint64 readEncodeNs = 0;
    quint32 keyFrameRequests = 0; // as last read from the statistics

    bool paused() const { return unsubscribed || cpuPaused || linkPaused; }
};

struct LayerInfo {
    QString rid; // q, h, f ("" without simulcast)
    int quality; // 0 low, 1 medium, 2 high
    QSize size;
    qint64 bitrate = 0;
    quint32 ssrc = 0;
    std::shared_ptr<LayerControl> control; // video only
};

struct MediaBranch {
    bool video = false;
    GstElement* appsrc = nullptr;
    QList<GstElement*> elements; // everything we added, appsrc included
    GstPad* webrtcPad = nullptr;
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    QString cid;
    QString mimeType;
    QList<LayerInfo> layers;
    QList<GstRTPHeaderExtension*> midExtensions;
    // Set once the payloaders know the mid; until then their packets are dropped (see
    // setBranchMid).
    std::shared_ptr<std::atomic<bool>> midKnown = std::make_shared<std::atomic<bool>>(false);
    QList<quint32> ssrcs() const;
};

struct VideoBranchSetup {
    VideoPublishOptions options;
    QSize size;                       // the track's size
    int frameRate;                    // the track's frame rate
    qint64 throttleTopNsPerPixel = 0; // test hook, see RoomOptions
};

struct AudioBranchSetup {
    AudioPublishOptions options;
    int channels = 1;
};

// Both throw RoomError. The branch is playing but not yet negotiated.
MediaBranch addVideoBranch(Peer& peer, const VideoBranchSetup& setup);
MediaBranch addAudioBranch(Peer& peer, const AudioBranchSetup& setup);
// Tells the payloaders the mid the offer gave the branch's m-line and lets their packets
// out; each video layer then starts with a key frame.
void setBranchMid(MediaBranch& branch, const QString& mid);
// Stops the branch and marks its transceiver inactive (renegotiate afterwards).
void removeBranch(Peer& peer, MediaBranch& branch);

enum class PauseReason { unsubscribed, cpu, link };
// Pauses or resumes one layer for one reason; a layer that resumes (no reason left) starts
// with a key frame.
void setLayerPaused(LayerControl& layer, PauseReason reason, bool paused);
// Changes the bitrate the layer's encoder aims at.
void setLayerBitrate(LayerControl& layer, qint64 bitrate);
// Sends the layer at another size and frame rate (the encoder restarts with a key frame).
void setLayerFormat(LayerControl& layer, QSize size, int fps);
// Asks the layer's encoder for a key frame.
void requestKeyFrame(LayerControl& layer);

// The lower layers and the top layer of a simulcast track (low to high), or the single
// layer without simulcast.
QList<LayerInfo> plannedLayers(const VideoBranchSetup& setup);

} // namespace zo::livekit
