#include "media_branch.h"

#include "media/track_feed.h"
#include "stage_timing.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <gst/rtp/rtp.h>

namespace zo::livekit {

namespace {

// QT_LOGGING_RULES="zolvo.livekit.layers.debug=true" shows every pause and resume of a layer.
Q_LOGGING_CATEGORY(lcLayers, "zolvo.livekit.layers", QtInfoMsg)

constexpr auto kMidUri = "urn:ietf:params:rtp-hdrext:sdes:mid";
constexpr auto kRidUri = "urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id";
constexpr int kMidExtId = 1;
constexpr int kRidExtId = 2;
// Transport-wide sequence numbers: the server answers them with the feedback our rate
// control reads (it sends no receiver reports to a publisher, nor REMB).
constexpr auto kTwccUri =
    "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01";
constexpr int kTwccExtId = 3;
constexpr auto kStream = "zolvo";
constexpr int kMaxKeyFramePercent = 300; // of the average frame's size
// A viewer who needs a key frame asks for one (see answerKeyFrameRequests); periodic ones, in
// case a request is lost, are rare: each costs the viewers a few milliseconds of latency for
// a while (their jitter buffer grows) and the encoder a large frame.
constexpr int kKeyFrameSeconds = 100;

GstElement* make(const char* factory, const char* name = nullptr) {
    GstElement* e = gst_element_factory_make(factory, name);
    if (!e)
        throw RoomError(QStringLiteral("GStreamer element %1 is not installed")
                            .arg(QString::fromLatin1(factory)));
    return e;
}

// A queue's streaming thread carries the queue's name: "f2" encodes layer f, "h3" scales layer
// h and "h3enc" encodes it, so top and perf show what each layer costs.
QByteArray layerName(const QString& rid) {
    // The counter is shared by the whole process, because a bin refuses a second child of the same
    // name. A first simulcast track gets f0, h1 and q2, and publishing it again gives f3, h4 and
    // q5.
    static std::atomic<int> next{0};
    return (rid.isEmpty() ? QByteArray("v") : rid.toLatin1()) + QByteArray::number(next++);
}

// Never returns 0, which plannedLayers uses for a layer that has no ssrc yet.
quint32 randomSsrc() {
    return QRandomGenerator::global()->bounded(1u, 0xfffffff0u);
}

// Adds elements to the peer's pipeline and records each one in the branch, so that removeBranch
// can find them again. It keeps references to both, so it must not outlive them.
class Builder {
public:
    Builder(Peer& peer, MediaBranch& branch)
        : m_peer(peer)
        , m_branch(branch) {}

