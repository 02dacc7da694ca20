// The application's start, in the order the studio needs it: Spanish formatting, the
// build's configuration, then either the missing-configuration notice (and nothing else) or
// the signed-in session and the StudioApp root.
#pragma once

#include "core/config.h"
#include "core/session.h"
#include "platform/prefs/prefs_store.h"
#include "platform/secrets/secret_store.h"
#include "root/studio_app.h"
#include "system/run_sentinel.h"
#include "ui/theme/theme_scope.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zo {

struct AppStartOptions {
    ZolvoConfig config = ZolvoConfig::fromEnvironment();
    // Made only when the configuration is complete.
    std::function<SessionServices()> services = [] { return SessionServices::system(); };
    StudioApp::Options app;
};

// Holds the whole application under the engine's view: the session for the run, the
// system's light or dark mode, and the root screen, released root first.
class ApplicationRoot : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationRoot(QWidget* parent = nullptr);
    ~ApplicationRoot() override;

    ZolvoSession* session() const { return m_session.get(); }
    // Follows the application palette until the host states the mode.
    ui::SystemAppearance& appearance() const { return *m_appearance; }
    // The StudioApp or the MissingConfigApp; null until the start has finished.
    QWidget* screen() const { return m_screen; }

    // Watches this run from now on: the mark goes when the application quits normally.
    void watchRun(std::unique_ptr<RunSentinel> sentinel);
    RunSentinel* sentinel() const { return m_sentinel.get(); }

    void showMissingConfiguration();
    void showStudio(std::unique_ptr<ZolvoSession> session, StudioApp::Options options);

private:
    void setScreen(QWidget* screen);

    std::unique_ptr<RunSentinel> m_sentinel;
    std::unique_ptr<ZolvoSession> m_session;
    ui::SystemAppearance* m_appearance;
    QPointer<QWidget> m_screen;
};

// Builds the application in `root`. Completes when the root screen is shown. A failure to
// start the session is not caught.
QCoro::Task<> startApplication(QPointer<ApplicationRoot> root, AppStartOptions options);

} // namespace zo
