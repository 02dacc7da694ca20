/*
 * Signs users in by password, keeps their sessions in the database and checks the bearer tokens
 * made for them. Password sign-in, refresh and exchange end in issueSession, which stores the hash
 * of a new refresh token and returns the token beside a signed access token. A session belongs to
 * one plane, and authenticate looks up its row on each call, so a revoked session stops working
 * before its access token expires. Failed sign-ins are counted in memory only. Refusals are thrown
 * as AuthError, except that signInLater hands them to its callback.
 */
#include "auth_service.h"

#include "jwt.h"
#include "passwords.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

AuthError badJwt(const QString& msg = u"invalid JWT: unable to parse or verify signature"_s) {
    return AuthError{401, u"bad_jwt"_s, msg};
}

AuthError invalidCredentials() {
    return AuthError{400, u"invalid_credentials"_s, u"Invalid login credentials"_s};
}

AuthError refreshNotFound() {
    return AuthError{400, u"refresh_token_not_found"_s,
                     u"Invalid Refresh Token: Refresh Token Not Found"_s};
}

} // namespace

AuthService::AuthService(Database& db, const Clock& clock, const Settings& settings)
    : m_db(db)
    , m_clock(clock)
    , m_settings(settings) {
    // At most two password checks run on the pool at once, since each takes much memory and
    // processor time; further ones wait in its queue.
    m_hashing.setMaxThreadCount(2);
}

// Every plane but control shares the data secret, so a signature alone does not tell two such
// planes apart; authenticate also compares the issuer and the session's plane.
QByteArray AuthService::secretFor(const QString& plane) const {
    return plane == kControlPlane ? m_settings.controlJwtSecret : m_settings.dataJwtSecret;
}

QJsonObject AuthService::userJson(const QString& userId) {
    const Row u = m_db.one(
        "SELECT id, email, email_confirmed_at, created_at FROM users WHERE id = ?", {userId});
    if (u.isEmpty())
        throw badJwt(u"User from sub claim in JWT does not exist"_s);
    return QJsonObject{{u"id"_s, u.value(u"id"_s).toString()},
                       {u"email"_s, u.value(u"email"_s).toString()},
                       {u"aud"_s, u"authenticated"_s},
                       {u"role"_s, u"authenticated"_s},
                       {u"email_confirmed_at"_s, isoTime(u.value(u"email_confirmed_at"_s))},
                       {u"created_at"_s, isoTime(u.value(u"created_at"_s))}};
}

// An empty sessionId opens a new session; otherwise the new refresh token joins the given one and
// parentSessionId is ignored. The user row needs only id and email, as userJson reads the rest
// itself.
QJsonObject AuthService::issueSession(const QString& plane, const Row& user, QString sessionId,
                                      const QString& parentSessionId) {
    const qint64 now = m_clock.nowMs();
    const QString userId = user.value(u"id"_s).toString();
    if (sessionId.isEmpty()) {
        sessionId = newUuid();
        m_db.exec("INSERT INTO auth_sessions (id, user_id, plane, created_at, parent_session_id) "
                  "VALUES (?, ?, ?, ?, ?)",
                  {sessionId, userId, plane, now,
                   parentSessionId.isEmpty() ? QVariant() : QVariant(parentSessionId)});
    }
    const QString refreshToken = randomToken(32);
    m_db.exec("INSERT INTO refresh_tokens (token_hash, session_id, created_at) VALUES (?, ?, ?)",
              {sha256Hex(refreshToken.toLatin1()), sessionId, now});
    // Token times are whole seconds while the database keeps milliseconds: 5999 ms gives iat 5
    // and, with a lifetime of 3600, exp 3605.
    const qint64 iat = now / 1000;
    const qint64 exp = iat + m_settings.accessTokenTtl;
    const QJsonObject claims{{u"iss"_s, QString(u"zolvo-"_s + plane)},
                             {u"sub"_s, userId},
                             {u"aud"_s, u"authenticated"_s},
                             {u"role"_s, u"authenticated"_s},
                             {u"email"_s, user.value(u"email"_s).toString()},
                             {u"session_id"_s, sessionId},
                             {u"iat"_s, iat},
                             {u"exp"_s, exp}};
    return QJsonObject{{u"access_token"_s, jwt::sign(claims, secretFor(plane))},
                       {u"token_type"_s, u"bearer"_s},
                       {u"expires_in"_s, m_settings.accessTokenTtl},
                       {u"expires_at"_s, exp},
                       {u"refresh_token"_s, refreshToken},
                       {u"user"_s, userJson(userId)}};
}

