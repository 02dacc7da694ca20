#include "system_monitor.h"

#include "host_channel.h"

namespace zo {

SystemMonitor::Watch::Watch(SystemMonitor* monitor)
    : monitor_(monitor) {
    if (monitor_)
        monitor_->addListener();
}

SystemMonitor::Watch::Watch(Watch&& other) noexcept
    : monitor_(std::exchange(other.monitor_, nullptr)) {}

SystemMonitor::Watch& SystemMonitor::Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        release();
        monitor_ = std::exchange(other.monitor_, nullptr);
    }
    return *this;
}

SystemMonitor::Watch::~Watch() {
    release();
}

void SystemMonitor::Watch::release() {
    if (monitor_)
        monitor_->removeListener();
    monitor_ = nullptr;
}

SystemMonitor::SystemMonitor(engine::BinaryMessenger* messenger, std::unique_ptr<Ticker> ticker,
                             QObject* parent)
    : QObject(parent)
    , channel_(messenger, kSystemChannel)
    , ticker_(ticker ? std::move(ticker) : std::make_unique<TimerTicker>()) {
    connect(ticker_.get(), &Ticker::tick, this, &SystemMonitor::read);
}

SystemMonitor::~SystemMonitor() {
    dispose();
}

void SystemMonitor::addListener() {
    if (disposed_)
        return;
    if (++listeners_ == 1 && available_) {
        read();
        ticker_->start(pollInterval);
    }
}

void SystemMonitor::removeListener() {
    if (listeners_ == 0)
        return;
    if (--listeners_ == 0)
        ticker_->stop();
}

void SystemMonitor::dispose() {
    disposed_ = true;
    ticker_->stop();
}

void SystemMonitor::read() {
    // One request at a time: a slow host does not pile up questions.
    if (disposed_ || !available_ || reading_)
        return;
    reading_ = true;
    channel_.invokeMethod(QStringLiteral("usage"), {},
                          [self = QPointer(this)](MethodResult result) {
                              if (!self || self->disposed_)
                                  return;
                              self->reading_ = false;
                              self->apply(result);
                          });
}

void SystemMonitor::apply(const MethodResult& result) {
    switch (result.kind) {
    case MethodResult::Kind::notImplemented:
        // This host cannot tell: stop asking.
        available_ = false;
        ticker_->stop();
        Q_EMIT changed();
        return;
    case MethodResult::Kind::error:
        return;
    case MethodResult::Kind::success:
        break;
    }
    if (!result.value.is<ValueMap>())
        return;
    const auto cpu = realAt(result.value, "cpu");
    const auto ram = realAt(result.value, "ram");
    const auto used = integerAt(result.value, "ramUsedMb");
    const auto total = integerAt(result.value, "ramTotalMb");
    if (cpu == cpu_ && ram == ram_ && used == ramUsedMb_ && total == ramTotalMb_)
        return;
    cpu_ = cpu;
    ram_ = ram;
    ramUsedMb_ = used;
    ramTotalMb_ = total;
    Q_EMIT changed();
}

} // namespace zo
