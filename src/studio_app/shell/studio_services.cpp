#include "shell/studio_services.h"

#include "channels/plugin_registry.h"
#include "core/session.h"
#include "desktop_notifier.h"
#include "file_selector.h"
#include "platform/prefs/settings_prefs_store.h"
#include "url_launcher.h"

#include <QSettings>
#include <QTemporaryDir>

namespace zo {

StudioServices StudioServices::fromHost(engine::BinaryMessenger* messenger,
                                        engine::PluginRegistry* plugins) {
    StudioServices services;
    services.messenger = messenger;
    if (plugins) {
        services.controller = StudioPlatform::fromRegistry(*plugins, messenger);
        services.notifier = plugins->service<zolvo::platform::DesktopNotifier>(
            QLatin1String(zolvo::platform::kDesktopNotifierService));
        services.launcher = plugins->service<zolvo::platform::UrlLauncher>(
            QLatin1String(zolvo::platform::kUrlLauncherService));
        services.files = plugins->service<zolvo::platform::FileSelector>(
            QLatin1String(zolvo::platform::kFileSelectorService));
    }
    services.controller.messenger = messenger;
    return services;
}

namespace {

// A store of its own in a scratch folder that goes with it.
struct ScratchFolder {
    QTemporaryDir dir;
};
class ScratchSettings : private ScratchFolder, public QSettings {
public:
    ScratchSettings()
        : QSettings(dir.filePath(QStringLiteral("studio.ini")), QSettings::IniFormat) {}
};

} // namespace

std::unique_ptr<QSettings> StudioServices::preferencesFor(ZolvoSession& session) const {
    if (openPreferences)
        return openPreferences(session);
    // QSettings objects on one file share what they hold within the process.
    if (const auto* store =
            dynamic_cast<const platform::SettingsPrefsStore*>(&session.preferences()))
        return std::make_unique<QSettings>(store->fileName(), QSettings::IniFormat);
    // A session whose preferences live in memory leaves nothing behind; nor do these.
    return std::make_unique<ScratchSettings>();
}

std::unique_ptr<Ticker> StudioServices::tickerFor(StudioJob job) const {
    if (ticker) {
        if (auto made = ticker(job))
            return made;
    }
    return std::make_unique<TimerTicker>();
}

} // namespace zo
