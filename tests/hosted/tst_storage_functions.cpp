/*
 * Checks what a ServiceClient sends for storage and function calls, and how it reads the answers,
 * against a local fake HTTP server. QtTest runs init() before every test, so each one starts with
 * a new server and a known token. A test that talks to the server first sets a route or a
 * fallback, then builds a client, awaits the call and looks at the answer or the recorded
 * requests. The token reaches the client through a callback that reads m_token, so a test changes
 * the credentials by changing that field.
 */
#include "await.h"
#include "fake_http_server.h"
#include "hosted/errors.h"
#include "hosted/service_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;
using namespace zo::hosted;
using zo::test::FakeHttpServer;
using zo::test::FakeResponse;

class TestStorageFunctions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void uploadSendsTheObject();
    void uploadRefusal();
    void removeSendsThePrefixes();
    void publicUrlIsPlainText();
    void functionCarriesTheToken();
    void functionWithoutTokenCarriesTheApiKey();
    void functionTimeLimit();

private:
    std::unique_ptr<FakeHttpServer> m_server;
    std::optional<QString> m_token;
    // Call it after init(), since it dereferences m_server. The callback reads m_token when it
    // runs, so a change to the field counts even after the client is built.
    std::unique_ptr<ServiceClient> client() {
        return std::make_unique<ServiceClient>(
            m_server->url(), QStringLiteral("plane-key"),
            [this]() -> QCoro::Task<std::optional<QString>> { co_return m_token; });
    }
};

void TestStorageFunctions::init() {
    m_server = std::make_unique<FakeHttpServer>();
    // A failure here makes QtTest skip the test function that would follow, so no test runs
    // against a server that is not listening.
    QVERIFY(m_server->listen());
    m_token = QStringLiteral("data-token");
}

void TestStorageFunctions::uploadSendsTheObject() {
    // The space of the object name is %20 in the request path, while the slash stays a separator.
    // The key in the reply holds the plain name.
    m_server->route(
        "POST", QStringLiteral("/storage/v1/object/seller-brand-public/u1/logo%20nuevo.png"),
        [](const auto&) {
            return FakeResponse::json(
                200, QJsonObject{{QStringLiteral("Key"),
                                  QStringLiteral("seller-brand-public/u1/logo nuevo.png")}});
        });
    auto db = client();
    const QString key = zo::test::await(db->storage().upload(
        QStringLiteral("seller-brand-public"), QStringLiteral("u1/logo nuevo.png"), "PNGDATA",
        QStringLiteral("image/png"), true));
    QCOMPARE(key, QStringLiteral("seller-brand-public/u1/logo nuevo.png"));
    const auto& req = m_server->requests().first();
    QCOMPARE(req.body, QByteArray("PNGDATA"));
    QCOMPARE(req.header("content-type"), QByteArray("image/png"));
    // Comes from the last argument of upload(), which is true here.
    QCOMPARE(req.header("x-upsert"), QByteArray("true"));
    QCOMPARE(req.header("authorization"), QByteArray("Bearer data-token"));
    QCOMPARE(req.header("apikey"), QByteArray("plane-key"));
}

// The numeric status comes from the HTTP reply, the message from its "message" field and the code
// from its "error" field, not from "statusCode".
void TestStorageFunctions::uploadRefusal() {
    m_server->setFallback([](const auto&) {
        return FakeResponse::json(
            413, QJsonObject{{QStringLiteral("statusCode"), QStringLiteral("413")},
                             {QStringLiteral("error"), QStringLiteral("Payload too large")},
                             {QStringLiteral("message"),
                              QStringLiteral("The object exceeded the maximum allowed size")}});
    });
    auto db = client();
    try {
        zo::test::await(db->storage().upload(QStringLiteral("b"), QStringLiteral("p.png"), "x",
                                             QStringLiteral("image/png")));
        // Reached only if the upload did not throw. The checks sit in the handler, so without this
        // line a success would pass unnoticed.
        QFAIL("accepted");
    } catch (const ServiceError& e) {
        QCOMPARE(e.status(), 413);
        QCOMPARE(e.message(), QStringLiteral("The object exceeded the maximum allowed size"));
        QCOMPARE(e.code(), QStringLiteral("Payload too large"));
    }
}

void TestStorageFunctions::removeSendsThePrefixes() {
    m_server->route(
        "DELETE", QStringLiteral("/storage/v1/object/listing-media-public"), [](const auto& req) {
            // Echoes the first prefix received as the removed name, so one comparison covers both
            // the request body and the decoding of the reply.
            return FakeResponse::json(
                200,
                QJsonArray{QJsonObject{
                    {QStringLiteral("name"),
                     req.json().toObject().value(QStringLiteral("prefixes")).toArray().first()}}});
        });
    auto db = client();
    const QJsonArray removed = zo::test::await(
        db->storage().remove(QStringLiteral("listing-media-public"), {QStringLiteral("u1/a.jpg")}));
    QCOMPARE(removed.first().toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("u1/a.jpg"));
}

void TestStorageFunctions::publicUrlIsPlainText() {
    auto db = client();
    // The space stays as typed here, unlike in the upload path, and the result needs no await.
    QCOMPARE(db->storage().publicUrl(QStringLiteral("seller-brand-public"),
                                     QStringLiteral("u1/logo nuevo.png")),
             m_server->url().toString() +
                 QStringLiteral("/storage/v1/object/public/seller-brand-public/u1/logo nuevo.png"));
}

void TestStorageFunctions::functionCarriesTheToken() {
    m_server->route("POST", QStringLiteral("/functions/v1/live-token"),
                    [](const auto& req) { return FakeResponse::json(200, req.json()); });
    auto db = client();
    const HttpResponse answer = zo::test::await(db->functions().invoke(
        QStringLiteral("live-token"), {{QStringLiteral("session_id"), QStringLiteral("s1")}}, 20s));
    QCOMPARE(answer.status, 200);
    const auto& req = m_server->requests().first();
    QCOMPARE(req.header("authorization"), QByteArray("Bearer data-token"));
    QCOMPARE(req.header("apikey"), QByteArray("plane-key"));
    QCOMPARE(req.header("content-type"), QByteArray("application/json"));
    QCOMPARE(req.json().toObject().value(QStringLiteral("session_id")).toString(),
             QStringLiteral("s1"));
}

void TestStorageFunctions::functionWithoutTokenCarriesTheApiKey() {
    m_server->setFallback([](const auto&) { return FakeResponse::json(403, QJsonObject{}); });
    // With no token, the api key takes its place as the bearer value.
    m_token.reset();
    auto db = client();
    const HttpResponse answer = zo::test::await(db->functions().invoke(QStringLiteral("f"), {}));
    // A refusal by a function comes back as a plain status, where a refused upload throws
    // ServiceError.
    QCOMPARE(answer.status, 403);
    QCOMPARE(m_server->requests().first().header("authorization"), QByteArray("Bearer plane-key"));
}

void TestStorageFunctions::functionTimeLimit() {
    m_server->setFallback([](const auto&) {
        FakeResponse r = FakeResponse::json(200, QJsonObject{});
        // Twenty times the 100ms limit given below, so the limit must end the call first.
        r.delay = 2s;
        return r;
    });
    auto db = client();
    QVERIFY_THROWS_EXCEPTION(
        TimeoutError, zo::test::await(db->functions().invoke(QStringLiteral("f"), {}, 100ms)));
}

QTEST_GUILESS_MAIN(TestStorageFunctions)
#include "tst_storage_functions.moc"
