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
    QString id() const override { return m_id; }
    TrackSource source() const override { return m_trackSource; }
    QString label() const override { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override {
        if (m_muted == muted)
            return;
        m_muted = muted;
        m_feed->setMuted(muted);
        Q_EMIT this->mutedChanged(muted);
    }
    void stop() override {
        if (m_ended)
            return;
        m_pipeline.reset();
        finish(capture("stopped"));
    }
    bool isEnded() const override { return m_ended; }
    std::shared_ptr<TrackFeed> feed() const override { return m_feed; }

    // Completes when the first sample arrived; throws MediaError on failure or after timeout.
    QCoro::Task<void> waitStarted(std::chrono::milliseconds timeout) {
        if (m_started)
            co_return;
        if (m_ended)
            throw MediaError(capture("stopped"));
        const auto result = co_await nextSignal(self(), &Self::startResult, timeout);
        if (!result)
            throw MediaError(capture("gave ") + QLatin1String(m_nothing));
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
        , m_id(std::move(identity.id))
        , m_trackSource(identity.source)
        , m_label(std::move(identity.label))
        , m_kind(kind)
        , m_nothing(nothing) {
        m_pipeline =
            std::make_unique<gst::Pipeline>(QString(QLatin1String(kind) + QLatin1Char('-') + m_id),
                                            this, [this](GstMessage* m) { onMessage(m); });
        m_dispatch = m_pipeline->dispatch();
    }
    // Tracks stop their pipeline first in their own destructors: its streaming threads may
    // still reach their members.
    ~GstTrack() override { m_pipeline.reset(); }

    // "the audio capture " + what.
    QString capture(const char* what) const {
        return QStringLiteral("the ") + QLatin1String(m_kind) + QStringLiteral(" capture ") +
               QLatin1String(what);
    }

    // The appsink whose samples go to the feed; its first sample starts the track.
    void feedFrom(GstElement* sink) {
        g_signal_connect(sink, "new-sample", G_CALLBACK(onFeedSample), this);
    }
    void play() {
        if (!m_pipeline->play())
            throw MediaError(capture("did not start"));
    }

    // Puts `next` where the running source is; `beforeLink` runs once it is in the pipeline.
    // The rest of the pipeline (and every consumer) keeps running: a live source stops
    // pushing once it is in NULL, so it can be unlinked safely.
    bool replaceSource(GstElement* next, const std::function<void()>& beforeLink = {}) {
        if (!next)
            return false;
        gst_element_set_state(m_source, GST_STATE_NULL);
        gst_element_unlink(m_source, m_convert);
        gst_bin_remove(m_pipeline->bin(), m_source);
        m_source = next;
        gst_bin_add(m_pipeline->bin(), m_source);
        if (beforeLink)
            beforeLink();
        return gst_element_link(m_source, m_convert) &&
               gst_element_sync_state_with_parent(m_source);
    }

    std::shared_ptr<TrackFeed> m_feed = std::make_shared<TrackFeed>();
    std::unique_ptr<gst::Pipeline> m_pipeline;
    std::shared_ptr<gst::UiDispatch> m_dispatch; // outlives m_pipeline for streaming threads
    GstElement* m_source = nullptr;
    GstElement* m_convert = nullptr; // the first element after the source
    bool m_started = false;
    bool m_ended = false;

private:
    Self* self() { return static_cast<Self*>(this); }

    void finish(const QString& reason) {
        if (m_ended)
            return;
        m_ended = true;
        if (!m_started)
            Q_EMIT self()->startResult(reason);
        Q_EMIT this->ended();
    }

    void onMessage(GstMessage* message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            const QString text = gst::errorText(message);
            qWarning("%s track %s: %s", m_kind, qPrintable(this->id()), qPrintable(text));
            m_pipeline.reset();
            finish(text);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            m_pipeline.reset();
            finish(capture("ended"));
        }
    }

    static GstFlowReturn onFeedSample(GstElement* sink, gpointer data) {
        auto* track = static_cast<GstTrack*>(data);
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (!sample)
            return GST_FLOW_OK;
        const bool first = !track->m_feed->lastSample();
        track->m_feed->deliver(sample, gst_element_get_base_time(sink));
        gst_sample_unref(sample);
        if (first) {
            track->m_dispatch->post([track] {
                if (!track->m_started) {
                    track->m_started = true;
                    Q_EMIT track->self()->startResult(QString());
                }
            });
        }
        return GST_FLOW_OK;
    }

    QString m_id;
    TrackSource m_trackSource;
    QString m_label;
    const char* m_kind;
    const char* m_nothing;
    bool m_muted = false;
};

} // namespace zo::media
