// The LiveKit plug-in: publishes the room factory of our own client.
#include "livekit/create_room.h"
#include "livekit/room_factory.h"

#include "zolvo/plugin.h"

namespace {
// Handed to the registrar along with the factory. The cast must name the same pointer type that
// was published.
void release(void* service) {
    delete static_cast<zo::livekit::RoomFactory*>(service);
}
} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_livekit_register_with_registrar(ZoRegistrar* registrar) {
    zo::livekit::RoomFactory* factory = new zo::livekit::FunctionRoomFactory(
        [] { return zo::livekit::createRoom(zo::livekit::RoomOptions::fromEnvironment()); });
    const QByteArray name = zo::livekit::kRoomFactoryService.toUtf8();
    // A failed publish leaves ownership here, so the factory is deleted at once.
    if (!zo_plugin_publish(registrar, name.constData(), factory, release))
        delete factory;
}
