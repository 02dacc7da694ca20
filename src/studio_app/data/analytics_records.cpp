/*
 * Turns the analytics reply of a live into typed records and derives from them the figures a
 * screen shows. LiveAnalytics::fromJson() is the entry: it reads the session times, the current
 * and previous numbers, the series and the breakdowns through small readers that replace a value
 * of the wrong type with a fallback or with none. The functions in `analytics` then work on the
 * finished records without changing them. The distinction between "none" and zero made while
 * reading matters later, because keyFigures() shows a dash or leaves out a change when a value is
 * none.
 */
#include "data/analytics_records.h"

#include "core/json_read.h"
#include "ui/format/format.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>

namespace zo {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("LiveAnalytics", text);
}

// Any JSON number, truncated toward zero; anything else the fallback.
qint64 integer(const QJsonValue& v, qint64 fallback = 0) {
    return v.isDouble() ? saturatedInteger(v.toDouble()) : fallback;
}

// Keeps a missing number apart from a real 0, which integer() with its default fallback would
// merge.
std::optional<qint64> optInteger(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    return saturatedInteger(v.toDouble());
}

// Infinite and NaN values also take the fallback, so they cannot spread into later arithmetic.
double real(const QJsonValue& v, double fallback = 0) {
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : fallback;
}

std::optional<double> optReal(const QJsonValue& v) {
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

QString text(const QJsonValue& v, const QString& fallback) {
    return v.isString() ? v.toString() : fallback;
}

std::optional<QDateTime> time(const QJsonValue& v) {
    if (!v.isString())
        return std::nullopt;
    return parseTimestamp(v.toString());
}

// Rows keep the order of the reply. A row lacking its numbers is not skipped: it gives a point at
// second 0 with value 0 and no viewers.
QList<SeriesPoint> series(const QJsonValue& value, const QString& valueKey) {
    QList<SeriesPoint> points;
    for (const QJsonObject& row : jsonList(value))
        points.append(SeriesPoint{integer(row.value(QStringLiteral("second"))),
                                  real(row.value(valueKey)),
                                  optInteger(row.value(QStringLiteral("viewers")))});
    return points;
}

// Pairs stay in the order of the reply, and rows with the same key are not added together.
QList<std::pair<QString, qint64>> counts(const QJsonValue& value, const QString& key,
                                         const QString& fallback) {
    QList<std::pair<QString, qint64>> read;
    for (const QJsonObject& row : jsonList(value))
        read.append(
            {text(row.value(key), fallback), integer(row.value(QStringLiteral("viewers")))});
    return read;
}

// Good enough for ratios, which is its only use here: the amount is clamped to 64 bits, and a
// double rounds very large integers. Sums stay in BigInt.
double toDouble(const Money& m) {
    return double(m.amount().toInt64Clamped());
}

} // namespace

ProductSale ProductSale::fromJson(const QJsonObject& row, const QString& currency) {
    ProductSale s;
    s.listingId = text(row.value(QStringLiteral("listing_id")), {});
    s.title = text(row.value(QStringLiteral("title")), {});
    s.revenue = Money::parse(row.value(QStringLiteral("revenue_minor")), currency);
    s.units = integer(row.value(QStringLiteral("units")));
    // imagePath is assigned only for a JSON string, so a null or absent path leaves it at its
    // default.
    const QJsonValue image = row.value(QStringLiteral("image_path"));
    if (image.isString())
        s.imagePath = image.toString();
    return s;
}

// Anything but an object gives the default numbers. Within an object, absent counts become 0,
// while `conversion` and `cartRate` stay empty so that "unknown" is not shown as 0%.
LiveNumbers LiveNumbers::from(const QJsonValue& value, const QString& currency) {
    LiveNumbers n;
    if (!value.isObject())
        return n;
    const QJsonObject o = value.toObject();
    const auto at = [&](const char* key) { return o.value(QLatin1String(key)); };
    n.peakViewers = integer(at("peak_viewers"));
    n.concurrent = integer(at("concurrent"));
    n.gmv = Money::parse(at("gmv_minor"), currency);
    n.orders = integer(at("orders"));
    n.conversion = optReal(at("conversion"));
    n.offersAccepted = integer(at("offers_accepted"));
    n.cartRate = optReal(at("cart_rate"));
    n.avgWatchSeconds = integer(at("avg_watch_seconds"));
    n.uniqueViewers = integer(at("unique_viewers"));
    n.messages = integer(at("messages"));
    return n;
}

