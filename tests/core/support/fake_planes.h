// A control plane and one data plane on loopback, enough for the session and the
// bridge: password sign-in and refresh, the token exchange, and an RPC that echoes
// the bearer token it received. Tokens are numbered so tests can tell them apart.
#pragma once

#include "fake_http_server.h"
#include "hosted/clock.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <optional>

namespace zo::test {

struct FakeUser {
    QString id;
    QString email;
    QString password;
    // When false, even the right password is refused, with email_not_confirmed.
    bool confirmed = true;
};

// A sign-in on control yields a numbered control token; country-session on data answers that token
// with a one-time hash, and verify trades the hash for a data token. The public settings are read
// when a request is answered, so a test can change them between calls. The routes are set up by
// start and hold this, so the object must stay at its address while the servers run.
class FakePlanes {
public:
    // The clock is kept as a plain pointer and not owned: it must outlive this object and not be
    // null, as issuing a control session reads it.
    explicit FakePlanes(hosted::ManualClock* clock)
        : m_clock(clock) {
        users = {FakeUser{QStringLiteral("u-ana"), QStringLiteral("ana@tienda.bo"),
                          QStringLiteral("secreto1")},
                 FakeUser{QStringLiteral("u-beto"), QStringLiteral("beto@tienda.bo"),
                          QStringLiteral("secreto2")},
                 FakeUser{QStringLiteral("u-new"), QStringLiteral("nuevo@tienda.bo"),
                          QStringLiteral("secreto3"), false}};
    }

    QList<FakeUser> users;
    // In seconds; it goes into expires_in and, added to the manual clock, into expires_at. A
    // change affects sessions issued later.
    qint64 controlExpiresIn = 3600;
    // The exchange: status of step 1, an empty hash, and the lifetime step 2 announces.
    int sessionStatus = 200;
    bool emptyHash = false;
    std::chrono::milliseconds sessionDelay{0};
    // With nullopt the verify answer has no expires_in at all.
    std::optional<qint64> dataExpiresIn = 3600;
    // Counts down by one for each password sign-in: with 2, the first two get 429 and the third is
    // checked normally. Refreshes do not use it up.
    int rateLimitedSignIns = 0;

    FakeHttpServer control;
    FakeHttpServer data;

    bool start() {
        if (!control.listen() || !data.listen()) {
            return false;
        }
        control.route("POST", QStringLiteral("/auth/v1/token"),
                      [this](const FakeRequest& r) { return token(r); });
        // Leaves m_refreshOwner as it is, so a refresh token issued before the logout still works
        // here.
        control.route("POST", QStringLiteral("/auth/v1/logout"),
                      [](const FakeRequest&) { return FakeResponse::text(204, {}); });
        data.route("POST", QStringLiteral("/functions/v1/country-session"),
                   [this](const FakeRequest& r) { return countrySession(r); });
        data.route("POST", QStringLiteral("/auth/v1/verify"),
                   [this](const FakeRequest& r) { return verify(r); });
        data.route("POST", QStringLiteral("/rest/v1/rpc/whoami"), [](const FakeRequest& r) {
            return FakeResponse::json(200, QString::fromLatin1(r.header("authorization")));
        });
        return true;
    }

    int exchanges() const {
        return data.count("POST", QStringLiteral("/functions/v1/country-session"));
    }
    int refreshes() const {
        int n = 0;
        // The grant type travels in the query, and the comparison adds 1 or 0. Only the request is
        // looked at, so refused refreshes count too.
        for (const auto& r : control.requests()) {
            n += r.query.queryItemValue(QStringLiteral("grant_type")) ==
                 QStringLiteral("refresh_token");
        }
        return n;
    }

private:
    static FakeResponse authError(int status, const char* code, const char* msg) {
        return FakeResponse::json(status,
                                  QJsonObject{{QStringLiteral("code"), status},
                                              {QStringLiteral("error_code"), QLatin1String(code)},
                                              {QStringLiteral("msg"), QLatin1String(msg)}});
    }

    QJsonObject sessionFor(const FakeUser& user) {
        // One counter serves all users: if Ana signs in first she gets control-u-ana-1 with
        // refresh-1, and refreshing that next gives control-u-ana-2 with refresh-2.
        ++m_issued;
        m_refreshOwner.insert(QStringLiteral("refresh-%1").arg(m_issued), user.id);
        return QJsonObject{
            {QStringLiteral("access_token"),
             QStringLiteral("control-%1-%2").arg(user.id).arg(m_issued)},
            {QStringLiteral("token_type"), QStringLiteral("bearer")},
            {QStringLiteral("expires_in"), controlExpiresIn},
            {QStringLiteral("expires_at"), m_clock->now().toSecsSinceEpoch() + controlExpiresIn},
            {QStringLiteral("refresh_token"), QStringLiteral("refresh-%1").arg(m_issued)},
            {QStringLiteral("user"),
             QJsonObject{{QStringLiteral("id"), user.id}, {QStringLiteral("email"), user.email}}},
        };
    }

