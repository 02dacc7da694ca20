/*
 * Captures video in one pipeline that converts, scales and rate-limits the source, then splits at
 * a tee into the track's feed and a small preview. Format changes on the running pipeline do not
 * touch the elements directly: the new caps are parked under m_pendingMutex, and a pad probe on
 * the streaming thread applies them just before a buffer enters the conversion. The preview branch
 * sits behind a valve that stays shut until a preview size is set. Still frames come from the
 * feed's last sample and are converted on a worker thread.
 */
#include "gst_video_track.h"

#include "media/types.h"

#include <QImage>
#include <QtConcurrent/QtConcurrentRun>
#include <gst/video/video.h>
#include <qcoro/qcorofuture.h>

namespace zo::media {

// Keeps the aspect ratio, enlarges if the box is bigger, and rounds down to even sides of at least
// 2. For 1366x768 in 320x320 the height comes to 179 and ends as 178; a 1920x4 strip would get
// height 0 and gets 2. An empty source or box gives an invalid size.
QSize fitInside(QSize source, QSize box) {
    if (source.isEmpty() || box.isEmpty())
        return {};
    QSize fitted = source.scaled(box, Qt::KeepAspectRatio);
    return {qMax(2, fitted.width() & ~1), qMax(2, fitted.height() & ~1)};
}

namespace {

// The caller owns the returned caps. With size, rate and pixel shape all fixed, the elements
// before the filter have to do the adapting.
GstCaps* rawCaps(QSize size, int fps) {
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                               size.width(), "height", G_TYPE_INT, size.height(), "framerate",
                               GST_TYPE_FRACTION, fps, 1, "pixel-aspect-ratio", GST_TYPE_FRACTION,
                               1, 1, nullptr);
}

// Converts a raw sample to an RGB image at its own size (runs on a worker thread).
QImage imageFromSample(GstSample* sample) {
    GstVideoInfo in;
    if (!gst_video_info_from_caps(&in, gst_sample_get_caps(sample)))
        return {};
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &in, gst_sample_get_buffer(sample), GST_MAP_READ))
        return {};
    // The output buffer wraps this image's memory without copying or owning it, so the image has
    // to outlive the buffer. BGRx is the byte order of Format_RGB32 on little-endian machines.
    QImage image(in.width, in.height, QImage::Format_RGB32);
    GstVideoInfo out;
    gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGRx, guint(in.width), guint(in.height));
    // The converter does not change frame rates and insists that both sides state the same one.
    out.fps_n = in.fps_n;
    out.fps_d = in.fps_d;
    GstVideoFrame outFrame{};
    GstBuffer* outBuffer =
        gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(), gsize(image.sizeInBytes()), 0,
                                    gsize(image.sizeInBytes()), nullptr, nullptr);
    // Rows are placed by QImage's stride, so the converted lines land where the image expects
    // them.
    out.stride[0] = int(image.bytesPerLine());
    if (gst_video_frame_map(&outFrame, &out, outBuffer, GST_MAP_WRITE)) {
        GstVideoConverter* converter = gst_video_converter_new(&in, &out, nullptr);
        gst_video_converter_frame(converter, &frame, &outFrame);
        gst_video_converter_free(converter);
        gst_video_frame_unmap(&outFrame);
    } else {
        image = {};
    }
    gst_buffer_unref(outBuffer);
    gst_video_frame_unmap(&frame);
    return image;
}

} // namespace

