// The room's publishing: tracks join the publication set (and the publisher, with a new
// negotiation) and leave it; the send bitrate of each is read every two seconds.
#include "livekit_room.h"

#include <QDateTime>
#include <qcoro/qcorotimer.h>

namespace zo::livekit {

using namespace std::chrono_literals;

// Registers the publication and its track signals before any network step, so a track added while
// reconnecting simply waits in the set for the new session. When connected, the branch and the
// negotiation follow at once, and a failure there takes the publication out again before the
// caller sees the exception.
QCoro::Task<QString> LiveKitRoom::addPublication(std::unique_ptr<Publication> publication) {
    if (m_state != ConnectionState::connected && m_state != ConnectionState::reconnecting)
        throw RoomError(QStringLiteral("the room is not connected"));
    if (!publication->feed)
        throw RoomError(QStringLiteral("the track does not come from this media layer"));
    // The room can be destroyed while negotiate() is suspended, so members are touched afterwards
    // only through this check.
    QPointer<LiveKitRoom> self(this);
    Publication& p = *publication;
    const QString id = p.id;
    // The handler keeps the id, not a pointer, and looks the publication up on each change,
    // because it may have left the set. Until the server has answered with a sid there is nothing
    // to address the mute to, and no request goes out.
    QObject::connect(p.track, &media::LocalTrack::mutedChanged, this, [this, id](bool muted) {
        const Publication* published = m_publications.find(id);
        if (!published || published->sid.isEmpty() || !m_signal)
            return;
        zolvo::lk::SignalRequest request;
        request.mutable_mute()->set_sid(published->sid.toStdString());
        request.mutable_mute()->set_muted(muted);
        m_signal->send(request);
    });
    QObject::connect(p.track, &QObject::destroyed, this, [this, id] { dropPublication(id); });
    m_publications.add(std::move(publication));
    if (m_state == ConnectionState::reconnecting)
        co_return id; // published with the others once the session is back
    try {
        // The branch has to be on the publisher before negotiate(), since the offer describes what
        // the connection carries at that moment.
        buildBranch(p, *m_publisher);
        co_await negotiate();
    } catch (const std::exception& e) {
        if (self) {
            // Looked up again by id: the track may have been destroyed during the wait, and its
            // handler has then already removed the publication.
            if (Publication* failed = m_publications.find(id)) {
                if (failed->track)
                    failed->track->disconnect(this);
                dropPublication(id);
            }
        }
        throw RoomError(QString::fromUtf8(e.what()));
    }
    if (self && p.video)
        readStatsQuickly();
    co_return id;
}

QCoro::Task<QString> LiveKitRoom::publishVideo(media::LocalVideoTrack& track,
                                               VideoPublishOptions options) {
    std::unique_ptr<Publication> p = m_publications.make(track);
    p->video = true;
    p->videoOptions = options;
    p->starveTopEncoderNsPerPixel = m_options.starveTopEncoderNsPerPixel;
    co_return co_await addPublication(std::move(p));
}

QCoro::Task<QString> LiveKitRoom::publishAudio(media::LocalAudioTrack& track,
                                               AudioPublishOptions options) {
    std::unique_ptr<Publication> p = m_publications.make(track);
    p->audioOptions = options;
    co_return co_await addPublication(std::move(p));
}

// Runs without a caller to wait for it, from the track's destroyed signal or after a failed
// publish. An unknown id ends it early, so a second call for the same publication starts no
// negotiation.
void LiveKitRoom::dropPublication(const QString& id) {
    if (!m_publications.remove(id, m_publisher.get()))
        return;
    if (m_publisher && m_state == ConnectionState::connected) {
        // Renegotiate so that the server sees the section go inactive.
        [](QPointer<LiveKitRoom> room) -> QCoro::Task<void> {
            // The coroutine is detached, so nobody could receive its exception; it is logged here.
            // The room comes in as a parameter, which the coroutine frame keeps, whereas a capture
            // would die with the temporary lambda.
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
    Publication* p = m_publications.find(publicationId);
    if (!p)
        throw RoomError(QStringLiteral("no such publication: ") + publicationId);
    QPointer<LiveKitRoom> self(this);
    // Copied now because remove() destroys the publication p points to.
    const QString sid = p->sid;
    // Without this, the track, which outlives its publication, would go on calling the room's
    // handlers with an id that is gone.
    if (p->track)
        p->track->disconnect(this);
    m_publications.remove(publicationId, m_publisher.get());
    if (!m_publisher || m_state != ConnectionState::connected)
        co_return;
    co_await negotiate();
    if (!self || sid.isEmpty())
        co_return;
    // The server confirms with track_unpublished; carry on without it after a short wait.
    co_await QCoro::sleepFor(0ms);
}

// An unknown id or an audio publication gives an empty list. Layers without a control are left
// out, so a position here may differ from the one in the branch; the rid identifies the layer.
QList<VideoLayerState> LiveKitRoom::videoLayers(const QString& publicationId) const {
    const Publication* p = m_publications.find(publicationId);
    QList<VideoLayerState> out;
    if (!p || !p->video)
        return out;
    for (const LayerInfo& l : p->branch.layers) {
        if (!l.control)
            continue;
        const LayerControl& c = *l.control;
        VideoLayerState state;
        state.rid = l.rid;
        state.size = c.size;
        state.fps = c.fps;
        state.subscribed = !c.unsubscribed;
        state.cpuPaused = c.cpuPaused;
        state.linkPaused = c.linkPaused;
        state.encodedFrames = c.encodedFrames;
        // The target currently set on the encoder, which adaptToLink may have moved away from the
        // configured l.bitrate.
        state.targetBitrate = c.bitrate;
        out << state;
    }
    return out;
}

void LiveKitRoom::onSubscribedQualities(const zolvo::lk::SubscribedQualityUpdate& update) {
    const QStringList ids = m_publications.withSid(QString::fromStdString(update.track_sid()));
    for (const QString& id : ids) {
        Publication* p = m_publications.find(id);
        if (!p || !p->video || p->branch.layers.size() < 2)
            continue; // one encoding: the server pauses nothing there
        // The codec's own list when the server gives one, else the older flat list.
        const QString codec = p->branch.mimeType.section(QLatin1Char('/'), 1).toLower();
        const google::protobuf::RepeatedPtrField<zolvo::lk::SubscribedQuality>* qualities =
            &update.subscribed_qualities();
        // Names are compared in lower case: a branch of type "video/VP8" gives "vp8" and matches a
        // codec sent as "VP8".
        for (const zolvo::lk::SubscribedCodec& c : update.subscribed_codecs())
            if (QString::fromStdString(c.codec()).toLower() == codec)
                qualities = &c.qualities();
        for (LayerInfo& l : p->branch.layers) {
            if (!l.control)
                continue;
            // A layer the update doesn't mention keeps its state. The pause is set under its own
            // reason, apart from those of the computer and the link.
            for (const zolvo::lk::SubscribedQuality& q : *qualities)
                if (int(q.quality()) == l.quality)
                    setLayerPaused(*l.control, PauseReason::unsubscribed, !q.enabled());
        }
    }
}

QCoro::Task<void> LiveKitRoom::readStats() {
    if (!m_publisher)
        co_return;
    countQuickReading();
    QPointer<LiveKitRoom> self(this);
    // Compared after the wait, so that figures from an earlier session's publisher don't reach the
    // present one's estimate.
    const int session = m_session;
    const SendStats stats = co_await m_publisher->sendStats();
    // A session closed meanwhile completes the request empty (the peer is gone).
    if (!self || session != m_session || stats.bytes.isEmpty())
        co_return;
    const QHash<quint32, quint64>& bytes = stats.bytes;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const auto& [id, bps] : m_publications.bitrates(bytes, now))
        Q_EMIT publicationBitrate(id, bps);
    // Readings 2000 ms apart give 2.0. The first has no predecessor and gives 0, so the estimate
    // gets no time to grow on it, though reported loss can still lower it.
    const double seconds = m_lastLinkMs > 0 ? double(now - m_lastLinkMs) / 1000 : 0;
    m_lastLinkMs = now;
    // Goes before the key frame requests, so a layer paused by this reading is no longer asked for
    // a key frame.
    adaptToLink(stats, seconds);
    answerKeyFrameRequests(stats); // sooner than the once-a-second reading, while quick
}

} // namespace zo::livekit
