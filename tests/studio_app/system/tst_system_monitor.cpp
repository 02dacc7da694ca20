/*
 * Runs a SystemMonitor against a fake host on a shared messenger, with a ticker that is fired by
 * hand so that no test waits out the real interval. Adding a listener starts polling and causes a
 * first read at once; further reads come from ticks. Results are awaited with the QTRY macros,
 * which keep the event loop turning until the value appears. To show that nothing happened, a test
 * runs the loop for 10 ms and then compares counts: usageCalls tells what was sent, the spy on
 * changed() what was announced.
 */
#include "system/system_monitor.h"

#include <QSignalSpy>
#include <QTest>

using namespace zo;
using namespace zo::engine;

Q_DECLARE_METATYPE(zo::Value)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The host's side of "zolvo/system", answering "usage" as each test wants.
struct FakeHost {
    // Must stay above the channel, which takes its address: members are built in this order and
    // destroyed in reverse.
    BinaryMessenger messenger;
    MethodChannel channel{&messenger, QStringLiteral("zolvo/system")};
    int usageCalls = 0;
    MethodResult answer = MethodResult::success(ValueMap{});
    // While true, calls are counted but left unanswered in held, so a test can keep a read in
    // flight and finish it later.
    bool hold = false;
    QList<MethodChannel::Done> held;

    // The handler captures this, so the host has to stay at one address for as long as the channel
    // can call it.
    FakeHost() {
        channel.setMethodCallHandler([this](const MethodCall& call, MethodChannel::Done done) {
            if (call.method != "usage") {
                done(MethodResult::notImplemented());
                return;
            }
            // Counted before the answer goes out, so a count of 1 means the call arrived, not that
            // the monitor has seen a reply.
            ++usageCalls;
            if (hold)
                held << std::move(done);
            else
                done(answer);
        });
    }
};

Value usage(double cpu, double ram, std::int64_t used, std::int64_t total) {
    return ValueMap{{Value("cpu"), Value(cpu)},
                    {Value("ram"), Value(ram)},
                    {Value("ramUsedMb"), Value(used)},
                    {Value("ramTotalMb"), Value(total)}};
}

// A monitor with a ticker the test fires by hand.
struct Watched {
    // The host comes first so that its messenger is there before the monitor and is destroyed
    // after it.
    FakeHost host;
    // The monitor owns the ticker through the unique_ptr below; this plain pointer is for firing
    // it and is valid as long as the monitor keeps it.
    ManualTicker* ticker = new ManualTicker;
    SystemMonitor monitor{&host.messenger, std::unique_ptr<Ticker>(ticker)};
};

} // namespace

class TestSystemMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pollsOnlyWhileWatched();
    void readsTheFourKeys_data();
    void readsTheFourKeys();
    void hostWithoutAnswer_data();
    void hostWithoutAnswer();
    void nullReplyChangesNothing();
    void errorReplyIsIgnored();
    void oneReadAtATime();
    void watchesCount();
    void disposedMonitorStaysQuiet();
};

void TestSystemMonitor::pollsOnlyWhileWatched() {
    Watched w;
    w.host.answer = MethodResult::success(usage(0.25, 0.5, 8192, 16384));
    QSignalSpy changed(&w.monitor, &SystemMonitor::changed);
    QVERIFY(!w.monitor.polling());
    // fire() reports whether the ticker was running, so false here means that nothing is scheduled
    // before a listener exists.
    QVERIFY(!w.ticker->fire());
    QTest::qWait(10);
    QCOMPARE(w.host.usageCalls, 0);

    w.monitor.addListener();
    QVERIFY(w.monitor.polling());
    QCOMPARE(w.ticker->interval(), std::chrono::milliseconds(2000));
    QTRY_COMPARE(changed.count(), 1); // read at once
    QCOMPARE(w.host.usageCalls, 1);
    QCOMPARE(w.monitor.cpu(), std::optional(0.25));
    QCOMPARE(w.monitor.ram(), std::optional(0.5));
    QCOMPARE(w.monitor.ramUsedMb(), std::optional<qint64>(8192));
    QCOMPARE(w.monitor.ramTotalMb(), std::optional<qint64>(16384));

    // Just cpu differs, 0.25 to 0.75, which is enough for a second announcement.
    w.host.answer = MethodResult::success(usage(0.75, 0.5, 8192, 16384));
    QVERIFY(w.ticker->fire());
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(w.monitor.cpu(), std::optional(0.75));
    // The same figures again announce nothing.
    QVERIFY(w.ticker->fire());
    // The third call proves that the tick did read; the wait after it gives an unwanted signal
    // time to show up.
    QTRY_COMPARE(w.host.usageCalls, 3);
    QTest::qWait(10);
    QCOMPARE(changed.count(), 2);

    w.monitor.removeListener();
    QVERIFY(!w.monitor.polling());
    QVERIFY(!w.ticker->fire());
    QTest::qWait(10);
    QCOMPARE(w.host.usageCalls, 3);
    QCOMPARE(w.monitor.listenerCount(), 0);
}

