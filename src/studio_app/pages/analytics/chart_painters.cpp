/*
 * Draws the retention line, the chat bars and the donut through a caller's QPainter. Each chart
 * first gets its plot or arcs from the geometry helpers and draws nothing when there is no room.
 * The two time charts then paint grid, time axis and data, and the bubble last so that it covers
 * the rest. Pen, brush, font and render hints stay changed afterwards, so each step sets the ones
 * it depends on.
 */
#include "chart_painters.h"

#include "ui/format/format.h"
#include "ui/theme/chart_colors.h"
#include "ui/theme/fonts.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace zo::charts {

namespace {

// Measuring and drawing share this font, so the label width chatLayout reserves matches what
// paintText draws.
QFont labelFont() {
    return ui::bodyFont(12.5);
}

// Scales the colour's own alpha instead of replacing it: a colour with alpha 0.5 and an opacity of
// 0.6 ends at 0.3.
QColor rgba(QRgb c, double opacity = 1) {
    QColor color = QColor::fromRgba(c);
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The translucent halo of radius 9 goes first, so the solid dot of radius 5 lies on top of it.
void paintDot(QPainter& p, const QPointF& at) {
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(ui::chart::series, 0.25));
    p.drawEllipse(at, 9, 9);
    p.setBrush(rgba(ui::chart::dot));
    p.setPen(QPen(rgba(ui::chart::series), 2));
    p.drawEllipse(at, 5, 5);
}

QString wholeLabel(double v) {
    // Clamped before the cast because converting a double beyond the range of qint64 is undefined;
    // 9.0e18 lies just inside it.
    return QString::number(qint64(std::clamp(std::round(v), -9.0e18, 9.0e18)));
}

} // namespace

void paintText(QPainter& p, const ChartInk& ink, const QString& text, const QPointF& anchor,
               Qt::Alignment align, std::optional<double> minX, std::optional<double> maxX) {
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const QSizeF size(fm.horizontalAdvance(text), fm.height());
    double x = anchor.x();
    if (align & Qt::AlignHCenter)
        x -= size.width() / 2;
    else if (align & Qt::AlignRight)
        x -= size.width();
    double y = anchor.y();
    if (align & Qt::AlignVCenter)
        y -= size.height() / 2;
    else if (align & Qt::AlignBottom)
        y -= size.height();
    // The right limit is applied first, so text wider than the range keeps its start visible. With
    // limits 0 and 100, a 40 wide label centred on 95 would start at 75 and is moved to 60.
    if (maxX)
        x = std::min(x, *maxX - size.width());
    if (minX)
        x = std::max(x, *minX);
    p.setFont(font);
    p.setPen(ink.text);
    p.drawText(QRectF(QPointF(x, y), size), Qt::AlignLeft | Qt::AlignTop, text);
}

void paintTimeAxis(QPainter& p, const ChartInk& ink, const QSizeF& canvas, const QRectF& plot,
                   const TimeAxis& axis, bool lines) {
    for (const qint64 tick : axis.ticks()) {
        const double x = axis.x(double(tick), plot);
        if (lines) {
            p.setPen(QPen(ink.grid, 1));
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
        // The limits are the canvas edges, not the plot's, so a label at either end of the axis
        // may reach into the margin but is not cut off.
        paintText(p, ink, ui::minutesClock(tick), QPointF(x, plot.bottom() + 8),
                  Qt::AlignTop | Qt::AlignHCenter, 0.0, canvas.width());
    }
}

void paintBubble(QPainter& p, const ChartInk& ink, const QSizeF& canvas, const QPointF& point,
                 const QStringList& lines) {
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const QString text = lines.join(u'\n');
    // The huge rectangle leaves the text its natural size, so lines break only at the joins above.
    const QSizeF size = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft, text).size();
    const QRectF box = bubbleRect(canvas, point, size);
    p.setPen(QPen(rgba(ui::chart::bubbleBorder, 0.8), 1));
    p.setBrush(rgba(ui::chart::bubble));
    p.drawRoundedRect(box, 8, 8);
    p.setFont(font);
    p.setPen(ink.white);
    // The insets of 10 and 6 have to fit the room bubbleRect leaves around the measured size.
    p.drawText(QRectF(box.left() + 10, box.top() + 6, size.width() + 1, size.height()),
               Qt::AlignLeft | Qt::AlignTop, text);
}

