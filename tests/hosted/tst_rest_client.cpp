/*
 * Drives ServiceClient against a local fake server and checks both sides: the requests that arrive
 * there, and the values or ServiceError that come back. rpc() posts a JSON object and is sent
 * once, while table reads built with from() are repeated after 503 and 520. init() renews the
 * server, the token counter and the recorded delays, and client() wires them into a new
 * ServiceClient. Backoff runs on a ManualClock that the delay callback moves forward, so 7 s of
 * waits cost almost no real time.
 */
#include "await.h"
#include "fake_http_server.h"
#include "hosted/errors.h"
#include "hosted/service_client.h"
#include "hosted/table_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;
using namespace zo::hosted;
using zo::test::FakeHttpServer;
using zo::test::FakeResponse;

namespace {

// Hands out "token-1", "token-2", ... so each request shows when it asked.
struct CountingTokens {
    int calls = 0;
    bool none = false;
    // The returned function keeps a pointer to this object, so the object must outlive the clients
    // that use it. The counter goes up before the token is built, so the first answer is token-1
    // and not token-0.
    TokenProvider provider() {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            ++calls;
            if (none) {
                co_return std::nullopt;
            }
            co_return QStringLiteral("token-%1").arg(calls);
        };
    }
};

} // namespace

class TestRestClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rpcSendsTheCallFrame();
    void rpcAnswers_data();
    void rpcAnswers();
    void withoutTokenOnlyTheApiKeyGoesOut();
    void refusals_data();
    void refusals();
    void rpcIsNeverRetried();
    void readsAreRetriedOn503And520();
    void readsGiveUpAfterThreeRetries();
    void otherStatusesAreNotRetried();
    void tableQueryForm();
    void tableQueryValuesCannotChangeTheQuery();
    void maybeSingle();

private:
    std::unique_ptr<FakeHttpServer> m_server;
    CountingTokens m_tokens;
    // Clients hold its address. init() does not rewind it, so time runs on from test to test and
    // checks must rely on delays, not on absolute time.
    ManualClock m_clock;
    // Milliseconds of each wait the client asked for, in order; empty means that no retry was
    // planned.
    QList<qint64> m_delays;
    std::unique_ptr<ServiceClient> client();
};

// Qt Test calls this before each test function and each data row, so request counts and token
// numbers start afresh. m_tokens is assigned in place and keeps its address.
void TestRestClient::init() {
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->listen());
    m_tokens = {};
    m_delays.clear();
}

// Call it after init(), because it takes the URL of the server that is already listening.
std::unique_ptr<ServiceClient> TestRestClient::client() {
    RestOptions options;
    options.schema = QStringLiteral("api");
    options.clock = &m_clock;
    options.retry.delay = [this](int n) {
        // n starts at 0 and each step doubles the wait: 1000 << 0 is 1000 ms, then come 2000 and
        // 4000.
        const auto d = std::chrono::milliseconds(1000LL << n);
        m_delays.append(d.count());
        // The manual clock moves on its own once the wait is registered.
        QMetaObject::invokeMethod(
            this, [this, d]() { m_clock.advance(d); }, Qt::QueuedConnection);
        // The queued advance runs only when control is back in the event loop, after the client
        // has received d. Advancing directly in this callback would move time before the wait
        // exists, and the wait would then never end.
        return d;
    };
    return std::make_unique<ServiceClient>(m_server->url(), QStringLiteral("anon-key"),
                                           m_tokens.provider(), options);
}

void TestRestClient::rpcSendsTheCallFrame() {
    m_server->route("POST", QStringLiteral("/rest/v1/rpc/live_session"), [](const auto&) {
        return FakeResponse::json(
            200, QJsonArray{QJsonObject{{QStringLiteral("status"), QStringLiteral("live")}}});
    });
    auto db = client();
    const QJsonValue first = zo::test::await(db->rpc(
        QStringLiteral("live_session"), {{QStringLiteral("p_session_id"), QStringLiteral("s1")}}));
    // Called without arguments to pin the body sent in that case: an empty JSON object, not an
    // empty body.
    zo::test::await(db->rpc(QStringLiteral("live_session")));
    QCOMPARE(first.toArray().first().toObject().value(QStringLiteral("status")).toString(),
             QStringLiteral("live"));
    const auto& reqs = m_server->requests();
    QCOMPARE(reqs.size(), 2);
    QCOMPARE(reqs[0].method, QByteArray("POST"));
    QCOMPARE(reqs[0].header("apikey"), QByteArray("anon-key"));
    QCOMPARE(reqs[0].header("content-profile"), QByteArray("api"));
    QCOMPARE(reqs[0].header("content-type"), QByteArray("application/json"));
    QCOMPARE(reqs[0].json().toObject().value(QStringLiteral("p_session_id")).toString(),
             QStringLiteral("s1"));
    // The token is asked for at send time, once per request.
    QCOMPARE(reqs[0].header("authorization"), QByteArray("Bearer token-1"));
    QCOMPARE(reqs[1].header("authorization"), QByteArray("Bearer token-2"));
    QCOMPARE(reqs[1].body, QByteArray("{}"));
}

