// The engine behind the C interface: the toolkit application, the messenger, the plug-in
// registry, and the view that hosts the application's widgets.
#pragma once

#include "app_context.h"
#include "appearance.h"
#include "channels/binary_messenger.h"
#include "channels/plugin_registry.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QApplication;

namespace zo::engine {

class View;

struct Project {
    QString assetsPath;
    QString icuDataPath;
    QString appLibraryPath;
    QStringList arguments;
};

class Engine {
public:
    // Nothing (with the reason in `error`) when the asset folder is missing or the
    // application library or its entry point cannot be loaded.
    static std::unique_ptr<Engine> create(const Project& project, QString* error = nullptr);
    ~Engine();

    BinaryMessenger* messenger() { return &m_messenger; }
    PluginRegistry* plugins() { return &m_plugins; }
    SystemAppearance* appearance() { return m_appearance.get(); }
    const Project& project() const { return m_project; }

    // The registrar of a plug-in, made by `make` on first request and kept for the engine's life.
    void* registrar(const QString& plugin, const std::function<std::shared_ptr<void>()>& make);

    void setNextFrameCallback(std::function<void()> callback);
    // Called by the view after each drawn frame.
    void frameDrawn();
    void reloadSystemFonts();

    // Creates the view (once) and schedules the application's entry point.
    View* createView(int width, int height);
    View* view() const;

private:
    Engine() = default;

    std::unique_ptr<QApplication> m_ownApplication;
    std::vector<QByteArray> m_argvStorage;
    std::vector<char*> m_argv;
    int m_argc = 0;
    Project m_project;
    AppEntry m_entry = nullptr;
    void* m_libraryHandle = nullptr;
    AppContext m_context;
    // Declared before the registry so that services are released while the messenger exists.
    BinaryMessenger m_messenger;
    PluginRegistry m_plugins;
    std::unique_ptr<SystemAppearance> m_appearance;
    QHash<QString, std::shared_ptr<void>> m_registrars;
    std::function<void()> m_nextFrame;
    QPointer<View> m_view;
};

} // namespace zo::engine