// An empty optional stands for a figure that the monitor must report as unknown, whether its key
// is absent or holds something that is not a number.
void TestSystemMonitor::readsTheFourKeys_data() {
    QTest::addColumn<Value>("reply");
    QTest::addColumn<std::optional<double>>("cpu");
    QTest::addColumn<std::optional<double>>("ram");
    QTest::addColumn<std::optional<qint64>>("used");
    QTest::addColumn<std::optional<qint64>>("total");
    const std::optional<double> noReal;
    const std::optional<qint64> noInt;
    QTest::newRow("first reply of a run: no cpu")
        << Value(ValueMap{{Value("ram"), Value(0.4)},
                          {Value("ramUsedMb"), Value(std::int64_t(6553))},
                          {Value("ramTotalMb"), Value(std::int64_t(16384))}})
        << noReal << std::optional(0.4) << std::optional<qint64>(6553)
        << std::optional<qint64>(16384);
    QTest::newRow("32-bit numbers")
        << Value(ValueMap{{Value("cpu"), Value(std::int32_t(1))},
                          {Value("ramTotalMb"), Value(std::int32_t(512))}})
        << std::optional(1.0) << noReal << noInt << std::optional<qint64>(512);
    // 8191.9 has to give 8191; rounding would give 8192 and fail the row.
    QTest::newRow("a real where an integer goes is truncated")
        << Value(ValueMap{{Value("ramUsedMb"), Value(8191.9)}}) << noReal << noReal
        << std::optional<qint64>(8191) << noInt;
    // A bool must not pass as the number 1, nor a string as 0.
    QTest::newRow("not numbers") << Value(ValueMap{{Value("cpu"), Value("mucho")},
                                                   {Value("ram"), Value(true)}})
                                 << noReal << noReal << noInt << noInt;
    QTest::newRow("empty map") << Value(ValueMap{}) << noReal << noReal << noInt << noInt;
}

void TestSystemMonitor::readsTheFourKeys() {
    QFETCH(Value, reply);
    QFETCH(std::optional<double>, cpu);
    QFETCH(std::optional<double>, ram);
    QFETCH(std::optional<qint64>, used);
    QFETCH(std::optional<qint64>, total);
    Watched w;
    // Start from other figures so that every key is seen to change.
    w.host.answer = MethodResult::success(usage(0.9, 0.9, 1, 2));
    // The handle has to be kept in a variable: a discarded one would end at once and take its
    // listener with it.
    auto watch = w.monitor.watch();
    QTRY_COMPARE(w.monitor.ramTotalMb(), std::optional<qint64>(2));
    w.host.answer = MethodResult::success(reply);
    w.ticker->fire();
    QTRY_COMPARE(w.host.usageCalls, 2);
    // The host counts the call before the reply is handled, so cpu is awaited as well. It starts
    // at 0.9, which no row expects, so this cannot pass on the old figures.
    QTRY_COMPARE(w.monitor.cpu(), cpu);
    QCOMPARE(w.monitor.ram(), ram);
    QCOMPARE(w.monitor.ramUsedMb(), used);
    QCOMPARE(w.monitor.ramTotalMb(), total);
    // Even a reply without usable figures counts as an answer from the host.
    QVERIFY(w.monitor.available());
}

void TestSystemMonitor::hostWithoutAnswer_data() {
    QTest::addColumn<bool>("handlerInstalled");
    QTest::newRow("no handler on the channel") << false;
    QTest::newRow("handler answers not implemented") << true;
}

void TestSystemMonitor::hostWithoutAnswer() {
    QFETCH(bool, handlerInstalled);
    Watched w;
    w.host.answer = MethodResult::notImplemented();
    // An empty handler leaves the channel with nobody to answer, so usageCalls stays 0 in this
    // row.
    if (!handlerInstalled)
        w.host.channel.setMethodCallHandler({});
    QSignalSpy changed(&w.monitor, &SystemMonitor::changed);
    QVERIFY(w.monitor.available());
    w.monitor.addListener();
    QTRY_VERIFY(!w.monitor.available());
    QCOMPARE(changed.count(), 1);
    // Later ticks send nothing.
    const int calls = w.host.usageCalls;
    w.ticker->fire();
    // A new listener normally causes a read at once; after the host has proved unable to answer,
    // it must not.
    w.monitor.removeListener();
    w.monitor.addListener();
    QTest::qWait(10);
    QCOMPARE(w.host.usageCalls, calls);
    QCOMPARE(changed.count(), 1);
}

