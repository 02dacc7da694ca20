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
    engine->project_ = project;
    if (!QCoreApplication::instance()) {
        // The toolkit keeps argc and argv for its whole life; the engine owns both.
        engine->argvStorage_.push_back(QByteArrayLiteral("zolvo_studio"));
        for (const QString& argument : project.arguments)
            engine->argvStorage_.push_back(argument.toUtf8());
        for (QByteArray& argument : engine->argvStorage_)
            engine->argv_.push_back(argument.data());
        engine->argv_.push_back(nullptr);
        engine->argc_ = int(engine->argvStorage_.size());
        engine->ownApplication_ =
            std::make_unique<QApplication>(engine->argc_, engine->argv_.data());
    }

    QLibrary library(project.appLibraryPath);
    if (!library.load()) {
        setError(error, library.errorString());
        return nullptr;
    }
    engine->entry_ = reinterpret_cast<AppEntry>(library.resolve(kAppEntrySymbol));
    if (!engine->entry_) {
        setError(error, library.errorString());
        return nullptr;
    }
    engine->appearance_ = std::make_unique<SystemAppearance>();
    return engine;
}

Engine::~Engine() {
    // The application's widgets go first, then the plug-ins' services, then the toolkit.
    delete view_.data();
}

void* Engine::registrar(const QString& plugin, const std::function<std::shared_ptr<void>()>& make) {
    auto it = registrars_.find(plugin);
    if (it == registrars_.end())
        it = registrars_.insert(plugin, make());
    plugins_.notePlugin(plugin);
    return it.value().get();
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
    nextFrame_ = std::move(callback);
}

void Engine::frameDrawn() {
    if (auto callback = std::exchange(nextFrame_, {}))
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
    return view_.data();
}

View* Engine::createView(int width, int height) {
    if (view_)
        return view_.data();
    view_ = new View(this, QSize(width, height));
    context_.view = view_.data();
    context_.messenger = &messenger_;
    context_.plugins = &plugins_;
    context_.appearance = appearance_.get();
    appearance_->followInTitleBar(view_.data());
    context_.assetsPath = project_.assetsPath;
    context_.arguments = project_.arguments;
    QTimer::singleShot(0, view_.data(), [this] { entry_(&context_); });
    return view_.data();
}

} // namespace zo::engine
