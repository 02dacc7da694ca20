// A repeating timer behind a small interface, so that tests fire ticks by hand instead of
// waiting for the clock.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace zo {

class Ticker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts, or restarts, ticking every `interval`.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual std::chrono::milliseconds interval() const = 0;

Q_SIGNALS:
    void tick();
};

// Ticks with the event loop's timers.
class TimerTicker final : public Ticker {
    Q_OBJECT
public:
    explicit TimerTicker(QObject* parent = nullptr);

    void start(std::chrono::milliseconds interval) override;
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    std::chrono::milliseconds interval() const override { return m_timer.intervalAsDuration(); }

private:
    QTimer m_timer;
};

// Ticks only when told to, and only while started.
class ManualTicker final : public Ticker {
    Q_OBJECT
public:
    using Ticker::Ticker;

    void start(std::chrono::milliseconds interval) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    std::chrono::milliseconds interval() const override { return m_interval; }

    // One tick; false (and nothing happens) when stopped.
    bool fire();

private:
    bool m_active = false;
    std::chrono::milliseconds m_interval{0};
};

} // namespace zo