// The base copies id, source and label before m_setup takes over the rest by move, because bases
// are initialized first.
GstVideoTrack::GstVideoTrack(Setup setup, QObject* parent)
    : GstTrack("video", "no picture", {setup.id, setup.source, setup.label}, parent)
    , m_setup(std::move(setup)) {
    m_source = m_setup.makeSource(m_setup.deviceId, m_setup.size, m_setup.frameRate);
    if (!m_source)
        throw MediaError(QStringLiteral("no video source for ") + m_setup.deviceId);
    m_convert = gst::makeElement("videoconvert");
    GstElement* scale = gst::makeElement("videoscale");
    GstElement* rate = gst::makeElement("videorate");
    m_formatCaps = gst::makeElement("capsfilter");
    GstElement* tee = gst::makeElement("tee");
    GstElement* feedQueue = gst::makeElement("queue");
    GstElement* feedSink = gst::makeElement("appsink");
    GstElement* previewQueue = gst::makeElement("queue");
    m_previewValve = gst::makeElement("valve");
    GstElement* previewScale = gst::makeElement("videoscale");
    GstElement* previewConvert = gst::makeElement("videoconvert");
    m_previewCaps = gst::makeElement("capsfilter");
    GstElement* previewSink = gst::makeElement("appsink");

    // Each queue gives its branch a thread. When two frames are waiting the oldest is dropped, so
    // a slow consumer loses frames and does not block the tee; zero switches off the byte and time
    // limits.
    for (GstElement* q : {feedQueue, previewQueue})
        g_object_set(q, "leaky", 2, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time",
                     guint64(0), nullptr);
    // Extra frames are dropped, but a slow source is not padded with copies.
    g_object_set(rate, "drop-only", TRUE, nullptr);
    // videoconvert does the colour work; the scaler only resizes. Left to itself it would
    // convert between the default matrices it assumes for the two sizes (caps often carry
    // no colorimetry), a full-frame conversion for nothing.
    g_object_set(scale, "matrix-mode", 3 /* none */, "chroma-mode", 3 /* none */, nullptr);
    g_object_set(m_previewValve, "drop", TRUE, nullptr);
    // Frames are handed over at once and only the newest is kept. With async off the sinks do not
    // wait for a first buffer to preroll; the preview sink gets none while its valve is shut and
    // would hold back the whole pipeline.
    for (GstElement* sink : {feedSink, previewSink})
        g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, "emit-signals", TRUE,
                     "async", FALSE, nullptr);
    feedFrom(feedSink);
    g_signal_connect(previewSink, "new-sample", G_CALLBACK(onPreviewSample), this);
    applyFormatCaps(false);
    applyPreviewCaps(false);

    gst_bin_add_many(m_pipeline->bin(), m_source, m_convert, scale, rate, m_formatCaps, tee,
                     feedQueue, feedSink, previewQueue, m_previewValve, previewScale,
                     previewConvert, m_previewCaps, previewSink, nullptr);
    gst::linkChain({m_source, m_convert, scale, rate, m_formatCaps, tee, feedQueue, feedSink});
    gst::linkChain({tee, previewQueue, m_previewValve, previewScale, previewConvert, m_previewCaps,
                    previewSink});
    // The probe sits on the converter's input and not on the source's output, so it survives
    // replaceSource().
    gst::ObjectPtr<GstPad> sourceOut(gst_element_get_static_pad(m_convert, "sink"));
    gst_pad_add_probe(sourceOut.get(), GST_PAD_PROBE_TYPE_BUFFER, onSourceBuffer, this, nullptr);
    // Behind the valve, so parked preview caps wait for the first buffer that is let through.
    gst::ObjectPtr<GstPad> previewIn(gst_element_get_static_pad(previewScale, "sink"));
    gst_pad_add_probe(previewIn.get(), GST_PAD_PROBE_TYPE_BUFFER, onPreviewBuffer, this, nullptr);
    // Comes last: from here on streaming threads may enter the probes and sample callbacks.
    play();
}

// The probes use m_pendingMutex and the parked caps, which are already gone when ~GstTrack() runs.
GstVideoTrack::~GstVideoTrack() {
    m_pipeline.reset();
}

namespace {

// Reaches only a source that is a bin with an element named "sourcecaps" inside; for others it
// does nothing, and the scaler and rate elements alone produce the format.
void setSourceCaps(GstElement* source, GstCaps* caps) {
    if (!GST_IS_BIN(source))
        return;
    gst::ElementPtr inner(gst_bin_get_by_name(GST_BIN(source), "sourcecaps"));
    if (inner)
        g_object_set(inner.get(), "caps", caps, nullptr);
}

} // namespace

void GstVideoTrack::applyFormatCaps(bool running) {
    gst::CapsPtr caps(rawCaps(m_setup.size, m_setup.frameRate));
    // A second change before the next buffer replaces the parked caps, so only the latest is
    // applied.
    if (running) {
        const std::lock_guard lock(m_pendingMutex);
        m_pendingFormat = std::move(caps);
        return;
    }
    g_object_set(m_formatCaps, "caps", caps.get(), nullptr);
    setSourceCaps(m_source, caps.get());
}

