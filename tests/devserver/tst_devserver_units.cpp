/*
 * Checks parts of the server in-process, with no HTTP: tokens, the chat filter, password hashes,
 * object paths, verdict rules and order creation. The tests share no state; the chat, path and
 * verdict ones are tables of inputs and expected results. Only the order test opens a database, a
 * throwaway SQLite file in a temporary folder. Times are passed in as arguments, so token expiry
 * does not depend on the clock.
 */
#include "auth/jwt.h"
#include "auth/passwords.h"
#include "data/chat.h"
#include "data/orders_store.h"
#include "db/schema.h"
#include "functions/frame_verdicts.h"
#include "storage/storage.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace devserver;

class TestDevserverUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void jwtChecks() {
        // Valid until, but not at, the exp value: time 1000 passes and time 2000 already counts as
        // expired.
        const QString token = jwt::sign({{u"sub"_s, u"u1"_s}, {u"exp"_s, 2000}}, "k");
        QJsonObject claims;
        QCOMPARE(jwt::verify(token, "k", 1000, &claims), jwt::Check::Ok);
        QCOMPARE(claims.value("sub"_L1).toString(), u"u1"_s);
        QCOMPARE(jwt::verify(token, "other", 1000), jwt::Check::BadSignature);
        QCOMPARE(jwt::verify(token, "k", 2000), jwt::Check::Expired);
        QString tampered = token;
        // Changes the second character after the first dot to one it surely is not: "A" becomes
        // "B", anything else becomes "A". The signature stays as it was and no longer fits.
        tampered[tampered.indexOf(u'.') + 2] =
            tampered[tampered.indexOf(u'.') + 2] == u'A' ? u'B' : u'A';
        QVERIFY(jwt::verify(tampered, "k", 1000) != jwt::Check::Ok);
        // Ends in a dot, so its signature part is missing; such a token must be refused, whatever
        // reason is given.
        const QString none = u"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1MSJ9."_s;
        QVERIFY(jwt::verify(none, "k", 1000) != jwt::Check::Ok);
        QCOMPARE(jwt::verify(u"a.b"_s, "k", 1000), jwt::Check::Malformed);
    }

    // Blocked words match whole words and phrases, whatever the case and the accents.
    void chatBlockedWords_data() {
        QTest::addColumn<QString>("text");
        // The entry as written in the blocked list, not as typed in the text, and empty when
        // nothing matches: "Pesimo   SERVICIO" gives "pésimo servicio".
        QTest::addColumn<QString>("found");
        QTest::newRow("plain") << u"sos tonto"_s << u"tonto"_s;
        QTest::newRow("capitals and accent") << u"¡TÓNTO!"_s << u"tonto"_s;
        QTest::newRow("inside a longer word") << u"tontos todos"_s << QString();
        QTest::newRow("phrase, spaces and case")
            << u"Pesimo   SERVICIO, ojo"_s << u"pésimo servicio"_s;
        QTest::newRow("half a phrase") << u"servicio pésimo"_s << QString();
    }
    void chatBlockedWords() {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QCOMPARE(chat::blockedWordIn(text, {u"tonto"_s, u"pésimo servicio"_s}), found);
    }

    // The order of the checks: contact data, blocked words and pace always; the rest only with
    // the moderation mode.
    void chatFilterOrder_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("moderation");
        QTest::addColumn<int>("recent");
        QTest::addColumn<bool>("repeated");
        QTest::addColumn<QString>("stop");
        // With 9 recent messages this row would also trip the pace check; the stop that is
        // reported shows which check comes first.
        QTest::newRow("contact before pace") << u"mi wsp"_s << true << 9 << false << u"contact"_s;
        QTest::newRow("word before pace") << u"feo"_s << false << 9 << false << u"blocked_word"_s;
        QTest::newRow("pace without mode") << u"hola"_s << false << 5 << false << u"rate"_s;
        // The limit lies between this row and the pace row above: 5 recent messages stop the next
        // one, 4 let it through.
        QTest::newRow("five is no pace") << u"hola"_s << true << 4 << false << QString();
        QTest::newRow("repeat with mode") << u"hola"_s << true << 0 << true << u"repeated"_s;
        QTest::newRow("repeat without mode") << u"hola"_s << false << 0 << true << QString();
        // Fourteen capitals (6 + 1 + 2 + 5) count as shouting although digits and an emoji stand
        // among them; the next row has 11 and passes, so the threshold lies above 11.
        QTest::newRow("capitals, digits and emoji")
            << u"OFERTA 2X1 YA MISMO 😍"_s << true << 0 << false << u"shouting"_s;
        QTest::newRow("eleven capitals") << u"OFERTA DOSXY"_s << true << 0 << false << QString();
    }
    void chatFilterOrder() {
        QFETCH(QString, body);
        QFETCH(bool, moderation);
        QFETCH(int, recent);
        QFETCH(bool, repeated);
        QFETCH(QString, stop);
        chat::FilterInput in;
        in.body = body;
        in.moderation = moderation;
        in.blockedWords = {u"feo"_s};
        in.recentMessages = recent;
        in.repeated = repeated;
        QCOMPARE(chat::stopName(chat::filter(in)), stop);
    }

    // An encoded argon2 hash carries its own salt and parameters, so verify() needs nothing but
    // the hash and the password.
    void passwordHashes() {
        const QString hash = passwords::hash(u"contraseña-1"_s);
        QVERIFY(hash.startsWith("$argon2id$"_L1));
        QVERIFY(passwords::verify(hash, u"contraseña-1"_s));
        QVERIFY(!passwords::verify(hash, u"contraseña-2"_s));
        // A stored value that is no hash has to give false, not an exception.
        QVERIFY(!passwords::verify(u"not a hash"_s, u"x"_s));
    }

    // validPath() sees only the path, so it judges the form and not whose folder it is; ownership
    // is a separate check that answers 403 over HTTP.
    void objectPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("valid");
        QTest::newRow("file in folder") << u"u1/logo-1.png"_s << true;
        QTest::newRow("nested") << u"u1/l1/abc.jpg"_s << true;
        QTest::newRow("dot-dot") << u"u1/../u2/x.png"_s << false;
        QTest::newRow("dot") << u"u1/./x.png"_s << false;
        QTest::newRow("absolute") << u"/u1/x.png"_s << false;
        QTest::newRow("empty segment") << u"u1//x.png"_s << false;
        QTest::newRow("backslash") << u"u1\\x.png"_s << false;
        QTest::newRow("newline") << u"u1/x\n.png"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("too long") << QString(u"u1/"_s + QString(600, u'a')) << false;
    }
    void objectPaths() {
        QFETCH(QString, path);
        QFETCH(bool, valid);
        QCOMPARE(Storage::validPath(path), valid);
    }

    // A rule is an action, then a type and a number of seconds where they apply, split by colons:
    // "warned:phone:20" gives action "warned" and 20 grace seconds. A warning needs its type,
    // while "paused" stands alone.
    void verdictRules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("grace");
        QTest::newRow("none") << u"none"_s << true << u"none"_s << 0;
        QTest::newRow("warned") << u"warned:phone:20"_s << true << u"warned"_s << 20;
        QTest::newRow("ended") << u"ended:email"_s << true << u"ended"_s << 0;
        QTest::newRow("paused") << u"paused"_s << true << u"paused"_s << 0;
        QTest::newRow("warned without type") << u"warned"_s << false << QString() << 0;
        QTest::newRow("unknown") << u"explode"_s << false << QString() << 0;
        QTest::newRow("bad grace") << u"grace:phone:soon"_s << false << QString() << 0;
    }
    void verdictRules() {
        QFETCH(QString, rule);
        QFETCH(bool, valid);
        QFETCH(QString, action);
        QFETCH(int, grace);
        QJsonObject v;
        QCOMPARE(FrameVerdicts::parseRule(rule, &v), valid);
        if (valid) {
            QCOMPARE(v.value("action"_L1).toString(), action);
            // toInt() gives 0 for a missing key, so an expected 0 also covers a rule without a
            // grace.
            QCOMPARE(v.value("grace_seconds"_L1).toInt(), grace);
        }
    }

    void ordersCountUpPerStoreAndOfferOnce() {
        // Declared before the database so that it is destroyed after it, and the folder is not
        // deleted while the database object still lives.
        QTemporaryDir dir;
        Database db;
        QString error;
        QVERIFY2(db.open(dir.filePath(u"d.sqlite"_s), &error), qPrintable(error));
        migrate(db);
        const qint64 now = 1'700'000'000'000;
        db.exec(
            "INSERT INTO users (id, email, password_hash, created_at) VALUES ('u', 'a@b', 'x', 0)");
        for (const char* store : {"s1", "s2"})
            db.exec("INSERT INTO stores (id, owner_id, market, slug, status, created_at) "
                    "VALUES (?, 'u', ?, ?, 'approved', 0)",
                    {QString::fromLatin1(store), QString::fromLatin1(store),
                     QString::fromLatin1(store)});

        NewOrder order;
        order.storeId = u"s1"_s;
        order.buyerId = u"b1"_s;
        order.currency = u"BOB"_s;
        order.shippingMinor = 1500;
        order.offerId = u"offer-1"_s;
        // Two at 4990 and one at 2000 make the subtotal 11980; the shipping of 1500 brings the
        // total to 13480.
        order.items = {{u"l1"_s, {}, u"Remera"_s, {}, 2, 4990, {}},
                       {u"l2"_s, {}, u"Gorra"_s, {}, 1, 2000, {}}};
        const QString first = createOrder(db, order, now);
        QVERIFY_THROWS_EXCEPTION(DbError, createOrder(db, order, now));

        // The offer has to be cleared or this order would throw as well. Its number, 1001, also
        // shows that the failed attempt used none up; the other store starts its own count at
        // 1000.
        order.offerId.clear();
        const QString second = createOrder(db, order, now + 1);
        order.storeId = u"s2"_s;
        const QString other = createOrder(db, order, now + 2);

        const Row row = db.one(
            "SELECT number, subtotal_minor, total_minor, status FROM orders WHERE id = ?", {first});
        QCOMPARE(row.value(u"number"_s).toString(), u"1000"_s);
        QCOMPARE(row.value(u"subtotal_minor"_s).toLongLong(), 11980);
        QCOMPARE(row.value(u"total_minor"_s).toLongLong(), 13480);
        QCOMPARE(db.scalar("SELECT number FROM orders WHERE id = ?", {second}).toString(),
                 u"1001"_s);
        QCOMPARE(db.scalar("SELECT number FROM orders WHERE id = ?", {other}).toString(),
                 u"1000"_s);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM order_items WHERE order_id = ?", {first}).toInt(),
                 2);

        // createOrder() already wrote the first history step, pending_payment, so one move makes
        // two. The move must update both the order row and the history.
        moveOrder(db, first, u"paid"_s, now + 10);
        const QList<Row> steps = db.select(
            "SELECT to_status, at FROM order_history WHERE order_id = ? ORDER BY seq", {first});
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps.at(0).value(u"to_status"_s).toString(), u"pending_payment"_s);
        QCOMPARE(steps.at(1).value(u"to_status"_s).toString(), u"paid"_s);
        QCOMPARE(db.scalar("SELECT status FROM orders WHERE id = ?", {first}).toString(),
                 u"paid"_s);
    }
};

QTEST_GUILESS_MAIN(TestDevserverUnits)
#include "tst_devserver_units.moc"
