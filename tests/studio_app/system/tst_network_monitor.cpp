/*
 * Tests NetworkMonitor and its helper functions against a local HTTP server, with time under the
 * test's control. A speed test makes three small GET requests for the latency and then one POST of
 * 3 MiB for the upload speed. Rig advances a fake millisecond clock by a scripted delay as each
 * request arrives, so results are exact however fast the machine is. The periodic retest hangs on
 * a ticker fired by hand. The later tests cover failures, time limits, live values that take
 * precedence over test results, and a monitor that goes away in the middle of a test.
 */
#include "speed_server.h"
#include "system/network_monitor.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace zo;

// These declarations let the types be used as columns in the data tables.
Q_DECLARE_METATYPE(zo::LinkGrade)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A monitor against the local fixture, on a clock that moves only when the server says how
// long each request took.
struct Rig {
    SpeedServer server;
    qint64 ms = 1000;
    QDateTime wall{QDate(2025, 3, 1), QTime(10, 0)};
    QList<qint64> delays; // taken one per request
    // Owned by the monitor once that is built, so it must not be used after monitor.reset().
    ManualTicker* ticker = new ManualTicker;
    std::unique_ptr<NetworkMonitor> monitor;

    explicit Rig(const QString& path = QStringLiteral("/")) {
        server.onRequest = [this](const SpeedServer::Request&) {
            // With no delays left the clock stands still, and a request seems to take 0 ms.
            if (!delays.isEmpty())
                ms += delays.takeFirst();
        };
        monitor = std::make_unique<NetworkMonitor>(
            server.url(path), std::unique_ptr<Ticker>(ticker),
            NetworkMonitor::Clock{[this] { return ms; }, [this] { return wall; }});
    }

    // Waits in a running event loop: the fixture shares this thread, and the sleeps of
    // QTest::qWait would throttle its reading of the upload.
    bool settle() {
        QSignalSpy changed(monitor.get(), &NetworkMonitor::changed);
        // A change can be signalled for other reasons than the end of a test, so the state is
        // asked again after each signal. False means that 10 seconds passed without one.
        while (monitor->testing()) {
            if (!changed.wait(10000))
                return false;
        }
        return true;
    }
    // Runs one test to its end. A failed measurement also returns true here; the tests look at
    // error() for that.
    bool runTest() {
        QCoro::waitFor(monitor->test());
        return !monitor->testing();
    }
};

// The default tolerance suits expected values written with three decimals.
bool near(double a, double b, double tolerance = 0.005) {
    return std::abs(a - b) < tolerance;
}

} // namespace

class TestNetworkMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void middleLatency_data();
    void middleLatency();
    void uploadSpeed_data();
    void uploadSpeed();
    void payload();
    void grade_data();
    void grade();
    void speedTest();
    void serviceUnderAPath();
    void failedUploadKeepsNewLatency();
    void failedLatencyStopsBeforeUpload();
    void slowProbeHitsItsLimit();
    void oneTestAtATime();
    void retestsOnlyWhileNotLive();
    void liveValues();
    void indicator();
    void disposalEndsARunningTest();
    void destructionDuringATest();
};

void TestNetworkMonitor::middleLatency_data() {
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("c");
    QTest::addColumn<qint64>("middle");
    // The casts matter: the data table compares types exactly, and a plain int would not fit a
    // qint64 column.
    QTest::newRow("40 300 60") << qint64(40) << qint64(300) << qint64(60) << qint64(60);
    QTest::newRow("sorted") << qint64(1) << qint64(2) << qint64(3) << qint64(2);
    QTest::newRow("two equal") << qint64(9) << qint64(5) << qint64(9) << qint64(9);
}

void TestNetworkMonitor::middleLatency() {
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, c);
    QFETCH(qint64, middle);
    // The qualified name is needed because the test method of the same name hides the free
    // function.
    QCOMPARE(zo::middleLatency({a, b, c}), middle);
}

