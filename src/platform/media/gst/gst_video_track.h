// A local video track on its own capture pipeline:
//   source ! videoconvert ! videoscale ! videorate ! capsfilter ! tee
//     tee ! queue ! appsink (feed: publishers, still frames)
//     tee ! queue ! valve ! videoscale ! videoconvert ! capsfilter ! appsink (preview, when asked)
#pragma once

#include "media/gst_util.h"
#include "media/local_track.h"
#include "media/track_feed.h"

#include <functional>
#include <memory>
#include <mutex>

namespace zo::media {

// Builds the element (or bin with a "src" pad) that produces raw video for a device id.
// It may hold a capsfilter named "sourcecaps" that the track keeps at the capture size.
using VideoSourceFactory = std::function<GstElement*(const QString& deviceId, QSize size, int fps)>;

class GstVideoTrack final : public LocalVideoTrack, public FeedSource {
    Q_OBJECT
public:
    struct Setup {
        QString id;
        TrackSource source = TrackSource::camera;
        QString deviceId;
        QString label;
        QSize size;
        int frameRate = 30;
        VideoSourceFactory makeSource;
    };

    // Throws MediaError when the pipeline cannot be built.
    explicit GstVideoTrack(Setup setup, QObject* parent = nullptr);
    ~GstVideoTrack() override;

    // Completes when the first frame arrived; throws MediaError on failure or after timeout.
    QCoro::Task<void> waitStarted(std::chrono::milliseconds timeout);

    QString id() const override { return setup_.id; }
    TrackSource source() const override { return setup_.source; }
    QString deviceId() const override { return setup_.deviceId; }
    QString label() const override { return setup_.label; }
    bool isMuted() const override;
    void setMuted(bool muted) override;
    void stop() override;
    bool isEnded() const override { return ended_; }

    QSize size() const override { return setup_.size; }
    int frameRate() const override { return setup_.frameRate; }
    bool setCaptureFormat(QSize size, int frameRate) override;
    QCoro::Task<bool> switchDevice(QString deviceId) override;
    QCoro::Task<QImage> captureFrame() override;
    void setPreviewSize(QSize maxSize) override;

    std::shared_ptr<TrackFeed> feed() const override { return feed_; }

    void setLabel(const QString& label) { setup_.label = label; }

Q_SIGNALS:
    void startResult(const QString& error);

private:
    void onMessage(GstMessage* message);
    // Caps changes reach the running pipeline on its own streaming threads, between two
    // buffers (see takePendingCaps); set from here they would race the negotiation of a
    // buffer already on its way and stop the capture with "not negotiated".
    void applyFormatCaps(bool running = true);
    void applyPreviewCaps(bool running = true);
    static GstPadProbeReturn onSourceBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onPreviewBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void finish(const QString& reason);
    static GstFlowReturn onFeedSample(GstElement* sink, gpointer self);
    static GstFlowReturn onPreviewSample(GstElement* sink, gpointer self);

    Setup setup_;
    std::shared_ptr<TrackFeed> feed_ = std::make_shared<TrackFeed>();
    std::unique_ptr<gst::Pipeline> pipeline_;
    std::shared_ptr<gst::UiDispatch> dispatch_; // outlives pipeline_ for streaming threads
    GstElement* source_ = nullptr;
    GstElement* convert_ = nullptr;
    GstElement* formatCaps_ = nullptr;
    GstElement* previewValve_ = nullptr;
    GstElement* previewCaps_ = nullptr;
    std::mutex pendingMutex_;
    gst::CapsPtr pendingFormat_;  // for formatCaps_ and the source's own capsfilter
    gst::CapsPtr pendingPreview_; // for previewCaps_
    QSize previewMax_;
    bool started_ = false;
    bool ended_ = false;
    bool muted_ = false;
};

// The largest size of the same shape as `source` that fits in `box` (even sides).
QSize fitInside(QSize source, QSize box);

} // namespace zo::media