    GstElement* add(const char* factory, const char* name = nullptr) {
        GstElement* e = make(factory, name);
        gst_bin_add(m_peer.pipeline().bin(), e);
        // The bin has taken ownership of the element; the list holds plain pointers that are valid
        // only while the element stays in the bin.
        m_branch.elements << e;
        return e;
    }
    void link(std::initializer_list<GstElement*> chain) {
        GstElement* previous = nullptr;
        for (GstElement* e : chain) {
            if (previous && !gst_element_link(previous, e))
                throw RoomError(QStringLiteral("cannot link %1 to %2")
                                    .arg(QString::fromUtf8(GST_ELEMENT_NAME(previous)),
                                         QString::fromUtf8(GST_ELEMENT_NAME(e))));
            previous = e;
        }
    }

private:
    Peer& m_peer;
    MediaBranch& m_branch;
};

// The id must be set before the payloader receives the extension. The caller owns the returned
// reference: mid extensions keep it in midExtensions until removeBranch, while the rid extension
// is released as soon as its value is set.
GstRTPHeaderExtension* addExtension(GstElement* payloader, const char* uri, int id) {
    GstRTPHeaderExtension* ext = gst_rtp_header_extension_create_from_uri(uri);
    if (!ext)
        throw RoomError(QStringLiteral("RTP header extension missing: ") +
                        QString::fromLatin1(uri));
    gst_rtp_header_extension_set_id(ext, guint(id));
    g_signal_emit_by_name(payloader, "add-extension", ext);
    return ext;
}

// Requests the sink pad and returns its transceiver (name = our cid).
void requestPad(Peer& peer, MediaBranch& branch) {
    branch.webrtcPad = gst_element_request_pad_simple(peer.webrtc(), "sink_%u");
    if (!branch.webrtcPad)
        throw RoomError(QStringLiteral("webrtcbin gave no sink pad"));
    // Reading the property yields a new reference, which removeBranch drops together with the one
    // on the pad.
    g_object_get(branch.webrtcPad, "transceiver", &branch.transceiver, nullptr);
    if (!branch.transceiver)
        throw RoomError(QStringLiteral("webrtcbin gave no transceiver"));
    branch.cid = QString::fromUtf8(GST_OBJECT_NAME(branch.transceiver));
}

// Must come after every other change to the caps. The two property sets below take references of
// their own, and caps with more than one reference are no longer writable. The capsfilter and the
// codec preferences get the same caps, so the offer describes what the branch sends. With cid
// "abc" the msid reads "zolvo abc".
void finishRtpCaps(GstCaps* caps, MediaBranch& branch, GstElement* capsfilter) {
    const QByteArray msid = QByteArray(kStream) + ' ' + branch.cid.toUtf8();
    gst_caps_set_simple(caps, "a-msid", G_TYPE_STRING, msid.constData(), nullptr);
    g_object_set(capsfilter, "caps", caps, nullptr);
    g_object_set(branch.transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY,
                 "codec-preferences", caps, nullptr);
}

struct VideoCodecInfo {
    const char* encoder;
    const char* payloader;
    const char* encodingName;
    const char* mime;
    int payload;
};

// VP8 leaves the switch and shares the final return, so a value outside the enum also ends up as
// VP8. The payload numbers differ between codecs and from the 111 that audio uses.
VideoCodecInfo codecInfo(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::vp9:
        return {"vp9enc", "rtpvp9pay", "VP9", "video/VP9", 98};
    case VideoCodec::h264:
        return {"x264enc", "rtph264pay", "H264", "video/H264", 108};
    case VideoCodec::vp8:
        break;
    }
    return {"vp8enc", "rtpvp8pay", "VP8", "video/VP8", 96};
}

void configureEncoder(GstElement* enc, VideoCodec codec, qint64 bitrate, int fps,
                      DegradationPreference degradation, int threads) {
    // webrtcbin has no degradation preference; the encoder's frame dropping stands in for it:
    // keeping the frame rate never drops frames, keeping the resolution drops them early.
    const int dropThreshold = degradation == DegradationPreference::maintainFramerate    ? 0
                              : degradation == DegradationPreference::maintainResolution ? 40
                                                                                         : 20;
    switch (codec) {
    case VideoCodec::vp8:
    case VideoCodec::vp9:
        // Realtime; more than two threads cost more CPU than they save here.
        g_object_set(enc, "deadline", gint64(1), "cpu-used", codec == VideoCodec::vp8 ? -8 : 7,
                     "end-usage", 1 /* cbr */, "target-bitrate", gint(bitrate), "threads", threads,
                     "lag-in-frames", 0, "keyframe-max-dist", fps * kKeyFrameSeconds,
                     "error-resilient", 1 /* default */, "dropframe-threshold", dropThreshold,
                     "buffer-size", 1000, "buffer-initial-size", 500, "buffer-optimal-size", 600,
                     "undershoot", 95, "max-quantizer", 56, nullptr);
        // Key frames of at most three average frames: after full-size ones the receiver
        // held every frame about 8 ms longer in its jitter buffer (measured on loopback, it
        // judges the jitter by the largest frames it saw), and they cost encoding time.
        g_object_set(enc, "max-intra-bitrate", kMaxKeyFramePercent, nullptr);
        if (codec == VideoCodec::vp9)
            g_object_set(enc, "row-mt", TRUE, nullptr);
        break;
    case VideoCodec::h264:
        gst_util_set_object_arg(G_OBJECT(enc), "speed-preset", "veryfast");
        gst_util_set_object_arg(G_OBJECT(enc), "tune", "zerolatency");
        g_object_set(enc, "bitrate", guint(std::max<qint64>(bitrate / 1000, 100)), "key-int-max",
                     guint(fps * 10), "threads", 1u, "b-adapt", FALSE, "bframes", 0u, nullptr);
        break;
    }
}

GstCaps* videoRtpCaps(const VideoCodecInfo& info, VideoCodec codec) {
    GstCaps* caps = gst_caps_new_simple(
        "application/x-rtp", "media", G_TYPE_STRING, "video", "encoding-name", G_TYPE_STRING,
        info.encodingName, "clock-rate", G_TYPE_INT, 90000, "payload", G_TYPE_INT, info.payload,
        "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-ccm-fir", G_TYPE_BOOLEAN, TRUE,
        "extmap-1", G_TYPE_STRING, kMidUri, "rtcp-fb-transport-cc", G_TYPE_BOOLEAN, TRUE,
        "extmap-3", G_TYPE_STRING, kTwccUri, nullptr);
    if (codec == VideoCodec::h264)
        gst_caps_set_simple(caps, "packetization-mode", G_TYPE_STRING, "1", "profile-level-id",
                            G_TYPE_STRING, "42e01f", "level-asymmetry-allowed", G_TYPE_STRING, "1",
                            nullptr);
    if (codec == VideoCodec::vp9)
        gst_caps_set_simple(caps, "profile-id", G_TYPE_STRING, "0", nullptr);
    return caps;
}

qint64 monotonicNs() {
    return qint64(g_get_monotonic_time()) * 1000;
}

// Each probe holds a std::shared_ptr<LayerControl>, alive as long as the pad.
LayerControl* controlOf(gpointer data) {
    return static_cast<std::shared_ptr<LayerControl>*>(data)->get();
}

GstPadProbeReturn gateProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
    LayerControl* layer = controlOf(data);
    if (layer->paused())
        return GST_PAD_PROBE_DROP;
    layer->framesIn.fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn arrivalProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
    controlOf(data)->framesArrived.fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn encoderInProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
    LayerControl* layer = controlOf(data);
    layer->enteredNs.store(monotonicNs(), std::memory_order_relaxed);
    if (const qint64 throttle = layer->throttleNsPerPixel.load(std::memory_order_relaxed))
        g_usleep(gulong(throttle * layer->pixels.load(std::memory_order_relaxed) / 1000));
    return GST_PAD_PROBE_OK;
}