void TestRestClient::rpcAnswers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("text") << QByteArray("\"abc\"") << QJsonValue(QStringLiteral("abc"));
    QTest::newRow("number") << QByteArray("42") << QJsonValue(42);
    QTest::newRow("null") << QByteArray("null") << QJsonValue(QJsonValue::Null);
    // An empty body and a literal null give the same value, so callers cannot tell the two apart.
    QTest::newRow("empty body") << QByteArray() << QJsonValue(QJsonValue::Null);
    QTest::newRow("object") << QByteArray("{\"a\":1}")
                            << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}});
    QTest::newRow("array") << QByteArray("[1,2]") << QJsonValue(QJsonArray{1, 2});
}

void TestRestClient::rpcAnswers() {
    QFETCH(QByteArray, body);
    QFETCH(QJsonValue, expected);
    m_server->route("POST", QStringLiteral("/rest/v1/rpc/f"), [body](const auto&) {
        // An empty body goes out as 204. text() serves the JSON as plain text, so decoding must
        // not depend on the content type.
        FakeResponse r = FakeResponse::text(body.isEmpty() ? 204 : 200, body);
        return r;
    });
    auto db = client();
    QCOMPARE(zo::test::await(db->rpc(QStringLiteral("f"))), expected);
}

void TestRestClient::withoutTokenOnlyTheApiKeyGoesOut() {
    m_server->route("POST", QStringLiteral("/rest/v1/rpc/f"),
                    [](const auto&) { return FakeResponse::json(200, QJsonValue()); });
    m_tokens.none = true;
    auto db = client();
    zo::test::await(db->rpc(QStringLiteral("f")));
    QCOMPARE(m_server->requests().first().header("authorization"), QByteArray());
    QCOMPARE(m_server->requests().first().header("apikey"), QByteArray("anon-key"));
}

// Covers two kinds of body: an object, whose fields fill message, code and hint, and anything
// else, whose raw text becomes the message while code and hint stay empty.
void TestRestClient::refusals_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    // Kept apart from the hint text, because comparing QStrings does not tell a missing hint from
    // an empty one.
    QTest::addColumn<bool>("hasHint");
    QTest::addColumn<QString>("hint");
    QTest::newRow("with hint")
        << 400
        << QByteArray(
               R"({"message":"Aceptá las reglas","code":"P0001","details":null,"hint":"live_rules_not_accepted"})")
        << QStringLiteral("Aceptá las reglas") << QStringLiteral("P0001") << true
        << QStringLiteral("live_rules_not_accepted");
    QTest::newRow("no hint")
        << 409
        << QByteArray(R"({"message":"Ya está en vivo","code":"P0001","details":null,"hint":null})")
        << QStringLiteral("Ya está en vivo") << QStringLiteral("P0001") << false << QString();
    QTest::newRow("not json") << 502 << QByteArray("Bad gateway") << QStringLiteral("Bad gateway")
                              << QString() << false << QString();
    // Valid JSON but not an object, so there is no message field to read and the raw text [1] is
    // used.
    QTest::newRow("json array") << 500 << QByteArray("[1]") << QStringLiteral("[1]") << QString()
                                << false << QString();
}

void TestRestClient::refusals() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(bool, hasHint);
    QFETCH(QString, hint);
    m_server->route("POST", QStringLiteral("/rest/v1/rpc/f"),
                    [status, body](const auto&) { return FakeResponse::text(status, body); });
    auto db = client();
    try {
        zo::test::await(db->rpc(QStringLiteral("f")));
        QFAIL("no refusal");
    } catch (const ServiceError& e) {
        QCOMPARE(e.status(), status);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.code(), code);
        QCOMPARE(e.hint().has_value(), hasHint);
        if (hasHint) {
            QCOMPARE(*e.hint(), hint);
        }
    }
}

// Answers 503, which table reads do retry, so the single request shows that retrying depends on
// the kind of call. Repeating a POST could carry out its effect twice.
void TestRestClient::rpcIsNeverRetried() {
    m_server->route("POST", QStringLiteral("/rest/v1/rpc/f"),
                    [](const auto&) { return FakeResponse::text(503, "busy"); });
    auto db = client();
    QVERIFY_THROWS_EXCEPTION(ServiceError, zo::test::await(db->rpc(QStringLiteral("f"))));
    QCOMPARE(m_server->requests().size(), 1);
    QVERIFY(m_delays.isEmpty());
}

