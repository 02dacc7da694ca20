/*
 * Measures the connection with three small downloads and one timed upload, and merges the result
 * with the figures of a running live. A ticker starts the retests, and each test is a coroutine
 * that stores its results in the monitor and emits changed() at its start and end. Because the
 * monitor can be disposed or destroyed while a request is pending, the test checks for that after
 * each wait before it touches a member. The indicator function only reads the monitor and formats
 * what it finds.
 */
#include "network_monitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>

namespace zo {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("zo::NetworkMonitor", text);
}

} // namespace

// The median ignores a single outlier: 40, 300 and 55 give 55. The array is a copy, so sorting
// leaves the caller's order alone.
qint64 middleLatency(std::array<qint64, 3> probesMs) {
    std::sort(probesMs.begin(), probesMs.end());
    return probesMs[1];
}

// The 50 ms floor avoids a zero or negative divisor when the upload is no slower than the latency.
// 5060 ms less 60 ms is 5 s for 25165824 bits, about 5.03 Mbit/s.
double uploadMbpsFor(qint64 uploadMs, qint64 latencyMs) {
    const double seconds = double(std::max<qint64>(uploadMs - latencyMs, 50)) / 1000.0;
    return double(NetworkMonitor::uploadBytes) * 8.0 / seconds / 1000000.0;
}

QByteArray speedTestPayload() {
    // Random bytes here and there keep the body from shrinking on a compressing link.
    QByteArray payload(NetworkMonitor::uploadBytes, '\0');
    auto* random = QRandomGenerator::global();
    for (qsizetype i = 0; i < payload.size(); i += 4096)
        payload[i] = char(random->bounded(256));
    return payload;
}

NetworkMonitor::Clock NetworkMonitor::Clock::system() {
    // Shared so that copies of the clock count from the same start.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    return {[started] { return started->elapsed(); }, [] { return QDateTime::currentDateTime(); }};
}

NetworkMonitor::NetworkMonitor(QUrl serviceUrl, std::unique_ptr<Ticker> ticker, Clock clock,
                               QObject* parent)
    : QObject(parent)
    , m_serviceUrl(std::move(serviceUrl))
    , m_ticker(ticker ? std::move(ticker) : std::make_unique<TimerTicker>())
    , m_clock(std::move(clock))
    , m_http(new QNetworkAccessManager(this)) {
    connect(m_ticker.get(), &Ticker::tick, this, [this] {
        // While live the send bitrate tells more, and a test would compete with it.
        if (!m_kbps)
            test();
    });
}

NetworkMonitor::~NetworkMonitor() {
    dispose();
}

LinkGrade NetworkMonitor::effectiveGrade() const {
    // A live grade of unknown does not hide the last test's grade.
    if (m_grade && *m_grade != LinkGrade::unknown)
        return *m_grade;
    return gradeFromTest(m_uploadMbps, m_latencyMs);
}

void NetworkMonitor::start() {
    if (m_disposed)
        return;
    test();
    m_ticker->start(retestInterval);
}

void NetworkMonitor::setLive(std::optional<int> kbps, std::optional<LinkGrade> grade) {
    if (m_disposed || (kbps == m_kbps && grade == m_grade))
        return;
    m_kbps = kbps;
    m_grade = grade;
    Q_EMIT changed();
}

void NetworkMonitor::dispose() {
    if (m_disposed)
        return;
    // Set before the aborts, because abort() can resume a waiting test synchronously, and that
    // test must already see the disposal.
    m_disposed = true;
    m_ticker->stop();
    // Aborting lets a running test finish at once; it sees the disposal and stops.
    const auto replies = m_http->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        reply->abort();
    m_http->deleteLater();
    m_http = nullptr;
}

QUrl NetworkMonitor::endpoint(const QString& relative) const {
    QUrl base = m_serviceUrl;
    // Without the final slash, resolving would replace the last path segment: "/speed" with "__up"
    // would give "/__up" instead of "/speed/__up".
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    return base.resolved(QUrl(relative));
}

QCoro::Task<std::optional<qint64>> NetworkMonitor::timed(QNetworkReply* reply,
                                                         std::chrono::milliseconds limit) {
    const qint64 started = m_clock.elapsedMs();
    // The reply is the timer's context, so the timeout is dropped once the reply is deleted. An
    // abort leaves an error on the reply, so a timeout returns none like any other failure.
    QTimer::singleShot(limit, reply, [reply] { reply->abort(); });
    co_await reply;
    const qint64 took = m_clock.elapsedMs() - started;
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    co_return ok ? std::optional(took) : std::nullopt;
}

QCoro::Task<> NetworkMonitor::test() {
    if (m_disposed || m_testing)
        co_return;
    QPointer<NetworkMonitor> self(this);
    // Tests the guarded pointer first, so no member of a destroyed monitor is read.
    const auto gone = [&self] { return !self || self->m_disposed; };

    m_testing = true;
    m_error.reset();
    Q_EMIT changed();
    // A slot connected to changed() may have disposed of the monitor.
    if (gone())
        co_return;

    bool ok = true;
    std::array<qint64, 3> probes{};
    for (qint64& probe : probes) {
        QNetworkRequest request(endpoint(QStringLiteral("__down?bytes=0")));
        // A cached answer would time the disk or memory instead of the network.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        const auto took = co_await timed(m_http->get(request), m_limits.latencyProbe);
        if (gone())
            co_return;
        if (!took) {
            ok = false;
            break;
        }
        probe = *took;
    }

    if (ok) {
        // Stored only when all three probes succeeded; one failed probe keeps the previous latency
        // and skips the upload.
        m_latencyMs = int(middleLatency(probes));
        QNetworkRequest request(endpoint(QStringLiteral("__up")));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/octet-stream"));
        const auto took =
            co_await timed(m_http->post(request, speedTestPayload()), m_limits.upload);
        if (gone())
            co_return;
        if (took) {
            m_uploadMbps = uploadMbpsFor(*took, *m_latencyMs);
            m_testedAt = m_clock.now();
        } else {
            ok = false;
        }
    }

    // A failed upload keeps the new latency; the time of the last good test stays.
    if (!ok)
        m_error = tr("No se pudo medir la conexión.");
    // Cleared before the signal, so that listeners see the test as over and may start another.
    m_testing = false;
    Q_EMIT changed();
}

ConnectionIndicator connectionIndicator(const NetworkMonitor& monitor, int resolution) {
    ConnectionIndicator indicator;
    indicator.grade = monitor.effectiveGrade();
    indicator.gradeText = linkGradeText(indicator.grade);
    if (const auto latency = monitor.latencyMs())
        indicator.tooltip = tr("Latencia %1 ms").arg(*latency);
    else
        indicator.tooltip = tr("Midiendo la conexión…");
    std::optional<double> mbps;
    // 4500 kbit/s becomes 4.5 and shows as "4.5 Mbps".
    if (const auto kbps = monitor.kbps())
        mbps = *kbps / 1000.0;
    else
        mbps = monitor.uploadMbps();
    indicator.speedText =
        mbps ? QString::number(*mbps, 'f', 1) + QStringLiteral(" Mbps") : QStringLiteral("— Mbps");
    indicator.qualityText = QString::number(resolution) + QLatin1Char('p');
    return indicator;
}

} // namespace zo
