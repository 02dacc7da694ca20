/*
 * Checks LiveApi against the fake data server of a SessionFixture: which request each operation
 * sends, how replies become values, and which failures throw or give an empty result. Most tests
 * set a canned reply with answerRpc() or a route, await one LiveApi call, then compare the result
 * and often the recorded request, which lastRpc() finds by name. The server, the session and the
 * API are rebuilt around every test and every data row, so no route or request carries over. The
 * reply has to be set before the call that should receive it.
 */
#include "core/api_exception.h"
#include "hosted/errors.h"
#include "live/live_api.h"
#include "session_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;
using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

// Builds one reply row or parameter object. A key given twice keeps the last value, because
// insert() replaces.
QJsonObject row(std::initializer_list<std::pair<QString, QJsonValue>> fields) {
    QJsonObject o;
    for (const auto& [k, v] : fields) {
        o.insert(k, v);
    }
    return o;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which QtTest then runs
// once per row, with init() and cleanup() around each run.
class TestLiveApi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void scheduleNow();
    void scheduleNowNeedsATextId();
    void simpleCalls_data();
    void simpleCalls();
    void state();
    void productsKeepTheFirstRowOfEachListing();
    void inbox();
    void wrongTypeFailsTheRead();
    void messages();
    void rules();
    void holdReason_data();
    void holdReason();
    void refusalsCarryMessageAndHint_data();
    void refusalsCarryMessageAndHint();
    void storeName_data();
    void storeName();
    void storeNameRefusalHasNoHint();
    void showableListings();
    void publishGrant_data();
    void publishGrant();
    void publishGrantRequest();
    void functionsWithoutTokenSendTheApiKey();
    void checkFrame_data();
    void checkFrame();
    void checkFrameTimeLimit();
    void verdictTexts_data();
    void verdictTexts();

private:
    void answerRpc(const QString& name, FakeResponse response);
    const FakeRequest& lastRpc(const QString& name) const;
    // Declared before m_api so that it is destroyed after it, since the API is built on the
    // session held here.
    std::unique_ptr<test::SessionFixture> m_fx;
    std::unique_ptr<LiveApi> m_api;
};

void TestLiveApi::init() {
    m_fx = std::make_unique<test::SessionFixture>();
    QVERIFY(m_fx->start());
    LiveApi::Options options;
    // Kept short so that the time limit test ends quickly. The other frame checks must also be
    // answered within it.
    options.frameCheckTimeout = 300ms;
    m_api = std::make_unique<LiveApi>(*m_fx->session, options);
}

// The API goes first because it was constructed from the fixture's session.
void TestLiveApi::cleanup() {
    m_api.reset();
    m_fx.reset();
}

// The handler keeps its own copy of the response and gives it to every matching request. Tests
// call this again with the same name to change the answer halfway, as state() and rules() do.
void TestLiveApi::answerRpc(const QString& name, FakeResponse response) {
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/") + name,
                            [response](const FakeRequest&) { return response; });
}

// Searches from the newest request back, so after several calls to one function the latest is
// found. The result is a reference and not a copy, so read it before sending more requests.
const FakeRequest& TestLiveApi::lastRpc(const QString& name) const {
    const auto& reqs = m_fx->planes.data.requests();
    for (auto it = reqs.crbegin(); it != reqs.crend(); ++it) {
        if (it->path == QStringLiteral("/rest/v1/rpc/") + name) {
            return *it;
        }
    }
    // Static so that the returned reference outlives the call. When nothing matches, the caller's
    // comparisons then fail on an empty request.
    static FakeRequest none;
    return none;
}

void TestLiveApi::scheduleNow() {
    // This function answers with a bare JSON string, not with rows as the reads do.
    answerRpc(QStringLiteral("schedule_live_session"),
              FakeResponse::json(200, QStringLiteral("s-1")));
    const QString id = await(m_api->scheduleNow(QStringLiteral("Ofertas de hoy"),
                                                {QStringLiteral("l1"), QStringLiteral("l2")}));
    QCOMPARE(id, QStringLiteral("s-1"));
    const QJsonObject params = lastRpc(QStringLiteral("schedule_live_session")).json().toObject();
    QCOMPARE(params.value(QStringLiteral("p_title")).toString(), QStringLiteral("Ofertas de hoy"));
    QCOMPARE(params.value(QStringLiteral("p_listing_ids")).toArray(),
             (QJsonArray{QStringLiteral("l1"), QStringLiteral("l2")}));
    // The caller passes no time. An exact match is possible only because the session takes the
    // time from a fixed clock, and the value is sent as UTC with milliseconds.
    QCOMPARE(params.value(QStringLiteral("p_scheduled_for")).toString(),
             QStringLiteral("2025-01-01T12:00:00.000Z"));
    QCOMPARE(lastRpc(QStringLiteral("schedule_live_session")).header("authorization"),
             QByteArray("Bearer data-u-ana-1"));
}

