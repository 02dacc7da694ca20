/*
 * A pad probe works out how old each timestamped buffer is and hands the age to that stage's
 * StageTiming. Ages gather under a mutex until a batch is full. The call that fills it also
 * summarizes it, and the probe logs the result on the thread that pushed the buffer.
 */
#include "stage_timing.h"

#include <QLoggingCategory>

#include <algorithm>

namespace zo::livekit {

namespace {

Q_LOGGING_CATEGORY(lcTiming, "zolvo.livekit.timing", QtInfoMsg)

struct Probe {
    StageTiming timing;
    GstElement* reference;
};

GstBuffer* firstBuffer(GstPadProbeInfo* info) {
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        return gst_buffer_list_length(list) > 0 ? gst_buffer_list_get(list, 0) : nullptr;
    }
    return GST_PAD_PROBE_INFO_BUFFER(info);
}

GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    GstBuffer* buffer = firstBuffer(info);
    // Without a PTS there is no capture time to subtract, so the buffer is left out of the batch.
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    // Null while the element has no clock; otherwise a new reference, dropped below once the time
    // is read.
    GstClock* clock = gst_element_get_clock(probe->reference);
    if (!clock)
        return GST_PAD_PROBE_OK;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime captured =
        gst_element_get_base_time(probe->reference) + GST_BUFFER_PTS(buffer);
    AgeSummary s;
    if (probe->timing.add(qint64(now) - qint64(captured), &s))
        qCDebug(lcTiming, "%s: median %.1f ms, 95%% %.1f ms, max %.1f ms (%d buffers)",
                probe->timing.stage().constData(), double(s.median) / 1e6, double(s.p95) / 1e6,
                double(s.max) / 1e6, s.count);
    return GST_PAD_PROBE_OK;
}

} // namespace

AgeSummary summarizeAges(QList<qint64> ages) {
    AgeSummary s;
    s.count = int(ages.size());
    if (ages.isEmpty())
        return s;
    std::sort(ages.begin(), ages.end());
    // Nearest rank: the smallest age that at least that share of the batch reaches.
    const auto rank = [&](int percent) {
        // Adding 99 rounds the division up: 300 ages at 95 percent give k = 285, read at index
        // 284.
        const qsizetype k = (ages.size() * percent + 99) / 100;
        return ages.at(std::max<qsizetype>(k, 1) - 1);
    };
    s.median = rank(50);
    s.p95 = rank(95);
    s.max = ages.last();
    return s;
}

bool StageTiming::add(qint64 ageNs, AgeSummary* full) {
    QList<qint64> batch;
    {
        const std::lock_guard lock(m_mutex);
        m_ages << ageNs;
        if (m_ages.size() < m_batch)
            return false;
        // Swapping empties m_ages for the next batch and lets the sort run outside the lock.
        batch.swap(m_ages);
    }
    *full = summarizeAges(std::move(batch));
    return true;
}

bool stageTimingEnabled() {
    return lcTiming().isDebugEnabled();
}

void addStageTiming(GstPad* pad, GstElement* reference, const QByteArray& stage) {
    // The destroy callback frees the Probe along with the pad probe; `reference` is held without a
    // ref, so it must outlive it.
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      onBuffer, new Probe{StageTiming(stage), reference},
                      [](gpointer data) { delete static_cast<Probe*>(data); });
}

} // namespace zo::livekit
