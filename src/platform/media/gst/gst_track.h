// What the GStreamer audio and video tracks share: their own capture pipeline whose appsink
// hands samples to the track's feed (publishers, meters, still frames), muting, the start
// (the first sample) and the end of the capture, and moving to another source device.
// `Self` is the track class (it declares the startResult signal); `Interface` the public
// track type it implements.
#pragma once

#include "media/gst_util.h"
#include "media/local_track.h"
#include "media/next_signal.h"
#include "media/track_feed.h"

#include <gst/app/gstappsink.h>

#include <functional>
#include <memory>

namespace zo::media {

template <typename Self, typename Interface>
class GstTrack : public Interface, public FeedSource {
public:
    QString id() const override { return id_; }
    TrackSource source() const override { return trackSource_; }
    QString label() const override { return label_; }
    void setLabel(const QString& label) { label_ = label; }
    bool isMuted() const override { return muted_; }
    void setMuted(bool muted) override {
        if (muted_ == muted)
            return;
        muted_ = muted;
        feed_->setMuted(muted);
        Q_EMIT this->mutedChanged(muted);
    }
    void stop() override {
        if (ended_)
            return;
        pipeline_.reset();
        finish(capture("stopped"));
    }
    bool isEnded() const override { return ended_; }
    std::shared_ptr<TrackFeed> feed() const override { return feed_; }

    // Completes when the first sample arrived; throws MediaError on failure or after timeout.
    QCoro::Task<void> waitStarted(std::chrono::milliseconds timeout) {
        if (started_)
            co_return;
        if (ended_)
            throw MediaError(capture("stopped"));
        const auto result = co_await nextSignal(self(), &Self::startResult, timeout);
        if (!result)
            throw MediaError(capture("gave ") + QLatin1String(nothing_));
        if (!result->isEmpty())
            throw MediaError(*result);
    }

protected:
    // What the capture is, as the track's owner set it up.
    struct Identity {
        QString id;
        TrackSource source;
        QString label;
    };

    // `kind` ("audio", "video") names the pipeline, the log lines and the errors; `nothing`
    // says what a capture that never started gave ("no sound").
    GstTrack(const char* kind, const char* nothing, Identity identity, QObject* parent)
        : Interface(parent)
        , id_(std::move(identity.id))
        , trackSource_(identity.source)
        , label_(std::move(identity.label))
        , kind_(kind)
        , nothing_(nothing) {
        pipeline_ =
            std::make_unique<gst::Pipeline>(QString(QLatin1String(kind) + QLatin1Char('-') + id_),
                                            this, [this](GstMessage* m) { onMessage(m); });
        dispatch_ = pipeline_->dispatch();
    }
    // Tracks stop their pipeline first in their own destructors: its streaming threads may
    // still reach their members.
    ~GstTrack() override { pipeline_.reset(); }

    // "the audio capture " + what.
    QString capture(const char* what) const {
        return QStringLiteral("the ") + QLatin1String(kind_) + QStringLiteral(" capture ") +
               QLatin1String(what);
    }

    // The appsink whose samples go to the feed; its first sample starts the track.
    void feedFrom(GstElement* sink) {
        g_signal_connect(sink, "new-sample", G_CALLBACK(onFeedSample), this);
    }
    void play() {
        if (!pipeline_->play())
            throw MediaError(capture("did not start"));
    }

    // Puts `next` where the running source is; `beforeLink` runs once it is in the pipeline.
    // The rest of the pipeline (and every consumer) keeps running: a live source stops
    // pushing once it is in NULL, so it can be unlinked safely.
    bool replaceSource(GstElement* next, const std::function<void()>& beforeLink = {}) {
        if (!next)
            return false;
        gst_element_set_state(source_, GST_STATE_NULL);
        gst_element_unlink(source_, convert_);
        gst_bin_remove(pipeline_->bin(), source_);
        source_ = next;
        gst_bin_add(pipeline_->bin(), source_);
        if (beforeLink)
            beforeLink();
        return gst_element_link(source_, convert_) && gst_element_sync_state_with_parent(source_);
    }

    std::shared_ptr<TrackFeed> feed_ = std::make_shared<TrackFeed>();
    std::unique_ptr<gst::Pipeline> pipeline_;
    std::shared_ptr<gst::UiDispatch> dispatch_; // outlives pipeline_ for streaming threads
    GstElement* source_ = nullptr;
    GstElement* convert_ = nullptr; // the first element after the source
    bool started_ = false;
    bool ended_ = false;

private:
    Self* self() { return static_cast<Self*>(this); }

    void finish(const QString& reason) {
        if (ended_)
            return;
        ended_ = true;
        if (!started_)
            Q_EMIT self()->startResult(reason);
        Q_EMIT this->ended();
    }

    void onMessage(GstMessage* message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            const QString text = gst::errorText(message);
            qWarning("%s track %s: %s", kind_, qPrintable(this->id()), qPrintable(text));
            pipeline_.reset();
            finish(text);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            pipeline_.reset();
            finish(capture("ended"));
        }
    }

    static GstFlowReturn onFeedSample(GstElement* sink, gpointer data) {
        auto* track = static_cast<GstTrack*>(data);
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (!sample)
            return GST_FLOW_OK;
        const bool first = !track->feed_->lastSample();
        track->feed_->deliver(sample, gst_element_get_base_time(sink));
        gst_sample_unref(sample);
        if (first) {
            track->dispatch_->post([track] {
                if (!track->started_) {
                    track->started_ = true;
                    Q_EMIT track->self()->startResult(QString());
                }
            });
        }
        return GST_FLOW_OK;
    }

    QString id_;
    TrackSource trackSource_;
    QString label_;
    const char* kind_;
    const char* nothing_;
    bool muted_ = false;
};

} // namespace zo::media
