/*
 * Runs HttpClient against a local FakeHttpServer and checks how outcomes reach the caller. An
 * answered request, even one with status 500, comes back as a normal HttpResponse, while a
 * transport failure or an expired time limit is thrown from the awaited send(). Tests that need an
 * answer register the route before sending, and await() runs the coroutine to its end, so the
 * checks after it see a finished exchange.
 */
#include "await.h"
#include "fake_http_server.h"
#include "hosted/errors.h"
#include "hosted/http_client.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;
using namespace zo::hosted;
using zo::test::FakeHttpServer;
using zo::test::FakeResponse;

class TestHttpClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersKeepTheirStatus_data();
    void answersKeepTheirStatus();
    void hstsIsOn();
    void refusedConnectionIsNetworkError();
    void droppedConnectionIsNetworkError();
    void timeLimitCoversTheWholeRequest();
    void noTimeLimitWaitsForSlowAnswers();
    void destroyingTheClientCancelsRequests();
};

void TestHttpClient::answersKeepTheirStatus_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("ok") << 200;
    QTest::newRow("no content") << 204;
    QTest::newRow("bad request") << 400;
    QTest::newRow("not found") << 404;
    QTest::newRow("too many") << 429;
    QTest::newRow("server error") << 500;
    QTest::newRow("unavailable") << 503;
    // 520 is not a standard status, so this row shows that the number passes through unmapped.
    QTest::newRow("unknown 520") << 520;
}

void TestHttpClient::answersKeepTheirStatus() {
    QFETCH(int, status);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("POST", QStringLiteral("/echo"), [status](const auto& req) {
        // A 204 answer carries no body, so that row sends none and expects none.
        return FakeResponse::text(status, status == 204 ? QByteArray() : "got " + req.body);
    });
    HttpClient http;
    HttpRequest r;
    r.method = "POST";
    r.url = QUrl(server.url().toString() + QStringLiteral("/echo"));
    r.setHeader("X-Test", "1");
    r.setHeader("Content-Type", "text/plain");
    r.body = "hello";
    const HttpResponse answer = zo::test::await(http.send(r));
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body, status == 204 ? QByteArray() : QByteArray("got hello"));
    QCOMPARE(answer.header("content-type"), QByteArray("text/plain"));
    // Sent as X-Test and read back as x-test: the lookup must not depend on case.
    QCOMPARE(server.requests().first().header("x-test"), QByteArray("1"));
}

void TestHttpClient::hstsIsOn() {
    HttpClient http;
    QVERIFY(http.manager().isStrictTransportSecurityEnabled());
}

void TestHttpClient::refusedConnectionIsNetworkError() {
    quint16 port = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, which
        // leaves the port without a listener when the request goes out.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    HttpClient http;
    HttpRequest r;
    r.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    // Handlers are tried in order, so a timeout lands in the first one even if its type derives
    // from NetworkError.
    try {
        zo::test::await(http.send(r));
        QFAIL("no error");
    } catch (const TimeoutError&) {
        QFAIL("not a timeout");
    } catch (const NetworkError& e) {
        QCOMPARE(e.kind(), NetworkError::Kind::connection);
        QVERIFY(!e.message().isEmpty());
    }
}

void TestHttpClient::droppedConnectionIsNetworkError() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", QStringLiteral("/drop"), [](const auto&) {
        FakeResponse r;
        r.drop = true;
        return r;
    });
    HttpClient http;
    HttpRequest r;
    r.url = QUrl(server.url().toString() + QStringLiteral("/drop"));
    QVERIFY_THROWS_EXCEPTION(NetworkError, zo::test::await(http.send(r)));
}

void TestHttpClient::timeLimitCoversTheWholeRequest() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", QStringLiteral("/slow"), [](const auto&) {
        FakeResponse r = FakeResponse::text(200, "late");
        r.delay = 2s;
        return r;
    });
    HttpClient http;
    HttpRequest r;
    r.url = QUrl(server.url().toString() + QStringLiteral("/slow"));
    r.timeout = 150ms;
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY_THROWS_EXCEPTION(TimeoutError, zo::test::await(http.send(r)));
    // The bound lies between the 150 ms limit and the server's 2 s delay, so passing it proves
    // that the client gave up instead of waiting for the answer.
    QVERIFY(elapsed.elapsed() < 1500);
}

void TestHttpClient::noTimeLimitWaitsForSlowAnswers() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", QStringLiteral("/slow"), [](const auto&) {
        FakeResponse r = FakeResponse::text(200, "late");
        r.delay = 300ms;
        return r;
    });
    HttpClient http;
    HttpRequest r;
    r.url = QUrl(server.url().toString() + QStringLiteral("/slow"));
    QCOMPARE(zo::test::await(http.send(r)).body, QByteArray("late"));
}

void TestHttpClient::destroyingTheClientCancelsRequests() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", QStringLiteral("/slow"), [](const auto&) {
        FakeResponse r = FakeResponse::text(200, "late");
        r.delay = 2s;
        return r;
    });
    auto http = std::make_unique<HttpClient>();
    HttpRequest r;
    r.url = QUrl(server.url().toString() + QStringLiteral("/slow"));
    bool cancelled = false;
    // The coroutine runs until send() suspends and later leaves its outcome in the flag. Client,
    // request and flag are parameters because captures would die with the temporary lambda.
    auto waiter = [](HttpClient* client, HttpRequest req, bool* flag) -> QCoro::Task<> {
        try {
            co_await client->send(req);
        } catch (const NetworkError& e) {
            *flag = e.kind() == NetworkError::Kind::cancelled;
        }
    }(http.get(), r, &cancelled);
    // Wait until the server has the request, so that the client is destroyed in mid-flight and not
    // before sending.
    QTRY_COMPARE(server.requests().size(), 1);
    http.reset();
    // Checked without running the event loop again: destroying the client must itself resume the
    // waiter with a cancelled error.
    QVERIFY(cancelled);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
