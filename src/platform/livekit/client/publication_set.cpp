/*
 * Keeps the publications of a room and connects each track's feed to an encoding branch on the
 * publisher peer. buildBranch has to run before addTrackRequest, which reads the branch's cid,
 * layers and MIME type to describe the track to the server. The server's replies find their
 * publication again through that cid. For a change of publisher, detachAll lets go of the old
 * branches and rebuildOn makes new ones, while the publications keep their ids.
 */
#include "publication_set.h"

namespace zo::livekit {

namespace lk = zolvo::lk;

namespace {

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

void describeVideo(const Publication& p, lk::AddTrackRequest& r) {
    r.set_name(p.videoOptions.name.toStdString());
    r.set_type(lk::VIDEO);
    // Layers are ordered low to high, so the last one carries the full published size. The list
    // must not be empty.
    const LayerInfo& top = p.branch.layers.last();
    r.set_width(uint32_t(top.size.width()));
    r.set_height(uint32_t(top.size.height()));
    const bool simulcast = p.branch.layers.size() > 1;
    lk::SimulcastCodec* codec = r.add_simulcast_codecs();
    // The codec name is the part after the slash in lower case: video/VP8 becomes vp8.
    codec->set_codec(p.branch.mimeType.section(QLatin1Char('/'), 1).toLower().toStdString());
    codec->set_cid(p.branch.cid.toStdString());
    codec->set_video_layer_mode(lk::VideoLayer::ONE_SPATIAL_LAYER_PER_STREAM);
    for (const LayerInfo& l : p.branch.layers) {
        // Each layer is written twice, to the request's own list and to the codec's, with the same
        // values.
        for (lk::VideoLayer* layer : {r.add_layers(), codec->add_layers()}) {
            // Quality numbers 0, 1, 2 map straight to low, medium, high. A single layer is
            // announced as HIGH with spatial layer 0, whatever its own quality says.
            layer->set_quality(simulcast ? lk::VideoQuality(l.quality) : lk::HIGH);
            layer->set_width(uint32_t(l.size.width()));
            layer->set_height(uint32_t(l.size.height()));
            layer->set_bitrate(uint32_t(l.bitrate));
            layer->set_ssrc(l.ssrc);
            layer->set_rid(l.rid.toStdString());
            layer->set_spatial_layer(simulcast ? l.quality : 0);
        }
    }
}

void describeAudio(const Publication& p, lk::AddTrackRequest& r) {
    r.set_name(p.audioOptions.name.toStdString());
    r.set_type(lk::AUDIO);
    r.set_disable_dtx(!p.audioOptions.dtx);
    // webrtcbin offers no opus/red; saying so lets the server answer plain Opus.
    r.set_disable_red(true);
    // The same test picks two channels in buildBranch; the two must agree, or the request would
    // announce something other than what is encoded.
    const bool stereo = p.track->source() == media::TrackSource::screenShareAudio;
    r.set_stereo(stereo);
    if (!p.audioOptions.dtx)
        r.add_audio_features(lk::TF_NO_DTX);
    if (stereo)
        r.add_audio_features(lk::TF_STEREO);
    // Only a microphone track has processing options to report; other audio sources skip this.
    if (auto* mic = qobject_cast<media::LocalAudioTrack*>(p.track.data());
        mic && mic->source() == media::TrackSource::microphone) {
        const media::MicrophoneOptions o = mic->options();
        if (o.autoGainControl)
            r.add_audio_features(lk::TF_AUTO_GAIN_CONTROL);
        if (o.noiseSuppression)
            r.add_audio_features(lk::TF_NOISE_SUPPRESSION);
    }
}

} // namespace

// Throws before anything is changed when the track is gone or has ended. p.video must match the
// track's real type, since the cast below is unchecked.
void buildBranch(Publication& p, Peer& publisher) {
    if (!p.track || p.track->isEnded())
        throw RoomError(QStringLiteral("the track has ended"));
    if (p.video) {
        auto* track = static_cast<media::LocalVideoTrack*>(p.track.data());
        p.branch = addVideoBranch(publisher, {p.videoOptions, track->size(), track->frameRate(),
                                              p.starveTopEncoderNsPerPixel});
        const LayerControl& top = *p.branch.layers.last().control;
        // The size of the second largest layer: with heights 270, 540 and 1080 it is the 540 one,
        // with 540 and 1080 also the 540 one. A single layer gives an empty size.
        const QSize middle = p.branch.layers.size() > 1
                                 ? p.branch.layers.at(p.branch.layers.size() - 2).size
                                 : QSize();
        // Adaptation starts afresh from the top layer's planned size and frame rate, so a rebuilt
        // branch does not inherit earlier reductions.
        p.cpu = std::make_unique<CpuAdaptation>(
            CpuAdaptation::Setup{p.videoOptions.degradation, top.size, top.fps, middle});
        p.adaptation = VideoAdaptation{0, top.size, top.fps, false};
    } else {
        const bool stereo = p.track->source() == media::TrackSource::screenShareAudio;
        p.branch = addAudioBranch(publisher, {p.audioOptions, stereo ? 2 : 1});
    }
    // Comes last, so the feed delivers only into a finished branch and a throw above adds no sink.
    p.sinkId = p.feed->addSink(p.branch.appsrc);
}

lk::AddTrackRequest addTrackRequest(const Publication& p) {
    lk::AddTrackRequest r;
    r.set_cid(p.branch.cid.toStdString());
    r.set_source(sourceOf(p.track->source()));
    r.set_muted(p.track->isMuted());
    if (p.video)
        describeVideo(p, r);
    else
        describeAudio(p, r);
    return r;
}

// Ids come from a counter, so no two publications made here share one. The result is not in the
// set until add is called.
std::unique_ptr<Publication> PublicationSet::make(media::LocalTrack& track) {
    auto p = std::make_unique<Publication>();
    p->id = QStringLiteral("pub-%1").arg(m_next++);
    p->track = &track;
    p->feed = media::feedOf(track);
    return p;
}

Publication& PublicationSet::add(std::unique_ptr<Publication> publication) {
    // The reference is taken before the pointer moves into the map. It refers to the heap object,
    // so it stays valid while other entries come and go, until remove erases this one.
    Publication& p = *publication;
    m_items.emplace(p.id, std::move(publication));
    return p;
}

// The set keeps ownership; the pointer is good until the publication is removed.
Publication* PublicationSet::find(const QString& id) const {
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.get();
}

// Call detachAll first: buildBranch overwrites sinkId, and an old sink still attached could then
// no longer be removed from the feed. The sid goes because it came from the earlier announcement.
void PublicationSet::rebuildOn(Peer& publisher) {
    for (auto& [id, p] : m_items) {
        p->sid.clear();
        p->announced = false;
        buildBranch(*p, publisher);
    }
}

// Only disconnects the feeds and forgets the branches; the elements are not taken out of the
// publisher's pipeline. Use remove with a peer when the pipeline lives on.
void PublicationSet::detachAll() {
    for (auto& [id, p] : m_items) {
        if (p->feed && p->sinkId)
            p->feed->removeSink(p->sinkId);
        // 0 stands for no sink, so a later remove does not detach it a second time.
        p->sinkId = 0;
        p->branch = MediaBranch();
    }
}

bool PublicationSet::remove(const QString& id, Peer* publisher) {
    auto it = m_items.find(id);
    if (it == m_items.end())
        return false;
    Publication& p = *it->second;
    // The feed is cut off first, so it no longer pushes into the appsrc while the branch is taken
    // down.
    if (p.feed && p.sinkId)
        p.feed->removeSink(p.sinkId);
    // After detachAll the element list is empty, and without a publisher there is no pipeline to
    // clean up; either way only the entry goes.
    if (publisher && !p.branch.elements.isEmpty())
        removeBranch(*publisher, p.branch);
    m_items.erase(it);
    return true;
}

// Searches by cid because the map is keyed by our own ids, which the server does not know.
void PublicationSet::published(const QString& cid, const QString& sid) {
    for (auto& [id, p] : m_items)
        if (p->branch.cid == cid)
            p->sid = sid;
}

void PublicationSet::refused(const QString& cid, const QString& reason) {
    for (auto& [id, p] : m_items)
        if (p->branch.cid == cid)
            p->refusal = QStringLiteral("the server refused the track: ") + reason;
}

QStringList PublicationSet::withSid(const QString& sid) const {
    QStringList ids;
    for (const auto& [id, p] : m_items)
        if (p->sid == sid)
            ids << id;
    return ids;
}

QList<std::pair<QString, qint64>> PublicationSet::bitrates(const QHash<quint32, quint64>& bytes,
                                                           qint64 nowMs) {
    QList<std::pair<QString, qint64>> rates;
    for (auto& [id, p] : m_items) {
        quint64 total = 0;
        bool seen = false;
        // Simulcast layers each have their own SSRC; their bytes add up to one rate per
        // publication.
        for (quint32 ssrc : p->branch.ssrcs()) {
            if (bytes.contains(ssrc)) {
                total += bytes.value(ssrc);
                seen = true;
            }
        }
        // With no counter for any of its SSRCs, the publication keeps its last reading as the
        // baseline.
        if (!seen)
            continue;
        // The first reading only sets the baseline. A total below the last one, as when counters
        // restart with a new branch, gives no rate, since the unsigned difference would wrap.
        // Example: 250000 more bytes in 2000 ms are 250000 * 8 * 1000 / 2000 = 1000000 bits per
        // second.
        if (p->lastStatsMs > 0 && nowMs > p->lastStatsMs && total >= p->lastBytes)
            rates.append(
                {id, qint64((total - p->lastBytes) * 8 * 1000 / quint64(nowMs - p->lastStatsMs))});
        p->lastBytes = total;
        p->lastStatsMs = nowMs;
    }
    return rates;
}

} // namespace zo::livekit
