// The room's adaptation to the computer and to the link. Once a second each published
// video's top encoder is measured (encoding time per frame against the frame interval,
// pictures lost before it) and its CpuAdaptation decides the size, frame rate or pause it
// sends at. With every statistics reading the server's feedback (transport-wide congestion
// control; receiver reports where a server sends them) moves the link's estimate, which is
// shared out: the audio keeps its bitrate, the video layers get the rest from the lowest up.
#include "livekit_room.h"

#include <algorithm>
#include <cmath>

namespace zo::livekit {

namespace {

struct Reading {
    double load = -1; // < 0: nothing to read
};

// Reads the layer's counters since the last reading and keeps them for the next.
Reading readLayer(LayerControl& c) {
    const quint64 arrived = c.framesArrived;
    const quint64 encoded = c.encodedFrames;
    const quint64 encodeNs = c.encodeNs;
    const quint64 newArrived = arrived - std::min(arrived, c.readArrived);
    const quint64 newEncoded = encoded - std::min(encoded, c.readEncoded);
    const quint64 newNs = encodeNs - std::min(encodeNs, c.readEncodeNs);
    c.readArrived = arrived;
    c.readEncoded = encoded;
    c.readEncodeNs = encodeNs;
    Reading r;
    if (c.paused() || newArrived == 0 || c.fps <= 0)
        return r;
    const double interval = 1e9 / c.fps;
    const double perFrame = newEncoded > 0 ? double(newNs) / double(newEncoded) : 0;
    r.load = perFrame / interval;
    // Pictures the leaky queue had to throw away because the encoder was still busy: above
    // the layer's own rate (the queue sees the camera's rate, the layer may send fewer).
    const double offered = std::min(double(newArrived), double(c.fps));
    if (offered > 0 && newEncoded < offered * 0.9)
        r.load = std::max(r.load, 1.0 + (offered - double(newEncoded)) / offered);
    return r;
}

constexpr int kMinTwccPackets = 10; // fewer: the loss figure means little

std::optional<LinkReport> linkReport(const SendStats& stats) {
    LinkReport report;
    bool any = false;
    for (const SendStats::Remote& r : stats.remote) {
        if (r.fractionLost >= 0 && r.fractionLost <= 1) {
            report.fractionLost = std::max(report.fractionLost, r.fractionLost);
            any = true;
        }
        if (r.rttSeconds >= 0) {
            report.rttSeconds = std::max(report.rttSeconds, r.rttSeconds);
            any = true;
        }
    }
    if (stats.twcc && stats.twcc->packets >= kMinTwccPackets && stats.twcc->lossPercent >= 0) {
        report.fractionLost = stats.twcc->lossPercent / 100;
        report.receivedBitrate = double(stats.twcc->bitrateReceived);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return report;
}

// A viewer on a layer that stops is moved down by the server, which then waits for a key
// frame of the layer below; one sent at once spares the viewer the request's round trip and
// our reading of it (up to a second without a picture).
void pauseToAdapt(QList<LayerInfo>& layers, qsizetype index, PauseReason reason, bool paused) {
    LayerControl& layer = *layers[index].control;
    const bool was = layer.paused();
    setLayerPaused(layer, reason, paused);
    if (was || !layer.paused())
        return;
    for (qsizetype i = index - 1; i >= 0; --i) {
        LayerControl* below = layers.at(i).control.get();
        if (below && !below->paused()) {
            requestKeyFrame(*below);
            return;
        }
    }
}

double pixelRate(QSize size, int fps) {
    return double(size.width()) * size.height() * std::max(1, fps);
}

} // namespace

void LiveKitRoom::adaptToCpu() {
    if (!m_options.adaptToComputer)
        return;
    for (auto& [id, p] : m_publications) {
        if (!p->video || !p->cpu || p->branch.layers.isEmpty() || !p->branch.layers.last().control)
            continue;
        LayerControl& top = *p->branch.layers.last().control;
        LayerControl* middle = p->branch.layers.size() > 1
                                   ? p->branch.layers.at(p->branch.layers.size() - 2).control.get()
                                   : nullptr;
        const Reading topReading = readLayer(top);
        const Reading middleReading = middle ? readLayer(*middle) : Reading();
        double load = topReading.load;
        if (top.cpuPaused && middle && middleReading.load >= 0) {
            // The top layer would run at the size and rate it had before the pause; the
            // middle encoder, on a thread like its own, tells what that would cost.
            load = middleReading.load * pixelRate(top.size, top.fps) /
                   pixelRate(middle->size, middle->fps);
        }
        if (top.unsubscribed || !p->cpu->feed(load))
            continue;
        const CpuLevel& level = p->cpu->level();
        setLayerFormat(top, level.topSize, level.topFps);
        pauseToAdapt(p->branch.layers, p->branch.layers.size() - 1, PauseReason::cpu,
                     level.topPaused);
        p->adaptation =
            VideoAdaptation{p->cpu->step(), level.topSize, level.topFps, level.topPaused};
        qInfo("livekit: %s now sends its top layer at %dx%d, %d fps%s", qPrintable(id),
              level.topSize.width(), level.topSize.height(), level.topFps,
              level.topPaused ? " (paused)" : "");
        Q_EMIT videoAdaptationChanged(id, p->adaptation);
    }
}

} // namespace zo::livekit

namespace zo::livekit {

// webrtcbin counts the server's picture loss indications but hands the encoders no request
// for a key frame (GStreamer 1.22): a viewer who joins, or a layer the server switches a
// viewer to, would wait for the next periodic key frame (100 s). So the counters are read
// once a second and a layer asked for one gets it.
QCoro::Task<void> LiveKitRoom::answerKeyFrameRequests() {
    if (!m_publisher || m_state != ConnectionState::connected)
        co_return;
    QPointer<LiveKitRoom> self(this);
    const int session = m_session;
    const SendStats stats = co_await m_publisher->sendStats();
    if (!self || session != m_session)
        co_return;
    answerKeyFrameRequests(stats);
}

void LiveKitRoom::answerKeyFrameRequests(const SendStats& stats) {
    for (auto& [id, p] : m_publications) {
        if (!p->video)
            continue;
        for (LayerInfo& l : p->branch.layers) {
            if (!l.control || !stats.keyFrameRequests.contains(l.ssrc))
                continue;
            const quint32 requests = stats.keyFrameRequests.value(l.ssrc);
            if (requests > l.control->keyFrameRequests && !l.control->paused())
                requestKeyFrame(*l.control);
            l.control->keyFrameRequests = requests;
        }
    }
}

void LiveKitRoom::adaptToLink(const SendStats& stats, double seconds) {
    // What everything would send as configured, and the least that keeps the audio and the
    // lowest layer of each video going.
    qint64 audio = 0;
    qint64 videoMax = 0;
    qint64 floor = 0;
    for (auto& [id, p] : m_publications) {
        if (p->branch.layers.isEmpty())
            continue;
        if (!p->video) {
            audio += p->audioOptions.maxBitrate;
            continue;
        }
        for (const LayerInfo& l : p->branch.layers)
            videoMax += l.bitrate;
        floor += std::min<qint64>(p->branch.layers.first().bitrate, 300000);
    }
    if (videoMax == 0)
        return;
    const RateControl::Setup limits{audio + videoMax, audio + floor};
    if (!m_rate || m_rateLimits.maxBitrate != limits.maxBitrate ||
        m_rateLimits.floorBitrate != limits.floorBitrate) {
        const qint64 previous = m_rate ? m_rate->estimate() : limits.maxBitrate;
        m_rate.emplace(limits, previous);
        m_rateLimits = limits;
    }
    const qint64 estimate = m_rate->feed(linkReport(stats), seconds);
    for (auto& [id, p] : m_publications) {
        if (!p->video || p->branch.layers.isEmpty())
            continue;
        qint64 configured = 0;
        QList<qint64> wanted;
        for (const LayerInfo& l : p->branch.layers) {
            configured += l.bitrate;
            wanted << l.bitrate;
        }
        // Each video gets the part of what is left after the audio that its configuration asks.
        const qint64 share = qint64(double(std::max<qint64>(0, estimate - audio)) *
                                    double(configured) / double(videoMax));
        const QList<LayerShare> shares = shareBitrate(share, 0, wanted);
        for (qsizetype i = 0; i < shares.size(); ++i) {
            LayerInfo& l = p->branch.layers[i];
            if (!l.control)
                continue;
            // Small moves are not worth an encoder reconfiguration.
            if (std::abs(double(shares.at(i).bitrate - l.control->bitrate)) >
                0.05 * double(l.bitrate))
                setLayerBitrate(*l.control, shares.at(i).bitrate);
            if (shares.size() > 1)
                pauseToAdapt(p->branch.layers, i, PauseReason::link, shares.at(i).paused);
        }
    }
    if (estimate != m_lastEstimate) {
        m_lastEstimate = estimate;
        Q_EMIT sendEstimateChanged(estimate);
    }
}

} // namespace zo::livekit
