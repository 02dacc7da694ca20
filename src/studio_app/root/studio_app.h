// The root screen when the build has its market planes: the sign-in screen until
// someone is signed in, then the store gate keyed "<user id>-<plane code>". A change of
// either part disposes the gate and everything below it and builds it anew; any other
// notification of the session (a token refresh) keeps it.
#pragma once

#include "live/live_api.h"
#include "root/default_pages.h"
#include "screens/login_screen.h"
#include "shell/studio_services.h"
#include "ui/kit/kit_scope.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace zo {

class LiveApi;
class ZolvoSession;

namespace ui {
class SystemAppearance;
}

class StudioApp : public QWidget {
    Q_OBJECT

public:
    // Builds the gate for a signed-in seller; by default the store gate (GateScreen) with
    // the services and pages below.
    using GateFactory =
        std::function<QWidget*(ZolvoSession& session, LiveApi& api, QWidget* parent)>;

    struct Options {
        GateFactory gate;
        LoginScreen::Options login;
        // What the studio behind the gate runs on (the host's services).
        StudioServices services{};
        StudioPages pages = defaultStudioPages();
        // The system's light or dark mode that the brand look follows; none: the root keeps
        // its own, following the application palette.
        ui::SystemAppearance* appearance = nullptr;
        // What the kit's components take from this window; the backend's failures are told
        // apart unless a classifier is given.
        ui::KitScope::Options kit{};
    };

    explicit StudioApp(ZolvoSession& session, QWidget* parent = nullptr);
    StudioApp(ZolvoSession& session, Options options, QWidget* parent = nullptr);
    ~StudioApp() override;

    // "<user id>-<plane code>"; the user id is empty text when nobody is known.
    static QString gateKey(const ZolvoSession& session);

    QWidget* home() const { return m_home; }
    LoginScreen* loginScreen() const;
    // The key of the gate shown; empty while the sign-in screen is shown.
    const QString& currentGateKey() const { return m_gateKey; }
    // The LiveApi created for the current gate; null while signed out.
    LiveApi* liveApi() const { return m_liveApi; }

private:
    void rebuild();
    void setHome(QWidget* home);

    ZolvoSession* m_session;
    Options m_options;
    QPointer<QWidget> m_home;
    QString m_gateKey;
    QPointer<LiveApi> m_liveApi;
};

// How the kit tells the backend client's failures: network failures give the no-connection
// text, refusals their message. The root gives it to its window's KitScope.
ui::FailureClassifier backendFailures();

} // namespace zo
