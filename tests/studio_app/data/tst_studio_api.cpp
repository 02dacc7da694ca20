/*
 * Checks StudioApi against a session fixture whose data plane gives canned answers. Tests that
 * reach the backend first register a route on that plane, then build a StudioApi on the fixture's
 * session and await the call. The others pass values straight to the conversions for lists, money,
 * timestamps and public URLs, and need no route. The fixture is built anew for each test function
 * and data row, so routes and recorded requests do not carry over.
 */
#include "core/api_exception.h"
#include "data/studio_api.h"
#include "session_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

class TestStudioApi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void callReturnsTheAnswer();
    void refusals_data();
    void refusals();
    void list_data();
    void list();
    void money_data();
    void money();
    void mnOfNothing();
    void timestamps_data();
    void timestamps();
    void publicUrls();
    void productsOfALargeStore_data();
    void productsOfALargeStore();

private:
    // Owns the session that each test's local StudioApi refers to. Those locals end with the test
    // function, before cleanup() destroys the fixture.
    std::unique_ptr<test::SessionFixture> m_fx;
};

void TestStudioApi::init() {
    m_fx = std::make_unique<test::SessionFixture>();
    // When this check fails, Qt Test does not run the test function, so no test works on a session
    // that did not start.
    QVERIFY(m_fx->start());
}

void TestStudioApi::cleanup() {
    m_fx.reset();
}

void TestStudioApi::callReturnsTheAnswer() {
    // The handler sends the request's own JSON body back under "echo", so one round trip shows
    // both that the arguments were sent and that the answer was returned.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_settings"), [](const FakeRequest& r) {
            return FakeResponse::json(200,
                                      QJsonObject{{QStringLiteral("echo"), r.json().toObject()}});
        });
    StudioApi api(*m_fx->session);
    const QJsonValue v =
        await(api.call(QStringLiteral("studio_settings"), {{QStringLiteral("p_limit"), 5}}));
    QCOMPARE(v.toObject()
                 .value(QStringLiteral("echo"))
                 .toObject()
                 .value(QStringLiteral("p_limit"))
                 .toInt(),
             5);
    const FakeRequest& req = m_fx->planes.data.requests().last();
    // The call must carry the user's token and the plane's key as separate headers. PostgREST
    // takes the schema for a POST from Content-Profile, so without it the function would be looked
    // up in the default schema.
    QCOMPARE(req.header("authorization"), QByteArray("Bearer data-u-ana-1"));
    QCOMPARE(req.header("apikey"), QByteArray("bo-key"));
    QCOMPARE(req.header("content-profile"), QByteArray("api"));
}

void TestStudioApi::refusals_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("hint"); // "-": none
    QTest::newRow("message and hint")
        << QByteArray(
               R"({"message":"Ya está en vivo","code":"P0001","details":null,"hint":"already_live"})")
        << QStringLiteral("Ya está en vivo") << QStringLiteral("already_live");
    QTest::newRow("no hint")
        << QByteArray(R"({"message":"No encontrado","code":"P0002","details":null,"hint":null})")
        << QStringLiteral("No encontrado") << QStringLiteral("-");
    // A body that is not JSON has no message field, so the whole text becomes the message and
    // there is no hint.
    QTest::newRow("not json") << QByteArray("upstream timeout")
                              << QStringLiteral("upstream timeout") << QStringLiteral("-");
}

void TestStudioApi::refusals() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, hint);
    // The body is captured by value because the fixture keeps the handler after this function's
    // locals are gone.
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/f"),
                            [body](const FakeRequest&) { return FakeResponse::text(400, body); });
    StudioApi api(*m_fx->session);
    try {
        await(api.call(QStringLiteral("f")));
        // Without this line a call that returned normally despite status 400 would pass the test.
        QFAIL("accepted");
    } catch (const SellerApiException& e) {
        QCOMPARE(e.message(), message);
        // An absent hint turns into "-", which keeps it distinct from a hint that is present but
        // empty.
        QCOMPARE(e.hint().value_or(QStringLiteral("-")), hint);
    }
}

