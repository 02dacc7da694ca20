/*
 * Builds the GStreamer sources that feed capture pipelines: a test pattern, a looping clip, a
 * tone, system devices, the computer's sound and X11 grabs. A builder returns either a plain
 * element or a bin whose "src" ghost pad hides the chain inside, so callers can link both alike.
 * The clip keeps state of its own: openClip checks the file up front, then appsrc calls feedClip
 * for frames on its streaming thread. Sources found unusable while building are reported by
 * throwing MediaError.
 */
#include "sources.h"

#include "media/gst_util.h"
#include "media/types.h"

#include <QFile>
#include <gst/app/gstappsrc.h>
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstlfocontrolsource.h>

#include <memory>

namespace zo::media::sources {

namespace {

// The chain must not be empty, because its last element supplies the pad that the bin exposes.
// Elements enter the bin before linking, since GStreamer expects linked elements to share a
// parent; the bin then owns them.
GstElement* wrapInBin(const char* name, std::initializer_list<GstElement*> chain) {
    GstElement* bin = gst_bin_new(name);
    GstElement* last = nullptr;
    for (GstElement* e : chain) {
        gst_bin_add(GST_BIN(bin), e);
        last = e;
    }
    gst::linkChain(chain);
    gst::ObjectPtr<GstPad> pad(gst_element_get_static_pad(last, "src"));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad.get()));
    return bin;
}

// A direct binding maps the oscillator's 0..1 output onto the property's whole range, so offset
// and amplitude are fractions of that range, and offset plus or minus amplitude should stay within
// 0..1.
void bindLfo(GstElement* element, const char* property, GstLFOWaveform wave, double frequency,
             double offset, double amplitude) {
    GstControlSource* lfo = gst_lfo_control_source_new();
    g_object_set(lfo, "waveform", wave, "frequency", frequency, "offset", offset, "amplitude",
                 amplitude, nullptr);
    gst_object_add_control_binding(
        GST_OBJECT(element), gst_direct_control_binding_new(GST_OBJECT(element), property, lfo));
    // The binding keeps its own reference to the oscillator, so only the local one is dropped.
    gst_object_unref(lfo);
}

} // namespace

GstElement* virtualCamera(QSize size, int fps) {
    GstElement* src = gst::makeElement("videotestsrc");
    g_object_set(src, "is-live", TRUE, "pattern", 0 /* smpte */, "horizontal-speed", 4, nullptr);
    // The track finds this filter by its name to keep it at the capture size, so the name must not
    // change. The overlay sits after it and draws on frames that already have that size.
    GstElement* caps = gst::makeElement("capsfilter", "sourcecaps");
    gst::CapsPtr raw(gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, size.width(), "height",
        G_TYPE_INT, size.height(), "framerate", GST_TYPE_FRACTION, fps, 1, nullptr));
    g_object_set(caps, "caps", raw.get(), nullptr);
    GstElement* clock = gst::makeElement("timeoverlay");
    g_object_set(clock, "text", "Zolvo", "font-desc", "Sans Bold 36", "halignment", 1 /* center */,
                 "valignment", 1 /* bottom */, "shaded-background", TRUE, nullptr);
    return wrapInBin("virtual-camera", {src, caps, clock});
}

