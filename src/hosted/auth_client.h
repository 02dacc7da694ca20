// Client of a hosted authentication service: password sign-in, sign-out, the current
// session and user, one event per change of authentication state, a refresh of the
// access token by itself before it expires, and the session restored at start.
//
// Refreshing is asynchronous and shared: any number of callers that need a fresh
// token wait for one refresh request, and the refreshed session is stored before
// anyone uses it.
#pragma once

#include "hosted/auth_session.h"
#include "hosted/clock.h"
#include "hosted/http_client.h"
#include "hosted/shared_result.h"

#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace zo::hosted {

class SessionStorage;

struct AuthOptions {
    // Null: the system clock.
    Clock* clock = nullptr;
    // Name of the session in the storage.
    QString storageKey = QStringLiteral("auth-session");
    // The token is refreshed this long before it expires.
    qint64 refreshMarginSeconds = 60;
    // After a refresh that got no answer, the next try comes this much later.
    std::chrono::milliseconds retryDelay = std::chrono::seconds(15);
    // Time limit of each request to the service.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
};

class AuthClient : public QObject {
    Q_OBJECT

public:
    // storage may be null: the session then lives for this run only.
    AuthClient(QUrl url, QString apiKey, SessionStorage* storage, AuthOptions options = {},
               QObject* parent = nullptr);
    ~AuthClient() override;

    const QUrl& url() const { return m_url; }
    const QString& apiKey() const { return m_apiKey; }

    // Restores the session kept by an earlier run, refreshing it when it has expired.
    // Never fails: an unreadable or refused session is forgotten.
    QCoro::Task<> initialize();

    const std::optional<AuthSession>& session() const { return m_session; }
    std::optional<AuthUser> user() const;

    // Throws AuthError when the service refuses, NetworkError without an answer.
    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    // Forgets the session here, then revokes it on the service. The local sign-out
    // always happens; a failure to reach the service is rethrown afterwards.
    QCoro::Task<> signOut();
    // One refresh shared by every caller. None when there is no session or the service
    // refused it (then the client is signed out). Throws NetworkError without an answer.
    QCoro::Task<std::optional<AuthSession>> refreshSession();
    // The access token to send now: refreshed first when it is about to expire. When
    // the refresh gets no answer, the current token. None when signed out.
    QCoro::Task<std::optional<QString>> accessToken();
    // Reads the current user from the service and keeps it in the session.
    QCoro::Task<AuthUser> fetchUser();

    Clock& clock() const { return *m_clock; }

Q_SIGNALS:
    void authStateChanged(zo::hosted::AuthEvent event);

private:
    HttpRequest request(const QByteArray& method, const QString& pathAndQuery) const;
    QCoro::Task<std::optional<AuthSession>> runRefresh(QString refreshToken, quint64 generation);
    QCoro::Task<> adopt(AuthSession session, AuthEvent event);
    QCoro::Task<> forget(bool announce);
    void scheduleRefresh();
    void autoRefresh();

    QUrl m_url;
    QString m_apiKey;
    SessionStorage* m_storage;
    AuthOptions m_options;
    Clock* m_clock;
    std::unique_ptr<HttpClient> m_http;
    std::optional<AuthSession> m_session;
    std::optional<SharedResult<std::optional<AuthSession>>> m_refreshing;
    std::unique_ptr<ClockTimer> m_refreshTimer;
    // Bumped whenever the session is replaced or dropped by sign-in or sign-out, so a
    // refresh that was running for the old one does not bring it back.
    quint64 m_generation = 0;
};

} // namespace zo::hosted