// The encoders here are synchronous (no look-ahead): a frame comes out inside the call that
// took it in, so the time between the two probes is the encoding time of that frame.
GstPadProbeReturn encoderOutProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
    LayerControl* layer = controlOf(data);
    const qint64 entered = layer->enteredNs.exchange(0, std::memory_order_relaxed);
    if (entered > 0)
        layer->encodeNs.fetch_add(quint64(std::max<qint64>(0, monotonicNs() - entered)),
                                  std::memory_order_relaxed);
    layer->encodedFrames.fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

void addProbe(GstElement* element, const char* pad, GstPadProbeCallback callback,
              const std::shared_ptr<LayerControl>& layer) {
    media::gst::ObjectPtr<GstPad> p(gst_element_get_static_pad(element, pad));
    gst_pad_add_probe(
        p.get(), GST_PAD_PROBE_TYPE_BUFFER, callback, new std::shared_ptr<LayerControl>(layer),
        [](gpointer data) { delete static_cast<std::shared_ptr<LayerControl>*>(data); });
}

// A packet payloaded before its branch's mid was known carries no mid, and is queued until
// the connection is up. The server identifies a simulcast layer by the mid and rid of its
// first few packets and ignores the layer for good when they lack them (a large key frame
// of the top layer fills that window on its own), so nothing leaves before the mid.
GstPadProbeReturn midGateProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
    if (!static_cast<std::shared_ptr<std::atomic<bool>>*>(data)->get()->load())
        return GST_PAD_PROBE_DROP;
    return GST_PAD_PROBE_REMOVE;
}