AuthService::SignInStart AuthService::beginSignIn(const QString& plane, const QString& email) {
    SignInStart start{plane, email.trimmed().toLower(), {}, {}};
    const qint64 now = m_clock.nowMs();
    QList<qint64>& failures = m_failures[start.key];
    // With a window of 300 s and now at 1000000 ms, the window starts at 700000: a failure at
    // 699999 is dropped, one at 700000 still counts.
    const qint64 windowStart = now - qint64(m_settings.signInWindow) * 1000;
    failures.removeIf([windowStart](qint64 t) { return t < windowStart; });
    // With a limit of 5, five recent failures refuse the next try even if its password is right. A
    // try refused here is not itself recorded, so the block ends as old failures leave the window.
    if (failures.size() >= m_settings.signInMaxFailures)
        throw AuthError{429, u"over_request_rate_limit"_s, u"Request rate limit reached"_s};
    start.user = m_db.one("SELECT id, email, password_hash, email_confirmed_at FROM users "
                          "WHERE email = ? COLLATE NOCASE",
                          {start.key});
    start.hash = start.user.value(u"password_hash"_s).toString();
    return start;
}

// Reads only its arguments, not the members or the database, which is what lets signInLater run it
// on a worker thread.
bool AuthService::checkPassword(const SignInStart& start, const QString& password) {
    if (start.user.isEmpty()) {
        passwords::verify(passwords::dummyHash(), password);
        return false;
    }
    return passwords::verify(start.hash, password);
}

QJsonObject AuthService::finishSignIn(const SignInStart& start, bool passwordOk) {
    if (!passwordOk) {
        m_failures[start.key].append(m_clock.nowMs());
        throw invalidCredentials();
    }
    // The right password clears the count even when the next check refuses the account as
    // unconfirmed.
    m_failures.remove(start.key);
    if (start.user.value(u"email_confirmed_at"_s).isNull())
        throw AuthError{400, u"email_not_confirmed"_s, u"Email not confirmed"_s};
    return issueSession(start.plane, start.user, {});
}

QJsonObject AuthService::signIn(const QString& plane, const QString& email,
                                const QString& password) {
    const SignInStart start = beginSignIn(plane, email);
    return finishSignIn(start, checkPassword(start, password));
}

// Runs beginSignIn on the calling thread, the password check on the pool and finishSignIn on the
// thread of m_home. When beginSignIn refuses, done is called before this method returns.
void AuthService::signInLater(const QString& plane, const QString& email, const QString& password,
                              std::function<void(SignInResult)> done) {
    SignInStart start;
    try {
        start = beginSignIn(plane, email);
    } catch (const AuthError& e) {
        done(e);
        return;
    }
    m_hashing.start([this, start, password, done = std::move(done)] {
        const bool ok = checkPassword(start, password);
        // Qt drops a queued call whose context object is destroyed, so finishSignIn does not run
        // on a service that is gone.
        QMetaObject::invokeMethod(
            &m_home,
            [this, start, ok, done] {
                // An exception must not pass through Qt's event loop, so a refusal becomes a value
                // for done.
                try {
                    done(finishSignIn(start, ok));
                } catch (const AuthError& e) {
                    done(e);
                }
            },
            Qt::QueuedConnection);
    });
}

