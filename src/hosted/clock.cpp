/*
 * Supplies timers from two sources: Qt's event loop, and a hand-moved clock that keeps its
 * callbacks in a map. In both, the returned timer object owns the pending call, so its holder must
 * keep it until the call is due.
 */
#include "hosted/clock.h"

#include "hosted/shared_result.h"

#include <QTimer>

namespace zo::hosted {

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay) {
    SharedResult<bool> done;
    // The callback's copy of done shares its result with the one awaited below. The timer stays in
    // the coroutine frame, since dropping it would cancel the wake-up.
    auto timer = schedule(delay, [done]() mutable { done.finish(true); });
    co_await done.wait();
}

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

namespace {

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer(std::chrono::milliseconds delay, std::function<void()> fn) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fn));
        m_timer.start(std::max(delay, std::chrono::milliseconds(0)));
    }

private:
    QTimer m_timer;
};

} // namespace

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<ClockTimer> SystemClock::schedule(std::chrono::milliseconds delay,
                                                  std::function<void()> fn) {
    return std::make_unique<QtClockTimer>(delay, std::move(fn));
}

// Refers to its entry by number, so destroying it after the entry has fired erases nothing. The
// shared flag lets it outlive the clock without touching it.
class ManualClock::Timer final : public ClockTimer {
public:
    Timer(ManualClock* clock, quint64 id)
        : m_clock(clock)
        , m_alive(clock->m_alive)
        , m_id(id) {}
    ~Timer() override {
        if (*m_alive) {
            m_clock->m_timers.erase(m_id);
        }
    }

private:
    ManualClock* m_clock;
    std::shared_ptr<bool> m_alive;
    quint64 m_id;
};

ManualClock::ManualClock(QDateTime start)
    : m_now(start.toUTC()) {}

ManualClock::~ManualClock() {
    *m_alive = false;
}

std::unique_ptr<ClockTimer> ManualClock::schedule(std::chrono::milliseconds delay,
                                                  std::function<void()> fn) {
    const quint64 id = ++m_nextId;
    m_timers.emplace(id, Entry{m_now.addMSecs(std::max<qint64>(delay.count(), 0)), std::move(fn)});
    return std::make_unique<Timer>(this, id);
}

void ManualClock::advance(std::chrono::milliseconds by) {
    const QDateTime target = m_now.addMSecs(by.count());
    // The map is searched anew on each pass because a callback may add or cancel timers. Among
    // equal due times the lowest id, thus the oldest timer, wins.
    for (;;) {
        auto earliest = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= target &&
                (earliest == m_timers.end() || it->second.due < earliest->second.due)) {
                earliest = it;
            }
        }
        if (earliest == m_timers.end()) {
            break;
        }
        // Callbacks see their own due time as now. In an advance of 10 seconds, a timer due at 3
        // that schedules another 4 seconds later has that one fired at 7.
        m_now = std::max(m_now, earliest->second.due);
        // Taken out and erased before the call, since the callback may change the map.
        auto fn = std::move(earliest->second.fn);
        m_timers.erase(earliest);
        fn();
    }
    m_now = target;
}

qint64 ManualClock::nextDueIn() const {
    qint64 best = -1;
    for (const auto& [id, entry] : m_timers) {
        const qint64 in = m_now.msecsTo(entry.due);
        // A negative value means nothing found yet; a timer due right now gives 0.
        if (best < 0 || in < best) {
            best = in;
        }
    }
    return best;
}

} // namespace zo::hosted
