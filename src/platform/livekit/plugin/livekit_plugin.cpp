// The LiveKit plug-in: publishes the room factory of our own client. The client itself
// (signalling, WebRTC and their libraries) is libzolvo_livekit_client.so beside this library,
// loaded when the first room is made.
#include "library_beside.h"
#include "livekit/room_factory.h"
#include "livekit_client.h"

#include "zolvo/plugin.h"

namespace {

void release(void* service) {
    delete static_cast<zo::livekit::RoomFactory*>(service);
}

// Null when the client library cannot be loaded; the studio then says it has no room client.
std::unique_ptr<zo::livekit::Room> createRoom() {
    static const auto create = reinterpret_cast<decltype(&zolvo_livekit_client_create_room)>(
        zo::platform::symbolBeside(reinterpret_cast<const void*>(&createRoom),
                                   kLiveKitClientLibrary, "zolvo_livekit_client_create_room"));
    return std::unique_ptr<zo::livekit::Room>(create ? create() : nullptr);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_livekit_register_with_registrar(ZoRegistrar* registrar) {
    zo::livekit::RoomFactory* factory = new zo::livekit::FunctionRoomFactory(&createRoom);
    const QByteArray name = zo::livekit::kRoomFactoryService.toUtf8();
    if (!zo_plugin_publish(registrar, name.constData(), factory, release))
        delete factory;
}
