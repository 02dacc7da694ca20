/*
 * Runs a fixed series of independent rules over one live's numbers and gathers the sentences of
 * those that apply. Each rule first turns away data too thin to judge, then tests its threshold,
 * and answers none when it has nothing to say. The rules share no state, so several can speak at
 * once and the result can be empty.
 */
#include "analytics/insights.h"

#include "ui/format/format.h"

#include <QCoreApplication>

#include <cmath>

namespace zo::insights {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Insights", text);
}

QString whole(double x) {
    return QString::number(qint64(std::clamp(std::round(x), -9.0e18, 9.0e18)));
}

std::optional<QString> earlyPeak(const LiveAnalytics& a, qint64 duration) {
    if (!a.bestMinuteSecond)
        return std::nullopt;
    const qint64 best = *a.bestMinuteSecond;
    // The best minute must come after the first two minutes and within the first 60% of a live of
    // at least 15 minutes.
    if (best < 120 || double(best) > 0.6 * double(duration) || duration < 900)
        return std::nullopt;
    int after = 0;
    double sum = 0;
    for (const SeriesPoint& p : a.retention)
        if (p.second > best) {
            ++after;
            sum += p.value;
        }
    const double mean = after == 0 ? 100 : sum / after;
    // The advice needs at least three points after the peak and a mean below 70 among them; the
    // negated test also turns away a NaN mean.
    if (after <= 2 || !(mean < 70))
        return std::nullopt;
    // Rounded up to the next multiple of five minutes: a peak at second 400 is 6.67 minutes in and
    // gives 10, one at second 120 gives 5.
    const qint64 minutes = std::max<qint64>(5, qint64(std::ceil(double(best) / 60 / 5)) * 5);
    return tr("Muestra más productos en los primeros %1 minutos para aprovechar el pico de "
              "audiencia.")
        .arg(minutes);
}

std::optional<QString> biggestDrop(const LiveAnalytics& a) {
    const QList<SeriesPoint>& r = a.retention;
    if (r.size() < 6)
        return std::nullopt;
    double fall = -std::numeric_limits<double>::infinity();
    int from = -1;
    int to = -1;
    for (int j = 1; j < r.size(); ++j)
        for (int i = j - 1; i >= 0; --i) {
            // Only pairs at most five minutes apart count. The scan goes on past a distant pair
            // instead of stopping, so it does not rely on the points being evenly spaced; its cost
            // grows with the square of their number.
            if (std::abs(double(r[j].second) - double(r[i].second)) > 300)
                continue;
            const double f = r[i].value - r[j].value;
            // Strictly greater, so among equal falls the earliest end wins, and for that end the
            // start nearest to it.
            if (f > fall) {
                fall = f;
                from = i;
                to = j;
            }
        }
    // A start of -1 means no pair was close enough. The fall is in percentage points: from 90 to
    // 60 is 30 and qualifies, from 80 to 60 does not.
    if (from < 0 || !(fall >= 25))
        return std::nullopt;
    return tr("La audiencia bajó del %1% al %2% del pico entre el minuto %3 y el %4. Cambiá de "
              "producto o lanzá una oferta antes de ese momento.")
        .arg(whole(r[from].value), whole(r[to].value), ui::minutesClock(r[from].second),
             ui::minutesClock(r[to].second));
}

std::optional<QString> cartsWithoutPurchase(const LiveNumbers& n) {
    if (!n.cartRate || !n.conversion || n.uniqueViewers < 10)
        return std::nullopt;
    // conversion < 0.4 × cart rate, written without the rounding of 0.4.
    if (*n.cartRate < 0.05 || !(*n.conversion * 5 < *n.cartRate * 2))
        return std::nullopt;
    return tr("El %1 agregó al carrito pero sólo el %2 compró. Recordá cómo pagar y ofrecé un "
              "precio por tiempo limitado para cerrar la venta.")
        .arg(ui::percent(*n.cartRate), ui::percent(*n.conversion));
}

std::optional<QString> fewCarts(const LiveNumbers& n) {
    // The limit of 0.03 lies below the 0.05 that cartsWithoutPurchase asks for, so the two never
    // appear together.
    if (!n.cartRate || n.uniqueViewers < 20 || !(*n.cartRate < 0.03))
        return std::nullopt;
    return tr("Sólo el %1 de quienes miraron agregó algo al carrito. Fijá el producto mientras lo "
              "presentás y decí el precio en voz alta.")
        .arg(ui::percent(*n.cartRate));
}

std::optional<QString> chatPeak(const LiveAnalytics& a) {
    const SeriesPoint* peak = nullptr;
    int count = 0;
    double sum = 0;
    for (const SeriesPoint& p : a.chatPerMinute) {
        // Silent minutes stay out of the count and the mean, so the peak is compared with minutes
        // that had messages.
        if (!(p.value > 0) || !std::isfinite(p.value))
            continue;
        ++count;
        sum += p.value;
        if (!peak || p.value > peak->value)
            peak = &p;
    }
    if (count <= 2 || !peak)
        return std::nullopt;
    const double mean = sum / count;
    // The peak needs 5 messages and twice the mean: minutes of 2, 2 and 8 have a mean of 4, and 8
    // just qualifies.
    if (peak->value < 5 || peak->value < 2 * mean)
        return std::nullopt;
    return tr("El chat tuvo su pico en el minuto %1 (%2 mensajes). Aprovechá esos momentos para "
              "fijar un producto o lanzar una oferta.")
        .arg(ui::minutesClock(peak->second), whole(peak->value));
}

std::optional<QString> shortStays(const LiveNumbers& n, qint64 duration) {
    // Below 0.15 × the duration, written without the rounding of 0.15.
    if (n.avgWatchSeconds <= 0 || duration < 600 ||
        !(double(n.avgWatchSeconds) * 20 < double(duration) * 3))
        return std::nullopt;
    return tr("Quienes entran se quedan %1 en promedio. Presentá lo más fuerte en los primeros "
              "minutos y repetilo cada tanto.")
        .arg(ui::minutesClock(n.avgWatchSeconds));
}

std::optional<QString> noSales(const LiveAnalytics& a) {
    if (!a.salesByProduct.isEmpty() || a.now.uniqueViewers < 10)
        return std::nullopt;
    return tr("Todavía no hubo ventas en este live. Fijá un producto y lanzá una oferta cuando "
              "haya más gente mirando.");
}

} // namespace

QStringList recommend(const LiveAnalytics& a, qint64 duration) {
    QStringList list;
    // A braced list is evaluated from left to right, and its order is the order of the advice; a
    // new rule takes its place by where it is listed here.
    for (const std::optional<QString>& r :
         {earlyPeak(a, duration), biggestDrop(a), cartsWithoutPurchase(a.now), fewCarts(a.now),
          chatPeak(a), shortStays(a.now, duration), noSales(a)})
        if (r)
            list.append(*r);
    return list;
}

} // namespace zo::insights
