// The signed-in session of an authentication service and its user, as the service
// sends them and as they are kept between runs.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace zo::hosted {

struct AuthUser {
    QString id;
    QString email;
    // The whole user object as the service sent it.
    QJsonObject raw;

    static std::optional<AuthUser> fromJson(const QJsonObject& o);
};

struct AuthSession {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    QDateTime expiresAt; // UTC
    AuthUser user;

    // True when the access token is past its expiry, or within margin of it.
    bool expiresWithin(const QDateTime& now, qint64 marginSeconds) const;

    // Reads a session answer. expires_at wins over expires_in; with neither the token
    // is taken to live one hour from now. None when the access token or the user is
    // missing.
    static std::optional<AuthSession> fromJson(const QJsonObject& o, const QDateTime& now);
    // The form kept in the session storage (readable by fromJson).
    QJsonObject toJson() const;
};

// Kinds of authentication state change.
enum class AuthEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated };

} // namespace zo::hosted

Q_DECLARE_METATYPE(zo::hosted::AuthEvent)
