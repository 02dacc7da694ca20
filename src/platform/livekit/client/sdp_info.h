// What the client reads from SDP and ICE texts: media sections with their track ids and
// simulcast rids, candidate JSON as the server speaks it, ICE server URIs for webrtcbin.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zo::livekit {

struct SdpSection {
    int index = 0;
    QString kind; // "audio", "video", "application"
    QString mid;
    QString msidTrack; // the media-level a=msid track id, else the first a=ssrc msid's
    QStringList rids;  // a=rid:<id> send, in order
    QList<quint32> ssrcs;
    QString direction; // sendrecv, sendonly, recvonly, inactive ("" when absent)
    int port = 0;
};

QList<SdpSection> parseSdp(const QString& sdp);

// The section whose track id equals `cid` (what the server matches AddTrack cids against).
std::optional<SdpSection> sectionForTrack(const QList<SdpSection>& sections, const QString& cid);

struct IceCandidate {
    QString candidate; // "candidate:..."
    QString sdpMid;
    int sdpMLineIndex = -1;
};

// The JSON form the server exchanges in TrickleRequest.candidateInit.
QString candidateToJson(const IceCandidate& candidate);
std::optional<IceCandidate> candidateFromJson(const QString& json);

struct IceServerUris {
    QString stun;     // stun://host:port (webrtcbin's stun-server), the first one
    QStringList turn; // turn(s)://user:pass@host:port?transport=...
};
// Converts the server's ICE servers (urls like "stun:host:port", "turn:host:port?transport=udp")
// to webrtcbin's forms.
IceServerUris iceServerUris(const QStringList& urls, const QString& username,
                            const QString& credential);

} // namespace zo::livekit