void paintRetention(QPainter& p, const ChartInk& ink, const QSizeF& size, const RetentionChart& c,
                    std::optional<double> hoverX) {
    const std::optional<QRectF> plotOr = retentionPlot(size);
    if (!plotOr)
        return;
    const QRectF plot = *plotOr;
    p.setRenderHint(QPainter::Antialiasing);
    for (const int percent : {0, 25, 50, 75, 100}) {
        // Percentages count up from the bottom while y grows downwards: in a plot 200 high, the
        // 25% line lies 50 above the bottom.
        const double y = plot.bottom() - plot.height() * percent / 100;
        p.setPen(QPen(ink.grid, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        paintText(p, ink, QString::number(percent) + u'%', QPointF(plot.left() - 10, y),
                  Qt::AlignRight | Qt::AlignVCenter);
    }
    paintTimeAxis(p, ink, size, plot, TimeAxis{c.span, pickStep(c.span, plot.width())});
    // An empty series still shows its grid and axis, but everything below needs at least one
    // point.
    if (c.points.isEmpty())
        return;

    QPolygonF line;
    line.reserve(c.points.size());
    for (const SeriesPoint& point : c.points)
        line.append(retentionPosition(point, c.span, plot));
    QPainterPath area;
    area.moveTo(line.first().x(), plot.bottom());
    area.addPolygon(line);
    area.lineTo(line.last().x(), plot.bottom());
    area.closeSubpath();
    // The fade spans the whole plot and not just the curve's height, so the same percentage has
    // the same tint in every chart.
    QLinearGradient fade(0, plot.top(), 0, plot.bottom());
    fade.setColorAt(0, rgba(ui::chart::series, 0.42));
    fade.setColorAt(1, rgba(ui::chart::series, 0.0));
    // The area's edge lies under the stroked line: filled without antialiasing, which is most of
    // the cost of a long live's chart.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(fade);
    p.drawPath(area);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    // Bevel joins keep sharp turns between close points from growing spikes.
    p.setPen(QPen(rgba(ui::chart::series), 2.2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    p.drawPolyline(line);

    // `line` holds one position per point in the same order, so this index serves both lists.
    const std::optional<int> hovered =
        hoverX ? hoveredPoint(c.points, c.span, plot, *hoverX) : std::nullopt;
    if (hovered) {
        const QPointF at = line[*hovered];
        p.setPen(QPen(rgba(ui::chart::series, 0.6), 1));
        p.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
        paintDot(p, at);
        paintBubble(p, ink, size, at, retentionHoverLines(c.points[*hovered], c.bestMinuteViewers));
        return;
    }
    // With no point hovered, the peak carries the dot and the bubble instead.
    const int peak = *peakIndex(c.points);
    paintDot(p, line[peak]);
    paintBubble(p, ink, size, line[peak], peakLines(c.points[peak], c.bestMinuteViewers));
}

// Shared by paintChat and ChatView::bars, so both see the same bars. The scale comes first because
// the width of its top label decides the plot, and the plot in turn places the bars. Values that
// are not finite are left out of the maximum, which is 0 for an empty series.
std::optional<ChatLayout> chatLayout(const QSizeF& size, const ChatChart& c) {
    double highest = 0;
    for (const SeriesPoint& point : c.points)
        if (std::isfinite(point.value))
            highest = std::max(highest, point.value);
    const NiceScale scale = niceScale(highest);
    const QFontMetricsF fm(labelFont());
    const std::optional<QRectF> plot = chatPlot(size, fm.horizontalAdvance(wholeLabel(scale.top)));
    if (!plot)
        return std::nullopt;
    return ChatLayout{*plot, scale, chatBars(c.points, c.span, *plot, scale.top)};
}

void paintChat(QPainter& p, const ChartInk& ink, const QSizeF& size, const ChatChart& c,
               std::optional<double> hoverX) {
    const std::optional<ChatLayout> layout = chatLayout(size, c);
    if (!layout)
        return;
    const QRectF plot = layout->plot;
    const NiceScale scale = layout->scale;
    p.setRenderHint(QPainter::Antialiasing);
    // At most three steps by construction; the bound only guards a degenerate scale.
    for (int i = 0; i <= 12 && i * scale.step <= scale.top; ++i) {
        const double v = i * scale.step;
        // With a step of 5 and a top of 10, a plot 200 high gets lines at 0, 100 and 200 above its
        // bottom.
        const double y = plot.bottom() - plot.height() * v / scale.top;
        p.setPen(QPen(ink.grid, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        paintText(p, ink, wholeLabel(v), QPointF(plot.left() - 10, y),
                  Qt::AlignRight | Qt::AlignVCenter);
    }
    paintTimeAxis(p, ink, size, plot, TimeAxis{c.span, pickStep(c.span, plot.width())}, false);

    const QList<ChatBar>& bars = layout->bars;
    const std::optional<int> hovered =
        hoverX ? hoveredBar(bars, minuteWidth(c.span, plot), *hoverX) : std::nullopt;
    // Both gradients span the plot rather than one bar, so a low bar shows only the fainter lower
    // part.
    QLinearGradient normal(0, plot.top(), 0, plot.bottom());
    normal.setColorAt(0, rgba(ui::chart::series));
    normal.setColorAt(1, rgba(ui::chart::series, 0.45));
    QLinearGradient light(0, plot.top(), 0, plot.bottom());
    light.setColorAt(0, rgba(ui::chart::seriesLight));
    light.setColorAt(1, rgba(ui::chart::seriesLight, 0.6));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < bars.size(); ++i) {
        const QRectF r = bars[i].rect;
        // A third of the width leaves a flat middle on top, and the height limit keeps the curves
        // above the baseline: a bar 9 wide and 2 high gets a radius of 2, not 3. The bottom
        // corners stay square.
        const double radius = std::min(r.width() / 3, r.height());
        QPainterPath bar;
        bar.moveTo(r.left(), r.bottom());
        bar.lineTo(r.left(), r.top() + radius);
        bar.quadTo(r.left(), r.top(), r.left() + radius, r.top());
        bar.lineTo(r.right() - radius, r.top());
        bar.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
        bar.lineTo(r.right(), r.bottom());
        bar.closeSubpath();
        // An empty `hovered` equals no index, so without a hover every bar takes the normal brush.
        p.setBrush(hovered == i ? QBrush(light) : QBrush(normal));
        p.drawPath(bar);
    }
    if (hovered) {
        const ChatBar& bar = bars[*hovered];
        // The bar names its point by index, since its place in `bars` need not be the point's
        // place in the series.
        paintBubble(p, ink, size, QPointF(bar.centerX, bar.rect.top()),
                    chatHoverLines(c.points[bar.index]));
    }
}

void paintDonut(QPainter& p, const QSizeF& size, const QList<DonutSegment>& segments) {
    // Values keep the order of the segments, because each arc's index is used below to look up its
    // colour.
    QList<double> values;
    for (const DonutSegment& s : segments)
        values.append(s.value);
    const DonutGeometry g = donutGeometry(size, values);
    if (g.thickness <= 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // With no arcs to show, a neutral ring keeps the donut's shape.
    if (g.arcs.isEmpty()) {
        p.setPen(QPen(rgba(ui::chart::neutralRing), g.thickness, Qt::SolidLine, Qt::FlatCap));
        p.drawEllipse(g.ring);
        return;
    }
    // Qt's angles run counter-clockwise in sixteenths of a degree.
    const auto sixteenths = [](double radians) {
        // The sign flips because the arcs run clockwise: a quarter turn, pi / 2, becomes -90
        // degrees, or -1440.
        return int(std::lround(-radians * 180 / M_PI * 16));
    };
    for (const DonutArc& arc : g.arcs) {
        // Flat caps end exactly at the arc's angles; round ones would spill into the neighbouring
        // segments.
        p.setPen(QPen(segments[arc.index].color, g.thickness, Qt::SolidLine, Qt::FlatCap));
        // The small tolerance lets a lone segment whose sweep falls short of a full turn by
        // rounding still close as a whole ring.
        if (arc.sweep >= 2 * M_PI - 1e-9)
            p.drawEllipse(g.ring);
        else
            p.drawArc(g.ring, sixteenths(arc.start), sixteenths(arc.sweep));
    }
}

} // namespace zo::charts
