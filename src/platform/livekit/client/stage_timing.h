// How old a frame is at each stage of a publishing branch (time since capture, from the
// buffer's running time), for finding where the glass-to-glass latency goes. Off unless
// QT_LOGGING_RULES="zolvo.livekit.timing.debug=true"; then every stage logs the median, 95th
// percentile and maximum age of each batch of buffers it saw.
#pragma once

#include <QByteArray>
#include <QList>

#include <gst/gst.h>

#include <mutex>

namespace zo::livekit {

// Median, 95th percentile and maximum of a batch of ages (nanoseconds).
struct AgeSummary {
    qint64 median = 0;
    qint64 p95 = 0;
    qint64 max = 0;
    int count = 0;
};
AgeSummary summarizeAges(QList<qint64> ages);

class StageTiming {
public:
    explicit StageTiming(QByteArray stage, int batch = 300)
        : m_stage(std::move(stage))
        , m_batch(batch) {}
    // Returns the summary once a batch is full (and starts the next one).
    bool add(qint64 ageNs, AgeSummary* full);
    const QByteArray& stage() const { return m_stage; }

private:
    QByteArray m_stage;
    int m_batch;
    std::mutex m_mutex;
    QList<qint64> m_ages;
};

bool stageTimingEnabled();
// Measures the buffers (or the first buffer of each list) passing `pad` of an element of the
// pipeline whose base time `reference` carries.
void addStageTiming(GstPad* pad, GstElement* reference, const QByteArray& stage);

} // namespace zo::livekit
