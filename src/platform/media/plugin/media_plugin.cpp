// The WebRTC media plug-in: cameras, microphones, display capture and level probes on
// GStreamer, and the keep-screen-awake lock held while on air. GStreamer lives in
// libzolvo_media_gst.so beside this library, loaded when the studio first asks for devices.
#include "keepawake/create_keep_awake.h"
#include "library_beside.h"
#include "media/on_demand_media_devices.h"
#include "media_gst.h"

#include "zolvo/plugin.h"

namespace {

// The names the application looks the services up by.
constexpr char kMediaDevicesService[] = "zolvo.media_devices";
constexpr char kKeepAwakeService[] = "zolvo.keep_awake";

void releaseDevices(void* service) {
    delete static_cast<zo::media::MediaDevices*>(service);
}
void releaseKeepAwake(void* service) {
    delete static_cast<zo::keepawake::KeepAwake*>(service);
}

// The GStreamer devices, from the library beside this one.
std::unique_ptr<zo::media::MediaDevices> startGstDevices() {
    auto create = reinterpret_cast<decltype(&zolvo_media_gst_create_devices)>(
        zo::platform::symbolBeside(reinterpret_cast<const void*>(&startGstDevices),
                                   kMediaGstLibrary, "zolvo_media_gst_create_devices"));
    if (!create)
        throw zo::media::MediaError(QStringLiteral("cannot load ") +
                                    QLatin1String(kMediaGstLibrary));
    QString error;
    std::unique_ptr<zo::media::MediaDevices> devices(
        create(zo::media::MediaOptions::fromEnvironment(), &error));
    if (!devices)
        throw zo::media::MediaError(error);
    return devices;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_webrtc_media_register_with_registrar(ZoRegistrar* registrar) {
    // Without a media framework the studio lists no devices and says so on screen.
    zo::media::MediaDevices* devices =
        zo::media::createOnDemandMediaDevices(&startGstDevices).release();
    if (!zo_plugin_publish(registrar, kMediaDevicesService, devices, releaseDevices))
        delete devices;
    zo::keepawake::KeepAwake* lock = zo::keepawake::createKeepAwake().release();
    if (lock && !zo_plugin_publish(registrar, kKeepAwakeService, lock, releaseKeepAwake))
        delete lock;
}