// The number 42 is valid JSON but not text, so the call must throw instead of returning "42".
// Message ids are treated differently: messages() accepts a number.
void TestLiveApi::scheduleNowNeedsATextId() {
    answerRpc(QStringLiteral("schedule_live_session"), FakeResponse::json(200, 42));
    QVERIFY_THROWS_EXCEPTION(hosted::ReplyError,
                             await(m_api->scheduleNow(QStringLiteral("t"), {})));
}

void TestLiveApi::simpleCalls_data() {
    // Selects the call in the switch of simpleCalls(), so the numbers here and the cases there
    // must stay in step. A new operation needs both a row and a case.
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("rpc");
    QTest::addColumn<QJsonObject>("params");
    const QString s = QStringLiteral("s-9");
    // The source is not an argument of useDesktopCamera(); the call itself supplies
    // "desktop_camera".
    QTest::newRow("useDesktopCamera")
        << 0 << QStringLiteral("set_live_broadcast_source")
        << row({{QStringLiteral("p_session_id"), s},
                {QStringLiteral("p_source"), QStringLiteral("desktop_camera")}});
    QTest::newRow("goOnAir") << 1 << QStringLiteral("start_live_session")
                             << row({{QStringLiteral("p_session_id"), s}});
    QTest::newRow("end") << 2 << QStringLiteral("end_live_session")
                         << row({{QStringLiteral("p_session_id"), s}});
    QTest::newRow("cancel") << 3 << QStringLiteral("cancel_live_session")
                            << row({{QStringLiteral("p_session_id"), s}});
    QTest::newRow("pin") << 4 << QStringLiteral("pin_live_product")
                         << row({{QStringLiteral("p_session_id"), s},
                                 {QStringLiteral("p_listing_id"), QStringLiteral("l7")}});
    // Only the session is sent, so the caller does not have to know which listing is pinned.
    QTest::newRow("unpin") << 5 << QStringLiteral("unpin_live_product")
                           << row({{QStringLiteral("p_session_id"), s}});
    // Acceptance is tied to a rules version and carries no session id.
    QTest::newRow("acceptRules") << 6 << QStringLiteral("accept_live_rules")
                                 << row({{QStringLiteral("p_version"), QStringLiteral("2025-02")}});
}

void TestLiveApi::simpleCalls() {
    QFETCH(int, op);
    QFETCH(QString, rpc);
    QFETCH(QJsonObject, params);
    // These operations return nothing to check, so a JSON null is enough of an answer and must not
    // count as a decoding error.
    answerRpc(rpc, FakeResponse::json(200, QJsonValue()));
    const QString s = QStringLiteral("s-9");
    switch (op) {
    case 0:
        await(m_api->useDesktopCamera(s));
        break;
    case 1:
        await(m_api->goOnAir(s));
        break;
    case 2:
        await(m_api->end(s));
        break;
    case 3:
        await(m_api->cancel(s));
        break;
    case 4:
        await(m_api->pin(s, QStringLiteral("l7")));
        break;
    case 5:
        await(m_api->unpin(s));
        break;
    // Takes op 6, and would also take any number added to the table without a case of its own.
    default:
        await(m_api->acceptRules(QStringLiteral("2025-02")));
    }
    const FakeRequest& req = lastRpc(rpc);
    // Compares the whole object, so an extra parameter fails the test just as a missing or
    // misspelled one does.
    QCOMPARE(req.json().toObject(), params);
    // PostgREST reads the schema of a POST from this header. Reads with GET name it in
    // accept-profile, as storeName() checks.
    QCOMPARE(req.header("content-profile"), QByteArray("api"));
}

