/*
 * Checks sign-in, token renewal, logout and bearer checks of a local DevServer through its
 * control-plane HTTP endpoints. control() builds the addresses, post() and user() send the
 * requests with the control API key, and refresh() trades a refresh token for a new pair. The
 * tests share one server and with it its accounts, failure counts and clock. That is why the rate
 * limit test makes an account of its own, and why the tests that move the clock are declared last,
 * since Qt Test runs the slots in that order.
 */
#include "devserver_fixture.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using zolvo::testing::DevServer;
using zolvo::testing::HttpReply;

class TestDevserverAuth : public QObject {
    Q_OBJECT
private:
    DevServer m_server;

    // QUrl::setPath() would encode a question mark as part of the path, so the query is split off
    // first: "/auth/v1/token?grant_type=password" becomes the path "/auth/v1/token" and the query
    // "grant_type=password".
    QUrl control(const QString& path) const {
        QUrl u = m_server.controlUrl();
        const qsizetype q = path.indexOf(u'?');
        u.setPath(q < 0 ? path : path.left(q));
        if (q >= 0)
            u.setQuery(path.mid(q + 1));
        return u;
    }
    // With an empty bearer no Authorization header is sent at all, as sign-in and refresh need
    // none.
    HttpReply post(const QString& path, const QByteArray& body, const QByteArray& bearer = {}) {
        zolvo::testing::Headers h{{"apikey", m_server.controlApiKey().toLatin1()},
                                  {"Content-Type", "application/json"}};
        if (!bearer.isEmpty())
            h.append({"Authorization", "Bearer " + bearer});
        return m_server.request("POST", control(path), h, body);
    }
    HttpReply refresh(const QString& token) {
        return post(u"/auth/v1/token?grant_type=refresh_token"_s,
                    QJsonDocument(QJsonObject{{u"refresh_token"_s, token}}).toJson());
    }
    // Unlike post(), this sends the Authorization header even for an empty token, which then reads
    // "Bearer " with nothing after it. The "none" row of badBearerTokens() depends on that.
    HttpReply user(const QString& token) {
        return m_server.request("GET", control(u"/auth/v1/user"_s),
                                {{"apikey", m_server.controlApiKey().toLatin1()},
                                 {"Authorization", "Bearer " + token.toLatin1()}});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void signIn_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<QString>("msg");
        const QString pw = u"zolvo-demo-2025"_s;
        QTest::newRow("demo") << u"demo@zolvo.localhost"_s << pw << 200 << QString() << QString();
        // The e-mail is matched without regard to case or outer spaces; signIn() then checks that
        // the reply carries the plain lower-case address.
        QTest::newRow("spaces and capitals in the e-mail")
            << u"  DEMO@Zolvo.localhost "_s << pw << 200 << QString() << QString();
        QTest::newRow("wrong password")
            << u"demo@zolvo.localhost"_s << u"nope-nope"_s << 400 << u"invalid_credentials"_s
            << u"Invalid login credentials"_s;
        // The password, unlike the e-mail, is not trimmed.
        QTest::newRow("password with a trailing space")
            << u"demo@zolvo.localhost"_s << QString(pw + u' ') << 400 << u"invalid_credentials"_s
            << u"Invalid login credentials"_s;
        // An unknown account answers exactly like a wrong password, so the reply does not tell
        // which addresses exist.
        QTest::newRow("unknown e-mail")
            << u"nadie@zolvo.localhost"_s << pw << 400 << u"invalid_credentials"_s
            << u"Invalid login credentials"_s;
        // The password is right here; the account is still refused, with an error code of its own.
        QTest::newRow("unconfirmed e-mail") << DevServer::unconfirmedEmail() << pw << 400
                                            << u"email_not_confirmed"_s << u"Email not confirmed"_s;
    }
    void signIn() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        QFETCH(QString, msg);
        const HttpReply r = m_server.signIn(email, password);
        QCOMPARE(r.status, status);
        if (status == 200) {
            const QJsonObject s = r.object();
            QCOMPARE(s.value("token_type"_L1).toString(), u"bearer"_s);
            QVERIFY(!s.value("access_token"_L1).toString().isEmpty());
            QVERIFY(!s.value("refresh_token"_L1).toString().isEmpty());
            QCOMPARE(s.value("expires_in"_L1).toInt(), 3600);
            // Seconds since the epoch, compared with this machine's clock. This holds because no
            // test has moved the server's clock yet.
            QVERIFY(s.value("expires_at"_L1).toDouble() > QDateTime::currentSecsSinceEpoch());
            const QJsonObject u = s.value("user"_L1).toObject();
            QCOMPARE(u.value("email"_L1).toString(), u"demo@zolvo.localhost"_s);
            QCOMPARE(u.value("aud"_L1).toString(), u"authenticated"_s);
            QVERIFY(!u.value("id"_L1).toString().isEmpty());
            QVERIFY(u.value("email_confirmed_at"_L1).isString());
        } else {
            // The body repeats the HTTP status as a number in "code", next to the text in
            // "error_code".
            QCOMPARE(r.object().value("code"_L1).toInt(), status);
            QCOMPARE(r.object().value("error_code"_L1).toString(), errorCode);
            QCOMPARE(r.object().value("msg"_L1).toString(), msg);
        }
    }

    // Uses its own account, because the demo account would stay limited for the tests that follow.
    void rateLimitAfterRepeatedFailures() {
        const QString email = u"limite@zolvo.localhost"_s;
        QVERIFY(!m_server.createSeller(email, u"secreto-1"_s).isEmpty());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(m_server.signIn(email, u"mal"_s).status, 400);
        // Five failures have been counted, so the sixth attempt is refused even though its
        // password is right: the limit comes before the password check.
        const HttpReply limited = m_server.signIn(email, u"secreto-1"_s);
        QCOMPARE(limited.status, 429);
        QCOMPARE(limited.object().value("error_code"_L1).toString(), u"over_request_rate_limit"_s);
        QCOMPARE(limited.object().value("msg"_L1).toString(), u"Request rate limit reached"_s);
        // Other accounts are not affected.
        QCOMPARE(m_server.signIn(m_server.demoEmail(), m_server.demoPassword()).status, 200);
    }

    void requestErrors_data() {
        QTest::addColumn<QByteArray>("apikey");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        // The password is wrong on purpose. The rows that use this body expect 401 for the key, so
        // the key must be checked before the credentials, which would give 400.
        const QByteArray ok = R"({"email":"demo@zolvo.localhost","password":"x"})";
        QTest::newRow("no api key") << QByteArray() << ok << 401 << u"no_api_key"_s;
        // A key of the wrong plane is told apart from a missing one: invalid_api_key here,
        // no_api_key above.
        QTest::newRow("data plane key on the control plane")
            << QByteArray("zolvo_bo_publishable_dev_k7Qm2Xv9Lp4Wn8Rt3Hy6B") << ok << 401
            << u"invalid_api_key"_s;
        QTest::newRow("malformed json")
            << QByteArray("key") << QByteArray("{\"email\": ") << 400 << u"bad_json"_s;
        QTest::newRow("no password")
            << QByteArray("key") << QByteArray(R"({"email":"demo@zolvo.localhost"})") << 400
            << u"validation_failed"_s;
        // A JSON number is not turned into text; it fails validation before any account is looked
        // up.
        QTest::newRow("password not a text")
            << QByteArray("key") << QByteArray(R"({"email":"a@b.c","password":123456})") << 400
            << u"validation_failed"_s;
    }
    void requestErrors() {
        QFETCH(QByteArray, apikey);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        zolvo::testing::Headers h{{"Content-Type", "application/json"}};
        // The row value "key" sends the running server's own control key, an empty value sends no
        // header, and anything else goes out as written.
        if (!apikey.isEmpty())
            h.append({"apikey", apikey == "key" ? m_server.controlApiKey().toLatin1() : apikey});
        const HttpReply r =
            m_server.request("POST", control(u"/auth/v1/token?grant_type=password"_s), h, body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.object().value("error_code"_L1).toString(), errorCode);
    }

    void refreshSpendsTheOldTokenAndReuseEndsTheSession() {
        const QJsonObject first =
            m_server.signIn(m_server.demoEmail(), m_server.demoPassword()).object();
        const QString oldRefresh = first.value("refresh_token"_L1).toString();
        const HttpReply renewed = refresh(oldRefresh);
        QCOMPARE(renewed.status, 200);
        const QString newRefresh = renewed.object().value("refresh_token"_L1).toString();
        QVERIFY(!newRefresh.isEmpty());
        QVERIFY(newRefresh != oldRefresh);
        // Shows that the renewed access token works before the replay, so the 401 further down can
        // only come from the session having ended.
        QCOMPARE(user(renewed.object().value("access_token"_L1).toString()).status, 200);

        const HttpReply again = refresh(oldRefresh);
        QCOMPARE(again.status, 400);
        QCOMPARE(again.object().value("error_code"_L1).toString(), u"refresh_token_not_found"_s);
        QCOMPARE(again.object().value("msg"_L1).toString(),
                 u"Invalid Refresh Token: Refresh Token Not Found"_s);
        // A token the server never issued gets the same status as a spent one.
        QCOMPARE(refresh(u"not-a-token"_s).status, 400);
        // A spent refresh token coming back means it leaked: the whole session ends, the
        // tokens issued after it included; other sessions of the account are not touched.
        QCOMPARE(refresh(newRefresh).status, 400);
        // This access token has neither expired nor been altered. It is refused because its
        // session is gone, so the server looks at the session as well as at the token itself.
        QCOMPARE(user(renewed.object().value("access_token"_L1).toString()).status, 401);
        QCOMPARE(m_server.signIn(m_server.demoEmail(), m_server.demoPassword()).status, 200);
    }

    // A signature spelled with other trailing bits decodes to the same bytes, but only the
    // canonical spelling is a valid token.
    void nonCanonicalTokenSpellingsAreRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("signature's last letter") << u"last"_s;
        QTest::newRow("padding") << u"pad"_s;
    }
    void nonCanonicalTokenSpellingsAreRefused() {
        QFETCH(QString, change);
        const QString access = m_server.controlToken(m_server.demoEmail(), m_server.demoPassword());
        // The untouched token must pass first; otherwise a 401 for the altered one would prove
        // nothing.
        QCOMPARE(user(access).status, 200);
        QString altered = access;
        if (change == "last"_L1) {
            // 32 bytes take 43 letters; the last one carries 4 bits and 2 unused ones.
            const QString alphabet =
                u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"_s;
            const qsizetype at = alphabet.indexOf(altered.back());
            QVERIFY(at >= 0);
            // Flipping the lowest bit of the letter's index changes only an unused bit: index 0,
            // A, becomes 1, B, and index 4, E, becomes 5, F. The result stays within the 64
            // letters.
            altered.back() = alphabet.at(at ^ 1);
        } else {
            // 43 letters and one "=" make 44, a proper length for padded Base64, but the parts of
            // a JWT are written without padding.
            altered += u"="_s;
        }
        QVERIFY(altered != access);
        const HttpReply r = user(altered);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.object().value("error_code"_L1).toString(), u"bad_jwt"_s);
    }

    void logoutEndsTheSession() {
        const QJsonObject s =
            m_server.signIn(m_server.demoEmail(), m_server.demoPassword()).object();
        const QString access = s.value("access_token"_L1).toString();
        QCOMPARE(user(access).object().value("email"_L1).toString(), m_server.demoEmail());
        // The session to end is named by the bearer token alone; the body is empty.
        QCOMPARE(post(u"/auth/v1/logout"_s, {}, access.toLatin1()).status, 204);
        const HttpReply after = user(access);
        QCOMPARE(after.status, 401);
        QCOMPARE(after.object().value("error_code"_L1).toString(), u"bad_jwt"_s);
        // Logout takes the refresh token with it, so the session cannot be brought back by a
        // renewal.
        QCOMPARE(refresh(s.value("refresh_token"_L1).toString()).status, 400);
    }

    void badBearerTokens_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("none") << QString();
        QTest::newRow("garbage") << u"abc.def.ghi"_s;
        // The key comes from a temporary DevServer that is never started. It is accepted in the
        // apikey header but is no user token.
        QTest::newRow("api key as bearer") << DevServer().controlApiKey();
        // The token ends in a dot, so its signature part is empty.
        QTest::newRow("unsigned") << u"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0."_s;
    }
    void badBearerTokens() {
        QFETCH(QString, token);
        const HttpReply r = user(token);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.object().value("error_code"_L1).toString(), u"bad_jwt"_s);
    }

    // Last: these move the server's clock forward.
    void expiredAccessTokenIsRefused() {
        const QString access = m_server.controlToken(m_server.demoEmail(), m_server.demoPassword());
        QCOMPARE(user(access).status, 200);
        // The lifetime is 3600 seconds, as signIn() checks in expires_in, so 3601 is one second
        // past it.
        QVERIFY(m_server.advanceClock(3601));
        QCOMPARE(user(access).status, 401);
        QCOMPARE(m_server.signIn(m_server.demoEmail(), m_server.demoPassword()).status, 200);
    }

    void refreshTokensExpire() {
        const QJsonObject s =
            m_server.signIn(m_server.demoEmail(), m_server.demoPassword()).object();
        // Renews once first, so that the token under test is one issued by a refresh and has never
        // been spent; its later refusal can only be due to its age.
        const HttpReply fresh = refresh(s.value("refresh_token"_L1).toString());
        QCOMPARE(fresh.status, 200);
        // 30 * 86400 is 2,592,000 seconds, exactly thirty days, and at that age the token is
        // already refused.
        QVERIFY(m_server.advanceClock(30 * 86400));
        const HttpReply old = refresh(fresh.object().value("refresh_token"_L1).toString());
        QCOMPARE(old.status, 400);
        // An expired token gets the same error code as a spent one.
        QCOMPARE(old.object().value("error_code"_L1).toString(), u"refresh_token_not_found"_s);
    }
};

QTEST_GUILESS_MAIN(TestDevserverAuth)
#include "tst_devserver_auth.moc"