void TestSystemMonitor::nullReplyChangesNothing() {
    Watched w;
    w.host.answer = MethodResult::success(usage(0.1, 0.2, 3, 4));
    auto watch = w.monitor.watch();
    QTRY_COMPARE(w.monitor.cpu(), std::optional(0.1));
    // Created after the first reading so that its own announcement is not counted.
    QSignalSpy changed(&w.monitor, &SystemMonitor::changed);
    // A null value keeps the old figures, unlike an empty map, which clears them.
    w.host.answer = MethodResult::success(Value());
    w.ticker->fire();
    QTRY_COMPARE(w.host.usageCalls, 2);
    QTest::qWait(10);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(w.monitor.cpu(), std::optional(0.1));
    QCOMPARE(w.monitor.ramTotalMb(), std::optional<qint64>(4));
}

void TestSystemMonitor::errorReplyIsIgnored() {
    Watched w;
    w.host.answer = MethodResult::error("busy", std::string("later"));
    QSignalSpy changed(&w.monitor, &SystemMonitor::changed);
    auto watch = w.monitor.watch();
    QTRY_COMPARE(w.host.usageCalls, 1);
    // The first call was answered inside the handler that counted it, so this answer can reach the
    // second call at the earliest.
    w.host.answer = MethodResult::success(usage(0.3, 0.3, 3, 3));
    w.ticker->fire();
    QTRY_COMPARE(w.monitor.cpu(), std::optional(0.3));
    QVERIFY(w.monitor.available());
    // One signal for two replies: the error announced nothing and left the monitor available.
    QCOMPARE(changed.count(), 1);
}

void TestSystemMonitor::oneReadAtATime() {
    Watched w;
    w.host.hold = true;
    auto watch = w.monitor.watch();
    QTRY_COMPARE(w.host.usageCalls, 1);
    // The first read is still unanswered, so these three ticks must be skipped, not queued.
    for (int i = 0; i < 3; ++i)
        w.ticker->fire();
    QTest::qWait(10);
    QCOMPARE(w.host.usageCalls, 1);
    w.host.held.takeFirst()(MethodResult::success(usage(0.5, 0.5, 1, 1)));
    QTRY_COMPARE(w.monitor.cpu(), std::optional(0.5));
    // Once the reply is in, the next tick reads again. The host still holds, so just the arrival
    // of the call is checked.
    w.ticker->fire();
    QTRY_COMPARE(w.host.usageCalls, 2);
}

void TestSystemMonitor::watchesCount() {
    Watched w;
    // Held by pointer so that reset() can end this watch at a chosen moment.
    auto first = std::make_unique<SystemMonitor::Watch>(w.monitor.watch());
    SystemMonitor::Watch second = w.monitor.watch();
    QCOMPARE(w.monitor.listenerCount(), 2);
    first.reset();
    QVERIFY(w.monitor.polling());
    // A move hands the listener over: the count stays 1, and the emptied second gives nothing back
    // when it is destroyed.
    SystemMonitor::Watch moved = std::move(second);
    QCOMPARE(w.monitor.listenerCount(), 1);
    moved.release();
    QCOMPARE(w.monitor.listenerCount(), 0);
    QVERIFY(!w.monitor.polling());
    // A watch that outlives its monitor does nothing when it goes.
    auto* gone = new SystemMonitor(&w.host.messenger, std::make_unique<ManualTicker>());
    SystemMonitor::Watch late = gone->watch();
    // The watch ends at the closing brace, after its monitor is gone.
    delete gone;
}

void TestSystemMonitor::disposedMonitorStaysQuiet() {
    Watched w;
    w.host.hold = true;
    QSignalSpy changed(&w.monitor, &SystemMonitor::changed);
    auto watch = w.monitor.watch();
    QTRY_COMPARE(w.host.usageCalls, 1);
    // Stops polling although a watch is still held; the reply delivered next must be dropped
    // without a signal.
    w.monitor.dispose();
    QVERIFY(!w.monitor.polling());
    w.host.held.takeFirst()(MethodResult::success(usage(0.5, 0.5, 1, 1)));
    QTest::qWait(10);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(w.monitor.cpu(), std::optional<double>());
}

// Gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestSystemMonitor)
#include "tst_system_monitor.moc"
