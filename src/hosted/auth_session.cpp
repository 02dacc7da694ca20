/*
 * Converts users and sessions from JSON and sessions back to it; toJson writes the expiry as an
 * absolute time, which fromJson prefers over a relative one, so a session read back later keeps
 * its original expiry.
 */
#include "hosted/auth_session.h"

#include <algorithm>
#include <cmath>

namespace zo::hosted {

std::optional<AuthUser> AuthUser::fromJson(const QJsonObject& o) {
    // A missing or non-string id reads as empty, so a numeric id is refused too.
    const QString id = o.value(QLatin1String("id")).toString();
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return AuthUser{id, o.value(QLatin1String("email")).toString(), o};
}

bool AuthSession::expiresWithin(const QDateTime& now, qint64 marginSeconds) const {
    // An invalid expiry counts as expired. With a margin of 60, a token expiring at 12:01:00
    // qualifies from 12:00:00 on.
    return !expiresAt.isValid() || now.addSecs(marginSeconds) >= expiresAt;
}

std::optional<AuthSession> AuthSession::fromJson(const QJsonObject& o, const QDateTime& now) {
    AuthSession s;
    s.accessToken = o.value(QLatin1String("access_token")).toString();
    s.refreshToken = o.value(QLatin1String("refresh_token")).toString();
    s.tokenType = o.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    const auto user = AuthUser::fromJson(o.value(QLatin1String("user")).toObject());
    // An empty refresh token is accepted; only the access token and user are required.
    if (s.accessToken.isEmpty() || !user) {
        return std::nullopt;
    }
    s.user = *user;
    const QJsonValue expiresAt = o.value(QLatin1String("expires_at"));
    const QJsonValue expiresIn = o.value(QLatin1String("expires_in"));
    // Any number may arrive: it is held to a few thousand years either way before it
    // becomes an integer (converting one beyond qint64 is undefined).
    const auto seconds = [](double v) {
        constexpr double bound = 1.0e11;
        // Rounds down, so 12.9 becomes 12 and the expiry never lands later than stated.
        return qint64(std::floor(std::clamp(v, -bound, bound)));
    };
    if (expiresAt.isDouble()) {
        s.expiresAt = QDateTime::fromSecsSinceEpoch(seconds(expiresAt.toDouble()), Qt::UTC);
    } else if (expiresIn.isDouble()) {
        s.expiresAt = now.addSecs(seconds(expiresIn.toDouble()));
    } else {
        s.expiresAt = now.addSecs(3600);
    }
    return s;
}

QJsonObject AuthSession::toJson() const {
    // The user is written from raw, so changes to id or email alone are not saved.
    return QJsonObject{
        {QLatin1String("access_token"), accessToken},
        {QLatin1String("refresh_token"), refreshToken},
        {QLatin1String("token_type"), tokenType},
        {QLatin1String("expires_at"), expiresAt.toSecsSinceEpoch()},
        {QLatin1String("user"), user.raw},
    };
}

} // namespace zo::hosted
