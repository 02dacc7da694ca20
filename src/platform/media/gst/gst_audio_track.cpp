/*
 * Builds a capture pipeline that ends in an appsink delivering 48 kHz S16LE audio to the track
 * feed. The constructor creates, links and starts everything, or throws MediaError when no source
 * can be made. Later only the source element is exchanged, so the conversion chain and the feed
 * stay in place across a device switch.
 */
#include "gst_audio_track.h"

#include "media/types.h"

namespace zo::media {

// The base is initialised first, so it copies id, source and label before setup is moved into
// m_setup.
GstAudioTrack::GstAudioTrack(Setup setup, QObject* parent)
    : GstTrack("audio", "no sound", {setup.id, setup.source, setup.label}, parent)
    , m_setup(std::move(setup)) {
    m_source = m_setup.makeSource(m_setup.options.deviceId);
    if (!m_source)
        throw MediaError(QStringLiteral("no audio source for ") + m_setup.options.deviceId);
    m_convert = gst::makeElement("audioconvert");
    GstElement* resample = gst::makeElement("audioresample");
    GstElement* caps = gst::makeElement("capsfilter");
    GstElement* sink = gst::makeElement("appsink");
    gst::CapsPtr raw(gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, 48000, "channels",
        G_TYPE_INT, m_setup.channels, "layout", G_TYPE_STRING, "interleaved", nullptr));
    g_object_set(caps, "caps", raw.get(), nullptr);
    // Buffers pass on as they arrive. At most 8 wait, and then the oldest is dropped, so a slow
    // reader loses old sound instead of stalling capture.
    g_object_set(sink, "sync", FALSE, "max-buffers", 8u, "drop", TRUE, "emit-signals", TRUE,
                 "async", FALSE, nullptr);
    feedFrom(sink);
    gst_bin_add_many(m_pipeline->bin(), m_source, m_convert, resample, caps, sink, nullptr);

    // Voice processing: webrtcdsp gives noise suppression, automatic gain and the high-pass
    // filter. Echo cancellation needs the far end's audio as a reference; the studio plays
    // none, so it is recorded as asked but not applied.
    const MicrophoneOptions& o = m_setup.options;
    GstElement* dsp = nullptr;
    if (o.noiseSuppression || o.autoGainControl || o.highpassFilter) {
        // Returns null when the webrtcdsp plug-in is not installed; the track then runs
        // unprocessed and processingApplied() stays false.
        dsp = gst_element_factory_make("webrtcdsp", nullptr);
        if (dsp) {
            g_object_set(dsp, "echo-cancel", FALSE, "noise-suppression", o.noiseSuppression,
                         "gain-control", o.autoGainControl, "high-pass-filter", o.highpassFilter,
                         "voice-detection", FALSE, nullptr);
            gst_bin_add(m_pipeline->bin(), dsp);
            m_processingApplied = true;
        }
    }
    if (dsp)
        gst::linkChain({m_source, m_convert, resample, caps, dsp, sink});
    else
        gst::linkChain({m_source, m_convert, resample, caps, sink});
    play();
}

GstAudioTrack::~GstAudioTrack() {
    // Released here while m_setup still exists, because the base destructor runs only after this
    // class's members are gone.
    m_pipeline.reset();
}

QCoro::Task<bool> GstAudioTrack::switchDevice(QString deviceId) {
    if (m_ended)
        co_return false;
    GstElement* next = nullptr;
    try {
        next = m_setup.makeSource(deviceId);
    } catch (const MediaError&) {
        co_return false;
    }
    if (!replaceSource(next))
        co_return false;
    // Updated only after the replacement succeeded, so a failed switch leaves deviceId()
    // unchanged.
    m_setup.options.deviceId = deviceId;
    co_return true;
}

} // namespace zo::media
