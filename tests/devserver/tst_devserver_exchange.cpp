#include "devserver_fixture.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using zolvo::testing::DevServer;
using zolvo::testing::HttpReply;

class TestDevserverExchange : public QObject {
    Q_OBJECT
private:
    DevServer m_server;

    // Works on a copy of the base URL and replaces its whole path, so callers pass an absolute
    // path. A query string cannot go through here, because setPath treats "?" as a path character
    // and encodes it.
    QUrl data(const QString& path) const {
        QUrl u = m_server.dataUrl();
        u.setPath(path);
        return u;
    }
    HttpReply countrySession(const QString& bearer) {
        zolvo::testing::Headers h{{"Content-Type", "application/json"}};
        // An empty bearer leaves the Authorization header out altogether instead of sending a bare
        // "Bearer ". The "no token" row relies on this.
        if (!bearer.isEmpty())
            h.append({"Authorization", "Bearer " + bearer.toLatin1()});
        return m_server.request("POST", data(u"/functions/v1/country-session"_s), h);
    }
    // Redeems a hash with the data plane's API key and no bearer token, so the hash alone decides
    // whose session comes back.
    HttpReply verify(const QString& hash, const QString& type = u"magiclink"_s) {
        return m_server.request(
            "POST", data(u"/auth/v1/verify"_s),
            {{"apikey", m_server.dataApiKey().toLatin1()}, {"Content-Type", "application/json"}},
            QJsonDocument(QJsonObject{{u"type"_s, type}, {u"token_hash"_s, hash}}).toJson());
    }
    // Signs in on the control plane and runs step one. A reply without token_hash gives an empty
    // string, so a failure here shows only when the caller uses the hash.
    QString hashFor(const QString& email) {
        return countrySession(m_server.controlToken(email, m_server.demoPassword()))
            .object()
            .value("token_hash"_L1)
            .toString();
    }
    // Asks the data plane itself whom a token belongs to, so the tests need not rely on what the
    // verify reply says about the user.
    HttpReply dataUser(const QString& token) {
        return m_server.request("GET", data(u"/auth/v1/user"_s),
                                {{"apikey", m_server.dataApiKey().toLatin1()},
                                 {"Authorization", "Bearer " + token.toLatin1()}});
    }

private Q_SLOTS:
    // When this check fails, QtTest skips the remaining slots, so none of them runs against a
    // server that did not start.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void exchangeGivesADataPlaneSessionForTheSameUser() {
        const HttpReply signIn = m_server.signIn(m_server.demoEmail(), m_server.demoPassword());
        const QString controlId =
            signIn.object().value("user"_L1).toObject().value("id"_L1).toString();
        const HttpReply step1 = countrySession(signIn.object().value("access_token"_L1).toString());
        QCOMPARE(step1.status, 200);
        const QString hash = step1.object().value("token_hash"_L1).toString();
        QVERIFY(!hash.isEmpty());
        const HttpReply step2 = verify(hash);
        QCOMPARE(step2.status, 200);
        const QString access = step2.object().value("access_token"_L1).toString();
        QVERIFY(!access.isEmpty());
        QCOMPARE(step2.object().value("expires_in"_L1).toInt(), 3600);
        // The id from the control-plane sign-in must come back from the data plane: the exchange
        // changes the session, not the user.
        QCOMPARE(dataUser(access).object().value("id"_L1).toString(), controlId);
        const HttpReply store = m_server.table(access, u"seller_me?select=display_name&limit=1"_s);
        QCOMPARE(store.status, 200);
        QCOMPARE(store.array().size(), 1);
        QCOMPARE(store.array().first().toObject().value("display_name"_L1).toString(),
                 u"Tienda Luna"_s);
    }

    // Signing out of the control plane also ends the data-plane session made from it, and a
    // refresh cannot bring that session back.
    void controlSignOutEndsTheExchangedSession() {
        const HttpReply signIn = m_server.signIn(m_server.demoEmail(), m_server.demoPassword());
        const QString control = signIn.object().value("access_token"_L1).toString();
        const QString hash = countrySession(control).object().value("token_hash"_L1).toString();
        const HttpReply exchanged = verify(hash);
        QCOMPARE(exchanged.status, 200);
        const QString access = exchanged.object().value("access_token"_L1).toString();
        const QString refreshToken = exchanged.object().value("refresh_token"_L1).toString();
        QCOMPARE(dataUser(access).status, 200);

        QUrl logout = m_server.controlUrl();
        logout.setPath(u"/auth/v1/logout"_s);
        QCOMPARE(m_server
                     .request("POST", logout,
                              {{"apikey", m_server.controlApiKey().toLatin1()},
                               {"Authorization", "Bearer " + control.toLatin1()}})
                     .status,
                 204);
        QCOMPARE(dataUser(access).status, 401);
        QUrl refreshUrl = data(u"/auth/v1/token"_s);
        refreshUrl.setQuery(u"grant_type=refresh_token"_s);
        const HttpReply renewed = m_server.request(
            "POST", refreshUrl,
            {{"apikey", m_server.dataApiKey().toLatin1()}, {"Content-Type", "application/json"}},
            QJsonDocument(QJsonObject{{u"refresh_token"_s, refreshToken}}).toJson());
        QCOMPARE(renewed.status, 400);
    }

    void hashIsSingleUse() {
        const QString hash = hashFor(m_server.demoEmail());
        QCOMPARE(verify(hash).status, 200);
        // The first redemption spends the hash. The same call made again gets 403 with
        // otp_expired, although no time has been added to the clock.
        const HttpReply again = verify(hash);
        QCOMPARE(again.status, 403);
        QCOMPARE(again.object().value("error_code"_L1).toString(), u"otp_expired"_s);
    }

    void badRedemptions_data() {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown hash") << u"definitely-not-issued"_s << u"magiclink"_s << 403;
        QTest::newRow("empty hash") << QString() << u"magiclink"_s << 403;
        // This hash was not issued either, yet the expected status is 400 and not 403, so an
        // unsupported type takes precedence over an unknown hash.
        QTest::newRow("other type") << u"x"_s << u"signup"_s << 400;
    }
    void badRedemptions() {
        QFETCH(QString, hash);
        QFETCH(QString, type);
        QFETCH(int, status);
        QCOMPARE(verify(hash, type).status, status);
    }

    void stepOneNeedsAValidControlPlaneToken_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no token") << u"none"_s;
        QTest::newRow("data-plane token") << u"data"_s;
        QTest::newRow("api key") << u"apikey"_s;
        QTest::newRow("signed out") << u"signedOut"_s;
    }
    void stepOneNeedsAValidControlPlaneToken() {
        QFETCH(QString, kind);
        // The row "none" matches no branch below and keeps the bearer empty.
        QString bearer;
        if (kind == "data"_L1)
            bearer = m_server.demoDataToken();
        else if (kind == "apikey"_L1)
            bearer = m_server.controlApiKey();
        else if (kind == "signedOut"_L1) {
            // The token is valid when issued, and the logout then closes its session. Presenting
            // the same string afterwards must fail, so step one has to look at the session's state
            // and not just at the token.
            bearer = m_server.controlToken(m_server.demoEmail(), m_server.demoPassword());
            QUrl u = m_server.controlUrl();
            u.setPath(u"/auth/v1/logout"_s);
            QCOMPARE(m_server
                         .request("POST", u,
                                  {{"apikey", m_server.controlApiKey().toLatin1()},
                                   {"Authorization", "Bearer " + bearer.toLatin1()}})
                         .status,
                     204);
        }
        const HttpReply r = countrySession(bearer);
        QCOMPARE(r.status, 401);
        QVERIFY(!r.object().value("message"_L1).toString().isEmpty());
    }

    void eachUserGetsTheirOwnSession() {
        // A hash redeems to the user who asked for it, whoever redeems it.
        const QString other = hashFor(DevServer::otherEmail());
        const QString access = verify(other).object().value("access_token"_L1).toString();
        // Email and store name must both be those of the second account. A session tied to the
        // demo user would show "Tienda Luna" below.
        QCOMPARE(dataUser(access).object().value("email"_L1).toString(), DevServer::otherEmail());
        QCOMPARE(m_server.table(access, u"seller_me?select=display_name"_s)
                     .array()
                     .first()
                     .toObject()
                     .value("display_name"_L1)
                     .toString(),
                 u"Bazar Andino"_s);
    }

    void controlPlaneTokenIsRefusedOnTheDataPlane() {
        const QString control =
            m_server.controlToken(m_server.demoEmail(), m_server.demoPassword());
        const HttpReply r = m_server.rpc(control, u"my_live_hold"_s);
        // The status is 401 and not 403: the token itself is not accepted here, whatever its user
        // may do. Of the body only the presence of the two keys is checked.
        QCOMPARE(r.status, 401);
        QVERIFY(r.object().contains("message"_L1));
        QVERIFY(r.object().contains("hint"_L1));
    }

    void sellersWithoutAnApprovedStoreStillExchange_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("no store") << DevServer::noStoreEmail();
        QTest::newRow("store under review") << DevServer::pendingEmail();
    }
    // The exchange depends on the account, not on its store. Without an approved store the table
    // read still succeeds with zero rows, while the studio procedure answers 403 with the hint
    // no_store, which sets this case apart from the 401 of a bad token.
    void sellersWithoutAnApprovedStoreStillExchange() {
        QFETCH(QString, email);
        const QString access = m_server.dataToken(email, m_server.demoPassword());
        QVERIFY(!access.isEmpty());
        const HttpReply store = m_server.table(access, u"seller_me?select=display_name&limit=1"_s);
        QCOMPARE(store.status, 200);
        QCOMPARE(store.array().size(), 0);
        const HttpReply refused = m_server.rpc(access, u"studio_settings"_s);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.object().value("hint"_L1).toString(), u"no_store"_s);
    }

    // Last: moves the server's clock forward.
    void hashExpiresAfterSixtySeconds() {
        // Two hashes are needed because redeeming one spends it, and a second try would then fail
        // for that reason and not for its age. At 50 seconds the first still works; 11 more make
        // 61, just past the limit of 60, and the second is refused.
        const QString fresh = hashFor(m_server.demoEmail());
        const QString stale = hashFor(m_server.demoEmail());
        QVERIFY(m_server.advanceClock(50));
        QCOMPARE(verify(fresh).status, 200);
        QVERIFY(m_server.advanceClock(11));
        QCOMPARE(verify(stale).status, 403);
    }
};

// Runs under QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevserverExchange)
#include "tst_devserver_exchange.moc"
