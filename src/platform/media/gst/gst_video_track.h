// A local video track on its own capture pipeline:
//   source ! videoconvert ! videoscale ! videorate ! capsfilter ! tee
//     tee ! queue ! appsink (feed: publishers, still frames)
//     tee ! queue ! valve ! videoscale ! videoconvert ! capsfilter ! appsink (preview, when asked)
#pragma once

#include "gst_track.h"

#include <functional>
#include <mutex>

namespace zo::media {

// Builds the element (or bin with a "src" pad) that produces raw video for a device id.
// It may hold a capsfilter named "sourcecaps" that the track keeps at the capture size.
using VideoSourceFactory = std::function<GstElement*(const QString& deviceId, QSize size, int fps)>;

class GstVideoTrack final : public GstTrack<GstVideoTrack, LocalVideoTrack> {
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

    QString deviceId() const override { return m_setup.deviceId; }

    QSize size() const override { return m_setup.size; }
    int frameRate() const override { return m_setup.frameRate; }
    bool setCaptureFormat(QSize size, int frameRate) override;
    QCoro::Task<bool> switchDevice(QString deviceId) override;
    QCoro::Task<QImage> captureFrame() override;
    void setPreviewSize(QSize maxSize) override;

Q_SIGNALS:
    void startResult(const QString& error);

private:
    // Caps changes reach the running pipeline on its own streaming threads, between two
    // buffers (see takePendingCaps); set from here they would race the negotiation of a
    // buffer already on its way and stop the capture with "not negotiated".
    void applyFormatCaps(bool running = true);
    void applyPreviewCaps(bool running = true);
    static GstPadProbeReturn onSourceBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onPreviewBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstFlowReturn onPreviewSample(GstElement* sink, gpointer self);

    Setup m_setup;
    GstElement* m_formatCaps = nullptr;
    GstElement* m_previewValve = nullptr;
    GstElement* m_previewCaps = nullptr;
    std::mutex m_pendingMutex;
    gst::CapsPtr m_pendingFormat;  // for m_formatCaps and the source's own capsfilter
    gst::CapsPtr m_pendingPreview; // for m_previewCaps
    QSize m_previewMax;
};

// The largest size of the same shape as `source` that fits in `box` (even sides).
QSize fitInside(QSize source, QSize box);

} // namespace zo::media