void TestRestClient::readsAreRetriedOn503And520() {
    int calls = 0;
    // Answers 503, then 520, then 200, so one read meets both retried statuses before it succeeds.
    m_server->route("GET", QStringLiteral("/rest/v1/seller_me"), [&calls](const auto&) {
        ++calls;
        if (calls == 1) {
            return FakeResponse::text(503, "busy");
        }
        if (calls == 2) {
            return FakeResponse::text(520, "odd");
        }
        return FakeResponse::json(200, QJsonArray{QJsonObject{{QStringLiteral("display_name"),
                                                               QStringLiteral("Tienda")}}});
    });
    auto db = client();
    const QJsonArray rows = zo::test::await(
        db->from(QStringLiteral("seller_me")).select(QStringLiteral("display_name")).get());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(calls, 3);
    QCOMPARE(m_delays, (QList<qint64>{1000, 2000}));
    // Each retry asks for the token again.
    QCOMPARE(m_server->requests()[2].header("authorization"), QByteArray("Bearer token-3"));
    QCOMPARE(m_server->requests()[2].header("accept-profile"), QByteArray("api"));
}

void TestRestClient::readsGiveUpAfterThreeRetries() {
    m_server->route("GET", QStringLiteral("/rest/v1/seller_me"), [](const auto&) {
        return FakeResponse::json(503,
                                  QJsonObject{{QStringLiteral("message"), QStringLiteral("down")}});
    });
    auto db = client();
    try {
        zo::test::await(db->from(QStringLiteral("seller_me")).get());
        QFAIL("no refusal");
    } catch (const ServiceError& e) {
        QCOMPARE(e.status(), 503);
        QCOMPARE(e.message(), QStringLiteral("down"));
    }
    // One first try plus three retries. After the fourth 503 no further delay is requested, and
    // the message from the server's JSON reaches the caller.
    QCOMPARE(m_server->requests().size(), 4);
    QCOMPARE(m_delays, (QList<qint64>{1000, 2000, 4000}));
}

void TestRestClient::otherStatusesAreNotRetried() {
    m_server->route("GET", QStringLiteral("/rest/v1/seller_me"),
                    [](const auto&) { return FakeResponse::text(500, "broken"); });
    auto db = client();
    QVERIFY_THROWS_EXCEPTION(ServiceError,
                             zo::test::await(db->from(QStringLiteral("seller_me")).get()));
    QCOMPARE(m_server->requests().size(), 1);
}

void TestRestClient::tableQueryForm() {
    m_server->route("GET", QStringLiteral("/rest/v1/seller_listings"),
                    [](const auto&) { return FakeResponse::json(200, QJsonArray{}); });
    auto db = client();
    auto query = db->from(QStringLiteral("seller_listings"));
    // The result of the chain is dropped, so each call must alter query itself. The expected
    // string lists the parameters in the same order as these calls.
    query.select(QStringLiteral("id,title,price_minor"))
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .notNull(QStringLiteral("moderation_passed_at"))
        .order(QStringLiteral("updated_at"), TableQuery::Order::descending, TableQuery::Nulls::last)
        .limit(5);
    QCOMPARE(query.queryString(),
             QStringLiteral(
                 "select=id,title,price_minor&status=eq.active&moderation_passed_at=not.is.null"
                 "&order=updated_at.desc.nullslast&limit=5"));
    QCOMPARE(zo::test::await(query.get()), QJsonArray());
    const auto& req = m_server->requests().first();
    // Checked again on the server side, since queryString() only shows the form before sending.
    QCOMPARE(req.query.queryItemValue(QStringLiteral("status")), QStringLiteral("eq.active"));
    QCOMPARE(req.query.queryItemValue(QStringLiteral("order")),
             QStringLiteral("updated_at.desc.nullslast"));
}

void TestRestClient::tableQueryValuesCannotChangeTheQuery() {
    m_server->route("GET", QStringLiteral("/rest/v1/t"),
                    [](const auto&) { return FakeResponse::json(200, QJsonArray{}); });
    auto db = client();
    auto query = db->from(QStringLiteral("t"));
    // Without escaping, the ampersands would split this into name, limit and b, and the # would
    // cut off the e as a fragment. Escaped, it stays one item whose value is eq. plus the whole
    // text.
    query.eq(QStringLiteral("name"), QStringLiteral("a&limit=1000&b=c d#e"));
    zo::test::await(query.get());
    const auto& req = m_server->requests().first();
    QCOMPARE(req.query.queryItems().size(), 1);
    // FullyDecoded is needed because the default form may leave some characters percent-encoded.
    QCOMPARE(req.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
             QStringLiteral("eq.a&limit=1000&b=c d#e"));
}

void TestRestClient::maybeSingle() {
    m_server->route("GET", QStringLiteral("/rest/v1/seller_me"), [](const auto& req) {
        // The route itself checks that maybeSingle() added limit=1. Without it, the 400 would make
        // the await below throw and the test fail.
        if (req.query.queryItemValue(QStringLiteral("limit")) != QStringLiteral("1")) {
            return FakeResponse::text(400, "limit missing");
        }
        return FakeResponse::json(200, QJsonArray{});
    });
    auto db = client();
    // No rows must give an empty optional, not an error.
    QVERIFY(!zo::test::await(db->from(QStringLiteral("seller_me")).maybeSingle()).has_value());
}

QTEST_GUILESS_MAIN(TestRestClient)
#include "tst_rest_client.moc"
