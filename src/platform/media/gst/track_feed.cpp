/*
 * Fans captured samples out from one pipeline to appsrc elements living in others, and keeps the
 * latest sample for later use. A sink comes from makeSink, is registered with addSink, and then
 * gets restamped samples from deliver until removeSink. One mutex guards the sinks, the last
 * sample and the mute flag, so these calls may come from different threads.
 */
#include "media/track_feed.h"

namespace zo::media {

TrackFeed::~TrackFeed() {
    for (auto& [id, sink] : m_sinks)
        gst_object_unref(sink);
    if (m_last)
        gst_sample_unref(m_last);
}

GstElement* TrackFeed::makeSink() {
    GstElement* appsrc = gst::makeElement("appsrc");
    // Dropping the oldest buffer keeps a slow receiver from blocking deliver, which pushes while
    // holding the mutex.
    g_object_set(appsrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", FALSE,
                 "max-buffers", guint64(4), "leaky-type", 2 /* downstream: drop the oldest */,
                 "stream-type", 0, nullptr);
    return appsrc;
}

TrackFeed::SinkId TrackFeed::addSink(GstElement* appsrc) {
    std::lock_guard lock(m_mutex);
    // Known caps let the new pipeline negotiate before its next sample arrives.
    if (m_last) {
        if (GstCaps* caps = gst_sample_get_caps(m_last))
            gst_app_src_set_caps(GST_APP_SRC(appsrc), caps);
    }
    const SinkId id = m_nextId++;
    // The extra reference keeps the appsrc valid until removeSink or the destructor.
    m_sinks.emplace(id, GST_ELEMENT(gst_object_ref(appsrc)));
    return id;
}

void TrackFeed::removeSink(SinkId id) {
    GstElement* sink = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_sinks.find(id);
        if (it == m_sinks.end())
            return;
        sink = it->second;
        m_sinks.erase(it);
    }
    // Released outside the lock, since a last unref may tear the element down. Once this method
    // returns, deliver no longer pushes to the sink.
    gst_object_unref(sink);
}

int TrackFeed::sinkCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_sinks.size());
}

void TrackFeed::setMuted(bool muted) {
    std::lock_guard lock(m_mutex);
    m_muted = muted;
}

bool TrackFeed::isMuted() const {
    std::lock_guard lock(m_mutex);
    return m_muted;
}

gst::SamplePtr TrackFeed::lastSample() const {
    std::lock_guard lock(m_mutex);
    return gst::SamplePtr(m_last ? gst_sample_ref(m_last) : nullptr);
}

gst::CapsPtr TrackFeed::caps() const {
    std::lock_guard lock(m_mutex);
    GstCaps* caps = m_last ? gst_sample_get_caps(m_last) : nullptr;
    return gst::CapsPtr(caps ? gst_caps_ref(caps) : nullptr);
}

void TrackFeed::deliver(GstSample* sample, GstClockTime sourceBaseTime) {
    std::lock_guard lock(m_mutex);
    if (m_last)
        gst_sample_unref(m_last);
    // Stored before the mute check, so lastSample and caps stay current while muted.
    m_last = gst_sample_ref(sample);
    if (m_muted || m_sinks.empty())
        return;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return;
    // Absolute clock time, comparable between pipelines only if they share a clock. With a source
    // base of 100 s and a PTS of 2 s it is 102 s; a sink whose base is 101 s gets a PTS of 1 s.
    const GstClockTime captured = sourceBaseTime + GST_BUFFER_PTS(buffer);
    for (auto& [id, sink] : m_sinks) {
        // The receiving pipeline's base time is set once it plays; until then, and for
        // samples captured before it started, there is no running time to give.
        GstState state = GST_STATE_NULL;
        // The zero timeout makes this a poll that never waits for a state change.
        gst_element_get_state(sink, &state, nullptr, 0);
        const GstClockTime base = gst_element_get_base_time(sink);
        if (state != GST_STATE_PLAYING || captured < base)
            continue;
        GstBuffer* copy = gst_buffer_copy(buffer); // shares the memory
        GST_BUFFER_PTS(copy) = captured - base;
        GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
        GstSample* out = gst_sample_new(copy, gst_sample_get_caps(sample), nullptr, nullptr);
        gst_app_src_push_sample(GST_APP_SRC(sink), out);
        // Pushing a sample does not take ownership, so both local references are dropped here.
        gst_sample_unref(out);
        gst_buffer_unref(copy);
    }
}

} // namespace zo::media