void GstVideoTrack::applyPreviewCaps(bool running) {
    // Without a preview size the 320x320 box just keeps the caps valid behind the shut valve. For
    // a 1280x720 capture and a limit of 400x400 the result is 400x224, since 225 is rounded down.
    const QSize size =
        fitInside(m_setup.size, m_previewMax.isEmpty() ? QSize(320, 320) : m_previewMax);
    gst::CapsPtr caps(gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, size.width(), "height",
        G_TYPE_INT, size.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    if (running) {
        const std::lock_guard lock(m_pendingMutex);
        m_pendingPreview = std::move(caps);
    } else {
        g_object_set(m_previewCaps, "caps", caps.get(), nullptr);
    }
    // Set after the caps are parked, so the first buffer through the opened valve finds them.
    g_object_set(m_previewValve, "drop", m_previewMax.isEmpty(), nullptr);
}

// On the source's streaming thread, before a buffer enters the conversion: the elements
// downstream renegotiate for this very buffer and the source for its next one.
GstPadProbeReturn GstVideoTrack::onSourceBuffer(GstPad* pad, GstPadProbeInfo*, gpointer data) {
    auto* self = static_cast<GstVideoTrack*>(data);
    gst::CapsPtr caps;
    {
        const std::lock_guard lock(self->m_pendingMutex);
        // Taken out under the lock and applied outside it, so the mutex is not held while elements
        // react to their new caps.
        caps = std::move(self->m_pendingFormat);
    }
    if (caps) {
        g_object_set(self->m_formatCaps, "caps", caps.get(), nullptr);
        // The source now linked (a device switch replaces it under the running track).
        gst::ObjectPtr<GstPad> peer(gst_pad_get_peer(pad));
        gst::ObjectPtr<GstElement> source(peer ? gst_pad_get_parent_element(peer.get()) : nullptr);
        if (source)
            setSourceCaps(source.get(), caps.get());
    }
    return GST_PAD_PROBE_OK;
}

// On the preview branch's thread, before a buffer enters its scaler.
GstPadProbeReturn GstVideoTrack::onPreviewBuffer(GstPad*, GstPadProbeInfo*, gpointer data) {
    auto* self = static_cast<GstVideoTrack*>(data);
    gst::CapsPtr caps;
    {
        const std::lock_guard lock(self->m_pendingMutex);
        caps = std::move(self->m_pendingPreview);
    }
    if (caps)
        g_object_set(self->m_previewCaps, "caps", caps.get(), nullptr);
    return GST_PAD_PROBE_OK;
}

// The new format is kept in m_setup, so a later switchDevice() asks for it too. The preview caps
// follow because their size is derived from the capture size.
bool GstVideoTrack::setCaptureFormat(QSize size, int frameRate) {
    if (m_ended || size.isEmpty() || frameRate <= 0)
        return false;
    m_setup.size = QSize(size.width() & ~1, size.height() & ~1);
    m_setup.frameRate = frameRate;
    applyFormatCaps();
    applyPreviewCaps();
    return true;
}

// An empty size turns the preview off by shutting the valve.
void GstVideoTrack::setPreviewSize(QSize maxSize) {
    if (m_ended)
        return;
    m_previewMax = maxSize;
    applyPreviewCaps();
}

QCoro::Task<bool> GstVideoTrack::switchDevice(QString deviceId) {
    if (m_ended)
        co_return false;
    GstElement* next = nullptr;
    try {
        // The new source is made while the old one still runs, so a device that cannot be opened
        // leaves the capture as it was.
        next = m_setup.makeSource(deviceId, m_setup.size, m_setup.frameRate);
    } catch (const MediaError&) {
        co_return false;
    }
    // The callback runs when m_source is already the new element and no data flows, so the caps
    // can be set directly, before linking negotiates them.
    if (!replaceSource(next, [this] { applyFormatCaps(false); }))
        co_return false;
    m_setup.deviceId = deviceId;
    co_return true;
}

// Gives a null image if no sample has arrived yet. The worker receives the sample's reference and
// nothing of the track, so the track may go away during the conversion.
QCoro::Task<QImage> GstVideoTrack::captureFrame() {
    gst::SamplePtr sample = m_feed->lastSample();
    if (!sample)
        co_return QImage();
    GstSample* raw = sample.release();
    QFuture<QImage> future = QtConcurrent::run([raw] {
        QImage image = imageFromSample(raw);
        gst_sample_unref(raw);
        return image;
    });
    co_return co_await future;
}

GstFlowReturn GstVideoTrack::onPreviewSample(GstElement* sink, gpointer data) {
    auto* self = static_cast<GstVideoTrack*>(data);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                          info.width, info.height, GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                          QImage::Format_RGB32);
        // The view only borrows the mapped frame, so the pixels are copied before the unmap.
        QImage image = view.copy();
        gst_video_frame_unmap(&frame);
        self->m_dispatch->post([self, image = std::move(image)] {
            // A frame may still be queued when the preview is turned off; it is discarded here.
            // The raw pointer is valid because destroying the pipeline closes this dispatch.
            if (!self->m_previewMax.isEmpty())
                Q_EMIT self->previewFrame(image);
        });
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

} // namespace zo::media
