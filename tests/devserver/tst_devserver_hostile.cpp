// The local backend under clients that misbehave on purpose: slow heads, unread answers,
// stalled uploads without credentials, oversized lists, sign-in floods and timing probes.
// Every case is bounded in count and time and runs on loopback only.
#include "devserver_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using zolvo::testing::DevServer;
using zolvo::testing::HttpReply;

namespace {

using Sockets = std::vector<std::unique_ptr<QTcpSocket>>;

// The status code of the first answer on the socket, or 0 when none comes in time.
int answerStatus(QTcpSocket& socket, int timeoutMs) {
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (!got.contains("\r\n") && timer.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100))
            continue;
        got += socket.readAll();
    }
    if (!got.startsWith("HTTP/1.1 "))
        return 0;
    return got.mid(9, 3).toInt();
}

qint64 median(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class TestDevserverHostile : public QObject {
    Q_OBJECT
private:
    DevServer m_server{DevServer::Options{
        false,
        u"demo"_s,
        {u"--http-head-deadline-ms"_s, u"2000"_s, u"--signin-max-failures"_s, u"100000"_s}}};
    QString m_token;

    // The server's resident memory in KiB.
    qint64 serverRssKiB() const {
        QFile status(u"/proc/"_s + QString::number(m_server.processId()) + u"/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return -1;
    }

    static std::unique_ptr<QTcpSocket> open(const QUrl& url, const QHostAddress& from = {}) {
        auto s = std::make_unique<QTcpSocket>();
        if (!from.isNull())
            s->bind(from);
        s->connectToHost(url.host(), quint16(url.port()));
        return s;
    }

    QByteArray signInBody(const QString& email, const QString& password) const {
        return QJsonDocument(QJsonObject{{u"email"_s, email}, {u"password"_s, password}})
            .toJson(QJsonDocument::Compact);
    }

    QByteArray signInRequest(const QString& email, const QString& password) const {
        const QByteArray body = signInBody(email, password);
        return "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: x\r\napikey: " +
               m_server.controlApiKey().toLatin1() +
               "\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // Milliseconds one sign-in takes to be answered (whatever the answer).
    qint64 timeSignIn(const QString& email, const QString& password) {
        QUrl url = m_server.controlUrl();
        url.setPath(u"/auth/v1/token"_s);
        url.setQuery(u"grant_type=password"_s);
        QElapsedTimer timer;
        timer.start();
        const HttpReply r = m_server.request(
            "POST", url,
            {{"apikey", m_server.controlApiKey().toLatin1()}, {"Content-Type", "application/json"}},
            signInBody(email, password));
        const qint64 elapsed = timer.nsecsElapsed() / 1000;
        return r.status == 0 ? -1 : elapsed;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
        QVERIFY(!m_token.isEmpty());
    }

    // Hundreds of connections trickling a head one byte at a time (more than the listener's
    // slots) neither shut out other clients nor keep their own slots beyond the head deadline.
    void slowClientsDoNotStarveOthers() {
        const QHostAddress slowFrom(u"127.0.0.2"_s);
        Sockets slow;
        for (int i = 0; i < 300; ++i)
            slow.push_back(open(m_server.dataUrl(), slowFrom));
        const QByteArray head = "GET /health HTTP/1.1\r\nX-Pad: ";
        int sent = 0;
        QTimer trickle;
        trickle.setInterval(50);
        connect(&trickle, &QTimer::timeout, this, [&] {
            const char byte = sent < head.size() ? head.at(sent) : 'a';
            ++sent;
            for (auto& s : slow)
                if (s->state() == QAbstractSocket::ConnectedState)
                    s->write(&byte, 1);
        });
        trickle.start();
        // Every connection made and a first byte sent on each.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(slow.begin(), slow.end(),
                                             [](const auto& s) {
                                                 return s->state() !=
                                                        QAbstractSocket::ConnectingState;
                                             }),
                                 10000);
        QTest::qWait(1000);

        // A new client, on a connection of its own.
        const auto served = [this] {
            auto other = open(m_server.dataUrl());
            if (!other->waitForConnected(5000))
                return 0;
            other->write("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
            return answerStatus(*other, 5000);
        };
        QCOMPARE(served(), 200);

        // Past the head deadline every trickling connection has been let go.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(slow.begin(), slow.end(),
                                             [](const auto& s) {
                                                 return s->state() ==
                                                        QAbstractSocket::UnconnectedState;
                                             }),
                                 8000);
        trickle.stop();
        QCOMPARE(served(), 200);
    }

    // Answers nobody reads are produced only as fast as they are read: four 64 MiB downloads
    // and eight pipelined 16 MiB ones left unread hold next to no memory.
    void unreadAnswersHoldNoMemory() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("The address sanitizer keeps freed memory resident (its quarantine); the bound is "
              "checked in the plain build.");
#endif
        const qint64 before = serverRssKiB();
        QVERIFY(before > 0);
        Sockets idle;
        for (int i = 0; i < 4; ++i) {
            idle.push_back(open(m_server.siteUrl()));
            idle.back()->setReadBufferSize(4096);
            QVERIFY(idle.back()->waitForConnected(5000));
            idle.back()->write("GET /__down?bytes=67108864 HTTP/1.1\r\nHost: x\r\n\r\n");
        }
        idle.push_back(open(m_server.siteUrl()));
        idle.back()->setReadBufferSize(4096);
        QVERIFY(idle.back()->waitForConnected(5000));
        for (int i = 0; i < 8; ++i)
            idle.back()->write("GET /__down?bytes=16777216 HTTP/1.1\r\nHost: x\r\n\r\n");
        QTest::qWait(2500);
        const qint64 grown = serverRssKiB() - before;
        QVERIFY2(grown < 48 * 1024, qPrintable(u"grew by %1 KiB"_s.arg(grown)));

        // A download that is read arrives whole.
        auto reader = open(m_server.siteUrl());
        QVERIFY(reader->waitForConnected(5000));
        reader->write("GET /__down?bytes=3000000 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QByteArray all;
        while (reader->state() == QAbstractSocket::ConnectedState || reader->bytesAvailable()) {
            if (!reader->waitForReadyRead(5000) && reader->bytesAvailable() == 0)
                break;
            all += reader->readAll();
        }
        const qsizetype bodyAt = all.indexOf("\r\n\r\n");
        QVERIFY(bodyAt > 0);
        QCOMPARE(all.size() - bodyAt - 4, 3000000);
    }

    // Requests the head already condemns are answered at once, without reading their body.
    void refusedFromTheHead_data() {
        QTest::addColumn<QString>("plane");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("status");
        const QByteArray key = "apikey: " + DevServer().dataApiKey().toLatin1() + "\r\n";
        const QByteArray upload =
            "POST /storage/v1/object/listing-media-public/u/x.jpg HTTP/1.1\r\n"
            "Content-Type: image/jpeg\r\n";
        QTest::newRow("upload without a key") << u"data"_s << upload << qint64(48 << 20) << 401;
        QTest::newRow("upload with a wrong key")
            << u"data"_s << QByteArray(upload + "apikey: nope\r\n") << qint64(48 << 20) << 401;
        QTest::newRow("upload with a bad token")
            << u"data"_s << QByteArray(upload + key + "Authorization: Bearer abc.def.ghi\r\n")
            << qint64(48 << 20) << 401;
        QTest::newRow("upload without a session")
            << u"data"_s << QByteArray(upload + key) << qint64(48 << 20) << 401;
        QTest::newRow("call without a key")
            << u"data"_s << QByteArray("POST /rest/v1/rpc/live_rules HTTP/1.1\r\n")
            << qint64(900000) << 401;
        QTest::newRow("sign-in without a key")
            << u"control"_s << QByteArray("POST /auth/v1/token?grant_type=password HTTP/1.1\r\n")
            << qint64(900000) << 401;
    }
    void refusedFromTheHead() {
        QFETCH(QString, plane);
        QFETCH(QByteArray, head);
        QFETCH(qint64, length);
        QFETCH(int, status);
        auto s = open(plane == "data"_L1 ? m_server.dataUrl() : m_server.controlUrl());
        QVERIFY(s->waitForConnected(5000));
        s->write(head + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n" +
                 QByteArray(16 * 1024, 'x'));
        QCOMPARE(answerStatus(*s, 5000), status);
    }

    // The signed-in cases: an unknown bucket, and a length over the bucket's own limit.
    void uploadsRefusedFromTheHeadForASeller_data() {
        QTest::addColumn<QByteArray>("bucket");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown bucket") << QByteArray("secret-bucket") << qint64(48 << 20) << 404;
        QTest::newRow("over the brand bucket's limit")
            << QByteArray("seller-brand-public") << qint64(3 << 20) << 413;
    }
    void uploadsRefusedFromTheHeadForASeller() {
        QFETCH(QByteArray, bucket);
        QFETCH(qint64, length);
        QFETCH(int, status);
        auto s = open(m_server.dataUrl());
        QVERIFY(s->waitForConnected(5000));
        s->write("POST /storage/v1/object/" + bucket +
                 "/u/x.png HTTP/1.1\r\napikey: " + m_server.dataApiKey().toLatin1() +
                 "\r\nAuthorization: Bearer " + m_token.toLatin1() +
                 "\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(length) +
                 "\r\n\r\n" + QByteArray(16 * 1024, 'x'));
        QCOMPARE(answerStatus(*s, 5000), status);
    }

    // What stalled uploads without credentials still send is dropped, not kept.
    void stalledUploadsWithoutAKeyHoldNoMemory() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("The address sanitizer keeps freed memory resident (its quarantine); the bound is "
              "checked in the plain build.");
#endif
        const qint64 before = serverRssKiB();
        Sockets uploads;
        for (int i = 0; i < 4; ++i) {
            auto s = open(m_server.dataUrl());
            QVERIFY(s->waitForConnected(5000));
            s->write("POST /storage/v1/object/listing-media-public/u/x.jpg HTTP/1.1\r\n"
                     "Content-Type: image/jpeg\r\nContent-Length: 50331648\r\n\r\n");
            uploads.push_back(std::move(s));
        }
        const QByteArray slice(1 << 20, 'x');
        for (int round = 0; round < 16; ++round)
            for (auto& s : uploads)
                if (s->state() == QAbstractSocket::ConnectedState)
                    s->write(slice);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 1500)
            for (auto& s : uploads)
                s->waitForBytesWritten(20);
        const qint64 grown = serverRssKiB() - before;
        QVERIFY2(grown < 24 * 1024, qPrintable(u"grew by %1 KiB"_s.arg(grown)));
    }

    // Lists far over their limit are refused before any work on their elements.
    void oversizedListsAreRefusedFirst_data() {
        QTest::addColumn<QString>("rpc");
        QTest::addColumn<QString>("list");
        QTest::newRow("tags") << u"studio_set_tags"_s << u"p_tags"_s;
        QTest::newRow("listing ids") << u"schedule_live_session"_s << u"p_listing_ids"_s;
    }
    void oversizedListsAreRefusedFirst() {
        QFETCH(QString, rpc);
        QFETCH(QString, list);
        QJsonArray items;
        for (int i = 0; i < 100000; ++i)
            items.append(QString(u"t"_s + QString::number(i % 50000)));
        QJsonObject params{{list, items}};
        if (rpc == "studio_set_tags"_L1) {
            const QString listing = m_server.createListing(m_server.demoEmail(), u"Gorra"_s);
            QVERIFY(!listing.isEmpty());
            params.insert(u"p_listing_id"_s, listing);
        } else {
            params.insert(u"p_title"_s, u"Vivo de prueba"_s);
            params.insert(u"p_scheduled_for"_s, u"2030-01-01T10:00:00Z"_s);
        }
        QElapsedTimer timer;
        timer.start();
        const HttpReply r = m_server.rpc(m_token, rpc, params);
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(r.status, 400);
        // Far below the seconds a quadratic pass over the list takes.
        QVERIFY2(elapsed < 3000, qPrintable(u"took %1 ms"_s.arg(elapsed)));
    }

    // Password checks run beside the event loop: a burst of sign-ins does not hold up a
    // request that needs no password.
    void signInBurstDoesNotStallOtherRequests() {
        Sockets signIns;
        QElapsedTimer all;
        all.start();
        for (int i = 0; i < 20; ++i) {
            auto s = open(m_server.controlUrl());
            QVERIFY(s->waitForConnected(5000));
            s->write(signInRequest(m_server.demoEmail(), m_server.demoPassword()));
            s->flush();
            signIns.push_back(std::move(s));
        }
        auto health = open(m_server.dataUrl());
        QVERIFY(health->waitForConnected(5000));
        QElapsedTimer quick;
        quick.start();
        health->write("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(answerStatus(*health, 30000), 200);
        const qint64 healthMs = quick.elapsed();
        for (auto& s : signIns)
            QCOMPARE(answerStatus(*s, 60000), 200);
        const qint64 allMs = all.elapsed();
        QVERIFY2(healthMs * 2 < allMs,
                 qPrintable(u"health %1 ms, sign-ins %2 ms"_s.arg(healthMs).arg(allMs)));
    }

    // An unknown e-mail takes as long to refuse as a wrong password for a real account.
    void signInTimeDoesNotTellWhoHasAnAccount() {
        std::vector<qint64> unknown, wrong;
        for (int i = 0; i < 7; ++i) {
            unknown.push_back(
                timeSignIn(u"nadie-%1@zolvo.localhost"_s.arg(i), u"no-es-la-clave"_s));
            wrong.push_back(timeSignIn(m_server.demoEmail(), u"no-es-la-clave"_s));
        }
        // The first of each warms up.
        unknown.erase(unknown.begin());
        wrong.erase(wrong.begin());
        QVERIFY(std::none_of(unknown.begin(), unknown.end(), [](qint64 t) { return t < 0; }));
        QVERIFY(std::none_of(wrong.begin(), wrong.end(), [](qint64 t) { return t < 0; }));
        const double ratio = double(median(unknown)) / double(median(wrong));
        QVERIFY2(
            ratio > 0.33 && ratio < 3.0,
            qPrintable(
                u"unknown %1 us, wrong password %2 us"_s.arg(median(unknown)).arg(median(wrong))));
    }
};

QTEST_GUILESS_MAIN(TestDevserverHostile)
#include "tst_devserver_hostile.moc"