LiveAnalytics LiveAnalytics::fromJson(const QJsonValue& reply, const QString& currency) {
    LiveAnalytics a;
    // toObject() gives an empty object for any other JSON type, so a malformed reply yields an
    // analytics record without data instead of an error.
    const QJsonObject o = reply.toObject();
    const QJsonObject session = o.value(QStringLiteral("session")).toObject();
    a.startedAt = time(session.value(QStringLiteral("started_at")));
    a.endedAt = time(session.value(QStringLiteral("ended_at")));
    a.now = LiveNumbers::from(o.value(QStringLiteral("now")), currency);
    // Set only when the reply has an object here. Default numbers in its place would look like an
    // earlier live with zero viewers and orders.
    const QJsonValue previous = o.value(QStringLiteral("previous"));
    if (previous.isObject())
        a.previous = LiveNumbers::from(previous, currency);
    a.retention = series(o.value(QStringLiteral("retention")), QStringLiteral("percent"));
    a.chatPerMinute =
        series(o.value(QStringLiteral("chat_per_minute")), QStringLiteral("messages"));
    // series() reads "viewers" from every row whatever the value key; the chat series must not
    // carry them, so they are removed again.
    for (SeriesPoint& p : a.chatPerMinute)
        p.viewers.reset();
    for (const QJsonObject& row : jsonList(o.value(QStringLiteral("sales_by_product"))))
        a.salesByProduct.append(ProductSale::fromJson(row, currency));
    a.trafficSources = counts(o.value(QStringLiteral("traffic_sources")), QStringLiteral("source"),
                              QStringLiteral("other"));
    a.countries = counts(o.value(QStringLiteral("countries")), QStringLiteral("country"),
                         QStringLiteral("??"));
    // A missing object reads as an empty one, leaving all three values unset. Each is read on its
    // own, so one may be present without the others.
    const QJsonObject best = o.value(QStringLiteral("best_minute")).toObject();
    a.bestMinuteSecond = optInteger(best.value(QStringLiteral("second")));
    a.bestMinuteViewers = optInteger(best.value(QStringLiteral("viewers")));
    a.bestMinuteVsAverage = optInteger(best.value(QStringLiteral("vs_average")));
    return a;
}