void addMidGate(GstElement* payloader, const MediaBranch& branch) {
    media::gst::ObjectPtr<GstPad> p(gst_element_get_static_pad(payloader, "src"));
    gst_pad_add_probe(
        p.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        midGateProbe, new std::shared_ptr<std::atomic<bool>>(branch.midKnown),
        [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(data); });
}

GstCaps* rawCaps(QSize size) {
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                               size.width(), "height", G_TYPE_INT, size.height(), nullptr);
}

void timeStage(GstElement* element, const char* pad, GstElement* reference,
               const QByteArray& stage) {
    media::gst::ObjectPtr<GstPad> p(gst_element_get_static_pad(element, pad));
    addStageTiming(p.get(), reference, stage);
}

// The packets leaving for the network: webrtcbin's ICE sinks, made when it needs them.
bool isNiceSink(GstElement* element) {
    GstElementFactory* f = gst_element_get_factory(element);
    return f && g_str_equal(GST_OBJECT_NAME(f), "nicesink");
}

// Once per pipeline: its base time is every element's, and it outlives them all.
void timeNetworkOut(Peer& peer) {
    GstElement* pipeline = GST_ELEMENT(peer.pipeline().bin());
    if (g_object_get_data(G_OBJECT(pipeline), "zolvo-timed"))
        return;
    g_object_set_data(G_OBJECT(pipeline), "zolvo-timed", pipeline);
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(peer.webrtc()));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (isNiceSink(element))
            timeStage(element, "sink", pipeline, "network out");
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    const auto watch = [](GstBin*, GstBin*, GstElement* element, gpointer data) {
        if (isNiceSink(element))
            timeStage(element, "sink", static_cast<GstElement*>(data), "network out");
    };
    void (*callback)(GstBin*, GstBin*, GstElement*, gpointer) = watch;
    g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(callback), pipeline);
}

} // namespace

void requestKeyFrame(LayerControl& layer) {
    if (!layer.encoder)
        return;
    // The upstream force-key-unit event, as a receiver's picture loss indication makes it.
    GstStructure* s = gst_structure_new("GstForceKeyUnit", "running-time", GST_TYPE_CLOCK_TIME,
                                        GST_CLOCK_TIME_NONE, "all-headers", G_TYPE_BOOLEAN, TRUE,
                                        "count", G_TYPE_UINT, 0u, nullptr);
    gst_element_send_event(layer.encoder, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s));
}

void setLayerPaused(LayerControl& layer, PauseReason reason, bool paused) {
    const bool was = layer.paused();
    switch (reason) {
    case PauseReason::unsubscribed:
        layer.unsubscribed = paused;
        break;
    case PauseReason::cpu:
        layer.cpuPaused = paused;
        break;
    case PauseReason::link:
        layer.linkPaused = paused;
        break;
    }
    if (was != layer.paused())
        qCDebug(lcLayers, "layer %dx%d %s (unsubscribed %d, computer %d, link %d)",
                layer.size.width(), layer.size.height(), layer.paused() ? "paused" : "resumed",
                int(layer.unsubscribed.load()), int(layer.cpuPaused.load()),
                int(layer.linkPaused.load()));
    if (was && !layer.paused())
        requestKeyFrame(layer);
}

void setLayerBitrate(LayerControl& layer, qint64 bitrate) {
    if (!layer.encoder || bitrate <= 0 || bitrate == layer.bitrate)
        return;
    layer.bitrate = bitrate;
    if (layer.codec == VideoCodec::h264)
        g_object_set(layer.encoder, "bitrate", guint(std::max<qint64>(bitrate / 1000, 100)),
                     nullptr);
    else
        g_object_set(layer.encoder, "target-bitrate", gint(bitrate), nullptr);
}

