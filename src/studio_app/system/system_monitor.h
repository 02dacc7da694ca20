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
        QPointer<SystemMonitor> monitor_;
    };

    // Asks over the messenger's "zolvo/system" channel. `ticker` paces the polls; by default
    // a timer of the event loop.
    explicit SystemMonitor(engine::BinaryMessenger* messenger,
                           std::unique_ptr<Ticker> ticker = nullptr, QObject* parent = nullptr);
    ~SystemMonitor() override;

    std::optional<double> cpu() const { return cpu_; } // 0 to 1
    std::optional<double> ram() const { return ram_; } // 0 to 1
    std::optional<qint64> ramUsedMb() const { return ramUsedMb_; }
    std::optional<qint64> ramTotalMb() const { return ramTotalMb_; }
    // False once the host turned out to have no answer for the load.
    bool available() const { return available_; }
    int listenerCount() const { return listeners_; }
    bool polling() const { return ticker_->isActive(); }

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

    engine::MethodChannel channel_;
    std::unique_ptr<Ticker> ticker_;
    std::optional<double> cpu_;
    std::optional<double> ram_;
    std::optional<qint64> ramUsedMb_;
    std::optional<qint64> ramTotalMb_;
    bool available_ = true;
    int listeners_ = 0;
    bool reading_ = false;
    bool disposed_ = false;
};

} // namespace zo
