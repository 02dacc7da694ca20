// Links into the program: which arguments count as links, and the hand-over from a second
// start to the running instance over a local socket.
#include "fake_incoming_links.h"
#include "local_link_relay.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>

using namespace zolvo::platform;

class TestIncomingLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void whatIsALink_data();
    void whatIsALink();
    void theFirstLinkOfAStart();
    void aSecondStartHandsItsLinkOver();
    void nobodyListening();
    void onlyOneInstanceListens();
    void aSocketLeftByACrashIsReplaced();
    void anUnfinishedLineIsNotALink();
    void theFakeHandsLinksToItsWatchers();

private:
    QString m_name;
};

// Runs before each test function and each data row. The random name gives each its own socket, so
// leftovers or a parallel run cannot be mistaken for a running instance.
void TestIncomingLinks::init() {
    m_name = QStringLiteral("zolvo-test-links-") + QUuid::createUuid().toString(QUuid::Id128);
}

void TestIncomingLinks::whatIsALink_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("link");
    QTest::newRow("a live") << QStringLiteral("zolvo://live/abc") << true;
    // The slashes are not required; the scheme and at least one character after it are enough.
    QTest::newRow("upper-case scheme") << QStringLiteral("ZOLVO:orders") << true;
    QTest::newRow("scheme alone") << QStringLiteral("zolvo:") << false;
    QTest::newRow("web address") << QStringLiteral("https://zolvo.test/bo") << false;
    QTest::newRow("an option") << QStringLiteral("--zolvo:x") << false;
    QTest::newRow("a line break inside") << QStringLiteral("zolvo://a\nb") << false;
    // The limit is on the whole text: "zolvo:" has 6 characters, so 6 + 4091 = 4097 is refused
    // while 6 + 4090 = 4096 in the last row still passes.
    QTest::newRow("too long") << QStringLiteral("zolvo:") + QString(4091, QLatin1Char('a'))
                              << false;
    QTest::newRow("longest") << QStringLiteral("zolvo:") + QString(4090, QLatin1Char('a')) << true;
}

void TestIncomingLinks::whatIsALink() {
    QFETCH(QString, text);
    QFETCH(bool, link);
    QCOMPARE(isIncomingLink(text.toStdString()), link);
}

void TestIncomingLinks::theFirstLinkOfAStart() {
    // The option is skipped and the first of the two links wins. Without a link the result is
    // empty.
    QCOMPARE(firstIncomingLink({"--verbose", "zolvo://offers/7", "zolvo://orders"}),
             std::optional<std::string>("zolvo://offers/7"));
    QCOMPARE(firstIncomingLink({"--verbose"}), std::nullopt);
}

void TestIncomingLinks::aSecondStartHandsItsLinkOver() {
    LocalLinkRelay running(m_name, std::string("zolvo://live"));
    QVERIFY(running.listen());
    QCOMPARE(running.initialLink(), std::optional<std::string>("zolvo://live"));
    QStringList received;
    const int id =
        running.watch([&received](const std::string& l) { received << QString::fromStdString(l); });

    // The second start is another process that blocks on its hand-over; a thread here.
    std::atomic<bool> handedOver = false;
    // The lambda writes handedOver from the second thread, which is why the flag is atomic. The
    // relay is created inside the lambda, so it belongs to the thread that uses it.
    std::unique_ptr<QThread> second(QThread::create([this, &handedOver] {
        LocalLinkRelay relay(m_name, std::string("zolvo://offers/7"));
        handedOver = relay.handOver("zolvo://offers/7");
    }));
    second->start();
    // QTRY_VERIFY keeps this thread's event loop running, so the listening relay can take the link
    // while the other thread blocks. A plain wait on the thread would stop the relay from
    // answering.
    QTRY_VERIFY(second->isFinished());
    QVERIFY(handedOver);
    QCOMPARE(received, QStringList{QStringLiteral("zolvo://offers/7")});
    running.unwatch(id);
}

void TestIncomingLinks::nobodyListening() {
    LocalLinkRelay second(m_name, std::string("zolvo://live"));
    // With no listener the hand-over must give up and return false. The short limit keeps the test
    // quick.
    QVERIFY(!second.handOver("zolvo://live", std::chrono::milliseconds(200)));
    QVERIFY(!second.handOver("https://zolvo.test", std::chrono::milliseconds(200)));
}

void TestIncomingLinks::onlyOneInstanceListens() {
    LocalLinkRelay first(m_name, std::nullopt);
    QVERIFY(first.listen());
    // A second start without a link runs beside it and leaves the socket to the first one.
    LocalLinkRelay second(m_name, std::nullopt);
    // The name is already served, so listen reports false and must not take the socket away from
    // the first relay.
    QVERIFY(!second.listen());
    QVERIFY(!second.listening());
    QVERIFY(first.listening());
}

void TestIncomingLinks::aSocketLeftByACrashIsReplaced() {
    {
        // A server socket file that nobody serves any more.
        QLocalServer crashed;
        QVERIFY(crashed.listen(m_name));
        // The path has to be read while the server listens, because close clears it. On Unix close
        // also removes the socket file, so the next step puts a file back at that path.
        const QString path = crashed.fullServerName();
        crashed.close();
        QFile file(path);
        if (!file.exists()) {
            // Opening for writing creates an empty file, which stands in the way of the name just
            // as a dead socket would.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
        }
    }
    LocalLinkRelay relay(m_name, std::nullopt);
    QVERIFY(relay.listen());
    QVERIFY(relay.listening());
}

void TestIncomingLinks::anUnfinishedLineIsNotALink() {
    LocalLinkRelay running(m_name, std::nullopt);
    QVERIFY(running.listen());
    int received = 0;
    running.watch([&received](const std::string&) { ++received; });
    QLocalSocket socket;
    socket.connectToServer(m_name);
    QVERIFY(socket.waitForConnected(2000));
    // 5000 bytes without a line break are more than the longest link of 4096, so no line can be
    // completed. The relay is expected to hang up, and the loop below waits for that before it
    // counts.
    socket.write(QByteArray(5000, 'a'));
    QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(received, 0);
}

void TestIncomingLinks::theFakeHandsLinksToItsWatchers() {
    FakeIncomingLinks links(std::string("zolvo://live"));
    QStringList received;
    const int id =
        links.watch([&received](const std::string& l) { received << QString::fromStdString(l); });
    QVERIFY(links.watched());
    links.receive("zolvo://orders");
    links.unwatch(id);
    links.receive("zolvo://chat");
    QCOMPARE(received, QStringList{QStringLiteral("zolvo://orders")});
    QVERIFY(!links.watched());
}

QTEST_GUILESS_MAIN(TestIncomingLinks)
#include "tst_incoming_links.moc"
