// The connection as the studio sees it: latency and upload speed measured against the
// speed-test service (at start and every 300 seconds while not live), and while live the
// send bitrate and the link grade of the media server.
#pragma once

#include "link_grade.h"
#include "ticker.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zo {

// The middle of three latency probes.
qint64 middleLatency(std::array<qint64, 3> probesMs);
// Mbit/s of the 3 MiB upload: the upload time less the latency, but never under 50 ms.
double uploadMbpsFor(qint64 uploadMs, qint64 latencyMs);
// 3 MiB of zeros with a random byte every 4096 bytes.
QByteArray speedTestPayload();

class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds retestInterval{300000};
    static constexpr qint64 uploadBytes = 3145728;

    // Time as the monitor reads it; tests move it by hand.
    struct Clock {
        std::function<qint64()> elapsedMs; // monotonic milliseconds
        std::function<QDateTime()> now;    // wall-clock time, for testedAt
        static Clock system();
    };

    // How long each request may take before the test counts as failed.
    struct Limits {
        std::chrono::milliseconds latencyProbe{5000};
        std::chrono::milliseconds upload{30000};
    };

    // `serviceUrl` is the speed-test service's base address: the probes go to
    // "__down?bytes=0" and the upload to "__up" under it.
    explicit NetworkMonitor(QUrl serviceUrl, std::unique_ptr<Ticker> ticker = nullptr,
                            Clock clock = Clock::system(), QObject* parent = nullptr);
    ~NetworkMonitor() override;

    void setLimits(Limits limits) { m_limits = limits; }

    bool testing() const { return m_testing; }
    std::optional<double> uploadMbps() const { return m_uploadMbps; }
    std::optional<int> latencyMs() const { return m_latencyMs; }
    std::optional<QDateTime> testedAt() const { return m_testedAt; }
    std::optional<QString> error() const { return m_error; }
    // While live: the send bitrate and the media server's link grade.
    std::optional<int> kbps() const { return m_kbps; }
    std::optional<LinkGrade> grade() const { return m_grade; }

    // The live grade when it is known, else the grade of the last test.
    LinkGrade effectiveGrade() const;

    // Tests now, then every 300 s while no live is running.
    void start();
    // One speed test; does nothing while one runs. Completes when it is over.
    QCoro::Task<> test();
    // While live: the current bitrate and grade; with neither when the live has ended.
    void setLive(std::optional<int> kbps, std::optional<LinkGrade> grade);

    // Stops the retests and closes the HTTP client; nothing is announced afterwards.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    // The time a request took, or none when it failed or passed its limit.
    QCoro::Task<std::optional<qint64>> timed(QNetworkReply* reply, std::chrono::milliseconds limit);
    QUrl endpoint(const QString& relative) const;

    QUrl m_serviceUrl;
    std::unique_ptr<Ticker> m_ticker;
    Clock m_clock;
    Limits m_limits;
    QNetworkAccessManager* m_http = nullptr;
    bool m_testing = false;
    std::optional<double> m_uploadMbps;
    std::optional<int> m_latencyMs;
    std::optional<QDateTime> m_testedAt;
    std::optional<QString> m_error;
    std::optional<int> m_kbps;
    std::optional<LinkGrade> m_grade;
    bool m_disposed = false;
};

// What the top bar's connection indicator shows.
struct ConnectionIndicator {
    LinkGrade grade = LinkGrade::unknown;
    QString gradeText;   // "Excelente" ... "Midiendo"; its colour is the view's
    QString tooltip;     // "Latencia 60 ms" or "Midiendo la conexión…"
    QString speedText;   // "4.5 Mbps" or "— Mbps"
    QString qualityText; // "1080p"
};

// While live the speed is the send bitrate, else the test's upload speed. `resolution` is
// the preference of the same name.
ConnectionIndicator connectionIndicator(const NetworkMonitor& monitor, int resolution);

} // namespace zo
