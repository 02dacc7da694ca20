// A live's analytics reply read and used as the Analíticas section uses it: the key figures,
// the live's length, the recommendations, the page's lists and the charts' geometry.
#include "analytics/chart_geometry.h"
#include "analytics/insights.h"
#include "analytics/page_logic.h"
#include "data/analytics_records.h"
#include "fuzz_support.h"

#include <QJsonArray>

// Runs one parsed reply through the calculations in turn, feeding each result to the next as a
// page would. Most results are discarded: the run looks for crashes, not for wrong figures.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    const QJsonDocument doc = fuzz::jsonInput(data, size);
    // Arrays go in as well as objects, so the reader also meets a root of the wrong kind; anything
    // else becomes null.
    const QJsonValue reply = doc.isObject()  ? QJsonValue(doc.object())
                             : doc.isArray() ? QJsonValue(doc.array())
                                             : QJsonValue();
    const LiveAnalytics a = LiveAnalytics::fromJson(reply, QStringLiteral("BOB"));
    // A fixed instant, so that the same input always takes the same path.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765800000000);
    const qint64 duration = analytics::duration(a, true, now);
    (void)analytics::keyFigures(a);
    const Money total = analytics::totalOf(a.salesByProduct);
    for (const ProductSale& s : a.salesByProduct)
        (void)analytics::share(s, total);
    (void)insights::recommend(a, duration);
    (void)analyticspage::trafficCounts(a);
    (void)analyticspage::uniqueViewers(a);
    (void)analyticspage::countryRows(analyticspage::rankedCountries(a));

    const QRectF plot(46, 44, 800, 300);
    // The plot spans x from 46 to 846, so these are a point left of it, both edges, one inside and
    // one far beyond.
    for (const double x : {0.0, 46.0, 400.0, 846.0, 1e9}) {
        if (const auto i = charts::hoveredPoint(a.retention, duration, plot, x))
            (void)charts::retentionHoverLines(a.retention[*i], a.bestMinuteViewers);
    }
    if (const auto peak = charts::peakIndex(a.retention))
        (void)charts::peakLines(a.retention[*peak], a.bestMinuteViewers);
    // Starting at 0 gives niceScale() a zero when the list is empty.
    double highest = 0;
    for (const SeriesPoint& p : a.chatPerMinute)
        highest = std::max(highest, p.value);
    const charts::NiceScale scale = charts::niceScale(highest);
    const QList<charts::ChatBar> bars =
        charts::chatBars(a.chatPerMinute, duration, plot, scale.top);
    // A bar carries the index of its point, and using it on the original list exercises that link.
    if (const auto bar = charts::hoveredBar(bars, charts::minuteWidth(duration, plot), 300))
        (void)charts::chatHoverLines(a.chatPerMinute[bars[*bar].index]);
    (void)charts::TimeAxis{duration, charts::pickStep(duration, plot.width())}.ticks();
    QList<double> values;
    for (const qint64 c : analyticspage::trafficCounts(a))
        values.append(double(c));
    (void)charts::donutGeometry(QSizeF(200, 200), values);
    return 0;
}
