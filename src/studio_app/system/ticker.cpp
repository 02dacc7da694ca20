/*
 * The timer ticker forwards QTimer timeouts, while the manual one just records its interval and
 * state and ticks when fire() is called.
 */
#include "ticker.h"

namespace zo {

TimerTicker::TimerTicker(QObject* parent)
    : Ticker(parent) {
    connect(&m_timer, &QTimer::timeout, this, &Ticker::tick);
}

void TimerTicker::start(std::chrono::milliseconds interval) {
    m_timer.start(interval);
}

void ManualTicker::start(std::chrono::milliseconds interval) {
    m_interval = interval;
    m_active = true;
}

bool ManualTicker::fire() {
    if (!m_active)
        return false;
    Q_EMIT tick();
    return true;
}

} // namespace zo
