/*
 * Starts the application and holds the top widget, which shows one screen at a time: the missing
 * configuration page or the studio. startApplication() sets the language, checks the
 * configuration, waits for the session and hands it to the root. The root owns the session and the
 * run sentinel, and it removes a screen before the session that the screen reads.
 */
#include "root/app_start.h"

#include "root/missing_config_app.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

namespace zo {

ApplicationRoot::ApplicationRoot(QWidget* parent)
    : QWidget(parent)
    , m_appearance(new ui::SystemAppearance(this)) {
    setObjectName(QStringLiteral("applicationRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

// Left to QWidget, the screen would be destroyed only after the members, m_session among them,
// were gone.
ApplicationRoot::~ApplicationRoot() {
    // Everything below the root reads the session; it goes last.
    delete m_screen.data();
    // Null when watchRun() was never called. After a normal quit this is the second end(),
    // following the one from aboutToQuit.
    if (m_sentinel)
        m_sentinel->end();
}

void ApplicationRoot::watchRun(std::unique_ptr<RunSentinel> sentinel) {
    m_sentinel = std::move(sentinel);
    m_sentinel->begin();
    // A normal quit ends the run even when the window outlives the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_sentinel->end(); });
}

void ApplicationRoot::setScreen(QWidget* screen) {
    delete m_screen.data();
    m_screen = screen;
    layout()->addWidget(screen);
}

void ApplicationRoot::showMissingConfiguration() {
    setScreen(new MissingConfigApp(this));
}

void ApplicationRoot::showStudio(std::unique_ptr<ZolvoSession> session,
                                 StudioApp::Options options) {
    // The old screen must go before the assignment below frees the session it uses.
    delete m_screen.data();
    m_session = std::move(session);
    // What the caller supplied is kept; the root only fills in what is missing.
    if (!options.appearance)
        options.appearance = m_appearance;
    if (!options.services.sentinel)
        options.services.sentinel = m_sentinel.get();
    setScreen(new StudioApp(*m_session, std::move(options), this));
}

namespace {

// The toolkit's own texts (standard buttons, context menus of text fields) in Spanish.
void loadToolkitTranslations() {
    // Kept for the whole process, so the translator is made and loaded at most once.
    static QTranslator* toolkit = nullptr;
    if (toolkit || !QCoreApplication::instance())
        return;
    toolkit = new QTranslator(QCoreApplication::instance());
    if (toolkit->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
}

} // namespace

QCoro::Task<> startApplication(QPointer<ApplicationRoot> root, AppStartOptions options) {
    // Relative and absolute dates everywhere are Spanish.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Bolivia));
    loadToolkitTranslations();
    const ZolvoConfig config = options.config;
    if (!config.isComplete()) {
        if (root)
            root->showMissingConfiguration();
        co_return;
    }
    // Services are created only after the configuration has passed the check.
    SessionServices services = options.services();
    std::unique_ptr<ZolvoSession> session =
        co_await ZolvoSession::start(config, std::move(services));
    // The window may have been closed during the wait; the session is then destroyed with this
    // coroutine.
    if (!root)
        co_return;
    root->showStudio(std::move(session), std::move(options.app));
}

} // namespace zo