// The payload is 3145728 bytes, or 25165824 bits. For 2000 ms less 60 that is 25165824 / 1940 =
// 12972 bits per ms, or 12.972 Mbit/s. The time after subtracting the latency never counts as less
// than 50 ms, so both 80 - 60 = 20 and 30 - 60 = -30 give 503.316, and no division by zero or
// negative speed can result.
void TestNetworkMonitor::uploadSpeed_data() {
    QTest::addColumn<qint64>("uploadMs");
    QTest::addColumn<qint64>("latencyMs");
    QTest::addColumn<double>("mbps");
    QTest::newRow("2000 ms less 60") << qint64(2000) << qint64(60) << 12.972;
    QTest::newRow("80 ms less 60 counts as 50") << qint64(80) << qint64(60) << 503.316;
    QTest::newRow("one second") << qint64(1000) << qint64(0) << 25.166;
    QTest::newRow("faster than the latency") << qint64(30) << qint64(60) << 503.316;
}

void TestNetworkMonitor::uploadSpeed() {
    QFETCH(qint64, uploadMs);
    QFETCH(qint64, latencyMs);
    QFETCH(double, mbps);
    QVERIFY2(near(uploadMbpsFor(uploadMs, latencyMs), mbps),
             qPrintable(QString::number(uploadMbpsFor(uploadMs, latencyMs))));
}

void TestNetworkMonitor::payload() {
    const QByteArray bytes = speedTestPayload();
    QCOMPARE(bytes.size(), qsizetype(3145728));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Only one byte in 4096 may differ from zero; the values at those places are not checked.
        if (i % 4096 != 0 && bytes.at(i) != 0)
            QFAIL(qPrintable(QStringLiteral("byte %1 is not zero").arg(i)));
    }
}

void TestNetworkMonitor::grade_data() {
    QTest::addColumn<std::optional<double>>("upload");
    QTest::addColumn<std::optional<int>>("latency");
    QTest::addColumn<LinkGrade>("grade");
    // The parameter types turn plain numbers into optionals, which the columns require.
    const auto row = [](const char* name, std::optional<double> up, std::optional<int> latency,
                        LinkGrade grade) { QTest::newRow(name) << up << latency << grade; };
    // A grade needs both its upload and its latency. 4.0 with 90 ms is excellent, but 5.0 with 95
    // ms is only good; 2.5 with 160 ms is still good, and 1.2 with 300 ms still fair. One
    // millisecond more makes even 50 Mbit/s poor, and a missing value gives unknown.
    row("3.0 and 100 ms", 3.0, 100, LinkGrade::good);
    row("3.0 and 200 ms", 3.0, 200, LinkGrade::fair);
    row("5.0 and 95 ms", 5.0, 95, LinkGrade::good);
    row("1.0 and 20 ms", 1.0, 20, LinkGrade::poor);
    row("4.0 and 90 ms", 4.0, 90, LinkGrade::excellent);
    row("2.5 and 160 ms", 2.5, 160, LinkGrade::good);
    row("1.2 and 300 ms", 1.2, 300, LinkGrade::fair);
    row("fast but 301 ms", 50.0, 301, LinkGrade::poor);
    row("no upload", std::nullopt, 20, LinkGrade::unknown);
    row("no latency", 10.0, std::nullopt, LinkGrade::unknown);
}

void TestNetworkMonitor::grade() {
    QFETCH(std::optional<double>, upload);
    QFETCH(std::optional<int>, latency);
    QFETCH(LinkGrade, grade);
    QCOMPARE(gradeFromTest(upload, latency), grade);
}

