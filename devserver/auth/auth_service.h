#pragma once

#include "core/settings.h"
#include "core/util.h"
#include "db/database.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <variant>

namespace devserver {

// An error of the authentication service: {"code", "error_code", "msg"}.
struct AuthError {
    int status;
    QString errorCode;
    QString msg;
};

// Who made an authenticated request on a plane.
struct Caller {
    QString userId;
    QString email;
    QString sessionId;
};

inline const QString kControlPlane = QStringLiteral("control");

// Users, password sign-in, sessions with single-use refresh tokens, the bearer check, and the
// one-time exchange of a control-plane session for a data-plane session.
class AuthService {
public:
    AuthService(Database& db, const Clock& clock, const Settings& settings);

    using SignInResult = std::variant<QJsonObject, AuthError>;

    QJsonObject signIn(const QString& plane, const QString& email, const QString& password);
    // The same, with the password checked on a worker thread (a few at once) so that sign-ins
    // never hold up other requests; `done` is called once, on this thread, unless the service
    // has gone away by then.
    void signInLater(const QString& plane, const QString& email, const QString& password,
                     std::function<void(SignInResult)> done);
    QJsonObject refresh(const QString& plane, const QString& refreshToken);
    void logout(const Caller& caller);
    QJsonObject userJson(const QString& userId);

    // Checks signature, expiry and that the session is still open; throws AuthError.
    Caller authenticate(const QString& plane, const QString& bearer);

    QString issueExchange(const Caller& controlCaller, const QString& plane);
    QJsonObject redeemExchange(const QString& plane, const QString& tokenHash);

    QString createUser(const QString& email, const QString& passwordHash, bool confirmed,
                       const QString& id = {});
    QString userIdByEmail(const QString& email);
    void clearSignInFailures() { m_failures.clear(); }

private:
    // A sign-in up to the password check: the rate limit and the account (none: the check
    // runs against a dummy hash, so that an unknown e-mail takes as long as a wrong password).
    struct SignInStart {
        QString plane;
        QString key; // the e-mail in lower case
        Row user;
        QString hash;
    };
    SignInStart beginSignIn(const QString& plane, const QString& email);
    QJsonObject finishSignIn(const SignInStart& start, bool passwordOk);
    static bool checkPassword(const SignInStart& start, const QString& password);

    QByteArray secretFor(const QString& plane) const;
    QJsonObject issueSession(const QString& plane, const Row& user, QString sessionId,
                             const QString& parentSessionId = {});
    // Ends a session and every token of it.
    void revokeSession(const QString& sessionId);

    Database& m_db;
    const Clock& m_clock;
    const Settings& m_settings;
    QHash<QString, QList<qint64>> m_failures; // e-mail in lower case -> times of failures
    // Where password checks hand their result back; declared before the pool, so that the
    // pool (which waits for its work) goes first.
    QObject m_home;
    QThreadPool m_hashing;
};

} // namespace devserver