void setLayerFormat(LayerControl& layer, QSize size, int fps) {
    if (size != layer.size && layer.sizeCaps) {
        media::gst::CapsPtr caps(rawCaps(size));
        g_object_set(layer.sizeCaps, "caps", caps.get(), nullptr);
        layer.size = size;
        layer.pixels = size.width() * size.height();
    }
    if (fps != layer.fps && layer.rate) {
        g_object_set(layer.rate, "max-rate", fps, nullptr);
        layer.fps = fps;
    }
}

QList<quint32> MediaBranch::ssrcs() const {
    QList<quint32> out;
    for (const LayerInfo& l : layers)
        out << l.ssrc;
    return out;
}

QList<LayerInfo> plannedLayers(const VideoBranchSetup& setup) {
    const VideoPublishOptions& o = setup.options;
    const qint64 topBitrate = o.encoding.maxBitrate > 0 ? o.encoding.maxBitrate : 2500000;
    if (!o.simulcast || o.layers.isEmpty())
        return {LayerInfo{QString(), 2, setup.size, topBitrate, 0, {}}};
    static const char* const rids[] = {"q", "h", "f"};
    QList<LayerInfo> layers;
    for (const SimulcastLayer& l : o.layers.mid(0, 2)) {
        const int i = int(layers.size());
        layers << LayerInfo{QString::fromLatin1(rids[i]),
                            i,
                            QSize(l.size.width() & ~1, l.size.height() & ~1),
                            l.maxBitrate,
                            0,
                            {}};
    }
    const int i = int(layers.size());
    layers << LayerInfo{QString::fromLatin1(rids[i]), i, setup.size, topBitrate, 0, {}};
    return layers;
}

