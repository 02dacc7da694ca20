/*
 * Checks the product functions of a DevServer: reading the catalogue, refusing bad listings, and
 * publishing, featuring, tagging and archiving. The slots share one server and the demo seller's
 * token, and the catalogue is counted before a later slot publishes to it. Results are mostly
 * confirmed by reading the catalogue again through product() instead of relying on the reply to
 * the change.
 */
#include "live_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

class TestDevserverProducts : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    QString m_token;

    // Fetches the whole catalogue on each call, so the result reflects the latest change. An id
    // that is not listed gives an empty object, which is how the archive check sees that a product
    // is gone.
    QJsonObject product(const QString& id) {
        for (const QJsonValue& p : m_server.rpc(m_token, u"studio_products"_s).array())
            if (p.toObject().value("id"_L1).toString() == id)
                return p.toObject();
        return {};
    }
    // Builds the full parameter set of an acceptable listing, so a refusal row has to vary only
    // the value under test. The two optional limits are sent as null rather than left out.
    QJsonObject listing(const QString& title, qint64 price, qint64 stock,
                        const QString& category = u"remeras"_s) {
        return {{u"p_title"_s, title},
                {u"p_description"_s, u"Algodón peinado"_s},
                {u"p_category_slug"_s, category},
                {u"p_price_minor"_s, price},
                {u"p_stock"_s, stock},
                {u"p_condition"_s, u"new"_s},
                {u"p_compare_at_minor"_s, QJsonValue()},
                {u"p_free_shipping"_s, false},
                {u"p_pickup_available"_s, true},
                {u"p_max_per_buyer"_s, QJsonValue()}};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
    }

    void catalogueRows() {
        const QJsonArray rows = m_server.rpc(m_token, u"studio_products"_s).array();
        // An exact count of the seeded listings, which holds only while this slot runs before
        // publishFeatureTagArchive adds another one.
        QCOMPARE(rows.size(), 60);
        const QJsonObject first = rows.first().toObject();
        for (const char* key : {"id", "slug", "title", "status", "moderated", "category_key",
                                "tags", "price_minor", "currency", "stock", "images", "created_at"})
            QVERIFY2(first.contains(QLatin1StringView(key)), key);
        QVERIFY(!first.value("images"_L1).toArray().isEmpty());
        // The second demo account gets its own 8 products and none of the 60 above, so the
        // catalogue is limited to the seller of the token.
        QCOMPARE(m_server
                     .rpc(m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword()),
                          u"studio_products"_s)
                     .array()
                     .size(),
                 8);
    }

    // Fragments must be written in lower case, because publishRefusals lowers the message before
    // searching it.
    void publishRefusals_data() {
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("short title") << listing(u"ab"_s, 1000, 1) << u"title needs between"_s;
        // The title is long enough; it is refused for the phone number inside it.
        QTest::newRow("contact in title")
            << listing(u"Llamá al 70012345"_s, 1000, 1) << u"contact details"_s;
        QTest::newRow("unknown category")
            << listing(u"Remera"_s, 1000, 1, u"naves"_s) << u"does not exist"_s;
        QTest::newRow("zero price") << listing(u"Remera"_s, 0, 1) << u"a price is a positive"_s;
        QTest::newRow("negative stock")
            << listing(u"Remera"_s, 1000, -1) << u"stock cannot be negative"_s;
    }
    void publishRefusals() {
        QFETCH(QJsonObject, params);
        QFETCH(QString, fragment);
        const HttpReply r = m_server.rpc(m_token, u"publish_listing"_s, params);
        QCOMPARE(r.status, 400);
        QVERIFY2(r.object().value("message"_L1).toString().toLower().contains(fragment),
                 r.body.constData());
    }

    void publishFeatureTagArchive() {
        const HttpReply r =
            m_server.rpc(m_token, u"publish_listing"_s, listing(u"Remera de prueba"_s, 12990, 4));
        QCOMPARE(r.status, 200);
        const QString id = r.array().first().toObject().value("listing_id"_L1).toString();
        QVERIFY(!id.isEmpty());
        // A published listing is not on sale at once but waits for review.
        QCOMPARE(product(id).value("status"_L1).toString(), u"pending_review"_s);
        QCOMPARE(m_server
                     .rpc(m_token, u"studio_set_featured"_s,
                          {{u"p_listing_id"_s, id}, {u"p_featured"_s, true}})
                     .status,
                 200);
        // Tags are trimmed, compared without regard to case and kept in order: " verano " becomes
        // "verano", "Verano" is then a duplicate, and "oferta" stays second.
        QCOMPARE(m_server
                     .rpc(m_token, u"studio_set_tags"_s,
                          {{u"p_listing_id"_s, id},
                           {u"p_tags"_s, QJsonArray{u" verano "_s, u"Verano"_s, u"oferta"_s}}})
                     .status,
                 200);
        const QJsonObject p = product(id);
        QCOMPARE(p.value("featured"_L1).toBool(), true);
        QCOMPARE(p.value("tags"_L1).toArray(), (QJsonArray{u"verano"_s, u"oferta"_s}));

        const QString other = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        // A listing of another seller gives 404 and not 403. The id is real, so only the ownership
        // differs.
        const HttpReply stranger =
            m_server.rpc(other, u"studio_archive_listing"_s, {{u"p_listing_id"_s, id}});
        QCOMPARE(stranger.status, 404);
        QVERIFY(stranger.object().value("message"_L1).toString().contains("not yours"_L1));

        // Uses a showable listing, since the one published above is still pending review.
        const QString shown = showableListings(m_server, m_token, 1).first();
        const QString live = schedule(m_server, m_token, {shown});
        QCOMPARE(
            m_server.rpc(m_token, u"studio_archive_listing"_s, {{u"p_listing_id"_s, shown}}).status,
            200);
        // Archiving takes the product out of the catalogue and also out of a session already
        // scheduled with it, which goes from one product to none.
        QVERIFY(product(shown).isEmpty());
        QCOMPARE(m_server.rpc(m_token, u"live_session_products"_s, session(live)).array().size(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestDevserverProducts)
#include "tst_devserver_products.moc"