void TestLiveApi::state() {
    // No row means there is no such session to report, and the result is nullopt instead of an
    // error.
    answerRpc(QStringLiteral("live_session"), FakeResponse::json(200, QJsonArray{}));
    QVERIFY(!await(m_api->state(QStringLiteral("s"))).has_value());
    answerRpc(
        QStringLiteral("live_session"),
        FakeResponse::json(200, QJsonArray{row({{QStringLiteral("status"), QStringLiteral("live")},
                                                {QStringLiteral("viewer_count"), 12.9},
                                                {QStringLiteral("accept_offers"), true},
                                                {QStringLiteral("started_at"),
                                                 QStringLiteral("2025-01-01T12:00:00Z")}})}));
    const auto s = await(m_api->state(QStringLiteral("s")));
    QCOMPARE(s->status, std::optional<QString>(QStringLiteral("live")));
    // The fraction is cut, not rounded: 12.9 gives 12.
    QCOMPARE(s->viewerCount, qint64(12));
    QCOMPARE(s->acceptOffers, std::optional<bool>(true));
    QCOMPARE(s->startedAt->time(), QTime(8, 0)); // La Paz, UTC-4
    // An empty row is still a row, so a state comes back. Its count falls to 0, while the other
    // fields stay unset so that callers can tell "unknown" from a real value.
    answerRpc(QStringLiteral("live_session"), FakeResponse::json(200, QJsonArray{QJsonObject{}}));
    const auto empty = await(m_api->state(QStringLiteral("s")));
    QCOMPARE(empty->viewerCount, qint64(0));
    QVERIFY(!empty->status && !empty->acceptOffers && !empty->startedAt);
}

// The rows arrive as b, a, b. The second b, titled "Otro", is dropped, and the result keeps the
// order of first appearance: b, then a.
void TestLiveApi::productsKeepTheFirstRowOfEachListing() {
    answerRpc(
        QStringLiteral("live_session_products"),
        FakeResponse::json(200, QJsonArray{
                                    row({{QStringLiteral("listing_id"), QStringLiteral("b")},
                                         {QStringLiteral("title"), QStringLiteral("Bolso")},
                                         {QStringLiteral("price_text"), QStringLiteral("15000.00")},
                                         {QStringLiteral("available"), 3.7},
                                         {QStringLiteral("pinned"), true}}),
                                    row({{QStringLiteral("listing_id"), QStringLiteral("a")},
                                         {QStringLiteral("price_text"), QStringLiteral("990")},
                                         {QStringLiteral("currency"), QStringLiteral("USD")}}),
                                    row({{QStringLiteral("listing_id"), QStringLiteral("b")},
                                         {QStringLiteral("title"), QStringLiteral("Otro")}}),
                                }));
    const auto products = await(m_api->products(QStringLiteral("s")));
    QCOMPARE(products.size(), 2);
    QCOMPARE(products[0].listingId, QStringLiteral("b"));
    QCOMPARE(products[0].title, QStringLiteral("Bolso"));
    // The text counts hundredths, so "15000.00" is 15000 minor units and shows as 150. The row
    // names no currency, and the price then falls back to bolivianos.
    QCOMPARE(products[0].price.format(), QStringLiteral("Bs. 150"));
    // Cut like the viewer count: 3.7 gives 3.
    QCOMPARE(products[0].available, qint64(3));
    QVERIFY(products[0].pinned);
    QCOMPARE(products[1].listingId, QStringLiteral("a"));
    // A missing title gives an empty string here, while inbox() leaves a missing title unset.
    QCOMPARE(products[1].title, QString());
    // 990 is kept as minor units, and the currency of the row replaces the default.
    QCOMPARE(products[1].price, Money(BigInt(990), QStringLiteral("USD")));
    QVERIFY(!products[1].pinned);
}

// The first offer leaves out most fields to show the defaults, and the second fills them in.
// Amounts come as text in minor units, as they do for products.
void TestLiveApi::inbox() {
    answerRpc(
        QStringLiteral("live_offer_inbox"),
        FakeResponse::json(200, QJsonArray{
                                    row({{QStringLiteral("offer_id"), QStringLiteral("o1")},
                                         {QStringLiteral("listed_text"), QStringLiteral("10000")},
                                         {QStringLiteral("offer_text"), QStringLiteral("8000")},
                                         {QStringLiteral("counter_text"), QJsonValue::Null},
                                         {QStringLiteral("discount_percent"), 12.5},
                                         {QStringLiteral("quantity"), 2}}),
                                    row({{QStringLiteral("offer_id"), QStringLiteral("o2")},
                                         {QStringLiteral("title"), QStringLiteral("Gorra")},
                                         {QStringLiteral("listed_text"), QStringLiteral("5000")},
                                         {QStringLiteral("offer_text"), QStringLiteral("4000")},
                                         {QStringLiteral("counter_text"), QStringLiteral("4500")},
                                         {QStringLiteral("clears_floor"), false},
                                         {QStringLiteral("waiting_seconds"), 31.9},
                                         {QStringLiteral("attempt_no"), 2},
                                         {QStringLiteral("status"), QStringLiteral("countered")}}),
                                }));
    const auto offers = await(m_api->inbox(QStringLiteral("s")));
    QCOMPARE(offers.size(), 2);
    // The row has no status, and a missing one counts as pending. The second offer says
    // "countered" and so is not pending.
    QCOMPARE(offers[0].status, QStringLiteral("pending"));
    QVERIFY(offers[0].isPending());
    // A JSON null in the counter and a missing title both end up as unset.
    QVERIFY(!offers[0].counter);
    QVERIFY(!offers[0].title);
    // The percentage is rounded, so 12.5 gives 13. Other numbers, such as the 31.9 waiting seconds
    // below, are cut to 31.
    QCOMPARE(offers[0].discountPercent, std::optional<qint64>(13));
    QCOMPARE(offers[0].quantity, std::optional<qint64>(2));
    QCOMPARE(offers[0].offer.format(), QStringLiteral("Bs. 80"));
    QCOMPARE(offers[1].counter->format(), QStringLiteral("Bs. 45"));
    QCOMPARE(offers[1].waitingSeconds, std::optional<qint64>(31));
    // The field is optional, so a false sent by the server has to stay distinct from no answer at
    // all.
    QCOMPARE(offers[1].clearsFloor, std::optional<bool>(false));
    QCOMPARE(offers[1].attemptNo, std::optional<qint64>(2));
    QVERIFY(!offers[1].isPending());
}

