/*
 * Exports an unmangled entry point that builds a room from environment options.
 */
#include "livekit_client.h"

#include "livekit/create_room.h"

extern "C" __attribute__((visibility("default"))) zo::livekit::Room*
zolvo_livekit_client_create_room() {
    return zo::livekit::createRoom(zo::livekit::RoomOptions::fromEnvironment()).release();
}
