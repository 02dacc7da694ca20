/*
 * Keeps the window's home in step with the session: the login screen while signed out, a store
 * gate while signed in. The constructor fills in the options the caller left empty, attaches the
 * kit and the theme, and then calls rebuild(), which also runs on each change of the session.
 * rebuild() compares a key of user and market to decide whether the current home can stay, and
 * setHome() makes the swap.
 */
#include "root/studio_app.h"

#include "core/api_exception.h"
#include "core/session.h"
#include "hosted/errors.h"
#include "live/live_api.h"
#include "root/gate_screen.h"
#include "ui/format/describe_error.h"
#include "ui/kit/indicators.h"
#include "ui/theme/theme_scope.h"

#include <QLocale>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace zo {

ui::FailureClassifier backendFailures() {
    return [](const std::exception_ptr& failure) -> std::optional<ui::Failure> {
        try {
            std::rethrow_exception(failure);
        } catch (const SellerApiException& e) {
            // NetworkError is caught before Error, so it keeps its own flag even where Error is
            // its base class. An unknown exception gives no classification.
            return ui::Failure{e.message(), false};
        } catch (const hosted::NetworkError& e) {
            return ui::Failure{e.message(), true};
        } catch (const hosted::Error& e) {
            return ui::Failure{e.message(), false};
        } catch (...) {
            return std::nullopt;
        }
    };
}

StudioApp::StudioApp(ZolvoSession& session, QWidget* parent)
    : StudioApp(session, Options{}, parent) {}

StudioApp::StudioApp(ZolvoSession& session, Options options, QWidget* parent)
    : QWidget(parent)
    , m_session(&session)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("StudioApp"));
    setWindowTitle(QStringLiteral("Zolvo Studio"));
    setLocale(QLocale(QLocale::Spanish, QLocale::Bolivia));
    if (!m_options.kit.classifier)
        m_options.kit.classifier = backendFailures();
    ui::KitScope::attach(this, m_options.kit);
    // The brand look follows the system's light or dark mode, animated over 200 ms.
    if (!m_options.appearance)
        m_options.appearance = new ui::SystemAppearance(this);
    ui::ThemeScope::attachBrand(this, *m_options.appearance);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_options.gate) {
        // Holds its own copies of the services and pages, because it is called again for each new
        // user or market. The gates made this way share one page list.
        m_options.gate = [services = m_options.services, pages = m_options.pages](
                             ZolvoSession& session, LiveApi& api, QWidget* parent) -> QWidget* {
            return new GateScreen(session, api, services, pages, parent);
        };
    }
    connect(m_session, &ZolvoSession::changed, this, &StudioApp::rebuild);
    rebuild();
}

StudioApp::~StudioApp() = default;

// User "u7" in the market "bo" gives "u7-bo".
QString StudioApp::gateKey(const ZolvoSession& session) {
    return session.userId() + QLatin1Char('-') + session.plane().code;
}

LoginScreen* StudioApp::loginScreen() const {
    return qobject_cast<LoginScreen*>(m_home.data());
}

void StudioApp::rebuild() {
    if (!m_session->signedIn()) {
        // Without this, the same user signing in again would match the old key and rebuild() would
        // return early, leaving the login screen up.
        m_gateKey.clear();
        if (LoginScreen* login = loginScreen()) {
            login->refresh();
            return;
        }
        setHome(new LoginScreen(*m_session, m_options.login, this));
        return;
    }
    const QString key = gateKey(*m_session);
    // The session can change without a new user or market; the gate, and a running studio in it,
    // then stays untouched.
    if (key == m_gateKey && m_home) {
        return;
    }
    m_gateKey = key;
    // The gate owns its LiveApi: both go when the user or the market changes.
    auto* gate = new QWidget(this);
    gate->setObjectName(QStringLiteral("gate:") + key);
    auto* layout = new QVBoxLayout(gate);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* api = new LiveApi(*m_session, gate);
    m_liveApi = api;
    layout->addWidget(m_options.gate(*m_session, *api, gate));
    // Children go in the order they were added: the LiveApi last, after the studio that
    // still calls it while it winds down.
    api->setParent(nullptr);
    api->setParent(gate);
    setHome(gate);
}

void StudioApp::setHome(QWidget* home) {
    if (m_home) {
        // Hidden at once, since it stays in the layout until the deferred deletion and would
        // otherwise share the window with the new home.
        m_home->hide();
        // Later: the old home may be on the stack (a sign-in that just finished).
        m_home->deleteLater();
    }
    m_home = home;
    layout()->addWidget(home);
    home->show();
}

} // namespace zo
