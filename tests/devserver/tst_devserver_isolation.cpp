/*
 * Sets two sellers against each other on one server: A owns a running live with a pinned product,
 * and B calls the same procedures, tables and functions with A's ids. Refusals take different
 * forms: writes answer 404, reads of a session answer 200 with no rows, and the two functions
 * answer 403. The slots share the tokens, the live and the listings prepared in initTestCase. A's
 * live has to stay up throughout, which the last slot confirms.
 */
#include "live_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

// Seller B, holding seller A's ids, can neither read nor change anything of A's.
class TestDevserverIsolation : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    // Access tokens of the two sellers. A is the demo account and owns m_liveA and m_listingA; B
    // makes the calls that must fail.
    QString m_a;
    QString m_b;
    QString m_liveA;
    QString m_listingA;
    QString m_listingB;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_a = m_server.demoDataToken();
        m_b = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        QVERIFY(!m_a.isEmpty() && !m_b.isEmpty());
        m_liveA = goLive(m_server, m_a);
        QVERIFY(!m_liveA.isEmpty());
        m_listingA = showableListings(m_server, m_a, 1).first();
        // B needs a listing of its own, so that a write to A's live can be refused for the session
        // alone.
        m_listingB = showableListings(m_server, m_b, 1).first();
        // The pin and the simulated activity come before the slots because readsAreEmpty first
        // requires that A gets rows from each of its reads.
        m_server.rpc(m_a, u"pin_live_product"_s,
                     {{u"p_session_id"_s, m_liveA}, {u"p_listing_id"_s, m_listingA}});
        m_server.simulate(20);
    }

    // Each row names a procedure and the parameters it takes. The values are filled in by the test
    // slot from the parameter names.
    void writesAreRefused_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QStringList>("keys");
        const QStringList s{u"p_session_id"_s};
        QTest::newRow("start") << u"start_live_session"_s << s;
        QTest::newRow("end") << u"end_live_session"_s << s;
        QTest::newRow("cancel") << u"cancel_live_session"_s << s;
        QTest::newRow("source") << u"set_live_broadcast_source"_s
                                << QStringList{u"p_session_id"_s, u"p_source"_s};
        QTest::newRow("pin") << u"pin_live_product"_s
                             << QStringList{u"p_session_id"_s, u"p_listing_id"_s};
        QTest::newRow("unpin") << u"unpin_live_product"_s << s;
        QTest::newRow("scene") << u"studio_set_scene"_s
                               << QStringList{u"p_session_id"_s, u"p_scene"_s};
        QTest::newRow("overlays") << u"studio_set_overlays"_s
                                  << QStringList{u"p_session_id"_s, u"p_overlays"_s};
        QTest::newRow("mix") << u"studio_set_audio_mix"_s
                             << QStringList{u"p_session_id"_s, u"p_mix"_s};
        QTest::newRow("look") << u"studio_set_video_look"_s
                              << QStringList{u"p_session_id"_s, u"p_look"_s};
        QTest::newRow("pause") << u"studio_set_pause_message"_s
                               << QStringList{u"p_session_id"_s, u"p_message"_s};
        QTest::newRow("product in live")
            << u"studio_set_live_product"_s
            << QStringList{u"p_session_id"_s, u"p_listing_id"_s, u"p_in"_s};
    }
    void writesAreRefused() {
        QFETCH(QString, function);
        QFETCH(QStringList, keys);
        // A refusal in the reply does not prove that nothing was written, so the session is read
        // before and after the call and compared.
        const QJsonObject before = m_server.liveSession(m_liveA);
        QJsonObject params;
        // Gives each parameter a well-formed value, so that the refusal is about ownership and not
        // about bad input. A key without a branch here is left out of the call, so a row with a
        // new parameter name needs a branch too.
        for (const QString& k : keys) {
            if (k == "p_session_id"_L1)
                params.insert(k, m_liveA);
            else if (k == "p_listing_id"_L1)
                params.insert(k, m_listingB);
            else if (k == "p_source"_L1)
                params.insert(k, u"desktop_camera"_s);
            else if (k == "p_scene"_L1)
                params.insert(k, u"pause"_s);
            else if (k == "p_overlays"_L1)
                params.insert(k, QJsonObject{{u"logo"_s, false}});
            else if (k == "p_mix"_L1)
                params.insert(k, QJsonObject{{u"mic_db"_s, 0.0},
                                             {u"music_db"_s, 0.0},
                                             {u"mic_muted"_s, true},
                                             {u"music_muted"_s, true}});
            else if (k == "p_look"_L1)
                params.insert(k, QJsonObject{{u"zoom"_s, 2.0},
                                             {u"x"_s, 0.0},
                                             {u"y"_s, 0.0},
                                             {u"brightness"_s, 0},
                                             {u"contrast"_s, 0},
                                             {u"saturation"_s, 0},
                                             {u"filter"_s, u"mono"_s}});
            else if (k == "p_message"_L1)
                params.insert(k, u"hackeado"_s);
            else if (k == "p_in"_L1)
                params.insert(k, true);
        }
        const HttpReply r = m_server.rpc(m_b, function, params);
        // The answer is 404 with a text saying the live was not found in the caller's own store,
        // not 403, so it does not confirm that the id belongs to somebody else.
        QCOMPARE(r.status, 404);
        QCOMPARE(r.object().value("message"_L1).toString(),
                 u"No encontramos ese vivo en tu tienda."_s);
        const QJsonObject after = m_server.liveSession(m_liveA);
        QCOMPARE(after.value("status"_L1), before.value("status"_L1));
        QCOMPARE(after.value("studio_state"_L1), before.value("studio_state"_L1));
        // Products are compared by number, while status and studio state are compared by value.
        QCOMPARE(after.value("products"_L1).toArray().size(),
                 before.value("products"_L1).toArray().size());
    }

    void readsAreEmpty_data() {
        QTest::addColumn<QString>("function");
        QTest::newRow("state") << u"live_session"_s;
        QTest::newRow("products") << u"live_session_products"_s;
        QTest::newRow("inbox") << u"live_offer_inbox"_s;
        QTest::newRow("messages") << u"live_messages"_s;
        QTest::newRow("figures") << u"studio_live_product_stats"_s;
    }
    void readsAreEmpty() {
        QFETCH(QString, function);
        // A's own read must return rows first. Without that, an empty answer to B could simply
        // mean that there was nothing to read.
        QVERIFY(!m_server.rpc(m_a, function, session(m_liveA)).array().isEmpty());
        const HttpReply r = m_server.rpc(m_b, function, session(m_liveA));
        // A foreign session is not an error for a read: B gets 200 and an empty list, unlike the
        // 404 of the writes.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().size(), 0);
    }

    void listsAndTablesHoldOnlyOwnRows() {
        for (const QJsonValue& row : m_server.rpc(m_b, u"studio_live_sessions"_s).array())
            QVERIFY(row.toObject().value("id"_L1).toString() != m_liveA);
        const QJsonArray listings = m_server.table(m_b, u"seller_listings?select=id"_s).array();
        // Needed before the loop, which would pass without checking anything if the list were
        // empty.
        QVERIFY(!listings.isEmpty());
        for (const QJsonValue& row : listings)
            QVERIFY(row.toObject().value("id"_L1).toString() != m_listingA);
        // Leaving A's listing out of the plain list is not enough. Asking for it by id must give
        // zero rows as well, so a filter cannot widen what B sees.
        QCOMPARE(
            m_server.table(m_b, u"seller_listings?select=id&id=eq."_s + m_listingA).array().size(),
            0);
        for (const QJsonValue& n : m_server.rpc(m_b, u"my_notifications"_s).array())
            QVERIFY(!n.toObject().value("type"_L1).toString().isEmpty());
        // The query names no seller, so the row returned is chosen by the token alone.
        QCOMPARE(m_server.table(m_b, u"seller_me?select=display_name"_s)
                     .array()
                     .first()
                     .toObject()
                     .value("display_name"_L1)
                     .toString(),
                 u"Bazar Andino"_s);
    }

    // The reverse of writesAreRefused: here the session is B's own, or is just being created, and
    // the listing is the foreign id.
    void othersProductsCannotBeScheduledOrAdded() {
        const HttpReply r = m_server.rpc(m_b, u"schedule_live_session"_s,
                                         {{u"p_title"_s, u"Robado"_s},
                                          {u"p_scheduled_for"_s, u"2030-01-01T00:00:00Z"_s},
                                          {u"p_listing_ids"_s, QJsonArray{m_listingA}}});
        QCOMPARE(r.status, 404);
        // A live of B's own is needed so that the session is accepted and A's listing is the only
        // reason left for the two 404 answers below.
        const QString liveB = goLive(m_server, m_b);
        QVERIFY(!liveB.isEmpty());
        QCOMPARE(m_server
                     .rpc(m_b, u"studio_set_live_product"_s,
                          {{u"p_session_id"_s, liveB},
                           {u"p_listing_id"_s, m_listingA},
                           {u"p_in"_s, true}})
                     .status,
                 404);
        QCOMPARE(m_server
                     .rpc(m_b, u"pin_live_product"_s,
                          {{u"p_session_id"_s, liveB}, {u"p_listing_id"_s, m_listingA}})
                     .status,
                 404);
        // Closes the live opened above. It also shows that the procedure refused on A's live works
        // for B on its own.
        QCOMPARE(m_server.rpc(m_b, u"end_live_session"_s, session(liveB)).status, 200);
    }

    void functionsRefuseTheStranger() {
        QCOMPARE(m_server
                     .function(m_b, u"live-token"_s,
                               {{u"session_id"_s, m_liveA}, {u"purpose"_s, u"publish"_s}})
                     .status,
                 403);
        // "AAAA" decodes to three zero bytes, which is no JPEG, yet the expected status is 403 and
        // not 400. Ownership therefore has to be decided before the image is looked at.
        QCOMPARE(m_server
                     .function(m_b, u"live-frame-check"_s,
                               {{u"session_id"_s, m_liveA},
                                {u"image"_s, u"AAAA"_s},
                                {u"mime"_s, u"image/jpeg"_s}})
                     .status,
                 403);
        // Read with A's token after B's attempts in this and the earlier slots: the live must
        // still be running.
        QCOMPARE(m_server.rpc(m_a, u"live_session"_s, session(m_liveA))
                     .array()
                     .first()
                     .toObject()
                     .value("status"_L1)
                     .toString(),
                 u"live"_s);
    }
};

QTEST_GUILESS_MAIN(TestDevserverIsolation)
#include "tst_devserver_isolation.moc"
