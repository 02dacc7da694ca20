/*
 * Writes a seller, a store, a listing and a scheduled session, restarts the same DevServer object
 * and checks that all of it can be read back through the RPC and table calls. The demo listings
 * are counted before and after, so data seeded a second time would show as a changed count.
 */
#include "live_helpers.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;

class TestDevserverPersistence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dataSurvivesARestart() {
        DevServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(QFileInfo::exists(server.dataDir() + u"/devserver.sqlite3"_s));
        const QString email = u"persiste@zolvo.localhost"_s;
        QVERIFY(!server.createSeller(email, u"clave-123"_s).isEmpty());
        QVERIFY(!server.createStore(email, u"Tienda Persistente"_s).isEmpty());
        const QString listing = server.createListing(email, u"Gorro de lana"_s);
        QString token = server.dataToken(email, u"clave-123"_s);
        const QString live = schedule(server, token, {listing});
        QVERIFY(!live.isEmpty());
        const qsizetype demoListings =
            server.table(server.demoDataToken(), u"seller_listings?select=id"_s).array().size();
        QCOMPARE(demoListings, 60);
        const QUrl oldControl = server.controlUrl();

        QVERIFY2(server.restart(), qPrintable(server.errorString()));
        // Signing in again with the same password shows that the account itself was kept, and
        // gives a token issued after the restart for the calls below.
        token = server.dataToken(email, u"clave-123"_s);
        QVERIFY(!token.isEmpty());
        const QJsonArray sessions = server.rpc(token, u"studio_live_sessions"_s).array();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first().toObject().value("id"_L1).toString(), live);
        // The link between the session and its product must survive too, not just the session row.
        QCOMPARE(server.rpc(token, u"live_session_products"_s, session(live)).array().size(), 1);
        // The demo seed runs once per data folder.
        QCOMPARE(
            server.table(server.demoDataToken(), u"seller_listings?select=id"_s).array().size(),
            demoListings);
        QVERIFY(server.controlUrl().isValid());
        Q_UNUSED(oldControl);
    }
};

QTEST_GUILESS_MAIN(TestDevserverPersistence)
#include "tst_devserver_persistence.moc"