QJsonObject AuthService::refresh(const QString& plane, const QString& refreshToken) {
    if (refreshToken.isEmpty() || refreshToken.size() > 512)
        throw refreshNotFound();
    const QString hash = sha256Hex(refreshToken.toLatin1());
    // A session opened by password has no parent, hence the LEFT JOIN: an inner join would find no
    // row for it.
    const Row r =
        m_db.one("SELECT t.session_id, t.created_at, t.spent_at, s.user_id, s.plane, s.revoked_at, "
                 "p.revoked_at AS parent_revoked_at FROM refresh_tokens t "
                 "JOIN auth_sessions s ON s.id = t.session_id "
                 "LEFT JOIN auth_sessions p ON p.id = s.parent_session_id WHERE t.token_hash = ?",
                 {hash});
    if (r.isEmpty() || r.value(u"plane"_s).toString() != plane)
        throw refreshNotFound();
    const QString sessionId = r.value(u"session_id"_s).toString();
    // Comes before the checks for revocation and age, so even an expired token ends its session if
    // it was spent earlier.
    if (!r.value(u"spent_at"_s).isNull()) {
        // A refresh token used twice has leaked: end the whole session, the thief's copy and
        // the owner's alike.
        revokeSession(sessionId);
        throw refreshNotFound();
    }
    if (!r.value(u"revoked_at"_s).isNull() || !r.value(u"parent_revoked_at"_s).isNull())
        throw refreshNotFound();
    // The age is that of this token, not of the session, so each refresh starts the period anew.
    // The default of 2592000 s is 2592000000 ms, too large for int, hence the qint64.
    if (r.value(u"created_at"_s).toLongLong() + qint64(m_settings.refreshTokenTtl) * 1000 <=
        m_clock.nowMs())
        throw refreshNotFound();
    const Row user = m_db.one("SELECT id, email FROM users WHERE id = ?", {r.value(u"user_id"_s)});
    if (user.isEmpty())
        throw refreshNotFound();
    // Spending the old token and storing the new one are committed together, so a failure between
    // them does not cost the client both.
    Transaction t(m_db);
    // Of two requests that both read the token as unspent, only the one whose update changes the
    // row goes on.
    if (m_db.exec(
            "UPDATE refresh_tokens SET spent_at = ? WHERE token_hash = ? AND spent_at IS NULL",
            {m_clock.nowMs(), hash}) != 1)
        throw refreshNotFound();
    QJsonObject session = issueSession(plane, user, sessionId);
    t.commit();
    return session;
}

void AuthService::revokeSession(const QString& sessionId) {
    m_db.exec("UPDATE auth_sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL",
              {m_clock.nowMs(), sessionId});
}

// Through the parent check in authenticate and refresh this also ends the sessions exchanged from
// this one; the user's other sign-ins stay open.
void AuthService::logout(const Caller& caller) {
    revokeSession(caller.sessionId);
}

Caller AuthService::authenticate(const QString& plane, const QString& bearer) {
    if (bearer.isEmpty())
        throw badJwt(u"This endpoint requires a valid Bearer token"_s);
    QJsonObject claims;
    switch (jwt::verify(bearer, secretFor(plane), m_clock.nowSecs(), &claims)) {
    case jwt::Check::Ok:
        break;
    case jwt::Check::Expired:
        throw badJwt(u"invalid JWT: token is expired"_s);
    default:
        throw badJwt();
    }
    // The issuer must equal the text built in issueSession, so both have to change together.
    if (claims.value("role"_L1).toString() != "authenticated"_L1 ||
        claims.value("iss"_L1).toString() != u"zolvo-"_s + plane)
        throw badJwt();
    Caller c{claims.value("sub"_L1).toString(), claims.value("email"_L1).toString(),
             claims.value("session_id"_L1).toString()};
    // A session made through the exchange ends with the control-plane session it came from.
    const Row s = m_db.one(
        "SELECT s.revoked_at, p.revoked_at AS parent_revoked_at, u.email FROM auth_sessions s "
        "JOIN users u ON u.id = s.user_id LEFT JOIN auth_sessions p ON p.id = s.parent_session_id "
        "WHERE s.id = ? AND s.user_id = ? AND s.plane = ?",
        {c.sessionId, c.userId, plane});
    if (s.isEmpty() || !s.value(u"revoked_at"_s).isNull() ||
        !s.value(u"parent_revoked_at"_s).isNull())
        throw badJwt(u"invalid JWT: the session has ended"_s);
    // The stored address replaces the one in the token, which dates from when the token was
    // issued.
    c.email = s.value(u"email"_s).toString();
    return c;
}