// One bad field fails the whole read, and the row is not skipped. First a title holds a number,
// then a product lacks its listing id, which has no default.
void TestLiveApi::wrongTypeFailsTheRead() {
    answerRpc(
        QStringLiteral("live_offer_inbox"),
        FakeResponse::json(200, QJsonArray{row({{QStringLiteral("offer_id"), QStringLiteral("o1")},
                                                {QStringLiteral("title"), 5}})}));
    QVERIFY_THROWS_EXCEPTION(hosted::ReplyError, await(m_api->inbox(QStringLiteral("s"))));
    answerRpc(QStringLiteral("live_session_products"),
              FakeResponse::json(200, QJsonArray{QJsonObject{}}));
    QVERIFY_THROWS_EXCEPTION(hosted::ReplyError, await(m_api->products(QStringLiteral("s"))));
    // A reply that should be rows and is not counts as no rows.
    answerRpc(QStringLiteral("live_session_products"), FakeResponse::json(200, QJsonObject{}));
    QVERIFY(await(m_api->products(QStringLiteral("s"))).isEmpty());
}

void TestLiveApi::messages() {
    answerRpc(QStringLiteral("live_messages"),
              FakeResponse::json(
                  200, QJsonArray{row({{QStringLiteral("id"), 1234},
                                       {QStringLiteral("author_name"), QStringLiteral("Ana")},
                                       {QStringLiteral("is_seller"), true},
                                       {QStringLiteral("body"), QStringLiteral("¡Hola!")}}),
                                  row({{QStringLiteral("id"), QStringLiteral("m-2")}})}));
    const auto msgs = await(m_api->messages(QStringLiteral("s")));
    QCOMPARE(msgs.size(), 2);
    // Ids may come as numbers or as text, and both become text: 1234 turns into "1234", and "m-2"
    // stays as it is.
    QCOMPARE(msgs[0].id, QStringLiteral("1234"));
    QVERIFY(msgs[0].isSeller);
    QCOMPARE(msgs[0].body, QStringLiteral("¡Hola!"));
    // The second row has only an id. The author becomes an empty string and the seller flag false,
    // so a sparse message does not fail the list.
    QCOMPARE(msgs[1].authorName, QString());
    QVERIFY(!msgs[1].isSeller);
    // The caller gives no limit, so 40 is what messages() asks for by default.
    QCOMPARE(lastRpc(QStringLiteral("live_messages"))
                 .json()
                 .toObject()
                 .value(QStringLiteral("p_limit"))
                 .toInt(),
             40);
}

void TestLiveApi::rules() {
    // A null reply is not an array of rows, so it counts as no rules and does not throw.
    answerRpc(QStringLiteral("live_rules"), FakeResponse::json(200, QJsonValue()));
    QVERIFY(!await(m_api->rules()).has_value());
    answerRpc(
        QStringLiteral("live_rules"),
        FakeResponse::json(
            200, QJsonArray{row(
                     {{QStringLiteral("version"), QStringLiteral("v3")},
                      {QStringLiteral("title"), QStringLiteral("Reglas de los vivos")},
                      {QStringLiteral("accepted"), QStringLiteral("true")},
                      {QStringLiteral("sections"),
                       QJsonArray{row({{QStringLiteral("title"), QStringLiteral("Sí")},
                                       {QStringLiteral("tone"), QStringLiteral("ok")},
                                       {QStringLiteral("items"), QJsonArray{QStringLiteral("a")}}}),
                                  QJsonObject{}}}})}));
    const auto r = await(m_api->rules());
    QCOMPARE(r->version, QStringLiteral("v3"));
    QVERIFY(!r->accepted); // only exactly true counts
    QCOMPARE(r->sections.size(), 2);
    QCOMPARE(r->sections[0].items, QStringList{QStringLiteral("a")});
    // The second section is an empty object. It is kept, with "info" as its tone and an empty list
    // of items.
    QCOMPARE(r->sections[1].tone, QStringLiteral("info"));
    QVERIFY(r->sections[1].items.isEmpty());
}

