/*
 * Joins the control-plane sign-in to a chosen market plane and hands out data-plane clients for
 * it. start() restores the stored sign-in and plane first and connects to authentication events
 * last. A request made through country() asks the bridge of that client's plane for a token, and
 * the bridges share one authentication client. Sign-out and a change of user reset the bridges,
 * while selecting another plane leaves bridges and clients in place. Listeners learn of
 * authentication events and plane switches through changed().
 */
#include "core/session.h"

#include "core/secret_session_storage.h"
#include "hosted/errors.h"
#include "platform/prefs/settings_prefs_store.h"
#include "platform/secrets/keychain_secret_store.h"

#include <QPointer>

namespace zo {

SessionServices SessionServices::system() {
    SessionServices services;
    services.preferences =
        platform::SettingsPrefsStore::open(QStringLiteral("Zolvo"), QStringLiteral("Zolvo Studio"));
    services.secrets =
        std::make_unique<platform::KeychainSecretStore>(QStringLiteral("Zolvo Studio"));
    return services;
}

// m_clock reads the member m_services because the parameter has been moved from by then; this
// relies on m_services being declared before m_clock.
ZolvoSession::ZolvoSession(ZolvoConfig config, SessionServices services)
    : m_config(std::move(config))
    , m_services(std::move(services))
    , m_clock(m_services.clock ? m_services.clock : &hosted::Clock::system()) {
    // With no secret store the authentication client receives a null storage pointer.
    if (m_services.secrets) {
        m_sessionStorage = std::make_unique<SecretSessionStorage>(*m_services.secrets);
    }
    hosted::AuthOptions options;
    options.clock = m_clock;
    options.storageKey = kSessionSecret;
    m_auth = std::make_unique<hosted::AuthClient>(QUrl(m_config.controlUrl()), m_config.anonKey(),
                                                  m_sessionStorage.get(), options);
}

ZolvoSession::~ZolvoSession() {
    // Clients first (their token callbacks reach the bridges), then the bridges (they
    // reach the authentication client), then the rest.
    m_clients.clear();
    // The bridges are also QObject children, but the base destructor would delete them only after
    // m_auth is gone.
    qDeleteAll(m_bridges);
    m_bridges.clear();
    m_auth.reset();
}

QCoro::Task<std::unique_ptr<ZolvoSession>> ZolvoSession::start(ZolvoConfig config,
                                                               SessionServices services) {
    std::unique_ptr<ZolvoSession> session(new ZolvoSession(std::move(config), std::move(services)));
    co_await session->m_auth->initialize();
    const QString stored = session->preferences().text(kMarketKey).value_or(QString());
    const auto chosen = session->m_config.plane(stored);
    // A stored code that matches no configured plane falls back to the first one.
    session->m_plane = chosen ? *chosen : session->m_config.planes().value(0);
    // Recorded before the signal is connected, so that a later event for the restored user does
    // not count as a change of user and reset the bridges.
    if (const auto user = session->m_auth->user()) {
        session->m_lastUserId = user->id;
    }
    ZolvoSession* raw = session.get();
    connect(raw->m_auth.get(), &hosted::AuthClient::authStateChanged, raw,
            &ZolvoSession::onAuthChanged);
    co_return session;
}

std::optional<QString> ZolvoSession::email() const {
    const auto u = m_auth->user();
    if (!u) {
        return std::nullopt;
    }
    return u->email;
}

QString ZolvoSession::userId() const {
    const auto u = m_auth->user();
    return u ? u->id : QString();
}

QCoro::Task<std::optional<QString>> ZolvoSession::signIn(QString email, QString password) {
    try {
        // Only the address is trimmed; spaces can be a real part of a password.
        co_await m_auth->signInWithPassword(email.trimmed(), password);
        co_return std::nullopt;
    } catch (const hosted::AuthError& e) {
        co_return describeAuthError(e);
    } catch (...) {
        co_return tr("No pudimos conectarnos. Revisá tu conexión e intentá de nuevo.");
    }
}

QCoro::Task<> ZolvoSession::signOut() {
    // Done before the await, so the bridges are reset even when the service call throws.
    resetBridges();
    co_await m_auth->signOut();
}

QCoro::Task<> ZolvoSession::selectPlane(QString code) {
    const auto found = m_config.plane(code);
    if (!found || found->code == m_plane.code) {
        co_return;
    }
    // The session may be destroyed while the preference is being written, so the signal needs a
    // guarded pointer. The plane itself switches before the write, and country() follows it at
    // once.
    QPointer<ZolvoSession> self(this);
    m_plane = *found;
    co_await m_services.preferences->setValue(kMarketKey, found->code);
    if (self) {
        Q_EMIT changed();
    }
}

hosted::ServiceClient& ZolvoSession::country() {
    const QString code = m_plane.code;
    auto it = m_clients.find(code);
    if (it == m_clients.end()) {
        hosted::RestOptions options;
        options.schema = QStringLiteral("api");
        options.retry = m_services.readRetry;
        options.clock = m_clock;
        // The token is asked for at send time, so a renewed one is used at once.
        hosted::TokenProvider token = [this, code]() { return bridgeFor(code).token(); };
        it = m_clients
                 .emplace(code, std::make_unique<hosted::ServiceClient>(
                                    QUrl(m_plane.url), m_plane.apiKey, std::move(token), options))
                 .first;
    }
    return *it->second;
}

QCoro::Task<std::optional<QString>> ZolvoSession::countryAccessToken() {
    return bridge().token();
}

void ZolvoSession::retryCountryExchange() {
    bridge().clearAttemptUser();
}

CountryBridge& ZolvoSession::bridgeFor(const QString& code) {
    CountryBridge* bridge = m_bridges.value(code);
    if (!bridge) {
        const auto plane = m_config.plane(code);
        CountryBridge::Options options;
        options.clock = m_clock;
        options.requestTimeout = m_services.exchangeTimeout;
        bridge = new CountryBridge(plane.value_or(m_plane), *m_auth, options, this);
        m_bridges.insert(code, bridge);
    }
    return *bridge;
}

void ZolvoSession::resetBridges() {
    // The bridge objects survive a reset, because references from bridgeFor() may still be held.
    for (CountryBridge* bridge : std::as_const(m_bridges)) {
        bridge->reset();
    }
}

void ZolvoSession::onAuthChanged(hosted::AuthEvent kind) {
    const auto user = m_auth->user();
    const std::optional<QString> id = user ? std::optional<QString>(user->id) : std::nullopt;
    // True for sign-in (none to A), sign-out (A to none) and a switch of user (A to B).
    if (id != m_lastUserId) {
        resetBridges();
        m_lastUserId = id;
    } else if (kind == hosted::AuthEvent::tokenRefreshed) {
        for (CountryBridge* bridge : std::as_const(m_bridges)) {
            // A renewed control-plane token may succeed where an earlier exchange failed, so
            // bridges without a country session need not wait; the others keep theirs.
            if (!bridge->hasCountrySession()) {
                bridge->clearAttemptUser();
            }
        }
    }
    Q_EMIT changed();
}

QString describeAuthError(const hosted::AuthError& error) {
    // Matching is on lowercased fragments, so "Invalid login credentials" meets the first test.
    // Text that matches nothing is shown as it came.
    const QString lower = error.message().toLower();
    if (lower.contains(QLatin1String("invalid login")) ||
        lower.contains(QLatin1String("invalid credentials"))) {
        return QObject::tr("El correo o la contraseña no coinciden.");
    }
    if (lower.contains(QLatin1String("email not confirmed"))) {
        return QObject::tr(
            "Todavía no confirmaste tu correo. Buscá el mensaje de Zolvo en tu bandeja.");
    }
    if (lower.contains(QLatin1String("rate limit")) || error.status() == QLatin1String("429")) {
        return QObject::tr("Demasiados intentos seguidos. Esperá un minuto y probá de nuevo.");
    }
    return error.message();
}

} // namespace zo