// The plane is the one to enter, not the caller's own. The caller's session is stored as the
// parent, which ties the later session to it.
QString AuthService::issueExchange(const Caller& controlCaller, const QString& plane) {
    const QString token = randomToken(32);
    m_db.exec("INSERT INTO exchange_tokens (token_hash, user_id, plane, expires_at, "
              "parent_session_id) VALUES (?, ?, ?, ?, ?)",
              {sha256Hex(token.toLatin1()), controlCaller.userId, plane,
               m_clock.nowMs() + qint64(m_settings.exchangeTtl) * 1000, controlCaller.sessionId});
    return token;
}

// Despite its name, tokenHash takes the token as issueExchange returned it; it is hashed here to
// find the row.
QJsonObject AuthService::redeemExchange(const QString& plane, const QString& tokenHash) {
    const AuthError expired{403, u"otp_expired"_s, u"Email link is invalid or has expired"_s};
    if (tokenHash.isEmpty() || tokenHash.size() > 256)
        throw expired;
    const QString hash = sha256Hex(tokenHash.toLatin1());
    const Row r = m_db.one(
        "SELECT user_id, plane, expires_at, used_at, parent_session_id FROM exchange_tokens "
        "WHERE token_hash = ?",
        {hash});
    // A token made at 1000 ms with a lifetime of 60 s works up to 60999 and is refused from 61000.
    if (r.isEmpty() || r.value(u"plane"_s).toString() != plane || !r.value(u"used_at"_s).isNull() ||
        r.value(u"expires_at"_s).toLongLong() <= m_clock.nowMs())
        throw expired;
    const Row user = m_db.one("SELECT id, email FROM users WHERE id = ?", {r.value(u"user_id"_s)});
    if (user.isEmpty())
        throw expired;
    Transaction t(m_db);
    if (m_db.exec("UPDATE exchange_tokens SET used_at = ? WHERE token_hash = ? AND used_at IS NULL",
                  {m_clock.nowMs(), hash}) != 1)
        throw expired;
    QJsonObject session = issueSession(plane, user, {}, r.value(u"parent_session_id"_s).toString());
    t.commit();
    return session;
}

// Takes a finished hash, so passwords::hash has to run first. An unconfirmed user gets a null
// email_confirmed_at and is refused by finishSignIn. The e-mail keeps its case, which the NOCASE
// lookups ignore.
QString AuthService::createUser(const QString& email, const QString& passwordHash, bool confirmed,
                                const QString& id) {
    const QString userId = id.isEmpty() ? newUuid() : id;
    const qint64 now = m_clock.nowMs();
    m_db.exec("INSERT INTO users (id, email, password_hash, email_confirmed_at, created_at) VALUES "
              "(?, ?, ?, ?, ?)",
              {userId, email.trimmed(), passwordHash, confirmed ? QVariant(now) : QVariant(), now});
    return userId;
}

QString AuthService::userIdByEmail(const QString& email) {
    return m_db.scalar("SELECT id FROM users WHERE email = ? COLLATE NOCASE", {email.trimmed()})
        .toString();
}

} // namespace devserver
