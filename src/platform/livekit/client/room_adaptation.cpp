// The room's adaptation to the computer: once a second each published video's top encoder
// is measured (encoding time per frame against the frame interval, pictures lost before it)
// and its CpuAdaptation decides the size, frame rate or pause it sends at.
#include "livekit_room.h"

#include <algorithm>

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

double pixelRate(QSize size, int fps) {
    return double(size.width()) * size.height() * std::max(1, fps);
}

} // namespace

void LiveKitRoom::adaptToCpu() {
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
        setLayerPaused(top, top.unsubscribed, level.topPaused);
        p->adaptation =
            VideoAdaptation{p->cpu->step(), level.topSize, level.topFps, level.topPaused};
        qInfo("livekit: %s now sends its top layer at %dx%d, %d fps%s", qPrintable(id),
              level.topSize.width(), level.topSize.height(), level.topFps,
              level.topPaused ? " (paused)" : "");
        Q_EMIT videoAdaptationChanged(id, p->adaptation);
    }
}

} // namespace zo::livekit