void TestStudioApi::list_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("size");
    QTest::newRow("none") << QJsonValue(QJsonValue::Null) << 0;
    QTest::newRow("empty array") << QJsonValue(QJsonArray{}) << 0;
    // A single object is not wrapped into a list of one: whatever is not an array counts as no
    // rows.
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("id"), 1}}) << 0;
    QTest::newRow("number") << QJsonValue(7) << 0;
    QTest::newRow("rows") << QJsonValue(QJsonArray{QJsonObject{}, QJsonObject{}, QJsonObject{}})
                          << 3;
}

void TestStudioApi::list() {
    QFETCH(QJsonValue, value);
    QFETCH(int, size);
    QCOMPARE(StudioApi::list(value).size(), size);
}

void TestStudioApi::money_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("currency"); // empty: the plane's
    QTest::addColumn<QString>("written");
    // Amounts are in minor units. The text "12.75" loses its fraction and gives 12 units, written
    // 0,12, while the number 12.75 in the next case is rounded to 13 units, written 0,13.
    QTest::newRow("text 12.75 keeps 12")
        << QJsonValue(QStringLiteral("12.75")) << QString() << QStringLiteral("Bs. 0,12");
    QTest::newRow("number 12.75 rounds to 13")
        << QJsonValue(12.75) << QString() << QStringLiteral("Bs. 0,13");
    // A currency given with the row wins over the plane's: 1200 minor units are written as 12,00
    // with the sign for PEN.
    QTest::newRow("row currency") << QJsonValue(1200) << QStringLiteral("PEN")
                                  << QStringLiteral("S/ 12,00");
    QTest::newRow("null is zero") << QJsonValue(QJsonValue::Null) << QString()
                                  << QStringLiteral("Bs. 0");
}

void TestStudioApi::money() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, currency);
    QFETCH(QString, written);
    StudioApi api(*m_fx->session);
    // The empty column has to become nullopt, as that is what makes the plane's currency apply.
    const auto chosen = currency.isEmpty() ? std::nullopt : std::optional<QString>(currency);
    QCOMPARE(api.m(value, chosen).format(), written);
    // m() and mn() part ways on null: m() gives a zero amount, mn() gives no value.
    QCOMPARE(api.mn(value, chosen).has_value(), !value.isNull());
}

void TestStudioApi::mnOfNothing() {
    StudioApi api(*m_fx->session);
    // QJsonObject::value() returns Undefined for a missing key, so an absent field must read as no
    // amount, just like null. The zero below is a real amount and must be kept.
    QVERIFY(!api.mn(QJsonValue(QJsonValue::Undefined)));
    QCOMPARE(api.mn(QJsonValue(0))->format(), QStringLiteral("Bs. 0"));
    QCOMPARE(api.currency(), QStringLiteral("BOB"));
}

void TestStudioApi::timestamps_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QTime>("localTime");
    // The expected times hold for a local zone four hours behind UTC: 20:30 UTC is 16:30 there. In
    // the next case 20:30:00.123 at +02:00 is 18:30:00.123 UTC, so 14:30:00.123, with a space
    // accepted in place of the T.
    QTest::newRow("UTC shown in local time")
        << QJsonValue(QStringLiteral("2025-06-01T20:30:00Z")) << true << QTime(16, 30);
    QTest::newRow("offset") << QJsonValue(QStringLiteral("2025-06-01 20:30:00.123+02:00")) << true
                            << QTime(14, 30, 0, 123);
    QTest::newRow("none") << QJsonValue(QJsonValue::Null) << false << QTime();
    QTest::newRow("unparseable") << QJsonValue(QStringLiteral("mañana")) << false << QTime();
    // A number is not taken as seconds since the epoch, it counts as no timestamp.
    QTest::newRow("a number") << QJsonValue(5) << false << QTime();
}

