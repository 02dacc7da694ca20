#include "gst_audio_track.h"

#include "media/types.h"

#include "media/next_signal.h"
#include <gst/app/gstappsink.h>

namespace zo::media {

GstAudioTrack::GstAudioTrack(Setup setup, QObject* parent)
    : LocalAudioTrack(parent)
    , setup_(std::move(setup)) {
    pipeline_ = std::make_unique<gst::Pipeline>(QStringLiteral("audio-") + setup_.id, this,
                                                [this](GstMessage* m) { onMessage(m); });
    dispatch_ = pipeline_->dispatch();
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
    g_signal_connect(sink, "new-sample", G_CALLBACK(onSample), this);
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
    if (!pipeline_->play())
        throw MediaError(QStringLiteral("the audio capture did not start"));
}

GstAudioTrack::~GstAudioTrack() {
    pipeline_.reset();
}

QCoro::Task<void> GstAudioTrack::waitStarted(std::chrono::milliseconds timeout) {
    if (started_)
        co_return;
    if (ended_)
        throw MediaError(QStringLiteral("the audio capture stopped"));
    const auto result = co_await nextSignal(this, &GstAudioTrack::startResult, timeout);
    if (!result)
        throw MediaError(QStringLiteral("the audio capture gave no sound"));
    if (!result->isEmpty())
        throw MediaError(*result);
}

void GstAudioTrack::setMuted(bool muted) {
    if (muted_ == muted)
        return;
    muted_ = muted;
    feed_->setMuted(muted);
    Q_EMIT mutedChanged(muted);
}

void GstAudioTrack::stop() {
    if (ended_)
        return;
    pipeline_.reset();
    finish(QStringLiteral("the audio capture stopped"));
}

void GstAudioTrack::finish(const QString& reason) {
    if (ended_)
        return;
    ended_ = true;
    if (!started_)
        Q_EMIT startResult(reason);
    Q_EMIT ended();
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
    if (!next)
        co_return false;
    gst_element_set_state(source_, GST_STATE_NULL);
    gst_element_unlink(source_, convert_);
    gst_bin_remove(pipeline_->bin(), source_);
    source_ = next;
    gst_bin_add(pipeline_->bin(), source_);
    if (!gst_element_link(source_, convert_) || !gst_element_sync_state_with_parent(source_))
        co_return false;
    setup_.options.deviceId = deviceId;
    co_return true;
}

GstFlowReturn GstAudioTrack::onSample(GstElement* sink, gpointer data) {
    auto* self = static_cast<GstAudioTrack*>(data);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample)
        return GST_FLOW_OK;
    const bool first = !self->feed_->lastSample();
    self->feed_->deliver(sample, gst_element_get_base_time(sink));
    gst_sample_unref(sample);
    if (first) {
        self->dispatch_->post([self] {
            if (!self->started_) {
                self->started_ = true;
                Q_EMIT self->startResult(QString());
            }
        });
    }
    return GST_FLOW_OK;
}

void GstAudioTrack::onMessage(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        const QString text = gst::errorText(message);
        qWarning("audio track %s: %s", qPrintable(setup_.id), qPrintable(text));
        pipeline_.reset();
        finish(text);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        pipeline_.reset();
        finish(QStringLiteral("the audio capture ended"));
    }
}

} // namespace zo::media
