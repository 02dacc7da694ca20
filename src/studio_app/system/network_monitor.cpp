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

qint64 middleLatency(std::array<qint64, 3> probesMs) {
    std::sort(probesMs.begin(), probesMs.end());
    return probesMs[1];
}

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
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    return {[started] { return started->elapsed(); }, [] { return QDateTime::currentDateTime(); }};
}

NetworkMonitor::NetworkMonitor(QUrl serviceUrl, std::unique_ptr<Ticker> ticker, Clock clock,
                               QObject* parent)
    : QObject(parent)
    , serviceUrl_(std::move(serviceUrl))
    , ticker_(ticker ? std::move(ticker) : std::make_unique<TimerTicker>())
    , clock_(std::move(clock))
    , http_(new QNetworkAccessManager(this)) {
    connect(ticker_.get(), &Ticker::tick, this, [this] {
        // While live the send bitrate tells more, and a test would compete with it.
        if (!kbps_)
            test();
    });
}

NetworkMonitor::~NetworkMonitor() {
    dispose();
}

LinkGrade NetworkMonitor::effectiveGrade() const {
    if (grade_ && *grade_ != LinkGrade::unknown)
        return *grade_;
    return gradeFromTest(uploadMbps_, latencyMs_);
}

void NetworkMonitor::start() {
    if (disposed_)
        return;
    test();
    ticker_->start(retestInterval);
}

void NetworkMonitor::setLive(std::optional<int> kbps, std::optional<LinkGrade> grade) {
    if (disposed_ || (kbps == kbps_ && grade == grade_))
        return;
    kbps_ = kbps;
    grade_ = grade;
    Q_EMIT changed();
}

void NetworkMonitor::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    ticker_->stop();
    // Aborting lets a running test finish at once; it sees the disposal and stops.
    const auto replies = http_->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        reply->abort();
    http_->deleteLater();
    http_ = nullptr;
}

QUrl NetworkMonitor::endpoint(const QString& relative) const {
    QUrl base = serviceUrl_;
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    return base.resolved(QUrl(relative));
}

QCoro::Task<std::optional<qint64>> NetworkMonitor::timed(QNetworkReply* reply,
                                                         std::chrono::milliseconds limit) {
    const qint64 started = clock_.elapsedMs();
    QTimer::singleShot(limit, reply, [reply] { reply->abort(); });
    co_await reply;
    const qint64 took = clock_.elapsedMs() - started;
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    co_return ok ? std::optional(took) : std::nullopt;
}

QCoro::Task<> NetworkMonitor::test() {
    if (disposed_ || testing_)
        co_return;
    QPointer<NetworkMonitor> self(this);
    const auto gone = [&self] { return !self || self->disposed_; };

    testing_ = true;
    error_.reset();
    Q_EMIT changed();
    if (gone())
        co_return;

    bool ok = true;
    std::array<qint64, 3> probes{};
    for (qint64& probe : probes) {
        QNetworkRequest request(endpoint(QStringLiteral("__down?bytes=0")));
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        const auto took = co_await timed(http_->get(request), limits_.latencyProbe);
        if (gone())
            co_return;
        if (!took) {
            ok = false;
            break;
        }
        probe = *took;
    }

    if (ok) {
        latencyMs_ = int(middleLatency(probes));
        QNetworkRequest request(endpoint(QStringLiteral("__up")));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/octet-stream"));
        const auto took = co_await timed(http_->post(request, speedTestPayload()), limits_.upload);
        if (gone())
            co_return;
        if (took) {
            uploadMbps_ = uploadMbpsFor(*took, *latencyMs_);
            testedAt_ = clock_.now();
        } else {
            ok = false;
        }
    }

    // A failed upload keeps the new latency; the time of the last good test stays.
    if (!ok)
        error_ = tr("No se pudo medir la conexión.");
    testing_ = false;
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
