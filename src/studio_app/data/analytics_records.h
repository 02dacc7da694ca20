// The analytics of one live as the backend reports them, and what the screens derive from
// them: totals, shares, the live's length and the six key figures against the previous live.
// Reading never fails: a value of the wrong JSON type reads like a missing one.
#pragma once

#include "core/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zo {

// One point of a time series.
struct SeriesPoint {
    qint64 second = 0; // since the start of the live
    double value = 0;
    std::optional<qint64> viewers;

    friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

// What one product sold in the live.
struct ProductSale {
    QString listingId;
    QString title;
    Money revenue;
    qint64 units = 0;
    std::optional<QString> imagePath;

    static ProductSale fromJson(const QJsonObject& row, const QString& currency);

    friend bool operator==(const ProductSale&, const ProductSale&) = default;
};

// The totals of one live.
struct LiveNumbers {
    qint64 peakViewers = 0;
    qint64 concurrent = 0; // the average audience, taken minute by minute
    std::optional<Money> gmv;
    qint64 orders = 0;
    std::optional<double> conversion; // 0 to 1
    qint64 offersAccepted = 0;
    std::optional<double> cartRate; // 0 to 1
    qint64 avgWatchSeconds = 0;
    qint64 uniqueViewers = 0;
    qint64 messages = 0;

    // A null (or non-object) value gives the empty numbers, without GMV.
    static LiveNumbers from(const QJsonValue& value, const QString& currency);

    friend bool operator==(const LiveNumbers&, const LiveNumbers&) = default;
};

struct LiveAnalytics {
    std::optional<QDateTime> startedAt; // local time
    std::optional<QDateTime> endedAt;
    LiveNumbers now;
    std::optional<LiveNumbers> previous; // the seller's previous live
    QList<SeriesPoint> retention;        // value: percent of the peak
    QList<SeriesPoint> chatPerMinute;    // value: messages in the minute starting at `second`
    QList<ProductSale> salesByProduct;
    QList<std::pair<QString, qint64>> trafficSources; // source key, viewers
    QList<std::pair<QString, qint64>> countries;      // ISO code or "??", viewers
    std::optional<qint64> bestMinuteSecond;
    std::optional<qint64> bestMinuteViewers;
    std::optional<qint64> bestMinuteVsAverage; // percent above the live's average

    // The studio_live_analytics reply; anything but an object reads as an empty live.
    static LiveAnalytics fromJson(const QJsonValue& reply, const QString& currency);

    friend bool operator==(const LiveAnalytics&, const LiveAnalytics&) = default;
};

namespace analytics {

// The traffic source keys in the order the page counts them.
const QStringList& trafficKeys();

// The sum of the sales' revenue in the first sale's currency, or BOB without sales.
Money totalOf(const QList<ProductSale>& sales);
// A sale's revenue as a fraction of the total; 0 when the total is 0.
double share(const ProductSale& sale, const Money& total);
// "0%", "<1%" or the whole percentage of count in total.
QString sharePercent(qint64 count, qint64 total);
// The live's length in seconds: from start to end (or to `now` while on air), at least as
// long as its series and at least 60.
qint64 duration(const LiveAnalytics& a, bool liveNow, const QDateTime& now);

// A key figure: its label, value text and change against the previous live.
struct KeyFigure {
    QString key; // object names and tests
    QString label;
    QString value;
    std::optional<double> change; // a fraction, or percentage points as a fraction
    bool points = false;
    QString info;

    friend bool operator==(const KeyFigure&, const KeyFigure&) = default;
};
// The six key figures, in the order the dashboard shows them.
QList<KeyFigure> keyFigures(const LiveAnalytics& a);

// (now − before) ÷ before; none when before is 0.
std::optional<double> relative(double now, double before);

} // namespace analytics

} // namespace zo
