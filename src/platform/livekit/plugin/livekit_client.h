// The entry point of libzolvo_livekit_client.so, the room client half of the LiveKit plug-in
// (signalling, WebRTC and their libraries).
#pragma once

#include "livekit/room.h"

inline constexpr char kLiveKitClientLibrary[] = "libzolvo_livekit_client.so";

// A new room, owned by the caller.
extern "C" zo::livekit::Room* zolvo_livekit_client_create_room();
