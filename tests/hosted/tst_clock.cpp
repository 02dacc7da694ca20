/*
 * Checks that timers and coroutine sleeps follow their clock. Three tests move a ManualClock by
 * hand, and the last one waits on the real system clock. schedule() returns a handle, and a timer
 * stays armed only while that handle lives, so the tests keep the handles in locals.
 */
#include "await.h"
#include "hosted/clock.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;
using zo::hosted::Clock;
using zo::hosted::ManualClock;

class TestClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manualTimersFireInOrder();
    void destroyedTimerNeverFires();
    void sleepResumesWhenTimePasses();
    void systemClockSleeps();
};

void TestClock::manualTimersFireInOrder() {
    ManualClock clock;
    const QDateTime start = clock.now();
    QStringList fired;
    auto late = clock.schedule(
        3s, [&]() { fired << QStringLiteral("late@%1").arg(start.secsTo(clock.now())); });
    auto early = clock.schedule(
        1s, [&]() { fired << QStringLiteral("early@%1").arg(start.secsTo(clock.now())); });
    // Ends at 2 s, yet the callback reads 1 s: time is set to each deadline before its callback
    // runs.
    clock.advance(2s);
    QCOMPARE(fired, QStringList{QStringLiteral("early@1")});
    clock.advance(5s);
    QCOMPARE(fired, (QStringList{QStringLiteral("early@1"), QStringLiteral("late@3")}));
    QCOMPARE(start.secsTo(clock.now()), 7);
    QCOMPARE(clock.pendingTimers(), 0);
}

void TestClock::destroyedTimerNeverFires() {
    ManualClock clock;
    bool fired = false;
    auto timer = clock.schedule(1s, [&]() { fired = true; });
    QCOMPARE(clock.pendingTimers(), 1);
    timer.reset();
    clock.advance(2s);
    QVERIFY(!fired);
}

void TestClock::sleepResumesWhenTimePasses() {
    ManualClock clock;
    bool woke = false;
    // Arguments are copied into the coroutine frame, while captures would die with the temporary
    // lambda.
    auto task = [](Clock* c, bool* flag) -> QCoro::Task<> {
        co_await c->sleep(4s);
        *flag = true;
    }(&clock, &woke);
    clock.advance(3s);
    QCoreApplication::processEvents();
    QVERIFY(!woke);
    clock.advance(1s);
    QTRY_VERIFY(woke);
}

void TestClock::systemClockSleeps() {
    QElapsedTimer t;
    t.start();
    zo::test::await(Clock::system().sleep(50ms));
    // Timers may fire slightly early, so 10 ms of slack is left.
    QVERIFY(t.elapsed() >= 40);
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
