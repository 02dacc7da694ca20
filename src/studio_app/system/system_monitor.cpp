/*
 * Polls the host for its load while at least one listener is registered, and emits changed() only
 * when a reading differs. Each Watch adds one listener and removes it when released, which starts
 * and stops the ticker through the listener count. Ticks lead to read(), whose reply goes to
 * apply(). A host that does not implement the call ends the polling for good.
 */
#include "system_monitor.h"

#include "host_channel.h"

namespace zo {

SystemMonitor::Watch::Watch(SystemMonitor* monitor)
    : m_monitor(monitor) {
    if (m_monitor)
        m_monitor->addListener();
}

// Emptying the source leaves one owner for the listener, so it is removed once.
SystemMonitor::Watch::Watch(Watch&& other) noexcept
    : m_monitor(std::exchange(other.m_monitor, nullptr)) {}

SystemMonitor::Watch& SystemMonitor::Watch::operator=(Watch&& other) noexcept {
    // Without this check a self-move would release the listener and leave the watch empty.
    if (this != &other) {
        release();
        m_monitor = std::exchange(other.m_monitor, nullptr);
    }
    return *this;
}

SystemMonitor::Watch::~Watch() {
    release();
}

void SystemMonitor::Watch::release() {
    // The guarded pointer is null once the monitor is destroyed, so a watch may outlive it.
    if (m_monitor)
        m_monitor->removeListener();
    m_monitor = nullptr;
}

SystemMonitor::SystemMonitor(engine::BinaryMessenger* messenger, std::unique_ptr<Ticker> ticker,
                             QObject* parent)
    : QObject(parent)
    , m_channel(messenger, kSystemChannel)
    , m_ticker(ticker ? std::move(ticker) : std::make_unique<TimerTicker>()) {
    connect(m_ticker.get(), &Ticker::tick, this, &SystemMonitor::read);
}

SystemMonitor::~SystemMonitor() {
    dispose();
}

void SystemMonitor::addListener() {
    if (m_disposed)
        return;
    // Listeners are still counted when the host has no answer, but they start no polling.
    if (++m_listeners == 1 && m_available) {
        read();
        m_ticker->start(pollInterval);
    }
}

void SystemMonitor::removeListener() {
    // Keeps the count from going below zero.
    if (m_listeners == 0)
        return;
    if (--m_listeners == 0)
        m_ticker->stop();
}

void SystemMonitor::dispose() {
    m_disposed = true;
    m_ticker->stop();
}

void SystemMonitor::read() {
    // One request at a time: a slow host does not pile up questions.
    if (m_disposed || !m_available || m_reading)
        return;
    m_reading = true;
    m_channel.invokeMethod(QStringLiteral("usage"), {},
                           [self = QPointer(this)](MethodResult result) {
                               // The reply may come after the monitor was destroyed or disposed.
                               if (!self || self->m_disposed)
                                   return;
                               // Cleared for each kind of reply, errors included, or no later tick
                               // could ask again.
                               self->m_reading = false;
                               self->apply(result);
                           });
}

void SystemMonitor::apply(const MethodResult& result) {
    switch (result.kind) {
    case MethodResult::Kind::notImplemented:
        // This host cannot tell: stop asking.
        m_available = false;
        m_ticker->stop();
        Q_EMIT changed();
        return;
    case MethodResult::Kind::error:
        // A failed request keeps the last readings, and the next tick tries again.
        return;
    case MethodResult::Kind::success:
        break;
    }
    if (!result.value.is<ValueMap>())
        return;
    // A key that is missing or not a number gives none, which replaces the earlier reading.
    const auto cpu = realAt(result.value, "cpu");
    const auto ram = realAt(result.value, "ram");
    const auto used = integerAt(result.value, "ramUsedMb");
    const auto total = integerAt(result.value, "ramTotalMb");
    if (cpu == m_cpu && ram == m_ram && used == m_ramUsedMb && total == m_ramTotalMb)
        return;
    m_cpu = cpu;
    m_ram = ram;
    m_ramUsedMb = used;
    m_ramTotalMb = total;
    Q_EMIT changed();
}

} // namespace zo