// A reason counts only while on_hold is exactly true. With false, the reason is ignored even if
// the row has one, and the text "true" is not accepted as a flag either.
void TestLiveApi::holdReason_data() {
    QTest::addColumn<QJsonValue>("reply");
    QTest::addColumn<QString>("reason"); // empty: none
    QTest::newRow("no rows") << QJsonValue(QJsonArray{}) << QString();
    QTest::newRow("not on hold, reason set")
        << QJsonValue(QJsonArray{row({{QStringLiteral("on_hold"), false},
                                      {QStringLiteral("reason"), QStringLiteral("x")}})})
        << QString();
    QTest::newRow("on hold") << QJsonValue(QJsonArray{row({{QStringLiteral("on_hold"), true},
                                                           {QStringLiteral("reason"),
                                                            QStringLiteral("Pagos pendientes")}})})
                             << QStringLiteral("Pagos pendientes");
    QTest::newRow("on hold as text")
        << QJsonValue(QJsonArray{row({{QStringLiteral("on_hold"), QStringLiteral("true")},
                                      {QStringLiteral("reason"), QStringLiteral("x")}})})
        << QString();
}

void TestLiveApi::holdReason() {
    QFETCH(QJsonValue, reply);
    QFETCH(QString, reason);
    answerRpc(QStringLiteral("my_live_hold"), FakeResponse::json(200, reply));
    // An absent reason is compared as an empty string, which is how the table writes "none".
    QCOMPARE(await(m_api->holdReason()).value_or(QString()), reason);
}

void TestLiveApi::refusalsCarryMessageAndHint_data() {
    QTest::addColumn<QJsonValue>("hint");
    // The hint is a short code next to the message, which gives the caller something to test
    // without comparing display text.
    QTest::newRow("hint") << QJsonValue(QStringLiteral("live_rules_not_accepted"));
    // JSON null must leave the hint unset, not turn it into an empty string.
    QTest::newRow("null hint") << QJsonValue(QJsonValue::Null);
}

// A refused RPC is turned into a SellerApiException that carries the server's own message. P0001
// is the code PostgreSQL gives to an exception raised by a database function.
void TestLiveApi::refusalsCarryMessageAndHint() {
    QFETCH(QJsonValue, hint);
    answerRpc(QStringLiteral("start_live_session"),
              FakeResponse::json(400, row({{QStringLiteral("message"),
                                            QStringLiteral("Aceptá las reglas primero.")},
                                           {QStringLiteral("code"), QStringLiteral("P0001")},
                                           {QStringLiteral("details"), QJsonValue::Null},
                                           {QStringLiteral("hint"), hint}})));
    // A try block is used because the fields of the exception are checked, not just its type.
    try {
        await(m_api->goOnAir(QStringLiteral("s")));
        QFAIL("accepted");
    } catch (const SellerApiException& e) {
        QCOMPARE(e.message(), QStringLiteral("Aceptá las reglas primero."));
        // The text form is the bare message, with no type name or code added.
        QCOMPARE(e.toString(), e.message());
        QCOMPARE(e.hint().has_value(), hint.isString());
        if (hint.isString()) {
            QCOMPARE(*e.hint(), hint.toString());
        }
    }
}

// Keeps two cases apart: no row at all gives nullopt, while a row whose name is null gives a
// present but empty name.
void TestLiveApi::storeName_data() {
    QTest::addColumn<QJsonValue>("rows");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("name");
    QTest::newRow("no row") << QJsonValue(QJsonArray{}) << false << QString();
    QTest::newRow("name") << QJsonValue(QJsonArray{row(
                                 {{QStringLiteral("display_name"), QStringLiteral("Tienda Ana")}})})
                          << true << QStringLiteral("Tienda Ana");
    QTest::newRow("null name") << QJsonValue(QJsonArray{
                                      row({{QStringLiteral("display_name"), QJsonValue::Null}})})
                               << true << QString();
}