void TestNetworkMonitor::speedTest() {
    Rig rig;
    // Three probes and the upload: the middle of 40, 300 and 60 is 60, so the single slow probe
    // has no effect, and the upload counts as 2000 - 60 = 1940 ms.
    rig.delays = {40, 300, 60, 2000};
    QSignalSpy changed(rig.monitor.get(), &NetworkMonitor::changed);
    rig.monitor->start();
    // start() begins a test at once, without waiting for the first tick.
    QVERIFY(rig.monitor->testing());
    QCOMPARE(rig.ticker->interval(), std::chrono::milliseconds(300000));
    QVERIFY(rig.ticker->isActive());
    QVERIFY(rig.settle());

    QCOMPARE(rig.monitor->latencyMs(), std::optional(60));
    QVERIFY(near(*rig.monitor->uploadMbps(), 12.972));
    QCOMPARE(rig.monitor->testedAt(), std::optional(rig.wall));
    QCOMPARE(rig.monitor->error(), std::optional<QString>());
    // 12.972 Mbit/s and 60 ms are both within the limits for excellent.
    QCOMPARE(rig.monitor->effectiveGrade(), LinkGrade::excellent);
    QCOMPARE(changed.count(), 2); // started, finished

    QCOMPARE(rig.server.requests.size(), 4);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rig.server.requests[i].method, QByteArray("GET"));
        QCOMPARE(rig.server.requests[i].target, QByteArray("/__down?bytes=0"));
    }
    const SpeedServer::Request& upload = rig.server.requests[3];
    QCOMPARE(upload.method, QByteArray("POST"));
    QCOMPARE(upload.target, QByteArray("/__up"));
    QCOMPARE(upload.contentType, QByteArray("application/octet-stream"));
    QCOMPARE(upload.body.size(), qsizetype(3145728));
}

void TestNetworkMonitor::serviceUnderAPath() {
    // The path of the service address is kept in front of the endpoints, and the default "/" must
    // not lead to a double slash.
    Rig rig(QStringLiteral("/speed"));
    QVERIFY(rig.runTest());
    QCOMPARE(rig.server.requests.size(), 4);
    QCOMPARE(rig.server.requests[0].target, QByteArray("/speed/__down?bytes=0"));
    QCOMPARE(rig.server.requests[3].target, QByteArray("/speed/__up"));
}

void TestNetworkMonitor::failedUploadKeepsNewLatency() {
    Rig rig;
    // Latency 50 and upload 1050 - 50 = 1000 ms, so there is a first good result to keep.
    rig.delays = {50, 50, 50, 1050};
    QVERIFY(rig.runTest());
    const QDateTime firstTest = rig.wall;
    const double firstUpload = *rig.monitor->uploadMbps();

    // The wall clock moves on so that the time of the first test can be told from that of the
    // failed one.
    rig.wall = rig.wall.addSecs(300);
    rig.delays = {10, 30, 20, 500};
    rig.server.status = [](const SpeedServer::Request& r) {
        return r.method == "POST" ? 500 : 200;
    };
    QVERIFY(rig.runTest());
    // The new middle value, 20, is kept although the upload failed. The speed and the test time
    // still belong together, from the last complete test.
    QCOMPARE(rig.monitor->latencyMs(), std::optional(20));
    QCOMPARE(rig.monitor->uploadMbps(), std::optional(firstUpload));
    QCOMPARE(rig.monitor->testedAt(), std::optional(firstTest));
    QCOMPARE(rig.monitor->error(), std::optional(QStringLiteral("No se pudo medir la conexión.")));

    // The next good test clears the error.
    rig.server.status = [](const SpeedServer::Request&) { return 200; };
    QVERIFY(rig.runTest());
    QCOMPARE(rig.monitor->error(), std::optional<QString>());
    QCOMPARE(rig.monitor->testedAt(), std::optional(rig.wall));
}