namespace analytics {

// "other" is also the key fromJson() gives to rows without a readable source, so both spellings
// must stay the same.
const QStringList& trafficKeys() {
    static const QStringList keys{QStringLiteral("for_you"),  QStringLiteral("following"),
                                  QStringLiteral("external"), QStringLiteral("notifications"),
                                  QStringLiteral("profile"),  QStringLiteral("other")};
    return keys;
}

// Adds exact amounts and labels the sum with the first sale's currency. The sales must therefore
// share one currency, as those read by a single fromJson() call do.
Money totalOf(const QList<ProductSale>& sales) {
    if (sales.isEmpty())
        return Money(0, QStringLiteral("BOB"));
    BigInt sum;
    for (const ProductSale& s : sales)
        sum = sum + s.revenue.amount();
    return Money(sum, sales.first().revenue.currency());
}

// A fraction, not a percentage: 2500 out of 10000 gives 0.25. A zero total answers 0 instead of
// dividing by it.
double share(const ProductSale& sale, const Money& total) {
    const double t = toDouble(total);
    if (t == 0)
        return 0;
    return toDouble(sale.revenue) / t;
}

// Small but real counts must not look like none: 1 of 300 is about 0.0033 and gives "<1%", while 0
// of 300 gives "0%". Exactly 1 of 100 is no longer below the limit and goes to ui::percent().
QString sharePercent(qint64 count, qint64 total) {
    if (total <= 0 || count <= 0)
        return QStringLiteral("0%");
    const double fraction = double(count) / double(total);
    if (fraction < 0.01)
        return QStringLiteral("<1%");
    return ui::percent(fraction, 0);
}

// Takes the longest of the clock time and the last second of either series, with a floor of 60.
// Started 600 s ago and still live, with a last retention point at 660, gives 660; with no times
// and no points it gives 60. Only the last point of each series is looked at, so the points must
// be in time order.
qint64 duration(const LiveAnalytics& a, bool liveNow, const QDateTime& now) {
    qint64 seconds = 0;
    if (a.startedAt) {
        // A recorded end wins over `now`. Without one, and when not live, the clock contributes
        // nothing and the series decide.
        std::optional<QDateTime> end = a.endedAt;
        if (!end && liveNow)
            end = now;
        if (end)
            seconds = a.startedAt->secsTo(*end);
    }
    if (!a.retention.isEmpty())
        seconds = std::max(seconds, a.retention.last().second);
    if (!a.chatPerMinute.isEmpty())
        seconds = std::max(seconds, a.chatPerMinute.last().second);
    return std::max<qint64>(seconds, 60);
}

// The change as a fraction of the earlier value: 150 after 120 gives 0.25, and 90 after 120 gives
// -0.25. Growth from 0 has no ratio, so it answers none.
std::optional<double> relative(double now, double before) {
    if (before == 0 || !std::isfinite(now) || !std::isfinite(before))
        return std::nullopt;
    return (now - before) / before;
}

QList<KeyFigure> keyFigures(const LiveAnalytics& a) {
    const LiveNumbers& n = a.now;
    const std::optional<LiveNumbers>& p = a.previous;
    // Takes a pointer to a member so the same field is read from both lives. It suits the plain
    // counts; optional values need the separate checks below, as either side may be empty.
    const auto rel = [&](auto field) -> std::optional<double> {
        if (!p)
            return std::nullopt;
        return relative(double(n.*field), double((*p).*field));
    };
    const auto fraction = [](const std::optional<double>& x) {
        return x ? ui::percent(*x) : QStringLiteral("—");
    };

    std::optional<double> gmvChange;
    if (p && n.gmv && p->gmv)
        gmvChange = relative(toDouble(*n.gmv), toDouble(*p->gmv));
    // A difference between two rates, unlike the other changes: 0.03 after 0.02 gives 0.01, not
    // 0.5. It also works from an earlier rate of 0. The conversion row below is the only one that
    // passes `true`, so keep the two in step.
    std::optional<double> conversionChange;
    if (p && n.conversion && p->conversion)
        conversionChange = *n.conversion - *p->conversion;
    std::optional<double> cartChange;
    if (p && n.cartRate && p->cartRate)
        cartChange = relative(*n.cartRate, *p->cartRate);

    return {
        {QStringLiteral("peak"),
         tr("Pico de espectadores"),
         ui::compact(n.peakViewers),
         rel(&LiveNumbers::peakViewers),
         false,
         {}},
        {QStringLiteral("concurrent"), tr("Espectadores concurrentes"), ui::compact(n.concurrent),
         rel(&LiveNumbers::concurrent), false,
         tr("Promedio de espectadores mirando al mismo tiempo, tomado minuto a minuto durante el "
            "live.")},
        {QStringLiteral("gmv"),
         tr("GMV"),
         n.gmv ? n.gmv->format() : QStringLiteral("—"),
         gmvChange,
         false,
         {}},
        {QStringLiteral("conversion"),
         tr("Tasa de conversión"),
         fraction(n.conversion),
         conversionChange,
         true,
         {}},
        {QStringLiteral("offers"),
         tr("Ofertas aceptadas"),
         QString::number(n.offersAccepted),
         rel(&LiveNumbers::offersAccepted),
         false,
         {}},
        {QStringLiteral("cart"),
         tr("Tasa de agregar al carrito"),
         fraction(n.cartRate),
         cartChange,
         false,
         {}},
    };
}

} // namespace analytics

} // namespace zo
