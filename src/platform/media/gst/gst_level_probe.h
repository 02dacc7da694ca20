// Measures a local audio track from its samples: appsrc ! audioconvert ! level ! fakesink.
// Monitoring plays the track to the default output in a second pipeline of its own, so a
// machine without a sound server still gets its readings.
#pragma once

#include "media/gst_util.h"
#include "media/level_probe.h"
#include "media/track_feed.h"

#include <memory>

namespace zo::media {

class GstLevelProbe final : public LevelProbe {
    Q_OBJECT
public:
    // Throws MediaError when the pipeline cannot be built.
    GstLevelProbe(std::shared_ptr<TrackFeed> feed, bool monitor, QObject* parent = nullptr);
    ~GstLevelProbe() override;

    bool monitor() const override { return m_monitor; }
    void setMonitor(bool on) override;
    void stop() override;

    // Linear peak of a level message, or a negative number when it is not one.
    static double peakOf(const GstStructure* levelMessage);

private:
    struct Branch {
        std::unique_ptr<gst::Pipeline> pipeline;
        TrackFeed::SinkId sinkId = 0;
    };
    void startMonitor();
    void stopBranch(Branch& branch);

    std::shared_ptr<TrackFeed> m_feed;
    Branch m_meter;
    Branch m_playback;
    bool m_monitor = false;
};

} // namespace zo::media
