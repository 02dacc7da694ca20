// Makes a fresh LiveKit room for each live. Published by the LiveKit plug-in as a
// RoomFactory* under kRoomFactoryService.
#pragma once

#include "livekit/room.h"

#include <QString>

#include <functional>
#include <memory>

namespace zo::livekit {

inline const QString kRoomFactoryService = QStringLiteral("zolvo.livekit_rooms");

class RoomFactory {
public:
    virtual ~RoomFactory() = default;
    virtual std::unique_ptr<Room> createRoom() = 0;
};

// A room factory over a function (tests, and the plug-in itself).
class FunctionRoomFactory final : public RoomFactory {
public:
    using Make = std::function<std::unique_ptr<Room>()>;
    explicit FunctionRoomFactory(Make make)
        : m_make(std::move(make)) {}
    std::unique_ptr<Room> createRoom() override { return m_make ? m_make() : nullptr; }

private:
    Make m_make;
};

} // namespace zo::livekit
