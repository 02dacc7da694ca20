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

namespace zo::livekit {

struct LayerInfo {
    QString rid; // q, h, f ("" without simulcast)
    int quality; // 0 low, 1 medium, 2 high
    QSize size;
    qint64 bitrate = 0;
    quint32 ssrc = 0;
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
    QList<quint32> ssrcs() const;
};

struct VideoBranchSetup {
    VideoPublishOptions options;
    QSize size;    // the track's size
    int frameRate; // the track's frame rate
};

struct AudioBranchSetup {
    AudioPublishOptions options;
    int channels = 1;
};

// Both throw RoomError. The branch is playing but not yet negotiated.
MediaBranch addVideoBranch(Peer& peer, const VideoBranchSetup& setup);
MediaBranch addAudioBranch(Peer& peer, const AudioBranchSetup& setup);
// Tells the payloaders the mid the offer gave the branch's m-line.
void setBranchMid(MediaBranch& branch, const QString& mid);
// Stops the branch and marks its transceiver inactive (renegotiate afterwards).
void removeBranch(Peer& peer, MediaBranch& branch);

// The lower layers and the top layer of a simulcast track (low to high), or the single
// layer without simulcast.
QList<LayerInfo> plannedLayers(const VideoBranchSetup& setup);

} // namespace zo::livekit