MediaBranch addVideoBranch(Peer& peer, const VideoBranchSetup& setup) {
    MediaBranch branch;
    branch.video = true;
    Builder b(peer, branch);
    const VideoCodec codec = setup.options.codec;
    const VideoCodecInfo info = codecInfo(codec);
    branch.mimeType = QString::fromLatin1(info.mime);
    branch.layers = plannedLayers(setup);
    const bool simulcast = branch.layers.size() > 1;

    requestPad(peer, branch);
    branch.appsrc = media::TrackFeed::makeSink();
    gst_bin_add(peer.pipeline().bin(), branch.appsrc);
    branch.elements << branch.appsrc;
    // appsrc already queues (leaky, on its own thread): no extra queue in front of the tee.
    GstElement* sourceTee = b.add("tee");
    b.link({branch.appsrc, sourceTee});
    const bool timing = stageTimingEnabled();
    if (timing) {
        timeStage(branch.appsrc, "src", branch.appsrc, "entry");
        timeNetworkOut(peer);
    }

    GstElement* funnel = simulcast ? b.add("rtpfunnel") : nullptr;
    GstElement* rtpCaps = b.add("capsfilter");
    GstCaps* caps = videoRtpCaps(info, codec);

    const int topFps = setup.options.encoding.maxFramerate > 0
                           ? qMin(setup.frameRate, qRound(setup.options.encoding.maxFramerate))
                           : setup.frameRate;
    const auto layerFps = [&](const LayerInfo& layer) {
        if (!simulcast || layer.rid == branch.layers.last().rid)
            return topFps;
        const SimulcastLayer& l = setup.options.layers.at(layer.quality);
        return l.maxFramerate > 0 ? qMin(topFps, qRound(l.maxFramerate)) : topFps;
    };

    // The raw picture of each layer, largest first. A smaller layer is scaled from the next
    // larger one when it fits (1080 -> 540 -> 270 reads a quarter of the pixels for the
    // smallest), after dropping frames down to its own rate.
    struct Raw {
        QSize size;
        int fps;
        GstElement* tee;
    };
    QList<Raw> raws{{setup.size, setup.frameRate, sourceTee}};
    for (qsizetype i = branch.layers.size() - 1; i >= 0; --i) {
        LayerInfo& layer = branch.layers[i];
        layer.ssrc = randomSsrc();
        const int fps = layerFps(layer);
        layer.control = std::make_shared<LayerControl>();
        LayerControl& control = *layer.control;
        control.size = layer.size;
        control.fps = fps;
        control.codec = codec;
        control.bitrate = layer.bitrate;
        control.pixels = layer.size.width() * layer.size.height();
        if (i == branch.layers.size() - 1)
            control.throttleNsPerPixel = setup.throttleTopNsPerPixel;
        Raw from = raws.first();
        for (const Raw& r : raws) {
            if (r.size.width() >= layer.size.width() && r.size.height() >= layer.size.height() &&
                r.fps >= fps)
                from = r;
        }
        const QByteArray name = layerName(layer.rid);
        GstElement* queue = b.add("queue", name.constData());
        g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, "max-size-bytes", 0u,
                     "max-size-time", guint64(0), nullptr);
        // The rate and size are held even where the source already matches them, so that a
        // change of the capture format does not change what this layer sends (both pass
        // buffers through untouched when nothing needs doing).
        GstElement* rate = b.add("videorate");
        g_object_set(rate, "drop-only", TRUE, "max-rate", fps, nullptr);
        GstElement* scale = b.add("videoscale");
        // Only the size changes. Caps without colorimetry would otherwise let the scaler
        // assume another matrix for the smaller size and convert every pixel.
        g_object_set(scale, "matrix-mode", 3 /* none */, "chroma-mode", 3 /* none */, nullptr);
        GstElement* sizeCaps = b.add("capsfilter");
        media::gst::CapsPtr raw(rawCaps(layer.size));
        g_object_set(sizeCaps, "caps", raw.get(), nullptr);
        control.rate = rate;
        control.sizeCaps = sizeCaps;
        addProbe(queue, "sink", arrivalProbe, layer.control);
        QList<GstElement*> chain{queue, rate, scale, sizeCaps};
        // A scaled or thinned picture that smaller layers can start from.
        const bool feedsOthers = i > 0 && (layer.size != from.size || fps < from.fps);
        if (feedsOthers) {
            GstElement* tee = b.add("tee");
            chain << tee;
            raws << Raw{layer.size, fps, tee};
        }
        b.link({from.tee, chain.first()});
        for (qsizetype k = 1; k < chain.size(); ++k)
            b.link({chain.at(k - 1), chain.at(k)});

        GstElement* enc = b.add(info.encoder);
        // Two threads for a large top layer, the one viewers watch: a 1080p frame leaves about
        // 1.5 ms sooner (8.5 -> 7 ms), for about a fifth more of the publisher's CPU.
        const bool large = layer.size.width() * layer.size.height() >= 1280 * 720;
        configureEncoder(enc, codec, layer.bitrate, fps, setup.options.degradation,
                         i == branch.layers.size() - 1 && large ? 2 : 1);
        control.encoder = enc;
        addProbe(enc, "sink", encoderInProbe, layer.control);
        addProbe(enc, "src", encoderOutProbe, layer.control);
        QList<GstElement*> encode;
        if (feedsOthers) {
            // The encoder gets its own thread so that the smaller layers are not held up.
            GstElement* encQueue = b.add("queue", QByteArray(name + "enc").constData());
            g_object_set(encQueue, "leaky", 2, "max-size-buffers", 2u, "max-size-bytes", 0u,
                         "max-size-time", guint64(0), nullptr);
            encode << encQueue;
            // Smaller layers start from this one's picture: only its encoding can pause.
            addProbe(encQueue, "sink", gateProbe, layer.control);
        } else {
            addProbe(queue, "src", gateProbe, layer.control);
        }
        encode << enc;
        if (codec == VideoCodec::h264) {
            GstElement* profile = b.add("capsfilter");
            media::gst::CapsPtr h264(gst_caps_from_string(
                "video/x-h264,profile=constrained-baseline,stream-format=byte-stream"));
            g_object_set(profile, "caps", h264.get(), nullptr);
            encode << profile;
        }
        GstElement* pay = b.add(info.payloader);
        g_object_set(pay, "pt", guint(info.payload), "ssrc", guint(layer.ssrc), "mtu", 1200u,
                     "auto-header-extension", FALSE, nullptr);
        if (codec == VideoCodec::h264)
            g_object_set(pay, "config-interval", -1, "aggregate-mode", 1 /* zero-latency */,
                         nullptr);
        if (codec == VideoCodec::vp8)
            g_object_set(pay, "picture-id-mode", 2 /* 15 bit */, nullptr);
        branch.midExtensions << addExtension(pay, kMidUri, kMidExtId);
        addMidGate(pay, branch);
        gst_object_unref(addExtension(pay, kTwccUri, kTwccExtId));
        if (simulcast) {
            GstRTPHeaderExtension* rid = addExtension(pay, kRidUri, kRidExtId);
            g_object_set(rid, "rid", layer.rid.toUtf8().constData(), nullptr);
            gst_object_unref(rid);
        }
        encode << pay << (simulcast ? funnel : rtpCaps);
        if (timing) {
            const QByteArray r = layer.rid.toLatin1() + ' ';
            timeStage(queue, "src", branch.appsrc, r + "queue out");
            timeStage(enc, "sink", branch.appsrc, r + "encoder in");
            timeStage(enc, "src", branch.appsrc, r + "encoder out");
            timeStage(pay, "src", branch.appsrc, r + "payloader out");
        }
        GstElement* previous = chain.last();
        for (GstElement* e : encode) {
            b.link({previous, e});
            previous = e;
        }
    }
    if (simulcast) {
        QByteArray list;
        for (const LayerInfo& l : branch.layers) {
            gst_caps_set_simple(caps, QByteArray("rid-" + l.rid.toUtf8()).constData(),
                                G_TYPE_STRING, "send", nullptr);
            list += (list.isEmpty() ? "" : ";") + l.rid.toUtf8();
        }
        gst_caps_set_simple(caps, "extmap-2", G_TYPE_STRING, kRidUri, "a-simulcast", G_TYPE_STRING,
                            QByteArray("send " + list).constData(), nullptr);
        b.link({funnel, rtpCaps});
    } else {
        gst_caps_set_simple(caps, "ssrc", G_TYPE_UINT, branch.layers.first().ssrc, nullptr);
    }
    finishRtpCaps(caps, branch, rtpCaps);
    gst_caps_unref(caps);
    if (timing)
        timeStage(rtpCaps, "src", branch.appsrc, "all layers into webrtcbin");
    media::gst::ObjectPtr<GstPad> src(gst_element_get_static_pad(rtpCaps, "src"));
    if (gst_pad_link(src.get(), branch.webrtcPad) != GST_PAD_LINK_OK)
        throw RoomError(QStringLiteral("cannot link the video branch to webrtcbin"));
    for (GstElement* e : branch.elements)
        gst_element_sync_state_with_parent(e);
    return branch;
}

