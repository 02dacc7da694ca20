// The platform services the studio controller uses, handed to it as plain pointers so that
// the application's start-up fills them from the plug-in registry and tests pass real
// implementations with virtual devices. None is owned by the controller; each must outlive it.
#pragma once

#include "livekit/room.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zo::media {
class MediaDevices;
}
namespace zo::keepawake {
class KeepAwake;
}
namespace zo::engine {
class BinaryMessenger;
class PluginRegistry;
} // namespace zo::engine

namespace zo {

// Names under which the host's plug-ins publish the services (see fromRegistry).
inline const QString kMediaDevicesService = QStringLiteral("zolvo.media_devices");
inline const QString kRoomFactoryService = QStringLiteral("zolvo.livekit_rooms");
inline const QString kKeepAwakeService = QStringLiteral("zolvo.keep_awake");

// Makes a fresh LiveKit room for each live.
class RoomFactory {
public:
    virtual ~RoomFactory() = default;
    virtual std::unique_ptr<livekit::Room> createRoom() = 0;
};

// A room factory over a function.
class FunctionRoomFactory final : public RoomFactory {
public:
    using Make = std::function<std::unique_ptr<livekit::Room>()>;
    explicit FunctionRoomFactory(Make make)
        : make_(std::move(make)) {}
    std::unique_ptr<livekit::Room> createRoom() override { return make_ ? make_() : nullptr; }

private:
    Make make_;
};

struct StudioPlatform {
    // Devices, tracks, display capture and level probes. Without it no device is listed.
    media::MediaDevices* media = nullptr;
    // Without it going live fails with the video-server message.
    RoomFactory* rooms = nullptr;
    // Held while on air; without it the screen may blank.
    keepawake::KeepAwake* keepAwake = nullptr;
    // The host's system channel, for the camera automatics; without it they answer false.
    engine::BinaryMessenger* messenger = nullptr;

    // The services the host's plug-ins published as MediaDevices*, RoomFactory* and
    // KeepAwake* under the names above; what is missing stays null.
    static StudioPlatform fromRegistry(const engine::PluginRegistry& registry,
                                       engine::BinaryMessenger* messenger);
};

// The controller's timers and clock. The defaults are the studio's; tests shorten them or
// move the clock by hand.
struct StudioTiming {
    std::chrono::milliseconds clockTick{1000};   // on-air clock
    std::chrono::milliseconds refresh{3000};     // session numbers while on air
    std::chrono::milliseconds frameCheck{15000}; // still frame to the checking service
    std::chrono::milliseconds micStatus{1000};   // microphone status
    std::chrono::milliseconds debounce{350};     // mix and look pushes
    std::chrono::seconds framePause{300};        // no checks after the service says "paused"
    // Wall-clock time; empty: the system's.
    std::function<QDateTime()> now;

    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
};

} // namespace zo