void TestNetworkMonitor::failedLatencyStopsBeforeUpload() {
    Rig rig;
    rig.server.status = [](const SpeedServer::Request&) { return 503; };
    QVERIFY(rig.runTest());
    // The first bad answer ends the test: neither the other two probes nor the upload is sent.
    QCOMPARE(rig.server.requests.size(), 1);
    QCOMPARE(rig.monitor->latencyMs(), std::optional<int>());
    QCOMPARE(rig.monitor->uploadMbps(), std::optional<double>());
    QCOMPARE(rig.monitor->testedAt(), std::optional<QDateTime>());
    QVERIFY(rig.monitor->error());
    QCOMPARE(rig.monitor->effectiveGrade(), LinkGrade::unknown);
}

void TestNetworkMonitor::slowProbeHitsItsLimit() {
    Rig rig;
    // The first limit is for a probe and the second for the upload. They run in real time, not on
    // the rig's clock, so the short one keeps the test quick.
    rig.monitor->setLimits({std::chrono::milliseconds(50), std::chrono::seconds(30)});
    rig.server.status = [](const SpeedServer::Request&) { return 0; };
    QVERIFY(rig.runTest());
    QVERIFY(rig.monitor->error());
    QCOMPARE(rig.monitor->latencyMs(), std::optional<int>());
    QVERIFY(rig.server.count("POST") == 0);

    // An upload that never answers fails the same way, after the probes.
    rig.monitor->setLimits({std::chrono::seconds(5), std::chrono::milliseconds(300)});
    rig.server.status = [](const SpeedServer::Request& r) { return r.method == "POST" ? 0 : 200; };
    QVERIFY(rig.runTest());
    QVERIFY(rig.monitor->error());
    QVERIFY(rig.monitor->latencyMs());
    QCOMPARE(rig.monitor->uploadMbps(), std::optional<double>());
}

void TestNetworkMonitor::oneTestAtATime() {
    Rig rig;
    rig.monitor->test();
    // A call during a running test is dropped, not queued: four requests for the first call and
    // four for the one after it make 8, where a queue would give 12.
    rig.monitor->test();
    QVERIFY(rig.settle());
    rig.monitor->test();
    QVERIFY(rig.settle());
    QCOMPARE(rig.server.requests.size(), 8);
}

void TestNetworkMonitor::retestsOnlyWhileNotLive() {
    Rig rig;
    rig.monitor->start();
    QVERIFY(rig.settle());
    QCOMPARE(rig.server.requests.size(), 4);

    rig.monitor->setLive(4500, LinkGrade::good);
    // The tick arrives but starts nothing, since a test would compete with the broadcast for the
    // upload.
    QVERIFY(rig.ticker->fire());
    QVERIFY(!rig.monitor->testing());
    // Gives a request sent by mistake the time to reach the server before the count is checked.
    QTest::qWait(20);
    QCOMPARE(rig.server.requests.size(), 4);

    rig.monitor->setLive(std::nullopt, std::nullopt);
    QVERIFY(rig.ticker->fire());
    QVERIFY(rig.monitor->testing());
    QVERIFY(rig.settle());
    QCOMPARE(rig.server.requests.size(), 8);
}

void TestNetworkMonitor::liveValues() {
    Rig rig;
    QSignalSpy changed(rig.monitor.get(), &NetworkMonitor::changed);
    rig.monitor->setLive(4500, LinkGrade::poor);
    rig.monitor->setLive(4500, LinkGrade::poor);
    // Setting the same values again signals nothing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rig.monitor->kbps(), std::optional(4500));
    QCOMPARE(rig.monitor->effectiveGrade(), LinkGrade::poor);
    // An unknown live grade leaves the test's grade in charge.
    rig.monitor->setLive(4500, LinkGrade::unknown);
    // No test has run in this rig, so the grade it falls back to is unknown too.
    QCOMPARE(rig.monitor->effectiveGrade(), LinkGrade::unknown);
    QCOMPARE(changed.count(), 2);
}

