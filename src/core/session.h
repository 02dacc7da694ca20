// ZolvoSession: who is signed in on the control plane, which market plane is chosen
// (remembered in the preferences), and per plane one CountryBridge and one data-plane
// client. It lives for the whole run and notifies on every change.
#pragma once

#include "core/config.h"
#include "core/country_bridge.h"
#include "hosted/auth_client.h"
#include "hosted/errors.h"
#include "hosted/rest_client.h"
#include "hosted/service_client.h"

#include <QHash>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace zo::platform {
class PrefsStore;
class SecretStore;
} // namespace zo::platform

namespace zo {

class SecretSessionStorage;

// What the session runs on. system() gives the real ones; tests pass in-memory
// stores, a manual clock and short retry delays.
struct SessionServices {
    std::unique_ptr<platform::PrefsStore> preferences;
    std::unique_ptr<platform::SecretStore> secrets;
    hosted::Clock* clock = nullptr;
    hosted::RetryPolicy readRetry;
    std::chrono::milliseconds exchangeTimeout = std::chrono::seconds(15);

    // The per-user preferences file and the system keychain.
    static SessionServices system();
};

class ZolvoSession : public QObject {
    Q_OBJECT

public:
    static inline const QString kMarketKey = QStringLiteral("zolvo.market");
    // Name of the control-plane session in the secret store.
    static inline const QString kSessionSecret = QStringLiteral("control-session");

    // Restores a stored control-plane session and the last chosen market. The
    // configuration must have at least one plane.
    static QCoro::Task<std::unique_ptr<ZolvoSession>> start(ZolvoConfig config,
                                                            SessionServices services);
    ~ZolvoSession() override;

    const ZolvoConfig& config() const { return m_config; }
    platform::PrefsStore& preferences() const { return *m_services.preferences; }
    const CountryPlane& plane() const { return m_plane; }

    bool signedIn() const { return m_auth->session().has_value(); }
    std::optional<hosted::AuthUser> user() const { return m_auth->user(); }
    std::optional<QString> email() const;
    // "" when nobody is signed in: the gate's identity is "<user id>-<plane code>".
    QString userId() const;

    // None on success, otherwise the Spanish message for the seller. Never throws.
    QCoro::Task<std::optional<QString>> signIn(QString email, QString password);
    // A failure to reach the service propagates after the local sign-out.
    QCoro::Task<> signOut();
    QCoro::Task<> selectPlane(QString code);

    // The data-plane client of the current plane; every data-plane call goes through it.
    hosted::ServiceClient& country();
    // The current plane's data-plane token, as the bridge gives it.
    QCoro::Task<std::optional<QString>> countryAccessToken();
    // The seller asked to try again: the current plane's next token exchange may start at
    // once instead of waiting out the 20 seconds after a failed one. Background requests
    // never call this, so they keep the wait.
    void retryCountryExchange();

    hosted::AuthClient& auth() { return *m_auth; }
    // The bridge of a plane, created on first use.
    CountryBridge& bridgeFor(const QString& code);
    const QHash<QString, CountryBridge*>& bridges() const { return m_bridges; }
    hosted::Clock& clock() const { return *m_clock; }

Q_SIGNALS:
    void changed();

private:
    ZolvoSession(ZolvoConfig config, SessionServices services);
    void onAuthChanged(hosted::AuthEvent kind);
    void resetBridges();
    CountryBridge& bridge() { return bridgeFor(m_plane.code); }

    ZolvoConfig m_config;
    SessionServices m_services;
    hosted::Clock* m_clock;
    std::unique_ptr<SecretSessionStorage> m_sessionStorage;
    std::unique_ptr<hosted::AuthClient> m_auth;
    CountryPlane m_plane;
    QHash<QString, CountryBridge*> m_bridges;
    std::map<QString, std::unique_ptr<hosted::ServiceClient>> m_clients;
    std::optional<QString> m_lastUserId;
};

// The Spanish text of an authentication error.
QString describeAuthError(const hosted::AuthError& error);

} // namespace zo
