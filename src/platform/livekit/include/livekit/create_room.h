// Our LiveKit room client: protobuf signalling over Qt WebSockets, media through webrtcbin.
#pragma once

#include "livekit/room.h"

#include <memory>

namespace zo::livekit {

std::unique_ptr<Room> createRoom(const RoomOptions& options, QObject* parent = nullptr);

} // namespace zo::livekit
