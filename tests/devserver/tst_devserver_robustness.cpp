/*
 * Checks that a running server answers broken or hostile-looking input with a proper status and
 * keeps working. Requests that an ordinary HTTP client would not send go through raw() as plain
 * bytes on a socket; the rest use the DevServer client. Most tests are tables: a _data slot lists
 * the requests with their expected status, and the slot of the same name runs once for each row.
 * alive() then makes an ordinary signed-in call to show that the server survived. All tests share
 * one server, so an injected fault has to be cleared or used up before the next check relies on
 * that path.
 */
#include "devserver_fixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using zolvo::testing::DevServer;
using zolvo::testing::HttpReply;

class TestDevserverRobustness : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    QString m_token;

    // Sends raw bytes to the data plane and reads until the connection closes or goes quiet.
    QByteArray raw(const QByteArray& bytes) {
        // A new connection for every call, so leftovers of one broken request cannot reach the
        // next.
        QTcpSocket s;
        s.connectToHost(m_server.dataUrl().host(), quint16(m_server.dataUrl().port()));
        // An empty answer fails the status check in the callers, so a refused connection does not
        // go unnoticed.
        if (!s.waitForConnected(5000))
            return {};
        s.write(bytes);
        QByteArray answer;
        // Ends when the server closes or after 1.5 seconds of silence, so a request that leaves
        // the connection open costs that wait.
        while (s.waitForReadyRead(1500))
            answer += s.readAll();
        return answer;
    }
    // Needs a valid token and a working function call, so it tests more than whether the port is
    // open. The faults below target this same function.
    bool alive() { return m_server.rpc(m_token, u"my_live_hold"_s).status == 200; }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
    }

    void malformedHttp_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("garbage") << QByteArray("\x01\x02 hello\r\n\r\n") << QByteArray("400");
        QTest::newRow("no version") << QByteArray("GET /health\r\n\r\n") << QByteArray("400");
        // A negative length must be refused, not converted to a huge unsigned one.
        QTest::newRow("bad length")
            << QByteArray("POST /rest/v1/rpc/x HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
            << QByteArray("400");
        // The two lengths disagree on whether the body is one byte or two, so there is no sure
        // place where the next request starts.
        QTest::newRow("two lengths") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 1\r\n"
                                                   "Content-Length: 2\r\n\r\nab")
                                     << QByteArray("400");
        // A single header of 70000 bytes, so the limit has to apply to the head while it is being
        // read, not only to the body.
        QTest::newRow("huge head")
            << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'a') + "\r\n\r\n")
            << QByteArray("431");
        // Framing is checked on requests that pass the key check (others are refused from
        // their head alone).
        const QByteArray key = "apikey: " + DevServer().dataApiKey().toLatin1() + "\r\n";
        const QByteArray chunked = "POST /rest/v1/rpc/live_rules HTTP/1.1\r\n" + key +
                                   "Transfer-Encoding: chunked\r\n\r\n";
        // 1 MiB is 1048576 bytes. No body follows the declared 2000000, so the refusal has to come
        // from the header alone, without waiting for data.
        QTest::newRow("rpc body over 1 MiB")
            << QByteArray("POST /rest/v1/rpc/live_rules HTTP/1.1\r\n" + key +
                          "Content-Length: 2000000\r\n\r\n")
            << QByteArray("413");
        QTest::newRow("bad chunk") << QByteArray(chunked + "zz\r\n") << QByteArray("400");
        // C functions such as strtol accept a 0x prefix or a sign in base 16, but HTTP allows only
        // hex digits in a chunk size. This row and the next keep such a parser out.
        QTest::newRow("chunk size with 0x")
            << QByteArray(chunked + "0x2\r\n{}\r\n0\r\n\r\n") << QByteArray("400");
        QTest::newRow("chunk size with a sign")
            << QByteArray(chunked + "+2\r\n{}\r\n0\r\n\r\n") << QByteArray("400");
        // The value is only 2, so it is the number of digits that is refused: 16 hex digits
        // already fill 64 bits.
        QTest::newRow("chunk size of 17 digits")
            << QByteArray(chunked + "00000000000000002\r\n{}\r\n0\r\n\r\n") << QByteArray("400");
        // 7fffffffffffffff is the largest signed 64-bit number. Added to the 2 bytes already
        // received it would wrap to a negative total and pass a plain limit check, so the answer
        // must be 413.
        QTest::newRow("chunk size that would overflow")
            << QByteArray(chunked + "2\r\n{}\r\n7fffffffffffffff\r\n") << QByteArray("413");
        // The length is given because the constructor would otherwise stop at the NUL: 22 bytes of
        // request line, 11 of header and 4 of line ends make 37.
        QTest::newRow("NUL in a header")
            << QByteArray("GET /health HTTP/1.1\r\nX-Note: a\0b\r\n\r\n", 37) << QByteArray("400");
        // A lone CR is not a line end. A reader that took it for one would see a second header
        // here.
        QTest::newRow("CR inside a header")
            << QByteArray("GET /health HTTP/1.1\r\nCache-Control: max-age=1\rX-Evil: 1\r\n\r\n")
            << QByteArray("400");
    }
    void malformedHttp() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        const QByteArray answer = raw(request);
        // Checks the start of the answer, so the error has to be the first thing sent.
        QVERIFY2(answer.startsWith(QByteArray("HTTP/1.1 " + status)), answer.left(200).constData());
        // Even a request that could not be parsed gets the JSON error body.
        QVERIFY(answer.contains("\"message\""));
        QVERIFY(alive());
    }

    // Three requests arrive in one write and must each be answered. The first two rely on HTTP/1.1
    // keeping connections open by default; the last asks to close, which also spares raw() its
    // final wait.
    void keepAliveAndPipelining() {
        const QByteArray one = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
        const QByteArray answer =
            raw(one + one + "GET /health HTTP/1.1\r\nConnection: close\r\n\r\n");
        QCOMPARE(answer.count("HTTP/1.1 200 OK"), 3);
        QVERIFY(answer.contains("Connection: close"));
    }

    void chunkedBody() {
        const QByteArray body = "{}";
        // The body {} comes in two chunks of one byte each, so neither is valid JSON alone and the
        // server has to join them before parsing.
        const QByteArray answer =
            raw("POST /rest/v1/rpc/live_rules HTTP/1.1\r\nTransfer-Encoding: chunked\r\napikey: " +
                m_server.dataApiKey().toLatin1() + "\r\nAuthorization: Bearer " +
                m_token.toLatin1() + "\r\nConnection: close\r\n\r\n1\r\n{\r\n1\r\n}\r\n0\r\n\r\n");
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(300).constData());
        QVERIFY(answer.contains("\"version\""));
    }

    // An empty profile means that no schema header is sent. The status column is the expected
    // answer.
    void badCalls_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("status");
        QTest::newRow("broken json") << QByteArray("POST") << u"/rest/v1/rpc/live_rules"_s
                                     << QByteArray("{\"p\": [") << QByteArray("api") << 400;
        // Valid JSON, but parameters have to come as an object with names.
        QTest::newRow("array body") << QByteArray("POST") << u"/rest/v1/rpc/live_rules"_s
                                    << QByteArray("[1,2]") << QByteArray("api") << 400;
        QTest::newRow("unknown function") << QByteArray("POST") << u"/rest/v1/rpc/drop_everything"_s
                                          << QByteArray("{}") << QByteArray("api") << 404;
        QTest::newRow("function by GET") << QByteArray("GET") << u"/rest/v1/rpc/live_rules"_s
                                         << QByteArray() << QByteArray("api") << 405;
        // The function exists, but the schema asked for is not the one served, so the answer is
        // 406 and not 404.
        QTest::newRow("other schema") << QByteArray("POST") << u"/rest/v1/rpc/live_rules"_s
                                      << QByteArray("{}") << QByteArray("public") << 406;
        QTest::newRow("unknown table") << QByteArray("GET") << u"/rest/v1/users?select=email"_s
                                       << QByteArray() << QByteArray() << 404;
        // One unknown column refuses the whole request; it is not silently dropped from the
        // result.
        QTest::newRow("unknown column")
            << QByteArray("GET") << u"/rest/v1/seller_listings?select=id,password_hash"_s
            << QByteArray() << QByteArray() << 400;
        // The filter's value must be compared as plain text, which matches no title: 200 with no
        // rows. Pasted into the SQL, the OR would match every listing.
        QTest::newRow("injection in a filter")
            << QByteArray("GET") << u"/rest/v1/seller_listings?select=id&title=eq.x'%20OR%201=1--"_s
            << QByteArray() << QByteArray() << 200;
        // A column name cannot be bound as a value the way a filter's text can, so anything that
        // is not a known column has to be refused.
        QTest::newRow("injection in an order")
            << QByteArray("GET") << u"/rest/v1/seller_listings?order=id;DROP%20TABLE%20users"_s
            << QByteArray() << QByteArray() << 400;
    }
    void badCalls() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, profile);
        QFETCH(int, status);
        zolvo::testing::Headers h{{"apikey", m_server.dataApiKey().toLatin1()},
                                  {"Authorization", "Bearer " + m_token.toLatin1()},
                                  {"Content-Type", "application/json"}};
        // The schema travels in Accept-Profile when reading and in Content-Profile when sending a
        // body.
        if (!profile.isEmpty())
            h.append(qMakePair(QByteArray(method == "GET" ? "Accept-Profile" : "Content-Profile"),
                               profile));
        const HttpReply r = m_server.request(
            method, QUrl(m_server.dataUrl().toString() + path, QUrl::TolerantMode), h, body);
        QCOMPARE(r.status, status);
        // The only row that expects 200 is the filter with SQL in it, and it must find nothing.
        if (status == 200)
            QCOMPARE(r.array().size(), 0);
        else
            QVERIFY(!r.object().value("message"_L1).toString().isEmpty());
        QVERIFY(alive());
    }

    // The status is what the client sees: a malformed reply still arrives as 200, and a dropped
    // connection gives 0 because there is no HTTP answer at all.
    void faults_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("status");
        QTest::newRow("503") << QJsonObject{{u"kind"_s, u"status"_s}, {u"status"_s, 503}} << 503;
        QTest::newRow("520") << QJsonObject{{u"kind"_s, u"status"_s}, {u"status"_s, 520}} << 520;
        QTest::newRow("malformed") << QJsonObject{{u"kind"_s, u"malformed"_s}} << 200;
        QTest::newRow("dropped") << QJsonObject{{u"kind"_s, u"drop"_s}} << 0;
        QTest::newRow("delay") << QJsonObject{{u"kind"_s, u"delay"_s}, {u"delay_ms"_s, 300}} << 200;
    }
    void faults() {
        QFETCH(QJsonObject, fault);
        QFETCH(int, status);
        // Limits the fault to one function on the data listener, so that other calls can show they
        // are untouched.
        fault.insert(u"listener"_s, u"data"_s);
        fault.insert(u"path"_s, u"/rest/v1/rpc/my_live_hold"_s);
        QVERIFY(m_server.injectFault(fault) > 0);
        // Started after the fault is in place, so only the call itself is timed.
        QElapsedTimer timer;
        timer.start();
        const HttpReply r = m_server.rpc(m_token, u"my_live_hold"_s);
        QCOMPARE(r.status, status);
        // The status looks fine, so the body that cannot be parsed is the only sign of this fault.
        if (fault.value("kind"_L1) == "malformed"_L1)
            QVERIFY(r.json.isUndefined());
        // A delay only postpones the real answer, which must still be complete. The time has a
        // lower limit only, since a slow machine may add to it.
        if (fault.value("kind"_L1) == "delay"_L1) {
            QVERIFY(timer.elapsed() >= 300);
            QVERIFY(r.array().size() == 1);
        }
        QCOMPARE(m_server.rpc(m_token, u"live_rules"_s).status, 200);
        // Has to come before alive(), which calls the very function the fault is set on.
        QVERIFY(m_server.clearFaults());
        QVERIFY(alive());
    }

    void countedFaultExpires() {
        // With a count of 2 the fault answers two calls with 503 and then removes itself, so the
        // third gets 200 without clearFaults().
        QVERIFY(m_server.injectFault({{u"path"_s, u"/rest/v1/rpc/my_live_hold"_s},
                                      {u"exact"_s, true},
                                      {u"kind"_s, u"status"_s},
                                      {u"status"_s, 503},
                                      {u"count"_s, 2}}) > 0);
        QCOMPARE(m_server.rpc(m_token, u"my_live_hold"_s).status, 503);
        QCOMPARE(m_server.rpc(m_token, u"my_live_hold"_s).status, 503);
        QCOMPARE(m_server.rpc(m_token, u"my_live_hold"_s).status, 200);
        // A path has to start with a slash. The refusal is -1, while an accepted fault gives a
        // number above 0.
        QCOMPARE(m_server.injectFault({{u"path"_s, u"no-slash"_s}, {u"kind"_s, u"drop"_s}}), -1);
    }

    void callLogNamesCallsWithoutSecrets() {
        // Earlier tests have filled the log; emptying it allows the exact count below.
        QVERIFY(m_server.clearCallLog());
        m_server.rpc(m_token, u"live_rules"_s);
        m_server.signIn(m_server.demoEmail(), m_server.demoPassword());
        const QJsonArray calls = m_server.callLog();
        // Just the function call and the sign-in, in that order: the admin requests that clear and
        // read the log are not entered in it.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].toObject().value("rpc"_L1).toString(), u"live_rules"_s);
        QCOMPARE(calls[0].toObject().value("status"_L1).toInt(), 200);
        QCOMPARE(calls[1].toObject().value("listener"_L1).toString(), u"control"_s);
        // Searches the raw reply instead of single fields, so a token or password would be found
        // wherever it was logged.
        const QByteArray dump = m_server.admin("GET", u"/admin/calls"_s).body;
        QVERIFY(!dump.contains(m_token.toLatin1()));
        QVERIFY(!dump.contains(m_server.demoPassword().toLatin1()));
    }

    void adminNeedsItsToken() {
        // Built by hand to carry a wrong token in place of the right one.
        const HttpReply r =
            m_server.request("GET", m_server.adminUrl().resolved(QUrl(u"/admin/calls"_s)),
                             {{"Authorization", "Bearer wrong"}});
        QCOMPARE(r.status, 401);
    }

    // A size of -1 means the length of the body is not checked; 0 is a real expectation of an
    // empty body.
    void site_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("templates") << QByteArray("GET") << u"/i18n/es/notify.json"_s << QByteArray()
                                   << 200 << qsizetype(-1);
        QTest::newRow("categories") << QByteArray("GET") << u"/i18n/es/categories.json"_s
                                    << QByteArray() << 200 << qsizetype(-1);
        QTest::newRow("missing file")
            << QByteArray("GET") << u"/i18n/es/nada.json"_s << QByteArray() << 404 << qsizetype(-1);
        // %2e%2e is the encoded form of two dots. The answer has to be 404 and not a file from
        // another folder.
        QTest::newRow("traversal") << QByteArray("GET") << u"/i18n/es/%2e%2e/notify.json"_s
                                   << QByteArray() << 404 << qsizetype(-1);
        QTest::newRow("sell page")
            << QByteArray("GET") << u"/bo/vender"_s << QByteArray() << 200 << qsizetype(-1);
        QTest::newRow("recover page")
            << QByteArray("GET") << u"/bo/recuperar"_s << QByteArray() << 200 << qsizetype(-1);
        QTest::newRow("latency probe")
            << QByteArray("GET") << u"/__down?bytes=0"_s << QByteArray() << 200 << qsizetype(0);
        QTest::newRow("download") << QByteArray("GET") << u"/__down?bytes=100000"_s << QByteArray()
                                  << 200 << qsizetype(100000);
        // A negative count is refused, not treated as zero.
        QTest::newRow("negative download")
            << QByteArray("GET") << u"/__down?bytes=-1"_s << QByteArray() << 400 << qsizetype(-1);
        // 3 x 1024 x 1024 bytes, well over the 1 MiB allowed to function calls, so that limit must
        // not apply here.
        QTest::newRow("upload") << QByteArray("POST") << u"/__up"_s << QByteArray(3145728, '\0')
                                << 200 << qsizetype(-1);
    }
    void site() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(qsizetype, size);
        const HttpReply r =
            m_server.request(method, QUrl(m_server.siteUrl().toString() + path, QUrl::TolerantMode),
                             {{"Content-Type", "application/octet-stream"}}, body);
        QCOMPARE(r.status, status);
        if (size >= 0)
            QCOMPARE(r.body.size(), size);
        // The count sent back shows that the server read the whole upload before answering.
        if (path == "/__up"_L1)
            QCOMPARE(r.object().value("received"_L1).toInt(), 3145728);
        // The traversal row ends in the same file name but expects 404, so the status is needed to
        // pick out the real templates.
        if (path.endsWith("notify.json"_L1) && status == 200)
            QVERIFY(r.object()
                        .value("offer"_L1)
                        .toObject()
                        .value("new"_L1)
                        .toObject()
                        .contains("title"_L1));
    }
};

QTEST_GUILESS_MAIN(TestDevserverRobustness)
#include "tst_devserver_robustness.moc"
