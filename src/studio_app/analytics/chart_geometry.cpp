/*
 * Turns series of points, spans and box sizes into plain rectangles, positions, arcs and text
 * lines, keeping no state between calls. A plot rectangle comes first, and point positions, bars
 * and hover tests are then computed against it with the same span, so what the pointer finds
 * matches what was placed. Seconds map to x through one clamped fraction, which keeps times
 * outside the span on the plot's sides. Empty, non-finite or zero-span input mostly ends in a
 * default, an empty list or no value.
 */
#include "analytics/chart_geometry.h"

#include "ui/format/format.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace zo::charts {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Charts", text);
}

QString clockOf(qint64 second) {
    // Negative seconds read as 0, and the upper bound of 2^40 keeps absurd ones from reaching the
    // formatter.
    return ui::clock(std::chrono::seconds(std::clamp<qint64>(second, 0, qint64(1) << 40)));
}

// Nearest whole number, halves away from zero, held to the integer range.
qint64 rounded(double x) {
    // Converting NaN or infinity to an integer is undefined in C++, so both become 0 first.
    if (!std::isfinite(x))
        return 0;
    // The bound of 9.0e18 lies just under the qint64 limit of about 9.22e18, so the cast cannot
    // overflow.
    return qint64(std::clamp(std::round(x), -9.0e18, 9.0e18));
}

double fractionOf(double second, qint64 span) {
    // A span of 0 or less has no length to divide by; everything then sits at the left side.
    if (span <= 0)
        return 0;
    return std::clamp(second / double(span), 0.0, 1.0);
}

} // namespace

NiceScale niceScale(double m) {
    // Written as a negation so that NaN also takes this exit, with the default scale of 3 in steps
    // of 1.
    if (!(m > 0))
        return {};
    if (!std::isfinite(m))
        m = std::numeric_limits<double>::max();
    // The power of ten at or below a third of the maximum. For 250 it is 10, and the loop tries
    // steps 10, 20, 50 and 100; only 3 × 100 reaches 250, so the scale is 300 in steps of 100.
    const double magnitude = std::pow(10.0, std::floor(std::log10(m / 3)));
    double step = 10 * magnitude;
    for (const double f : {1.0, 2.0, 5.0, 10.0}) {
        if (3 * f * magnitude >= m) {
            step = f * magnitude;
            break;
        }
    }
    // Grid steps never go below 1: a maximum of 0.5 gives a top of 1 with a step of 1.
    step = std::max(step, 1.0);
    double top = std::ceil(m / step) * step;
    // Near the largest double, rounding up to a whole step can overflow to infinity; the maximum
    // itself is then the top.
    if (!std::isfinite(top))
        top = m;
    return {top, step};
}

qint64 pickStep(qint64 span, double width) {
    static constexpr qint64 kSteps[] = {60,   120,  300,  600,   900,   1200, 1800,
                                        3600, 5400, 7200, 10800, 14400, 21600};
    // One tick interval for each 64 units of width, held to 2 to 6. A span of 3600 across 400
    // allows 6 intervals, and 600 is the first step that fits; spans too long for the whole table
    // get the largest step.
    const double cells = std::isfinite(width) ? std::floor(width / 64) : 2;
    const double n = std::clamp(cells, 2.0, 6.0);
    for (const qint64 step : kSteps)
        if (double(span) / double(step) <= n)
            return step;
    return 21600;
}

QList<qint64> TimeAxis::ticks() const {
    QList<qint64> list;
    // A step of 0 or less would never carry the loop past the span, so only the tick at 0 is
    // given.
    if (step <= 0) {
        list.append(0);
        return list;
    }
    for (qint64 t = 0; t <= span && list.size() < kMaxTicks; t += step)
        list.append(t);
    return list;
}

double TimeAxis::x(double second, const QRectF& plot) const {
    return plot.left() + plot.width() * fractionOf(second, span);
}

QRectF bubbleRect(const QSizeF& canvas, const QPointF& point, const QSizeF& text) {
    const double w = text.width() + 20;
    const double h = text.height() + 12;
    // The minimum is taken before the maximum, so a bubble wider than the canvas starts at 0 and
    // not at a negative x.
    double x = std::max(0.0, std::min(point.x() - w / 2, canvas.width() - w));
    double y = point.y() - 12 - h;
    // No room above the point: the bubble goes beside it, centred on its height and 14 to the
    // right, or to the left when it would cross the right edge. With a 100 × 40 bubble, a point at
    // (30, 30) gives y -22 above, so it moves to (44, 10).
    if (y < 0) {
        y = std::max(0.0, std::min(point.y() - h / 2, canvas.height() - h));
        x = point.x() + 14;
        if (x + w > canvas.width())
            x = point.x() - 14 - w;
    }
    return {x, y, w, h};
}

std::optional<QRectF> retentionPlot(const QSizeF& size) {
    // The margins leave room around the plot: a 300 × 200 box gives one of 244 × 130. A box
    // smaller than its margins gives a negative width or height, which the next check also turns
    // away.
    const QRectF plot(QPointF(46, 44), QPointF(size.width() - 10, size.height() - 26));
    if (plot.width() <= 20 || plot.height() <= 20)
        return std::nullopt;
    return plot;
}

std::optional<QRectF> chatPlot(const QSizeF& size, double topLabelWidth) {
    const QRectF plot(QPointF(topLabelWidth + 14, 10),
                      QPointF(size.width() - 8, size.height() - 26));
    if (plot.width() <= 20 || plot.height() <= 20)
        return std::nullopt;
    return plot;
}

