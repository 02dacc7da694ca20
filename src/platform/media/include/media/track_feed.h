// How GStreamer-based consumers (publishers, level probes) receive a local track's media.
// Each track runs its own pipeline; its samples are handed to appsrc elements in other
// pipelines with their timestamps moved onto the receiving pipeline's running time (all
// our pipelines share the system clock), so consumers come and go without touching capture.
#pragma once

#include "media/gst_util.h"
#include "media/local_track.h"

#include <gst/app/gstappsrc.h>

#include <map>
#include <memory>
#include <mutex>

namespace zo::media {

class TrackFeed {
public:
    using SinkId = int;

    // An appsrc set up for live time-stamped input; add it to a pipeline, play it, then
    // addSink() it.
    static GstElement* makeSink();
    // Starts feeding `appsrc` (from makeSink()).
    SinkId addSink(GstElement* appsrc);
    void removeSink(SinkId id);
    int sinkCount() const;

    void setMuted(bool muted);
    bool isMuted() const;

    // The latest sample, muted or not (null before the first one).
    gst::SamplePtr lastSample() const;
    gst::CapsPtr caps() const;

    // Called on the capture pipeline's streaming thread with every sample.
    void deliver(GstSample* sample, GstClockTime sourceBaseTime);

private:
    mutable std::mutex m_mutex;
    std::map<SinkId, GstElement*> m_sinks;
    SinkId m_nextId = 1;
    bool m_muted = false;
    GstSample* m_last = nullptr;

public:
    TrackFeed() = default;
    ~TrackFeed();
    TrackFeed(const TrackFeed&) = delete;
    TrackFeed& operator=(const TrackFeed&) = delete;
};

// Implemented by every track of this media layer, so that GStreamer consumers can reach
// its feed without knowing the track's class.
class FeedSource {
public:
    virtual ~FeedSource() = default;
    virtual std::shared_ptr<TrackFeed> feed() const = 0;
};

inline std::shared_ptr<TrackFeed> feedOf(const LocalTrack& track) {
    const auto* source = dynamic_cast<const FeedSource*>(&track);
    return source ? source->feed() : nullptr;
}

} // namespace zo::media