void TestNetworkMonitor::indicator() {
    Rig rig;
    // Before the first result the indicator already says it is measuring, even with no test
    // running.
    ConnectionIndicator shown = connectionIndicator(*rig.monitor, 1080);
    QCOMPARE(shown.grade, LinkGrade::unknown);
    QCOMPARE(shown.gradeText, QStringLiteral("Midiendo"));
    QCOMPARE(shown.tooltip, QStringLiteral("Midiendo la conexión…"));
    QCOMPARE(shown.speedText, QStringLiteral("— Mbps"));
    QCOMPARE(shown.qualityText, QStringLiteral("1080p"));

    // 8488 - 100 = 8388 ms, and 25165824 / 8388 is about 3000 bits per ms. That speed with 100 ms
    // misses excellent and gives good.
    rig.delays = {100, 100, 100, 8488}; // 3.0 Mbit/s with 100 ms
    QVERIFY(rig.runTest());
    shown = connectionIndicator(*rig.monitor, 720);
    QCOMPARE(shown.grade, LinkGrade::good);
    QCOMPARE(shown.gradeText, QStringLiteral("Buena"));
    QCOMPARE(shown.tooltip, QStringLiteral("Latencia 100 ms"));
    QCOMPARE(shown.speedText, QStringLiteral("3.0 Mbps"));
    QCOMPARE(shown.qualityText, QStringLiteral("720p"));

    // While live: the send bitrate and the media server's grade.
    rig.monitor->setLive(4500, LinkGrade::fair);
    shown = connectionIndicator(*rig.monitor, 1080);
    QCOMPARE(shown.speedText, QStringLiteral("4.5 Mbps"));
    QCOMPARE(shown.grade, LinkGrade::fair);
    QCOMPARE(shown.gradeText, QStringLiteral("Regular"));
    rig.monitor->setLive(4500, LinkGrade::poor);
    shown = connectionIndicator(*rig.monitor, 1080);
    QCOMPARE(shown.grade, LinkGrade::poor);
    QCOMPARE(shown.gradeText, QStringLiteral("Débil"));

    // After the live: the test's values again.
    rig.monitor->setLive(std::nullopt, std::nullopt);
    // The live values hid the test's result without erasing it, so no new test is needed to show
    // it again.
    shown = connectionIndicator(*rig.monitor, 1080);
    QCOMPARE(shown.speedText, QStringLiteral("3.0 Mbps"));
    QCOMPARE(shown.gradeText, QStringLiteral("Buena"));
}

void TestNetworkMonitor::disposalEndsARunningTest() {
    Rig rig;
    rig.server.status = [](const SpeedServer::Request&) { return 0; };
    QSignalSpy changed(rig.monitor.get(), &NetworkMonitor::changed);
    rig.monitor->start();
    // Waits until the first probe is at the server, so that dispose() meets a request that is
    // really pending.
    QTRY_COMPARE(rig.server.requests.size(), 1);
    rig.monitor->dispose();
    QVERIFY(!rig.ticker->isActive());
    QTest::qWait(20);
    QCOMPARE(changed.count(), 1); // only the start
    // After dispose() both calls must do nothing, so the signal count stays at one.
    rig.monitor->test();
    rig.monitor->setLive(1000, LinkGrade::good);
    QCOMPARE(changed.count(), 1);
    // Destroying a monitor that was disposed of during a test must work as well.
    rig.monitor.reset();
}

void TestNetworkMonitor::destructionDuringATest() {
    Rig rig;
    rig.server.status = [](const SpeedServer::Request& r) { return r.method == "POST" ? 0 : 200; };
    rig.monitor->test();
    // The probes have been answered and the upload has fully arrived, so the test is now waiting
    // for the last answer.
    QTRY_COMPARE(rig.server.count("POST"), 1);
    rig.monitor.reset();
    // Lets events left over from the broken-off upload run while the rig still exists. Nothing is
    // compared: the test passes if none of them touches the destroyed monitor in a way that
    // crashes.
    QTest::qWait(20);
}

QTEST_GUILESS_MAIN(TestNetworkMonitor)
#include "tst_network_monitor.moc"
