// What a studio runs on beyond the session: the host's services (system channel, desktop
// notifications, the system browser, file dialogs), where its preferences are kept, and the
// timers of its periodic jobs, which tests replace with tickers they fire by hand.
#pragma once

#include "studio/studio_platform.h"
#include "system/ticker.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace zo::engine {
class BinaryMessenger;
class PluginRegistry;
} // namespace zo::engine
namespace zolvo::platform {
class DesktopNotifier;
class FileSelector;
class UrlLauncher;
} // namespace zolvo::platform

namespace zo {

class RunSentinel;
class ZolvoSession;

// The chat feeds' jobs: the chat (3 s), the moderation summary (15 s), the catalogue (60 s).
enum class StudioJob {
    notifications,
    speedTest,
    systemLoad,
    chat,
    chatSummary,
    chatCatalog,
    offers,
    orders // the orders board and the live orders tab (10 s)
};

struct StudioServices {
    // What the studio controller runs on (devices, rooms, keep-awake, system channel).
    StudioPlatform controller;
    // The controller's timers and clock.
    StudioTiming timing;
    engine::BinaryMessenger* messenger = nullptr;         // "zolvo/system"
    zolvo::platform::DesktopNotifier* notifier = nullptr; // none: no desktop notifications
    zolvo::platform::UrlLauncher* launcher = nullptr;     // none: links open nothing
    zolvo::platform::FileSelector* files = nullptr;       // none: no file dialogs
    // Watches whether this run ends cleanly and tells of the last one; none: not watched.
    RunSentinel* sentinel = nullptr;

    // The store the studio preferences live in. By default the same file as the session's
    // preferences, so that both see each other's writes at once (a session kept in memory
    // gets a scratch file that goes with the studio).
    std::function<std::unique_ptr<QSettings>(ZolvoSession&)> openPreferences;
    // The timer of a periodic job; by default a timer of the event loop.
    std::function<std::unique_ptr<Ticker>(StudioJob)> ticker;
    // The speed-test service; by default the configuration's.
    std::optional<QUrl> speedTestUrl;

    // The host's services as its plug-ins published them.
    static StudioServices fromHost(engine::BinaryMessenger* messenger,
                                   engine::PluginRegistry* plugins);

    std::unique_ptr<QSettings> preferencesFor(ZolvoSession& session) const;
    std::unique_ptr<Ticker> tickerFor(StudioJob job) const;
};

} // namespace zo
