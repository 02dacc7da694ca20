// Time as the client sees it: the current instant and one-shot timers. Code that
// schedules renewals or waits between retries takes a Clock so that tests can move
// time by hand instead of sleeping.
#pragma once

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace zo::hosted {

// A pending one-shot timer; destroying it cancels the call.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // The current instant, in UTC.
    virtual QDateTime now() const = 0;
    // Calls fn once after delay, on the thread's event loop, unless the returned
    // timer is destroyed first.
    virtual std::unique_ptr<ClockTimer> schedule(std::chrono::milliseconds delay,
                                                 std::function<void()> fn) = 0;
    // Resumes after delay.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);

    // The real clock of the computer, shared by the whole process.
    static Clock& system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::unique_ptr<ClockTimer> schedule(std::chrono::milliseconds delay,
                                         std::function<void()> fn) override;
};

// A clock that only moves when told to; timers fire inside advance().
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    std::unique_ptr<ClockTimer> schedule(std::chrono::milliseconds delay,
                                         std::function<void()> fn) override;

    // Moves time forward, firing every timer that falls due, in order of due time.
    void advance(std::chrono::milliseconds by);
    // Timers not yet fired.
    int pendingTimers() const { return int(m_timers.size()); }
    // Milliseconds until the earliest pending timer; -1 when none.
    qint64 nextDueIn() const;

private:
    class Timer;
    struct Entry {
        QDateTime due;
        std::function<void()> fn;
    };
    QDateTime m_now;
    quint64 m_nextId = 0;
    std::map<quint64, Entry> m_timers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zo::hosted