void TestLiveApi::storeName() {
    QFETCH(QJsonValue, rows);
    QFETCH(bool, present);
    QFETCH(QString, name);
    m_fx->planes.data.route("GET", QStringLiteral("/rest/v1/seller_me"),
                            [rows](const FakeRequest&) { return FakeResponse::json(200, rows); });
    const auto result = await(m_api->storeName());
    // Checked on its own because value_or() below would make a missing row and an empty name look
    // the same.
    QCOMPARE(result.has_value(), present);
    QCOMPARE(result.value_or(QString()), name);
    // The newest request is the one from the call just awaited, whatever the fixture sent before
    // it.
    const FakeRequest& req = m_fx->planes.data.requests().last();
    QCOMPARE(req.query.queryItemValue(QStringLiteral("select")), QStringLiteral("display_name"));
    QCOMPARE(req.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("1"));
    QCOMPARE(req.header("accept-profile"), QByteArray("api"));
    QCOMPARE(req.header("authorization"), QByteArray("Bearer data-u-ana-1"));
}

// The reply does contain a hint, yet the exception must have none. A refused table read passes on
// only the message, unlike a refused RPC.
void TestLiveApi::storeNameRefusalHasNoHint() {
    m_fx->planes.data.route("GET", QStringLiteral("/rest/v1/seller_me"), [](const FakeRequest&) {
        return FakeResponse::json(401,
                                  row({{QStringLiteral("message"), QStringLiteral("JWT expired")},
                                       {QStringLiteral("hint"), QStringLiteral("renew")}}));
    });
    try {
        await(m_api->storeName());
        QFAIL("accepted");
    } catch (const SellerApiException& e) {
        QCOMPARE(e.message(), QStringLiteral("JWT expired"));
        QVERIFY(!e.hint());
    }
}

void TestLiveApi::showableListings() {
    m_fx->planes.data.route(
        "GET", QStringLiteral("/rest/v1/seller_listings"), [](const FakeRequest&) {
            return FakeResponse::json(
                200, QJsonArray{row({{QStringLiteral("id"), QStringLiteral("l1")},
                                     {QStringLiteral("title"), QStringLiteral("Campera")},
                                     {QStringLiteral("price_minor"), 25000}}),
                                row({{QStringLiteral("id"), QStringLiteral("l2")},
                                     {QStringLiteral("price_minor"), QJsonValue::Null}})});
        });
    const auto listings = await(m_api->showableListings());
    // Neither row has a status or a moderation date, yet both are returned. The filtering is left
    // to the server through the query checked below.
    QCOMPARE(listings.size(), 2);
    QCOMPARE(listings[0].price->format(), QStringLiteral("Bs. 250"));
    // A null price leaves the field unset, so the listing stays in the list without an amount.
    QVERIFY(!listings[1].price);
    const FakeRequest& req = m_fx->planes.data.requests().last();
    QCOMPARE(req.query.queryItemValue(QStringLiteral("select")),
             QStringLiteral("id,title,status,moderation_passed_at,price_minor,currency"));
    // Together with the next filter this asks for active listings that have passed moderation. The
    // operators are part of the value, as PostgREST expects.
    QCOMPARE(req.query.queryItemValue(QStringLiteral("status")), QStringLiteral("eq.active"));
    QCOMPARE(req.query.queryItemValue(QStringLiteral("moderation_passed_at")),
             QStringLiteral("not.is.null"));
    // The most recently updated come first, and rows without a date go to the end instead of the
    // top.
    QCOMPARE(req.query.queryItemValue(QStringLiteral("order")),
             QStringLiteral("updated_at.desc.nullslast"));
}