    FakeResponse token(const FakeRequest& r) {
        const QJsonObject body = r.json().toObject();
        if (r.query.queryItemValue(QStringLiteral("grant_type")) ==
            QStringLiteral("refresh_token")) {
            // take removes the token, so it works once; a second use finds no owner, matches no
            // user and gets the 400 below.
            const QString owner =
                m_refreshOwner.take(body.value(QStringLiteral("refresh_token")).toString());
            for (const FakeUser& u : users) {
                if (u.id == owner) {
                    return FakeResponse::json(200, sessionFor(u));
                }
            }
            return authError(400, "refresh_token_not_found",
                             "Invalid Refresh Token: Refresh Token Not Found");
        }
        // Comes before the credentials check, so even a right password gets 429 while the count
        // lasts.
        if (rateLimitedSignIns > 0) {
            --rateLimitedSignIns;
            return authError(429, "over_request_rate_limit", "Request rate limit reached");
        }
        for (const FakeUser& u : users) {
            if (u.email == body.value(QStringLiteral("email")).toString() &&
                u.password == body.value(QStringLiteral("password")).toString()) {
                if (!u.confirmed) {
                    return authError(400, "email_not_confirmed", "Email not confirmed");
                }
                return FakeResponse::json(200, sessionFor(u));
            }
        }
        return authError(400, "invalid_credentials", "Invalid login credentials");
    }

    FakeResponse countrySession(const FakeRequest& r) {
        const QString bearer = QString::fromLatin1(r.header("authorization"));
        if (!bearer.startsWith(QStringLiteral("Bearer control-"))) {
            return FakeResponse::json(
                401, QJsonObject{{QStringLiteral("message"), QStringLiteral("no session")}});
        }
        // Drops the first and last parts between dashes but keeps dashes inside the id: "Bearer
        // control-u-ana-1" splits into "Bearer control", "u", "ana" and "1", which leaves "u-ana".
        const QString userId = bearer.section(QLatin1Char('-'), 1, -2);
        ++m_hashes;
        const QString hash =
            emptyHash ? QString() : QStringLiteral("hash-%1-%2").arg(userId).arg(m_hashes);
        // Recorded whatever sessionStatus says, and the answer carries the hash even with an error
        // status.
        m_hashOwner.insert(hash, userId);
        FakeResponse answer =
            FakeResponse::json(sessionStatus, QJsonObject{{QStringLiteral("token_hash"), hash}});
        answer.delay = sessionDelay;
        return answer;
    }

    FakeResponse verify(const FakeRequest& r) {
        const QJsonObject body = r.json().toObject();
        // Only the key of the BO plane passes, so another market served by this same data plane
        // fails at this step.
        if (r.header("apikey") != "bo-key" ||
            body.value(QStringLiteral("type")).toString() != QStringLiteral("magiclink")) {
            return authError(400, "bad_request", "bad verify");
        }
        // Single use, like the refresh tokens: repeating a hash gives 403.
        const QString userId =
            m_hashOwner.take(body.value(QStringLiteral("token_hash")).toString());
        if (userId.isEmpty()) {
            return authError(403, "otp_expired", "Token has expired or is invalid");
        }
        ++m_dataTokens;
        // The user id gets a data- prefix, so tests can tell this session's user from the control
        // plane's.
        QJsonObject session{
            {QStringLiteral("access_token"),
             QStringLiteral("data-%1-%2").arg(userId).arg(m_dataTokens)},
            {QStringLiteral("token_type"), QStringLiteral("bearer")},
            {QStringLiteral("refresh_token"), QStringLiteral("unused")},
            {QStringLiteral("user"),
             QJsonObject{{QStringLiteral("id"), QString(QStringLiteral("data-") + userId)}}}};
        if (dataExpiresIn) {
            session.insert(QStringLiteral("expires_in"), *dataExpiresIn);
        }
        return FakeResponse::json(200, session);
    }

    hosted::ManualClock* m_clock;
    int m_issued = 0;
    int m_hashes = 0;
    int m_dataTokens = 0;
    QHash<QString, QString> m_refreshOwner;
    QHash<QString, QString> m_hashOwner;
};

} // namespace zo::test
