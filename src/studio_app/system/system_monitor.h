// The computer's processor and memory load, asked of the desktop host every 2 seconds for
// as long as someone watches.
#pragma once

#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "ticker.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

namespace zo {

class SystemMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{2000};

    // Holds one listener for as long as it lives.
    class Watch {
    public:
        Watch() = default;
        explicit Watch(SystemMonitor* monitor);
        Watch(Watch&& other) noexcept;
        Watch& operator=(Watch&& other) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch();

        void release();

    private:
        QPointer<SystemMonitor> m_monitor;
    };

    // Asks over the messenger's "zolvo/system" channel. `ticker` paces the polls; by default
    // a timer of the event loop.
    explicit SystemMonitor(engine::BinaryMessenger* messenger,
                           std::unique_ptr<Ticker> ticker = nullptr, QObject* parent = nullptr);
    ~SystemMonitor() override;

    std::optional<double> cpu() const { return m_cpu; } // 0 to 1
    std::optional<double> ram() const { return m_ram; } // 0 to 1
    std::optional<qint64> ramUsedMb() const { return m_ramUsedMb; }
    std::optional<qint64> ramTotalMb() const { return m_ramTotalMb; }
    // False once the host turned out to have no answer for the load.
    bool available() const { return m_available; }
    int listenerCount() const { return m_listeners; }
    bool polling() const { return m_ticker->isActive(); }

    // The first listener starts polling (one read at once, then every 2 s); the last one to
    // leave stops it.
    void addListener();
    void removeListener();
    [[nodiscard]] Watch watch() { return Watch(this); }

    // Stops polling for good; no change is announced afterwards.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void read();
    void apply(const MethodResult& result);

    engine::MethodChannel m_channel;
    std::unique_ptr<Ticker> m_ticker;
    std::optional<double> m_cpu;
    std::optional<double> m_ram;
    std::optional<qint64> m_ramUsedMb;
    std::optional<qint64> m_ramTotalMb;
    bool m_available = true;
    int m_listeners = 0;
    bool m_reading = false;
    bool m_disposed = false;
};

} // namespace zo
