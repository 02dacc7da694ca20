#include "ticker.h"

namespace zo {

TimerTicker::TimerTicker(QObject* parent)
    : Ticker(parent) {
    connect(&timer_, &QTimer::timeout, this, &Ticker::tick);
}

void TimerTicker::start(std::chrono::milliseconds interval) {
    timer_.start(interval);
}

void ManualTicker::start(std::chrono::milliseconds interval) {
    interval_ = interval;
    active_ = true;
}

bool ManualTicker::fire() {
    if (!active_)
        return false;
    Q_EMIT tick();
    return true;
}

} // namespace zo
