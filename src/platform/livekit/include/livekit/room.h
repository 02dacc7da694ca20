// A LiveKit room as the studio uses it: connect with a server address and a token, publish
// local tracks, follow the connection, leave.
#pragma once

#include "media/local_track.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace zo::livekit {

enum class ConnectionState { disconnected, connecting, connected, reconnecting };
enum class ConnectionQuality { unknown, excellent, good, poor, lost };
enum class VideoCodec { vp8, vp9, h264 };
enum class DegradationPreference { maintainFramerate, maintainResolution, balanced };

enum class DisconnectReason {
    unknown,
    clientInitiated,
    duplicateIdentity,
    serverShutdown,
    participantRemoved,
    roomDeleted,
    joinFailure,
    signalLost,
    connectionLost,
};

struct VideoEncoding {
    qint64 maxBitrate = 0; // bit/s
    double maxFramerate = 0;
};

// One of the lower simulcast layers; the top layer is the track itself with the main encoding.
struct SimulcastLayer {
    QSize size;
    double maxFramerate = 0;
    qint64 maxBitrate = 0;
};

struct VideoPublishOptions {
    QString name;
    VideoCodec codec = VideoCodec::vp8;
    VideoEncoding encoding;
    bool simulcast = false;
    QList<SimulcastLayer> layers; // low to high, used when simulcast is on
    DegradationPreference degradation = DegradationPreference::balanced;
};

struct AudioPublishOptions {
    QString name;
    qint64 maxBitrate = 32000; // bit/s
    bool dtx = true;
    bool red = true;
    bool preConnectBuffer = false;
};

// What one encoding of a published video is doing now.
struct VideoLayerState {
    QString rid; // q, h, f ("" without simulcast)
    QSize size;
    int fps = 0;
    bool subscribed = true;  // some viewer receives it, as the server says (dynacast)
    bool cpuPaused = false;  // stopped because the computer cannot keep up
    bool linkPaused = false; // stopped because the link cannot carry it
    quint64 encodedFrames = 0;
    qint64 targetBitrate = 0; // bit/s the encoder aims at now
};

// How a published camera currently gives way to a busy computer: its top layer's size and
// frame rate, or the top layer paused. Step 0 is the video as published.
struct VideoAdaptation {
    int step = 0;
    QSize topSize;
    int topFps = 0;
    bool topPaused = false;
    bool operator==(const VideoAdaptation&) const = default;
};

struct ReconnectPolicy {
    // Waits before each attempt; the last one repeats until maxAttempts.
    QList<std::chrono::milliseconds> delays{
        std::chrono::milliseconds(0),    std::chrono::milliseconds(300),
        std::chrono::milliseconds(1200), std::chrono::milliseconds(2700),
        std::chrono::milliseconds(4800), std::chrono::milliseconds(7000)};
    int maxAttempts = 10;
};

struct RoomOptions {
    // Gather ICE candidates only on these local addresses and ignore the server's STUN/TURN
    // list (tests and the loopback development server).
    QStringList iceLocalAddresses;
    ReconnectPolicy reconnect;
    std::chrono::milliseconds joinTimeout{10000};
    // Give way to a computer too slow for a video (its degradation preference says how);
    // off, every layer is sent as published whatever it costs.
    bool adaptToComputer = true;
    // Tests only: the top layer's encoder waits this long per pixel of every picture, as a
    // computer too slow for it would.
    qint64 starveTopEncoderNsPerPixel = 0;

    // ZOLVO_LIVEKIT_ICE_ADDRESSES (comma separated) fills iceLocalAddresses.
    static RoomOptions fromEnvironment();
};

inline RoomOptions RoomOptions::fromEnvironment() {
    RoomOptions options;
    const QString addresses = QString::fromLocal8Bit(qgetenv("ZOLVO_LIVEKIT_ICE_ADDRESSES"));
    for (const QString& a : addresses.split(QLatin1Char(','), Qt::SkipEmptyParts))
        options.iceLocalAddresses << a.trimmed();
    return options;
}

// Connecting or publishing failed; the text is technical (for logs).
class RoomError : public std::runtime_error {
public:
    explicit RoomError(const QString& what)
        : std::runtime_error(what.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class Room : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Throws RoomError. Completes once the room is joined and its connection is up.
    virtual QCoro::Task<void> connect(QString serverUrl, QString token) = 0;
    virtual ConnectionState state() const = 0;
    virtual QString localParticipantSid() const = 0;
    virtual QString localParticipantIdentity() const = 0;

    // Publish a track and give its publication id, which stays the same across reconnects.
    // Throws RoomError. The room follows the track's mute state and stops publishing it
    // when the track is destroyed.
    virtual QCoro::Task<QString> publishVideo(media::LocalVideoTrack& track,
                                              VideoPublishOptions options) = 0;
    virtual QCoro::Task<QString> publishAudio(media::LocalAudioTrack& track,
                                              AudioPublishOptions options) = 0;
    // Throws RoomError for an unknown publication.
    virtual QCoro::Task<void> unpublish(QString publicationId) = 0;
    // The track sid the server gave the publication (changes on reconnects).
    virtual QString trackSid(const QString& publicationId) const = 0;
    // The encodings of a published video, low to high; empty for audio or an unknown id.
    virtual QList<VideoLayerState> videoLayers(const QString& publicationId) const {
        Q_UNUSED(publicationId);
        return {};
    }

    // Leaves the room and releases everything; safe to call in any state.
    virtual QCoro::Task<void> disconnect() = 0;

Q_SIGNALS:
    void stateChanged(zo::livekit::ConnectionState state);
    void reconnecting();
    void reconnected();
    // The room is gone for good: left, removed, or every reconnect attempt failed.
    void disconnected(zo::livekit::DisconnectReason reason);
    void connectionQualityChanged(const QString& participantSid,
                                  zo::livekit::ConnectionQuality quality);
    // Every 2 s for each publication that is sending: its current bitrate in bit/s.
    void publicationBitrate(const QString& publicationId, qint64 bitsPerSecond);
    // The server muted or unmuted a publication.
    void publicationMuted(const QString& publicationId, bool muted);
    // A published video changed how it gives way to a busy computer.
    void videoAdaptationChanged(const QString& publicationId,
                                const zo::livekit::VideoAdaptation& adaptation);
    // The link's estimated capacity for what this room sends, in bit/s, when it changes.
    void sendEstimateChanged(qint64 bitsPerSecond);
};

} // namespace zo::livekit
