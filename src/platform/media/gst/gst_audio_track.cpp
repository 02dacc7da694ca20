#include "gst_audio_track.h"

#include "media/types.h"

namespace zo::media {

GstAudioTrack::GstAudioTrack(Setup setup, QObject* parent)
    : GstTrack("audio", "no sound", {setup.id, setup.source, setup.label}, parent)
    , setup_(std::move(setup)) {
    source_ = setup_.makeSource(setup_.options.deviceId);
    if (!source_)
        throw MediaError(QStringLiteral("no audio source for ") + setup_.options.deviceId);
    convert_ = gst::makeElement("audioconvert");
    GstElement* resample = gst::makeElement("audioresample");
    GstElement* caps = gst::makeElement("capsfilter");
    GstElement* sink = gst::makeElement("appsink");
    gst::CapsPtr raw(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                         G_TYPE_INT, 48000, "channels", G_TYPE_INT, setup_.channels,
                                         "layout", G_TYPE_STRING, "interleaved", nullptr));
    g_object_set(caps, "caps", raw.get(), nullptr);
    g_object_set(sink, "sync", FALSE, "max-buffers", 8u, "drop", TRUE, "emit-signals", TRUE,
                 "async", FALSE, nullptr);
    feedFrom(sink);
    gst_bin_add_many(pipeline_->bin(), source_, convert_, resample, caps, sink, nullptr);

    // Voice processing: webrtcdsp gives noise suppression, automatic gain and the high-pass
    // filter. Echo cancellation needs the far end's audio as a reference; the studio plays
    // none, so it is recorded as asked but not applied.
    const MicrophoneOptions& o = setup_.options;
    GstElement* dsp = nullptr;
    if (o.noiseSuppression || o.autoGainControl || o.highpassFilter) {
        dsp = gst_element_factory_make("webrtcdsp", nullptr);
        if (dsp) {
            g_object_set(dsp, "echo-cancel", FALSE, "noise-suppression", o.noiseSuppression,
                         "gain-control", o.autoGainControl, "high-pass-filter", o.highpassFilter,
                         "voice-detection", FALSE, nullptr);
            gst_bin_add(pipeline_->bin(), dsp);
            processingApplied_ = true;
        }
    }
    if (dsp)
        gst::linkChain({source_, convert_, resample, caps, dsp, sink});
    else
        gst::linkChain({source_, convert_, resample, caps, sink});
    play();
}

GstAudioTrack::~GstAudioTrack() {
    pipeline_.reset();
}

QCoro::Task<bool> GstAudioTrack::switchDevice(QString deviceId) {
    if (ended_)
        co_return false;
    GstElement* next = nullptr;
    try {
        next = setup_.makeSource(deviceId);
    } catch (const MediaError&) {
        co_return false;
    }
    if (!replaceSource(next))
        co_return false;
    setup_.options.deviceId = deviceId;
    co_return true;
}

} // namespace zo::media