MediaBranch addAudioBranch(Peer& peer, const AudioBranchSetup& setup) {
    MediaBranch branch;
    Builder b(peer, branch);
    branch.mimeType = QStringLiteral("audio/opus");
    const quint32 ssrc = randomSsrc();
    branch.layers << LayerInfo{QString(), 2, QSize(), setup.options.maxBitrate, ssrc, {}};
    requestPad(peer, branch);
    branch.appsrc = media::TrackFeed::makeSink();
    gst_bin_add(peer.pipeline().bin(), branch.appsrc);
    branch.elements << branch.appsrc;
    GstElement* queue = b.add("queue");
    GstElement* convert = b.add("audioconvert");
    GstElement* resample = b.add("audioresample");
    GstElement* enc = b.add("opusenc");
    // No RED here (webrtcbin offers no opus/red); Opus in-band FEC covers single losses.
    g_object_set(enc, "bitrate", gint(std::clamp<qint64>(setup.options.maxBitrate, 6000, 510000)),
                 "dtx", setup.options.dtx, "inband-fec", TRUE, "packet-loss-percentage", 5,
                 "frame-size", 20, nullptr);
    gst_util_set_object_arg(G_OBJECT(enc), "audio-type",
                            setup.options.maxBitrate > 64000 ? "generic" : "voice");
    GstElement* pay = b.add("rtpopuspay");
    g_object_set(pay, "pt", 111u, "ssrc", guint(ssrc), "dtx", setup.options.dtx,
                 "auto-header-extension", FALSE, nullptr);
    branch.midExtensions << addExtension(pay, kMidUri, kMidExtId);
    addMidGate(pay, branch);
    GstElement* rtpCaps = b.add("capsfilter");
    b.link({branch.appsrc, queue, convert, resample, enc, pay, rtpCaps});
    GstCaps* caps = gst_caps_new_simple(
        "application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name", G_TYPE_STRING,
        "OPUS", "clock-rate", G_TYPE_INT, 48000, "payload", G_TYPE_INT, 111, "encoding-params",
        G_TYPE_STRING, "2", "minptime", G_TYPE_STRING, "10", "useinbandfec", G_TYPE_STRING, "1",
        "ssrc", G_TYPE_UINT, ssrc, "extmap-1", G_TYPE_STRING, kMidUri, nullptr);
    if (setup.channels > 1)
        gst_caps_set_simple(caps, "sprop-stereo", G_TYPE_STRING, "1", nullptr);
    finishRtpCaps(caps, branch, rtpCaps);
    gst_caps_unref(caps);
    media::gst::ObjectPtr<GstPad> src(gst_element_get_static_pad(rtpCaps, "src"));
    if (gst_pad_link(src.get(), branch.webrtcPad) != GST_PAD_LINK_OK)
        throw RoomError(QStringLiteral("cannot link the audio branch to webrtcbin"));
    for (GstElement* e : branch.elements)
        gst_element_sync_state_with_parent(e);
    return branch;
}

