/*
 * Measures the peak level of a track's sound and can play it back at the same time. Each job is a
 * branch with its own pipeline, attached to the shared feed through a sink id. The metering branch
 * starts in the constructor and must succeed, while playback may fail without disturbing it.
 * stopBranch detaches and destroys either one.
 */
#include "gst_level_probe.h"

#include "media/types.h"

#include <cmath>

namespace zo::media {

GstLevelProbe::GstLevelProbe(std::shared_ptr<TrackFeed> feed, bool monitor, QObject* parent)
    : LevelProbe(parent)
    , m_feed(std::move(feed)) {
    m_meter.pipeline =
        std::make_unique<gst::Pipeline>(QStringLiteral("level"), this, [this](GstMessage* message) {
            if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT)
                return;
            // A negative value marks a message that carries no peak; silence is 0 and is still
            // reported.
            const double peak = peakOf(gst_message_get_structure(message));
            if (peak >= 0)
                Q_EMIT level(peak);
        });
    GstElement* src = TrackFeed::makeSink();
    GstElement* convert = gst::makeElement("audioconvert");
    GstElement* meter = gst::makeElement("level");
    GstElement* sink = gst::makeElement("fakesink");
    g_object_set(meter, "interval", guint64(150 * GST_MSECOND), "post-messages", TRUE, nullptr);
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add_many(m_meter.pipeline->bin(), src, convert, meter, sink, nullptr);
    gst::linkChain({src, convert, meter, sink});
    // The branch joins the feed only once its pipeline runs, so a failure here leaves no sink to
    // remove.
    if (!m_meter.pipeline->play())
        throw MediaError(QStringLiteral("the level probe did not start"));
    m_meter.sinkId = m_feed->addSink(src);
    setMonitor(monitor);
}

GstLevelProbe::~GstLevelProbe() {
    stop();
}

double GstLevelProbe::peakOf(const GstStructure* s) {
    if (!s || !gst_structure_has_name(s, "level"))
        return -1;
    const GValue* peaks = gst_structure_get_value(s, "peak");
    if (!peaks)
        return -1;
    // The loudest channel wins; with no channels the result stays -1.
    double best = -1;
    // GValueArray is deprecated but is what the level element posts.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const GValueArray* array = static_cast<const GValueArray*>(g_value_get_boxed(peaks));
    for (guint i = 0; array && i < array->n_values; ++i) {
        const double db =
            g_value_get_double(g_value_array_get_nth(const_cast<GValueArray*>(array), i));
        // Decibels become a linear share of full scale: -20 dB gives 0.1 and 0 dB gives 1. Digital
        // silence is minus infinity, which becomes 0, and peaks above 0 dB are held at 1.
        const double linear = std::isfinite(db) ? std::pow(10.0, db / 20.0) : 0.0;
        best = std::max(best, std::clamp(linear, 0.0, 1.0));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return best;
}

void GstLevelProbe::setMonitor(bool on) {
    m_monitor = on;
    // Asking twice keeps the running playback. Once stop() has removed the meter, playback no
    // longer starts.
    if (on && !m_playback.pipeline && m_meter.pipeline)
        startMonitor();
    else if (!on)
        stopBranch(m_playback);
}

void GstLevelProbe::startMonitor() {
    // No sound output (no sound server, no card) leaves the probe measuring without playing.
    try {
        m_playback.pipeline = std::make_unique<gst::Pipeline>(
            QStringLiteral("monitor"), this, [this](GstMessage* message) {
                if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                    qWarning("monitor playback: %s", qPrintable(gst::errorText(message)));
                    stopBranch(m_playback);
                }
            });
        GstElement* src = TrackFeed::makeSink();
        // The queue gives playback its own thread, so converting and output do not run on the one
        // delivering from src.
        GstElement* queue = gst::makeElement("queue");
        GstElement* convert = gst::makeElement("audioconvert");
        GstElement* resample = gst::makeElement("audioresample");
        GstElement* sink = gst::makeElement("autoaudiosink");
        g_object_set(sink, "sync", FALSE, nullptr);
        gst_bin_add_many(m_playback.pipeline->bin(), src, queue, convert, resample, sink, nullptr);
        gst::linkChain({src, queue, convert, resample, sink});
        if (!m_playback.pipeline->play())
            throw MediaError(QStringLiteral("no sound output"));
        m_playback.sinkId = m_feed->addSink(src);
    } catch (const MediaError& e) {
        qWarning("monitor playback: %s", qPrintable(e.message()));
        stopBranch(m_playback);
    }
}

void GstLevelProbe::stopBranch(Branch& branch) {
    // An id of 0 means the branch never joined the feed, as when play() failed. Detaching comes
    // before the reset so the feed does not keep a sink whose pipeline is gone.
    if (branch.sinkId)
        m_feed->removeSink(branch.sinkId);
    branch.sinkId = 0;
    branch.pipeline.reset();
}

// Both branches end up empty, so calling this again, as the destructor does, has no further
// effect.
void GstLevelProbe::stop() {
    stopBranch(m_playback);
    stopBranch(m_meter);
}

} // namespace zo::media