namespace {

// A Y4M clip read frame by frame (like a camera delivering frames; mapping the whole file
// would keep it all resident).
struct Clip {
    QFile file;
    qint64 firstFrame = 0;
    qint64 frameBytes = 0;
    qint64 frameCount = 0;
    int width = 0;
    int height = 0;
    GstClockTime frameDuration = 0;
    qint64 next = 0; // only touched on appsrc's streaming thread
};

// Derives the frame layout from the text header alone. A header with no C token is accepted, since
// 4:2:0 is the Y4M default, and the F token is ignored because the caller's fps sets the pace.
bool openClip(Clip& clip, const QString& path) {
    clip.file.setFileName(path);
    if (!clip.file.open(QIODevice::ReadOnly))
        return false;
    // Peeking leaves the read position alone; the header line has to end within these 512 bytes.
    const QByteArray head = clip.file.peek(512);
    const int eol = head.indexOf('\n');
    if (!head.startsWith("YUV4MPEG2") || eol < 0)
        return false;
    for (const QByteArray& token : head.left(eol).split(' ')) {
        if (token.startsWith('W'))
            clip.width = token.mid(1).toInt();
        else if (token.startsWith('H'))
            clip.height = token.mid(1).toInt();
        else if (token.startsWith('C') && !token.startsWith("C420"))
            return false;
    }
    if (clip.width <= 0 || clip.height <= 0)
        return false;
    clip.firstFrame = eol + 1;
    clip.frameBytes = qint64(clip.width) * clip.height * 3 / 2;
    // A 640x480 clip has 640 * 480 * 3 / 2 = 460800 bytes per frame and a stride of 460806. The
    // offsets hold only if each frame header is the bare six bytes, without parameters. The
    // division below drops a truncated last frame.
    const qint64 stride = 6 /* "FRAME\n" */ + clip.frameBytes;
    clip.frameCount = (clip.file.size() - clip.firstFrame) / stride;
    return clip.frameCount > 0;
}

void feedClip(GstAppSrc* src, guint, gpointer data) {
    auto* clip = static_cast<Clip*>(data);
    const qint64 count = clip->next++;
    // Only the file index wraps; the count keeps rising so that timestamps never jump back at the
    // loop point. With 100 frames, count 250 reads frame 50 but is stamped 250 frame durations.
    const qint64 index = count % clip->frameCount;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(clip->frameBytes), nullptr);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(buffer);
        return;
    }
    clip->file.seek(clip->firstFrame + index * (6 + clip->frameBytes) + 6);
    const qint64 got = clip->file.read(reinterpret_cast<char*>(map.data), clip->frameBytes);
    gst_buffer_unmap(buffer, &map);
    // A short read would leave part of the buffer unfilled, so the stream ends here instead of
    // showing it.
    if (got != clip->frameBytes) {
        gst_buffer_unref(buffer);
        gst_app_src_end_of_stream(src);
        return;
    }
    GST_BUFFER_PTS(buffer) = GstClockTime(count) * clip->frameDuration;
    GST_BUFFER_DURATION(buffer) = clip->frameDuration;
    // The push takes ownership of the buffer, so it is not unreffed here.
    gst_app_src_push_buffer(src, buffer);
}

} // namespace

GstElement* clipCamera(const QString& path, int fps) {
    auto clip = std::make_unique<Clip>();
    if (!openClip(*clip, path))
        throw MediaError(QStringLiteral("not a readable 4:2:0 Y4M clip: ") + path);
    // Needs fps above zero. At 30 fps this is 33333333 ns, rounded down.
    clip->frameDuration = gst_util_uint64_scale_int(GST_SECOND, 1, fps);
    GstElement* src = gst::makeElement("appsrc");
    gst::CapsPtr caps(gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, clip->width, "height",
        G_TYPE_INT, clip->height, "framerate", GST_TYPE_FRACTION, fps, 1, nullptr));
    // Timestamping by appsrc is off because feedClip stamps the buffers itself. The cast matters:
    // g_object_set reads a 64-bit value for this property from its variable arguments.
    g_object_set(src, "caps", caps.get(), "is-live", TRUE, "do-timestamp", FALSE, "format",
                 GST_FORMAT_TIME, "max-buffers", guint64(2), "block", TRUE, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = feedClip;
    // From here appsrc owns the clip and deletes it through the notify function; until this call
    // the unique_ptr frees it if something throws.
    gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks, clip.release(),
                              [](gpointer p) { delete static_cast<Clip*>(p); });
    // appsrc is asked for frames as fast as it can give them; clocksync holds each until its
    // time comes, which paces the clip to its frame rate.
    GstElement* pace = gst::makeElement("clocksync");
    return wrapInBin("clip-camera", {src, pace});
}