void TestStudioApi::timestamps() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, parses);
    QFETCH(QTime, localTime);
    StudioApi api(*m_fx->session);
    const auto tn = StudioApi::tn(value);
    QCOMPARE(tn.has_value(), parses);
    const QDateTime t = api.t(value);
    // Checked before the branch, so the fallback to the clock must come in local time as well.
    QCOMPARE(t.timeSpec(), Qt::LocalTime);
    if (parses) {
        QCOMPARE(tn->time(), localTime);
        QCOMPARE(t, *tn);
    } else {
        // "Now" of the session's clock.
        QCOMPARE(t, m_fx->clock.now().toLocalTime());
    }
}

void TestStudioApi::productsOfALargeStore_data() {
    QTest::addColumn<int>("rows");
    // The two sizes must stay on either side of the limit at which building moves to a worker,
    // otherwise one of the paths is no longer tested.
    QTest::newRow("small, on the UI thread") << 3;
    QTest::newRow("large, on a worker") << 2500;
}

// The records of a store of thousands are built off the UI thread with the same result, in
// the backend's order, and a row that cannot be read still fails the read.
void TestStudioApi::productsOfALargeStore() {
    QFETCH(int, rows);
    QJsonArray reply;
    for (int i = 0; i < rows; ++i)
        reply.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                                 {QStringLiteral("title"), QStringLiteral("Producto %1").arg(i)},
                                 {QStringLiteral("price_minor"), 100 + i},
                                 {QStringLiteral("stock"), i % 7}});
    // The reply is captured by reference so that the row replaced further down shows up in the
    // second answer without a new route. It must therefore outlive both reads.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_products"),
        [&reply](const FakeRequest&) { return FakeResponse::json(200, reply); });
    StudioApi api(*m_fx->session);
    const QList<StudioProduct> products = await(api.products());
    QCOMPARE(products.size(), rows);
    // The last row shows that order and length survived. With 2500 rows it is p2499, with price
    // 2599 and stock 0, with 3 rows it is p2, with price 102 and stock 2.
    QCOMPARE(products.last().id, QStringLiteral("p%1").arg(rows - 1));
    QCOMPARE(products.last().price->amount(), BigInt(100 + rows - 1));
    QCOMPARE(products.last().stock, qint64((rows - 1) % 7));
    // A title of the wrong type fails the whole read, wherever it was built.
    QJsonObject bad = reply.last().toObject();
    // The bad row is the last one, so a read that checks only the first rows would not notice it.
    bad.insert(QStringLiteral("title"), 42);
    reply.replace(reply.size() - 1, bad);
    bool failed = false;
    try {
        await(api.products());
    } catch (...) {
        // Any exception type counts, as the test fixes only that the read fails, not how.
        failed = true;
    }
    QVERIFY(failed);
}

void TestStudioApi::publicUrls() {
    StudioApi api(*m_fx->session);
    const QString plane = m_fx->planes.data.url().toString();
    QCOMPARE(api.planeUrl(), plane);
    // The space in the file name stays a space in the result, it is not percent-encoded.
    QCOMPARE(
        api.brandImageUrl(QStringLiteral("u-ana/logo nuevo.png")),
        std::optional<QString>(
            plane +
            QStringLiteral("/storage/v1/object/public/seller-brand-public/u-ana/logo nuevo.png")));
    QCOMPARE(
        api.listingImage(QStringLiteral("u-ana/p1.jpg")),
        std::optional<QString>(
            plane + QStringLiteral("/storage/v1/object/public/listing-media-public/u-ana/p1.jpg")));
    // Without a path there is no URL at all, rather than one that ends at the bucket.
    QVERIFY(!api.listingImage(std::nullopt));
    QVERIFY(!api.brandImageUrl(std::nullopt));
    // The general form takes the bucket and path directly and returns a plain string, so unlike
    // the two above it has no "none" result.
    QCOMPARE(api.publicUrl(QStringLiteral("b"), QStringLiteral("x/y")),
             plane + QStringLiteral("/storage/v1/object/public/b/x/y"));
}

QTEST_GUILESS_MAIN(TestStudioApi)
#include "tst_studio_api.moc"
