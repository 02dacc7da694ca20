// What the engine hands to the application's entry point `zolvo_app_main`.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zo::engine {

class BinaryMessenger;
class PluginRegistry;
class SystemAppearance;

struct AppContext {
    QWidget* view = nullptr; // the root the application fills; owned by the engine
    BinaryMessenger* messenger = nullptr;
    PluginRegistry* plugins = nullptr;
    SystemAppearance* appearance = nullptr; // the desktop's light or dark preference
    QString assetsPath;
    QStringList arguments;
};

// The application library defines:  extern "C" void zolvo_app_main(zo::engine::AppContext*);
// The engine calls it once, on the first turn of the event loop after the view exists (so
// that the host has registered its plug-ins by then).
using AppEntry = void (*)(AppContext* context);
inline constexpr const char* kAppEntrySymbol = "zolvo_app_main";

} // namespace zo::engine