void setBranchMid(MediaBranch& branch, const QString& mid) {
    for (GstRTPHeaderExtension* ext : branch.midExtensions)
        g_object_set(ext, "mid", mid.toUtf8().constData(), nullptr);
    if (branch.midKnown->exchange(true))
        return;
    // What was encoded before is gone: each layer starts again from a key frame.
    for (LayerInfo& l : branch.layers)
        if (l.control && !l.control->paused())
            requestKeyFrame(*l.control);
}

// All elements are stopped before the first is removed, so no streaming thread is still pushing
// into a neighbour that is gone. A second call finds empty lists and null pointers and does
// nothing. The cid, layers and mimeType are left in place.
void removeBranch(Peer& peer, MediaBranch& branch) {
    for (GstElement* e : branch.elements) {
        // The lock keeps a state change of the pipeline from starting the element again between
        // this stop and its removal.
        gst_element_set_locked_state(e, TRUE);
        gst_element_set_state(e, GST_STATE_NULL);
    }
    for (GstElement* e : branch.elements)
        gst_bin_remove(peer.pipeline().bin(), e);
    // Removal dropped the bin's references, so these pointers, and appsrc with them, must not be
    // used any more.
    branch.elements.clear();
    for (GstRTPHeaderExtension* ext : branch.midExtensions)
        gst_object_unref(ext);
    branch.midExtensions.clear();
    if (branch.transceiver) {
        g_object_set(branch.transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE,
                     nullptr);
        gst_object_unref(branch.transceiver);
        branch.transceiver = nullptr;
    }
    if (branch.webrtcPad) {
        gst_object_unref(branch.webrtcPad);
        branch.webrtcPad = nullptr;
    }
    branch.appsrc = nullptr;
}

} // namespace zo::livekit