void TestLiveApi::publishGrant_data() {
    QTest::addColumn<int>("status");
    // Raw bytes, so that a row decides exactly what the server sends.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error"); // empty: a grant
    QTest::newRow("broadcaster")
        << 200
        << QByteArray(R"({"role":"broadcaster","server_url":"ws://127.0.0.1:7880","token":"lk"})")
        << QString();
    // A 200 is not enough. A token with a role other than broadcaster must be refused with the
    // client's own text, although the reply has a url and a token.
    QTest::newRow("viewer") << 200
                            << QByteArray(R"({"role":"viewer","server_url":"ws://x","token":"lk"})")
                            << QStringLiteral("Esta cuenta no puede transmitir en esta emisión.");
    // With no message in the body the general text is used; the next row shows that a message from
    // the server takes its place.
    QTest::newRow("403 without message")
        << 403 << QByteArray("{}")
        << QStringLiteral("No se pudo pedir el permiso para transmitir.");
    QTest::newRow("403 with message") << 403 << QByteArray(R"({"message":"No es tu emisión."})")
                                      << QStringLiteral("No es tu emisión.");
}

void TestLiveApi::publishGrant() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    m_fx->planes.data.route(
        "POST", QStringLiteral("/functions/v1/live-token"),
        [status, body](const FakeRequest&) { return FakeResponse::text(status, body); });
    // Both ways out are checked against the same column. A grant where an error is expected fails
    // on isEmpty(), and an exception where a grant is expected fails because its message is not
    // empty.
    try {
        const PublishGrant grant = await(m_api->publishGrant(QStringLiteral("s-1")));
        QVERIFY(error.isEmpty());
        QCOMPARE(grant.serverUrl, QStringLiteral("ws://127.0.0.1:7880"));
        QCOMPARE(grant.token, QStringLiteral("lk"));
    } catch (const SellerApiException& e) {
        QCOMPARE(e.message(), error);
    }
}

void TestLiveApi::publishGrantRequest() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/functions/v1/live-token"),
        [](const FakeRequest&) { return FakeResponse::text(502, "<html>Bad gateway</html>"); });
    // A body that is not a JSON object fails with the decoding error.
    QVERIFY_THROWS_EXCEPTION(hosted::ReplyError, await(m_api->publishGrant(QStringLiteral("s-1"))));
    // The server recorded the request even though the call threw, so its content can still be
    // checked.
    const FakeRequest& req = m_fx->planes.data.requests().last();
    QCOMPARE(req.header("authorization"), QByteArray("Bearer data-u-ana-1"));
    QCOMPARE(req.header("apikey"), QByteArray("bo-key"));
    QCOMPARE(req.header("content-type"), QByteArray("application/json"));
    // The purpose is added by publishGrant() itself; the caller passes only the session id.
    QCOMPARE(req.json().toObject(), row({{QStringLiteral("session_id"), QStringLiteral("s-1")},
                                         {QStringLiteral("purpose"), QStringLiteral("publish")}}));
}

void TestLiveApi::functionsWithoutTokenSendTheApiKey() {
    // Must come before the check, so that there is no user token left and the api key is sent as
    // the bearer value.
    await(m_fx->session->signOut());
    m_fx->planes.data.route(
        "POST", QStringLiteral("/functions/v1/live-frame-check"),
        [](const FakeRequest&) { return FakeResponse::json(401, QJsonObject{}); });
    // A refused frame check gives no verdict and does not throw, unlike a refused publish grant.
    QVERIFY(!await(m_api->checkFrame(QStringLiteral("s"), QStringLiteral("AAAA"))).has_value());
    QCOMPARE(m_fx->planes.data.requests().last().header("authorization"),
             QByteArray("Bearer bo-key"));
}

void TestLiveApi::checkFrame_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("action"); // empty: nothing
    QTest::addColumn<QString>("contactType");
    QTest::addColumn<qint64>("grace");
    // The body is empty, so "paused" is derived from status 503 alone. The 500 in the next row
    // gives no verdict.
    QTest::newRow("503 paused") << 503 << QByteArray("{}") << QStringLiteral("paused") << QString()
                                << qint64(0);
    QTest::newRow("500 nothing") << 500 << QByteArray("{}") << QString() << QString() << qint64(0);
    // A successful reply without an action is still a verdict, with the action "none". That
    // differs from having no verdict.
    QTest::newRow("200 without action")
        << 200 << QByteArray("{}") << QStringLiteral("none") << QString() << qint64(0);
    // The seconds are cut, so 29.8 gives 29 and the grace time is not overstated.
    QTest::newRow("200 warned")
        << 200 << QByteArray(R"({"action":"grace","contact_type":"phone","grace_seconds":29.8})")
        << QStringLiteral("grace") << QStringLiteral("phone") << qint64(29);
    // An unreadable body, or an action of the wrong type as in the next row, gives no verdict. The
    // reads of rows throw ReplyError in such a case.
    QTest::newRow("200 not json") << 200 << QByteArray("ok") << QString() << QString() << qint64(0);
    QTest::newRow("200 wrong type")
        << 200 << QByteArray(R"({"action":5})") << QString() << QString() << qint64(0);
}

