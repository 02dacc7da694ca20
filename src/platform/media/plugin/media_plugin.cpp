// The WebRTC media plug-in: cameras, microphones, display capture and level probes on
// GStreamer, and the keep-screen-awake lock held while on air.
#include "keepawake/create_keep_awake.h"
#include "media/create_media_devices.h"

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

} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_webrtc_media_register_with_registrar(ZoRegistrar* registrar) {
    // GStreamer starts when the studio first asks for its devices, not before the first frame.
    zo::media::MediaDevices* devices =
        zo::media::createMediaDevicesOnDemand(zo::media::MediaOptions::fromEnvironment()).release();
    if (!zo_plugin_publish(registrar, kMediaDevicesService, devices, releaseDevices))
        delete devices;
    zo::keepawake::KeepAwake* lock = zo::keepawake::createKeepAwake().release();
    if (lock && !zo_plugin_publish(registrar, kKeepAwakeService, lock, releaseKeepAwake))
        delete lock;
}
