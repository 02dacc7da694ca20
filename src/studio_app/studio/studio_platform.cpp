/*
 * Looks up each service by name and type and gathers the raw pointers into one struct; the
 * messenger comes straight from the caller and is not looked up.
 */
#include "studio_platform.h"

#include "channels/plugin_registry.h"

namespace zo {

StudioPlatform StudioPlatform::fromRegistry(const engine::PluginRegistry& registry,
                                            engine::BinaryMessenger* messenger) {
    StudioPlatform platform;
    platform.media = registry.service<media::MediaDevices>(kMediaDevicesService);
    platform.rooms = registry.service<RoomFactory>(kRoomFactoryService);
    platform.keepAwake = registry.service<keepawake::KeepAwake>(kKeepAwakeService);
    platform.messenger = messenger;
    return platform;
}

} // namespace zo
