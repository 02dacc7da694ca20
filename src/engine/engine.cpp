/*
 * Brings up the toolkit and the application library, then starts the application through its entry
 * function. Engine::create does the checks and loading, and createView fills m_context and
 * schedules the entry call, so the application sees a complete context. The registry in that
 * context also learns plug-in names through registrar.
 */
#include "engine.h"

#include "view.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLibrary>
#include <QTimer>

namespace zo::engine {

namespace {
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

std::unique_ptr<Engine> Engine::create(const Project& project, QString* error) {
    if (!QFileInfo(project.assetsPath).isDir()) {
        setError(error, QStringLiteral("asset folder not found: ") + project.assetsPath);
        return nullptr;
    }
    if (project.appLibraryPath.isEmpty()) {
        setError(error, QStringLiteral("no application library given"));
        return nullptr;
    }

    std::unique_ptr<Engine> engine(new Engine);
    engine->m_project = project;
    // An application object that already exists is used as it is, and the engine then does not own
    // one.
    if (!QCoreApplication::instance()) {
        // The toolkit keeps argc and argv for its whole life; the engine owns both.
        engine->m_argvStorage.push_back(QByteArrayLiteral("zolvo_studio"));
        for (const QString& argument : project.arguments)
            engine->m_argvStorage.push_back(argument.toUtf8());
        // The pointers are collected in a second pass, after m_argvStorage has stopped growing, so
        // that later additions cannot invalidate them.
        for (QByteArray& argument : engine->m_argvStorage)
            engine->m_argv.push_back(argument.data());
        // argv ends with a null pointer by convention, and m_argc does not count it.
        engine->m_argv.push_back(nullptr);
        engine->m_argc = int(engine->m_argvStorage.size());
        engine->m_ownApplication =
            std::make_unique<QApplication>(engine->m_argc, engine->m_argv.data());
    }

    // The local QLibrary does not unload the library when it goes out of scope, so m_entry stays
    // callable after this function returns.
    QLibrary library(project.appLibraryPath);
    if (!library.load()) {
        setError(error, library.errorString());
        return nullptr;
    }
    engine->m_entry = reinterpret_cast<AppEntry>(library.resolve(kAppEntrySymbol));
    if (!engine->m_entry) {
        setError(error, library.errorString());
        return nullptr;
    }
    engine->m_appearance = std::make_unique<SystemAppearance>();
    return engine;
}

Engine::~Engine() {
    // The application's widgets go first, then the plug-ins' services, then the toolkit.
    delete m_view.data();
}

// make runs only the first time a plug-in name is seen; later calls return the same registrar,
// which m_registrars keeps alive.
void* Engine::registrar(const QString& plugin, const std::function<std::shared_ptr<void>()>& make) {
    auto it = m_registrars.find(plugin);
    if (it == m_registrars.end())
        it = m_registrars.insert(plugin, make());
    m_plugins.notePlugin(plugin);
    return it.value().get();
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
    m_nextFrame = std::move(callback);
}

void Engine::frameDrawn() {
    // The callback is taken out before it runs, so it fires once, and one it sets for the next
    // frame is not wiped out.
    if (auto callback = std::exchange(m_nextFrame, {}))
        callback();
}

void Engine::reloadSystemFonts() {
    // Widgets re-measure their text on this event; the font database itself is refreshed by
    // the platform integration where the platform reports font changes.
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(qApp, &change);
    for (QWidget* widget : QApplication::allWidgets()) {
        QEvent widgetChange(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &widgetChange);
    }
}

View* Engine::view() const {
    return m_view.data();
}

View* Engine::createView(int width, int height) {
    // There is one view at a time: while it exists, a further call returns it and ignores the
    // size.
    if (m_view)
        return m_view.data();
    m_view = new View(this, QSize(width, height));
    m_context.view = m_view.data();
    m_context.messenger = &m_messenger;
    m_context.plugins = &m_plugins;
    m_context.appearance = m_appearance.get();
    m_appearance->followInTitleBar(m_view.data());
    m_context.assetsPath = m_project.assetsPath;
    m_context.arguments = m_project.arguments;
    // The zero timer runs the entry from the event loop, after the caller has received the view.
    // Passing the view as context object cancels the call if the view is destroyed first.
    QTimer::singleShot(0, m_view.data(), [this] { m_entry(&m_context); });
    return m_view.data();
}

} // namespace zo::engine
