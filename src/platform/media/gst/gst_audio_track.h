// A local audio track on its own capture pipeline:
//   source ! audioconvert ! audioresample ! capsfilter (48 kHz S16) [! webrtcdsp] ! appsink
#pragma once

#include "media/gst_util.h"
#include "media/local_track.h"
#include "media/track_feed.h"

#include <functional>
#include <memory>

namespace zo::media {

using AudioSourceFactory = std::function<GstElement*(const QString& deviceId)>;

class GstAudioTrack final : public LocalAudioTrack, public FeedSource {
    Q_OBJECT
public:
    struct Setup {
        QString id;
        TrackSource source = TrackSource::microphone;
        QString label;
        MicrophoneOptions options; // options.deviceId is the open device
        int channels = 1;
        AudioSourceFactory makeSource;
    };

    explicit GstAudioTrack(Setup setup, QObject* parent = nullptr);
    ~GstAudioTrack() override;

    QCoro::Task<void> waitStarted(std::chrono::milliseconds timeout);

    QString id() const override { return setup_.id; }
    TrackSource source() const override { return setup_.source; }
    QString deviceId() const override { return setup_.options.deviceId; }
    QString label() const override { return setup_.label; }
    bool isMuted() const override { return muted_; }
    void setMuted(bool muted) override;
    void stop() override;
    bool isEnded() const override { return ended_; }
    MicrophoneOptions options() const override { return setup_.options; }
    QCoro::Task<bool> switchDevice(QString deviceId) override;

    std::shared_ptr<TrackFeed> feed() const override { return feed_; }
    void setLabel(const QString& label) { setup_.label = label; }

    // Whether the voice processing asked for is applied (webrtcdsp present).
    bool processingApplied() const { return processingApplied_; }

Q_SIGNALS:
    void startResult(const QString& error);

private:
    void onMessage(GstMessage* message);
    void finish(const QString& reason);
    static GstFlowReturn onSample(GstElement* sink, gpointer self);

    Setup setup_;
    std::shared_ptr<TrackFeed> feed_ = std::make_shared<TrackFeed>();
    std::unique_ptr<gst::Pipeline> pipeline_;
    std::shared_ptr<gst::UiDispatch> dispatch_;
    GstElement* source_ = nullptr;
    GstElement* convert_ = nullptr;
    bool processingApplied_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool muted_ = false;
};

} // namespace zo::media
