#pragma once

#include "core/settings.h"
#include "core/util.h"
#include "db/database.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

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

    QJsonObject signIn(const QString& plane, const QString& email, const QString& password);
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
    QByteArray secretFor(const QString& plane) const;
    QJsonObject issueSession(const QString& plane, const Row& user, QString sessionId);

    Database& m_db;
    const Clock& m_clock;
    const Settings& m_settings;
    QHash<QString, QList<qint64>> m_failures; // e-mail in lower case -> times of failures
};

} // namespace devserver
