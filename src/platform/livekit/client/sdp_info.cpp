/*
 * Turns SDP text, ICE candidate JSON and ICE server lists into plain values, and writes candidates
 * back to JSON. parseSdp makes one pass over the lines, and each attribute goes to the section
 * opened by the latest m= line. sectionForTrack then searches that result by track id. The
 * functions share no state, and malformed input gives empty fields, skipped entries or nullopt
 * instead of an exception.
 */
#include "sdp_info.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace zo::livekit {

QList<SdpSection> parseSdp(const QString& sdp) {
    QList<SdpSection> sections;
    QString ssrcTrack;
    // Runs before each new section and once after the last line, so every section gets the ssrc
    // fallback. Clearing ssrcTrack keeps one section's track id from leaking into the next.
    const auto finish = [&] {
        if (!sections.isEmpty() && sections.last().msidTrack.isEmpty())
            sections.last().msidTrack = ssrcTrack;
        ssrcTrack.clear();
    };
    for (QString line : sdp.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return left by splitting CRLF text at the newline.
        line = line.trimmed();
        if (line.startsWith(QLatin1String("m="))) {
            finish();
            SdpSection s;
            s.index = int(sections.size());
            // For example, "m=video 9 UDP/TLS/RTP/SAVPF 96" gives kind "video" and port 9. A
            // missing field reads as an empty string, so the port becomes 0.
            const QStringList parts = line.mid(2).split(QLatin1Char(' '));
            s.kind = parts.value(0);
            s.port = parts.value(1).toInt();
            sections << s;
            continue;
        }
        // Attributes before the first m= line belong to the session and are skipped, so a
        // session-wide direction does not reach the sections.
        if (sections.isEmpty() || !line.startsWith(QLatin1String("a=")))
            continue;
        SdpSection& s = sections.last();
        const QString attr = line.mid(2);
        if (attr.startsWith(QLatin1String("mid:"))) {
            s.mid = attr.mid(4);
        } else if (attr.startsWith(QLatin1String("msid:"))) {
            // The second word is the track: "msid:stream1 cam" gives "cam". With only one word
            // this stays empty and the ssrc fallback can fill it.
            s.msidTrack = attr.mid(5).section(QLatin1Char(' '), 1, 1);
        } else if (attr.startsWith(QLatin1String("rid:"))) {
            const QStringList parts = attr.mid(4).split(QLatin1Char(' '));
            if (parts.value(1) == QLatin1String("send"))
                s.rids << parts.value(0);
        } else if (attr.startsWith(QLatin1String("ssrc:"))) {
            const QString rest = attr.mid(5);
            const quint32 ssrc = rest.section(QLatin1Char(' '), 0, 0).toUInt();
            // One ssrc usually has several attribute lines, so its number is kept once.
            if (!s.ssrcs.contains(ssrc))
                s.ssrcs << ssrc;
            const QString value = rest.section(QLatin1Char(' '), 1);
            if (value.startsWith(QLatin1String("msid:")) && ssrcTrack.isEmpty())
                ssrcTrack = value.mid(5).section(QLatin1Char(' '), 1, 1);
        } else if (attr == QLatin1String("sendrecv") || attr == QLatin1String("sendonly") ||
                   attr == QLatin1String("recvonly") || attr == QLatin1String("inactive")) {
            s.direction = attr;
        }
    }
    finish();
    return sections;
}

std::optional<SdpSection> sectionForTrack(const QList<SdpSection>& sections, const QString& cid) {
    // Sections without a track have an empty msidTrack, so an empty cid must not match them.
    for (const SdpSection& s : sections)
        if (!cid.isEmpty() && s.msidTrack == cid)
            return s;
    return std::nullopt;
}

QString candidateToJson(const IceCandidate& c) {
    QJsonObject o;
    o.insert(QStringLiteral("candidate"), c.candidate);
    o.insert(QStringLiteral("sdpMid"), c.sdpMid);
    o.insert(QStringLiteral("sdpMLineIndex"), c.sdpMLineIndex);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<IceCandidate> candidateFromJson(const QString& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    IceCandidate c;
    c.candidate = o.value(QStringLiteral("candidate")).toString();
    c.sdpMid = o.value(QStringLiteral("sdpMid")).toString();
    // A missing index becomes -1, which keeps it apart from the valid first section, 0.
    c.sdpMLineIndex = o.value(QStringLiteral("sdpMLineIndex")).toInt(-1);
    if (c.candidate.startsWith(QLatin1String("a=")))
        c.candidate = c.candidate.mid(2);
    return c;
}

IceServerUris iceServerUris(const QStringList& urls, const QString& username,
                            const QString& credential) {
    IceServerUris out;
    for (const QString& url : urls) {
        const int colon = url.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString scheme = url.left(colon).toLower();
        QString rest = url.mid(colon + 1);
        if (rest.startsWith(QLatin1String("//")))
            rest = rest.mid(2);
        if (scheme == QLatin1String("stun") || scheme == QLatin1String("stuns")) {
            if (out.stun.isEmpty() && scheme == QLatin1String("stun"))
                out.stun = QStringLiteral("stun://") + rest;
        } else if (scheme == QLatin1String("turn") || scheme == QLatin1String("turns")) {
            const QString user = QString::fromUtf8(QUrl::toPercentEncoding(username));
            const QString pass = QString::fromUtf8(QUrl::toPercentEncoding(credential));
            out.turn << scheme + QStringLiteral("://") + user + QLatin1Char(':') + pass +
                            QLatin1Char('@') + rest;
        }
    }
    return out;
}

} // namespace zo::livekit