QPointF retentionPosition(const SeriesPoint& p, qint64 span, const QRectF& plot) {
    // Values are percentages, so 100 is the plot's top and 0 its bottom; a non-finite value is
    // placed at 0.
    const double value = std::isfinite(p.value) ? std::clamp(p.value, 0.0, 100.0) : 0;
    return {plot.left() + plot.width() * fractionOf(double(p.second), span),
            plot.bottom() - plot.height() * value / 100};
}

std::optional<int> peakIndex(const QList<SeriesPoint>& points) {
    std::optional<int> best;
    for (int i = 0; i < points.size(); ++i)
        if (!best || points[i].value > points[*best].value)
            best = i;
    return best;
}

std::optional<int> hoveredPoint(const QList<SeriesPoint>& points, qint64 span, const QRectF& plot,
                                double pointerX) {
    if (points.isEmpty() || pointerX < plot.left() - 6 || pointerX > plot.right() + 6)
        return std::nullopt;
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < points.size(); ++i) {
        // Distance is measured from the position the point is placed at, clamping included, and
        // the points need not be sorted.
        const double d = std::abs(retentionPosition(points[i], span, plot).x() - pointerX);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QStringList peakLines(const SeriesPoint& peak, std::optional<qint64> bestMinuteViewers) {
    const QString what = bestMinuteViewers ? ui::compact(*bestMinuteViewers)
                                           : QString::number(rounded(peak.value)) + u'%';
    return {tr("Pico de ") + what, clockOf(peak.second)};
}

QStringList retentionHoverLines(const SeriesPoint& p, std::optional<qint64> bestMinuteViewers) {
    const double v = std::isfinite(p.value) ? p.value : 0;
    const QString value = v == std::floor(v) ? QString::number(rounded(v)) : ui::fixed(v, 1);
    QStringList lines{clockOf(p.second), value + u'%' + tr(" del pico")};
    // The point's own count wins. Without one it is estimated from the best minute: 40 viewers
    // there and a value of 75 give 30. When neither is known, the viewers line is left out.
    std::optional<qint64> viewers = p.viewers;
    if (!viewers && bestMinuteViewers && *bestMinuteViewers >= 1)
        viewers = rounded(double(*bestMinuteViewers) * v / 100);
    if (viewers)
        lines.append(QString::number(*viewers) + tr(" espectadores"));
    return lines;
}

double minuteWidth(qint64 span, const QRectF& plot) {
    // Without a positive span the whole plot counts as one minute.
    return span > 0 ? 60 * plot.width() / double(span) : plot.width();
}

QList<ChatBar> chatBars(const QList<SeriesPoint>& points, qint64 span, const QRectF& plot,
                        double top) {
    QList<ChatBar> bars;
    const TimeAxis axis{span, 60};
    // A bar fills 56% of its minute within fixed limits, so long lives keep visible bars and short
    // ones do not get huge blocks.
    const double width = std::clamp(0.56 * minuteWidth(span, plot), 1.5, 16.0);
    for (int i = 0; i < points.size(); ++i) {
        const SeriesPoint& p = points[i];
        if (!(p.value > 0))
            continue;
        // The bar is centred half a minute after the point's second: with a span of 600 on a plot
        // 300 wide, the bar for second 120 is centred 75 from the left.
        const double cx = axis.x(double(p.second) + 30, plot);
        const double h = plot.height() * std::clamp(top > 0 ? p.value / top : 0, 0.0, 1.0);
        // Minutes without messages get no bar, so positions in this list differ from those in the
        // points; the stored index leads back to the point.
        bars.append({i, QRectF(cx - width / 2, plot.bottom() - h, width, h), cx});
    }
    return bars;
}

std::optional<int> hoveredBar(const QList<ChatBar>& bars, double minute, double pointerX) {
    const double reach = std::max(minute / 2, 4.0);
    std::optional<int> hit;
    for (int i = 0; i < bars.size(); ++i)
        if (std::abs(bars[i].centerX - pointerX) <= reach)
            hit = i;
    return hit;
}

QStringList chatHoverLines(const SeriesPoint& p) {
    const qint64 n = rounded(p.value);
    return {clockOf(p.second),
            QString::number(n) + u' ' + (n == 1 ? tr("mensaje") : tr("mensajes"))};
}

DonutGeometry donutGeometry(const QSizeF& box, const QList<double>& values) {
    DonutGeometry g;
    const double radius = std::max(0.0, std::min(box.width(), box.height())) / 2;
    g.thickness = 0.36 * radius;
    // The ring runs along the middle of its thickness, so its outer edge just touches the box: a
    // 100 × 100 box gives thickness 18 and a ring 82 wide.
    const double ring = 2 * (radius - g.thickness / 2);
    g.ring = QRectF(box.width() / 2 - ring / 2, box.height() / 2 - ring / 2, ring, ring);
    // Only positive values count: a negative one would make the sweeps overrun the circle.
    double total = 0;
    int positive = 0;
    for (const double v : values)
        if (v > 0 && std::isfinite(v)) {
            total += v;
            ++positive;
        }
    if (!(total > 0) || !std::isfinite(total))
        return g;
    // A lone segment gets no gap and closes the full circle.
    const double gap = positive >= 2 ? 0.012 : 0;
    const double full = 2 * std::numbers::pi;
    double boundary = -std::numbers::pi / 2;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values[i];
        if (!(v > 0) || !std::isfinite(v))
            continue;
        const double part = full * v / total;
        // Each arc gives up half a gap at either end, and a tiny segment keeps a sweep of 0.001
        // instead of turning negative. The boundary moves on by the full part, so gaps do not add
        // up around the circle.
        g.arcs.append({i, boundary + gap / 2, std::max(part - gap, 0.001)});
        boundary += part;
    }
    return g;
}

} // namespace zo::charts