GstElement* virtualMicrophone() {
    GstElement* src = gst::makeElement("audiotestsrc");
    // 480 samples are 10 ms at 48 kHz.
    g_object_set(src, "is-live", TRUE, "wave", 0 /* sine */, "samplesperbuffer", 480, nullptr);
    // Syllables: the volume switches between about -10 dBFS and silence a few times a
    // second, and the pitch glides around 220 Hz (the frequency range maps 0..1 to 0..20 kHz).
    bindLfo(src, "volume", GST_LFO_WAVEFORM_SQUARE, 2.7, 0.16, 0.16);
    // The pitch swings over 0.011 ± 0.0025 of 20 kHz, which is 170 to 270 Hz. The volume above is
    // either 0 or 0.16 + 0.16 = 0.32, and 20 * log10(0.32) is about -9.9 dBFS.
    bindLfo(src, "freq", GST_LFO_WAVEFORM_SINE, 0.9, 0.011, 0.0025);
    return src;
}

GstElement* deviceVideo(GstDevice* device) {
    GstElement* src = gst_device_create_element(device, nullptr);
    if (!src)
        throw MediaError(QStringLiteral("the camera cannot be opened"));
    GstElement* decode = gst::makeElement("decodebin");
    GstElement* convert = gst::makeElement("videoconvert");
    GstElement* bin = gst_bin_new("camera");
    gst_bin_add_many(GST_BIN(bin), src, decode, convert, nullptr);
    gst::linkChain({src, decode});
    // decodebin creates its source pads only once it knows the stream type, so this link has to
    // wait for the signal. The first pad gets the converter; later ones find it linked and are
    // left alone.
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer c) {
                         gst::ObjectPtr<GstPad> sink(
                             gst_element_get_static_pad(GST_ELEMENT(c), "sink"));
                         if (!gst_pad_is_linked(sink.get()))
                             gst_pad_link(pad, sink.get());
                     }),
                     convert);
    // The converter's output pad exists from the start, so the bin can be linked before decoding
    // has begun.
    gst::ObjectPtr<GstPad> pad(gst_element_get_static_pad(convert, "src"));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad.get()));
    return bin;
}

GstElement* deviceAudio(GstDevice* device) {
    GstElement* src = gst_device_create_element(device, nullptr);
    if (!src)
        throw MediaError(QStringLiteral("the microphone cannot be opened"));
    return src;
}

GstElement* systemSound() {
    GstElement* src = gst::makeElement("pulsesrc");
    g_object_set(src, "device", "@DEFAULT_MONITOR@", nullptr);
    // Refuse at once when there is no sound server instead of failing later in PLAYING.
    if (gst_element_set_state(src, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        // An element must be back in NULL before its last reference goes.
        gst_element_set_state(src, GST_STATE_NULL);
        gst_object_unref(src);
        throw MediaError(QStringLiteral("no sound server to capture the computer's sound"));
    }
    // On success the element is handed over already in READY.
    return src;
}

GstElement* x11Capture(const QString& display, quint64 xid, int fps) {
    GstElement* src = gst::makeElement("ximagesrc");
    g_object_set(src, "use-damage", FALSE, "show-pointer", TRUE, nullptr);
    if (!display.isEmpty())
        g_object_set(src, "display-name", display.toUtf8().constData(), nullptr);
    if (xid)
        g_object_set(src, "xid", guint64(xid), nullptr);
    // Only the rate is fixed; the frame size follows from the captured screen or window.
    GstElement* caps = gst::makeElement("capsfilter");
    gst::CapsPtr rate(
        gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, fps, 1, nullptr));
    g_object_set(caps, "caps", rate.get(), nullptr);
    return wrapInBin("screen", {src, caps});
}

} // namespace zo::media::sources