void TestLiveApi::checkFrame() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, action);
    QFETCH(QString, contactType);
    QFETCH(qint64, grace);
    m_fx->planes.data.route(
        "POST", QStringLiteral("/functions/v1/live-frame-check"),
        [status, body](const FakeRequest&) { return FakeResponse::text(status, body); });
    const auto verdict =
        await(m_api->checkFrame(QStringLiteral("s-1"), QStringLiteral("/9j/4AAQ")));
    // An empty action in the table means that no verdict is expected, so the fields are compared
    // only when there is one.
    QCOMPARE(verdict.has_value(), !action.isEmpty());
    if (verdict) {
        QCOMPARE(verdict->action, action);
        QCOMPARE(verdict->contactType.value_or(QString()), contactType);
        QCOMPARE(verdict->graceSeconds, grace);
    }
    const QJsonObject sent = m_fx->planes.data.requests().last().json().toObject();
    // The image text is passed on unchanged, and the call adds the JPEG type itself.
    QCOMPARE(sent.value(QStringLiteral("image")).toString(), QStringLiteral("/9j/4AAQ"));
    QCOMPARE(sent.value(QStringLiteral("mime")).toString(), QStringLiteral("image/jpeg"));
    QCOMPARE(sent.value(QStringLiteral("session_id")).toString(), QStringLiteral("s-1"));
}

void TestLiveApi::checkFrameTimeLimit() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/functions/v1/live-frame-check"), [](const FakeRequest&) {
            FakeResponse r = FakeResponse::json(
                200, QJsonObject{{QStringLiteral("action"), QStringLiteral("ended")}});
            // Ten times the 300ms limit set in init(). The "ended" verdict in this late reply must
            // not reach the caller.
            r.delay = 3s;
            return r;
        });
    QElapsedTimer t;
    t.start();
    // Running out of time gives no verdict, where invoke() on its own throws TimeoutError.
    QVERIFY(!await(m_api->checkFrame(QStringLiteral("s"), QStringLiteral("x"))).has_value());
    // The bound lies well above the 300ms limit, to allow for a slow machine, and below the 3s
    // delay, so passing shows that the call did not wait for the reply.
    QVERIFY(t.elapsed() < 2000);
}

// The action alone decides the warning flag: true for "warned" and "grace", false for the other
// actions listed. The type decides the rest: "suggestive" is attire, while "nudity" and
// "sexual_explicit" are sexual.
void TestLiveApi::verdictTexts_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("type"); // "-": absent
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("attire");
    QTest::addColumn<bool>("sexual");
    QTest::newRow("phone") << QStringLiteral("warned") << QStringLiteral("phone")
                           << QStringLiteral("un número de teléfono") << true << false << false;
    QTest::newRow("email") << QStringLiteral("grace") << QStringLiteral("email")
                           << QStringLiteral("un correo") << true << false << false;
    QTest::newRow("url") << QStringLiteral("none") << QStringLiteral("url")
                         << QStringLiteral("una página web") << false << false << false;
    QTest::newRow("social") << QStringLiteral("ended") << QStringLiteral("social_handle")
                            << QStringLiteral("un usuario de redes") << false << false << false;
    QTest::newRow("messaging") << QStringLiteral("warned") << QStringLiteral("messaging_app")
                               << QStringLiteral("WhatsApp u otra app de mensajes") << true << false
                               << false;
    QTest::newRow("suggestive") << QStringLiteral("warned") << QStringLiteral("suggestive")
                                << QStringLiteral("ropa interior o traje de baño puestos") << true
                                << true << false;
    QTest::newRow("nudity") << QStringLiteral("ended") << QStringLiteral("nudity")
                            << QStringLiteral("desnudez") << false << false << true;
    QTest::newRow("sexual") << QStringLiteral("ended") << QStringLiteral("sexual_explicit")
                            << QStringLiteral("contenido sexual") << false << false << true;
    // An unknown type falls back to the general contact text, the same one used when the type is
    // absent, so a new type from the server still gives a readable sentence.
    QTest::newRow("other") << QStringLiteral("skipped") << QStringLiteral("tattoo")
                           << QStringLiteral("un dato de contacto") << false << false << false;
    QTest::newRow("absent") << QStringLiteral("paused") << QStringLiteral("-")
                            << QStringLiteral("un dato de contacto") << false << false << false;
}

void TestLiveApi::verdictTexts() {
    QFETCH(QString, action);
    QFETCH(QString, type);
    QFETCH(QString, what);
    QFETCH(bool, warning);
    QFETCH(bool, attire);
    QFETCH(bool, sexual);
    // Built by hand, since these texts and flags depend only on the two fields and need no
    // request.
    FrameVerdict v;
    v.action = action;
    // The dash leaves contactType unset, so the absent case is tested as truly absent and not as
    // an empty string.
    if (type != QLatin1String("-")) {
        v.contactType = type;
    }
    QCOMPARE(v.what(), what);
    QCOMPARE(v.isWarning(), warning);
    QCOMPARE(v.isAttire(), attire);
    QCOMPARE(v.isSexual(), sexual);
}

// Runs with a core application and no GUI, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLiveApi)
#include "tst_live_api.moc"
