/*
 * Lists cameras and microphones, the system's from a GStreamer device monitor plus optional
 * virtual ones, and opens capture tracks on them, on X11 screens or windows and on the system
 * sound. The monitor's bus callback posts refresh() to this object's thread, where it rebuilds the
 * device list and the id-to-device map that lookups read. Each kind of track opens the same way:
 * fill a Setup with a makeSource factory, build the track, then wait for its first sample, so a
 * returned track has already delivered. Listing and resolving X11 targets runs on a worker thread.
 */
#include "gst_audio_track.h"
#include "gst_level_probe.h"
#include "gst_video_track.h"
#include "media/create_media_devices.h"
#include "media/gst_util.h"
#include "sources.h"
#include "x11_sources.h"

#include <QHash>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace zo::media {

namespace {

using namespace std::chrono_literals;

// How long a new track may take to deliver its first sample before waitStarted() throws; the track
// is then destroyed as the coroutine unwinds.
constexpr auto kOpenTimeout = 8000ms;

// A null structure, a missing key and a field that is not a string all give an empty QString, so
// callers can chain fallbacks on isEmpty(). The text belongs to the structure and is copied here,
// before the caller frees it.
QString propertyText(const GstStructure* s, const char* key) {
    const gchar* v = s ? gst_structure_get_string(s, key) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

// A stable id for a system device: its API and path or internal name.
QString deviceIdOf(GstDevice* device) {
    gst::ObjectPtr<GstStructure> none;
    // The returned structure belongs to this function and may be null, hence the test before it is
    // freed.
    GstStructure* props = gst_device_get_properties(device);
    QString api = propertyText(props, "device.api");
    QString path = propertyText(props, "device.path");
    if (path.isEmpty())
        path = propertyText(props, "api.v4l2.path");
    // g_object_get() warns about a property the class does not have, so the class is asked first.
    if (path.isEmpty() &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar* internal = nullptr;
        g_object_get(device, "internal-name", &internal, nullptr);
        path = QString::fromUtf8(internal);
        g_free(internal);
    }
    // Card 1 and device 0 give "1,0". With both missing the result is a bare comma, which the test
    // further down replaces with the display name.
    if (path.isEmpty())
        path = propertyText(props, "alsa.card") + QLatin1Char(',') +
               propertyText(props, "alsa.device");
    if (props)
        gst_structure_free(props);
    gchar* name = gst_device_get_display_name(device);
    if (path == QLatin1String(","))
        path = QString::fromUtf8(name);
    g_free(name);
    // For example, v4l2 with /dev/video0 gives "v4l2:/dev/video0"; without an API the prefix is
    // "dev".
    return (api.isEmpty() ? QStringLiteral("dev") : api) + QLatin1Char(':') + path;
}

// Sound servers such as PulseAudio list the loopback of an output as a source of class "monitor".
// refresh() leaves these out, so that playback is not offered as a microphone.
bool isMonitorSource(GstDevice* device) {
    GstStructure* props = gst_device_get_properties(device);
    const bool monitor = propertyText(props, "device.class") == QLatin1String("monitor");
    if (props)
        gst_structure_free(props);
    return monitor;
}

// The members have no lock: the bus callback goes through m_dispatch and the X11 workers get their
// arguments by value, so the lists change on this object's thread.
class GstMediaDevices final : public MediaDevices {
public:
    GstMediaDevices(const MediaOptions& options, QObject* parent)
        : MediaDevices(parent)
        , m_options(options)
        , m_dispatch(gst::UiDispatch::create(this)) {
        if (!gst::ensureInitialized())
            throw MediaError(QStringLiteral("GStreamer could not start"));
        // The monitor has to exist before refresh() asks it for devices. This first refresh()
        // emits nothing, because m_refreshed is still false.
        startMonitor();
        refresh();
    }

    // With the dispatch closed, a refresh() already queued does nothing; with the handler removed,
    // the bus no longer holds a pointer to this object. Only then are the monitor and the device
    // references released.
    ~GstMediaDevices() override {
        m_dispatch->close();
        if (m_monitor) {
            GstBus* bus = gst_device_monitor_get_bus(m_monitor);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_device_monitor_stop(m_monitor);
            gst_object_unref(m_monitor);
        }
        for (GstDevice* d : std::as_const(m_devices))
            gst_object_unref(d);
    }

    QList<MediaDeviceInfo> videoInputs() const override { return ofKind(DeviceKind::videoInput); }
    QList<MediaDeviceInfo> audioInputs() const override { return ofKind(DeviceKind::audioInput); }

    QCoro::Task<std::unique_ptr<LocalVideoTrack>> openCamera(CameraOptions options) override {
        QString id = options.deviceId;
        const QList<MediaDeviceInfo> cameras = videoInputs();
        if (id.isEmpty() && !cameras.isEmpty())
            id = cameras.first().deviceId;
        const MediaDeviceInfo* info = find(id);
        if (!info || info->kind != DeviceKind::videoInput)
            throw MediaError(QStringLiteral("no such camera: ") + id);
        GstVideoTrack::Setup setup;
        // The counter is shared by all kinds of track and is not given back on failure: a camera
        // and then a microphone get camera-1 and microphone-2.
        setup.id = QStringLiteral("camera-%1").arg(++m_trackCount);
        setup.source = TrackSource::camera;
        setup.deviceId = id;
        setup.label = info->label;
        // Clears the lowest bit, so 641x481 becomes 640x480: the track captures I420, which stores
        // colour at half size in both directions.
        setup.size = QSize(options.size.width() & ~1, options.size.height() & ~1);
        setup.frameRate = options.frameRate;
        // The track keeps this factory and calls it again on a device switch, when this object may
        // be gone. The guard then gives null, which the track treats as a failed switch.
        setup.makeSource = [this, guard = QPointer(this)](const QString& deviceId, QSize size,
                                                          int fps) -> GstElement* {
            if (!guard)
                return nullptr;
            return makeVideoSource(deviceId, size, fps);
        };
        auto track = std::make_unique<GstVideoTrack>(std::move(setup));
        co_await track->waitStarted(kOpenTimeout);
        co_return track;
    }

    QCoro::Task<std::unique_ptr<LocalAudioTrack>>
    openMicrophone(MicrophoneOptions options) override {
        // An id from the caller wins, then the one chosen with selectAudioInput(), then the first
        // in the list. If none of them yields an id, find() fails and this throws.
        QString id = options.deviceId.isEmpty() ? m_selectedInput : options.deviceId;
        const QList<MediaDeviceInfo> mics = audioInputs();
        if (id.isEmpty() && !mics.isEmpty())
            id = mics.first().deviceId;
        const MediaDeviceInfo* info = find(id);
        if (!info || info->kind != DeviceKind::audioInput)
            throw MediaError(QStringLiteral("no such microphone: ") + id);
        GstAudioTrack::Setup setup;
        setup.id = QStringLiteral("microphone-%1").arg(++m_trackCount);
        setup.source = TrackSource::microphone;
        setup.label = info->label;
        setup.options = options;
        setup.options.deviceId = id;
        setup.makeSource = [this, guard = QPointer(this)](const QString& deviceId) -> GstElement* {
            if (!guard)
                return nullptr;
            return makeAudioSource(deviceId);
        };
        auto track = std::make_unique<GstAudioTrack>(std::move(setup));
        co_await track->waitStarted(kOpenTimeout);
        // Registered only after it has started, so that selectAudioInput() can move it later. The
        // caller owns the track; the QPointer turns null when it is deleted.
        m_microphones << QPointer<GstAudioTrack>(track.get());
        co_return track;
    }

    // Makes the device the default for later microphones and moves the open ones to it. The result
    // is false for an unknown id or when a track could not move, and true when no microphone is
    // open. A failed move does not undo the choice.
    QCoro::Task<bool> selectAudioInput(QString deviceId) override {
        const MediaDeviceInfo* info = find(deviceId);
        if (!info || info->kind != DeviceKind::audioInput)
            co_return false;
        m_selectedInput = deviceId;
        bool ok = true;
        // The loop runs over a copy, since openMicrophone() may append to m_microphones while a
        // switch is awaited.
        const auto open = m_microphones;
        for (const QPointer<GstAudioTrack>& mic : open) {
            if (mic && !mic->isEnded() && mic->deviceId() != deviceId) {
                const bool moved = co_await mic->switchDevice(deviceId);
                // The track may be deleted during the await, so the pointer is tested again.
                if (mic && moved)
                    mic->setLabel(info->label);
                ok = ok && moved;
            }
        }
        co_return ok;
    }

    QString selectedAudioInput() const override { return m_selectedInput; }

    // Virtual devices come and go through the same refresh() as real ones, so listeners hear of it
    // if the list differs.
    void setVirtual(bool on) {
        m_options.virtualDevices = on;
        refresh();
    }

    QCoro::Task<QList<CaptureSource>> captureSources() override {
        const QString display = displayName();
        // Exceptions stay on the worker thread; the error travels back as text.
        struct Result {
            QList<CaptureSource> sources;
            QString error;
        };
        // (The future is made before co_await: g++ 12 destroys lambda captures inside a
        // co_await expression twice.)
        QFuture<Result> future = QtConcurrent::run([display] {
            try {
                return Result{x11::listSources(display, QSize(320, 180)), QString()};
            } catch (const MediaError& e) {
                return Result{{}, e.message()};
            }
        });
        const Result result = co_await future;
        if (!result.error.isEmpty())
            throw MediaError(result.error);
        co_return result.sources;
    }

    // Picture and sound open one after the other, and one may fail without losing the other: the
    // caller then gets a null for the failed part and its message is dropped. This throws only
    // when both are missing, with the messages joined by "; ", or with "nothing to capture" if
    // neither was asked for.
    QCoro::Task<DisplayMedia> openDisplayMedia(DisplayMediaOptions options) override {
        DisplayMedia media;
        QString failure;
        if (options.video) {
            try {
                media.video = co_await openScreen(options);
            } catch (const MediaError& e) {
                failure = e.message();
            }
        }
        if (options.audio) {
            try {
                media.audio = co_await openSystemSound();
            } catch (const MediaError& e) {
                failure =
                    failure.isEmpty() ? e.message() : failure + QStringLiteral("; ") + e.message();
            }
        }
        if (!media.video && !media.audio)
            throw MediaError(failure.isEmpty() ? QStringLiteral("nothing to capture") : failure);
        co_return media;
    }

    // A null result covers a missing feed, an ended track and a pipeline that cannot be built; the
    // last is only logged, so a caller can go on without a meter.
    std::unique_ptr<LevelProbe> startLevelProbe(LocalAudioTrack& track, bool monitor) override {
        std::shared_ptr<TrackFeed> feed = feedOf(track);
        if (!feed || track.isEnded())
            return nullptr;
        try {
            return std::make_unique<GstLevelProbe>(std::move(feed), monitor);
        } catch (const MediaError& e) {
            qWarning("level probe: %s", qPrintable(e.message()));
            return nullptr;
        }
    }

private:
    static QString displayName() { return QString::fromLocal8Bit(qgetenv("DISPLAY")); }

    QCoro::Task<std::unique_ptr<LocalVideoTrack>> openScreen(DisplayMediaOptions options) {
        const QString display = displayName();
        QFuture<std::optional<x11::Target>> future = QtConcurrent::run(
            [display, id = options.sourceId] { return x11::resolve(display, id); });
        const std::optional<x11::Target> target = co_await future;
        if (!target)
            throw MediaError(QStringLiteral("no such screen or window: ") + options.sourceId);
        // The track takes whole frames per second, at least 1: 29.97 becomes 30 and 0.2 becomes 1.
        const int fps = qMax(1, qRound(options.frameRate));
        GstVideoTrack::Setup setup;
        setup.id = QStringLiteral("screen-%1").arg(++m_trackCount);
        setup.source = TrackSource::screenShare;
        setup.deviceId = options.sourceId;
        setup.label = target->name;
        // Bounding the box by the target itself prevents enlarging. A 1000x2000 window with a
        // limit of 1920x1080 gets the box 1000x1080 and is captured at 540x1080; an 800x600 window
        // stays as it is.
        setup.size = fitInside(target->size, target->size.boundedTo(options.maxSize));
        setup.frameRate = fps;
        // This factory ignores the device id and the size: the target is fixed by xid, and the
        // track scales the picture itself. It does not use this object, so it needs no guard.
        setup.makeSource = [display, xid = target->xid](const QString&, QSize, int rate) {
            return sources::x11Capture(display, xid, rate);
        };
        auto track = std::make_unique<GstVideoTrack>(std::move(setup));
        co_await track->waitStarted(kOpenTimeout);
        co_return track;
    }

    // The track is not added to m_microphones, so choosing another microphone leaves it alone.
    QCoro::Task<std::unique_ptr<LocalAudioTrack>> openSystemSound() {
        GstAudioTrack::Setup setup;
        setup.id = QStringLiteral("system-sound-%1").arg(++m_trackCount);
        setup.source = TrackSource::screenShareAudio;
        setup.label = QStringLiteral("Sonido de la computadora");
        setup.options = MicrophoneOptions{QString(), false, false, false, false};
        setup.channels = 2;
        setup.makeSource = [](const QString&) { return sources::systemSound(); };
        auto track = std::make_unique<GstAudioTrack>(std::move(setup));
        co_await track->waitStarted(kOpenTimeout);
        co_return track;
    }

    // The virtual id counts only while virtual devices are on. Otherwise it falls through to
    // m_devices, which does not hold it, and throws as for an unplugged camera. The map is read at
    // call time, so a device switch sees the latest refresh().
    GstElement* makeVideoSource(const QString& deviceId, QSize size, int fps) {
        if (deviceId == QLatin1String(sources::kVirtualCameraId) && m_options.virtualDevices) {
            if (!m_options.virtualCameraClip.isEmpty())
                return sources::clipCamera(m_options.virtualCameraClip, fps);
            return sources::virtualCamera(size, fps);
        }
        GstDevice* device = m_devices.value(deviceId);
        if (!device)
            throw MediaError(QStringLiteral("the camera is gone: ") + deviceId);
        return sources::deviceVideo(device);
    }

    GstElement* makeAudioSource(const QString& deviceId) {
        if (deviceId == QLatin1String(sources::kVirtualMicrophoneId) && m_options.virtualDevices)
            return sources::virtualMicrophone();
        GstDevice* device = m_devices.value(deviceId);
        if (!device)
            throw MediaError(QStringLiteral("the microphone is gone: ") + deviceId);
        return sources::deviceAudio(device);
    }

    QList<MediaDeviceInfo> ofKind(DeviceKind kind) const {
        QList<MediaDeviceInfo> out;
        for (const MediaDeviceInfo& d : m_list)
            if (d.kind == kind)
                out << d;
        return out;
    }

    // The pointer leads into m_list and is valid only until refresh() assigns that list again.
    const MediaDeviceInfo* find(const QString& id) const {
        for (const MediaDeviceInfo& d : m_list)
            if (d.deviceId == id)
                return &d;
        return nullptr;
    }

    void startMonitor() {
        m_monitor = gst_device_monitor_new();
        gst::CapsPtr video(gst_caps_from_string("video/x-raw; image/jpeg"));
        gst::CapsPtr audio(gst_caps_from_string("audio/x-raw"));
        gst_device_monitor_add_filter(m_monitor, "Video/Source", video.get());
        gst_device_monitor_add_filter(m_monitor, "Audio/Source", audio.get());
        GstBus* bus = gst_device_monitor_get_bus(m_monitor);
        // The handler runs on whichever thread posts the message, so it only queues a refresh().
        // It is installed before the monitor starts so that no early change is missed. Nothing
        // reads this bus, hence the drop.
        gst_bus_set_sync_handler(
            bus,
            [](GstBus*, GstMessage* message, gpointer data) {
                const auto type = GST_MESSAGE_TYPE(message);
                if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED ||
                    type == GST_MESSAGE_DEVICE_CHANGED) {
                    auto* self = static_cast<GstMediaDevices*>(data);
                    self->m_dispatch->post([self] { self->refresh(); });
                }
                return GST_BUS_DROP;
            },
            this, nullptr);
        gst_object_unref(bus);
        if (!gst_device_monitor_start(m_monitor))
            qWarning("media: the device monitor did not start; only virtual devices are listed");
    }

    // Rebuilds the lists; tells listeners only when something changed.
    void refresh() {
        QHash<QString, GstDevice*> devices;
        QList<MediaDeviceInfo> list;
        if (m_options.virtualDevices) {
            list << MediaDeviceInfo{QLatin1String(sources::kVirtualCameraId),
                                    QStringLiteral("Cámara virtual de Zolvo"),
                                    DeviceKind::videoInput, true};
            list << MediaDeviceInfo{QLatin1String(sources::kVirtualMicrophoneId),
                                    QStringLiteral("Micrófono virtual de Zolvo"),
                                    DeviceKind::audioInput, true};
        }
        GList* found = m_monitor ? gst_device_monitor_get_devices(m_monitor) : nullptr;
        for (GList* l = found; l; l = l->next) {
            auto* device = GST_DEVICE(l->data);
            const bool video = gst_device_has_classes(device, "Video/Source");
            const bool audio = gst_device_has_classes(device, "Audio/Source");
            // The reference that came with the device in the list is either dropped here, dropped
            // as a duplicate below, or handed to the new map.
            if ((!video && !audio) || (audio && isMonitorSource(device))) {
                gst_object_unref(device);
                continue;
            }
            const QString id = deviceIdOf(device);
            // Ids must be unique for find() and the map to agree, so the first device with an id
            // wins.
            if (devices.contains(id)) {
                gst_object_unref(device);
                continue;
            }
            gchar* name = gst_device_get_display_name(device);
            list << MediaDeviceInfo{id, QString::fromUtf8(name),
                                    video ? DeviceKind::videoInput : DeviceKind::audioInput, false};
            g_free(name);
            devices.insert(id, device);
        }
        g_list_free(found);
        // Devices that are still present got a new reference above, so dropping the old ones
        // cannot free them.
        for (GstDevice* d : std::as_const(m_devices))
            gst_object_unref(d);
        m_devices = devices;
        // The comparison includes order and labels, so a renamed device counts as a change. The
        // map is replaced even when the lists are equal.
        const bool changed = list != m_list;
        m_list = list;
        // Emitted after both members are assigned, so a listener that calls videoInputs() sees the
        // new list.
        if (changed && m_refreshed)
            Q_EMIT devicesChanged();
        m_refreshed = true;
    }

    MediaOptions m_options;
    std::shared_ptr<gst::UiDispatch> m_dispatch;
    GstDeviceMonitor* m_monitor = nullptr;
    // Holds one reference for each system device; virtual devices appear in m_list only.
    QHash<QString, GstDevice*> m_devices;
    QList<MediaDeviceInfo> m_list;
    QList<QPointer<GstAudioTrack>> m_microphones;
    // Empty until selectAudioInput() accepts a device; openMicrophone() then takes the first one
    // listed.
    QString m_selectedInput;
    int m_trackCount = 0;
    bool m_refreshed = false;
};

} // namespace

// Lets the constructor's MediaError through when GStreamer cannot start.
std::unique_ptr<MediaDevices> createMediaDevices(const MediaOptions& options, QObject* parent) {
    return std::make_unique<GstMediaDevices>(options, parent);
}

// Returns false, and changes nothing, when the object is another implementation of MediaDevices.
bool setVirtualDevices(MediaDevices& devices, bool on) {
    auto* impl = dynamic_cast<GstMediaDevices*>(&devices);
    if (!impl)
        return false;
    impl->setVirtual(on);
    return true;
}

} // namespace zo::media
