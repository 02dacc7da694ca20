// The geometry and read-out texts of the analytics charts, apart from any painting: scales,
// the time axis, where a read-out bubble goes, which point or bar the pointer is over and
// the arcs of a donut. The painters (pages/analytics/chart_painters.h) draw from these.
#pragma once

#include "data/analytics_records.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <optional>

namespace zo::charts {

// The top of a value axis and its grid step: at most three steps above 0.
struct NiceScale {
    double top = 3;
    double step = 1;
    friend bool operator==(const NiceScale&, const NiceScale&) = default;
};
NiceScale niceScale(double maximum);

// Seconds between time ticks for a span drawn across `width`.
qint64 pickStep(qint64 span, double width);

struct TimeAxis {
    qint64 span = 60;
    qint64 step = 60;
    // 0, step, 2 × step … up to the largest multiple not above the span (at most kMaxTicks).
    QList<qint64> ticks() const;
    double x(double second, const QRectF& plot) const;
    static constexpr int kMaxTicks = 1000;
};

// Where a read-out bubble of `text` size goes for a point on a canvas.
QRectF bubbleRect(const QSizeF& canvas, const QPointF& point, const QSizeF& text);

// The charts' plot rectangles; none when the box is too small to draw in.
std::optional<QRectF> retentionPlot(const QSizeF& size);
std::optional<QRectF> chatPlot(const QSizeF& size, double topLabelWidth);

// Where a retention point goes in the plot.
QPointF retentionPosition(const SeriesPoint& point, qint64 span, const QRectF& plot);
// The first point with the highest value.
std::optional<int> peakIndex(const QList<SeriesPoint>& points);
// The point nearest the pointer's x (the first on ties), when the pointer is within 6 of
// the plot's sides.
std::optional<int> hoveredPoint(const QList<SeriesPoint>& points, qint64 span, const QRectF& plot,
                                double pointerX);
// The peak's read-out: "Pico de …" and its time.
QStringList peakLines(const SeriesPoint& peak, std::optional<qint64> bestMinuteViewers);
// A hovered point's read-out: time, share of the peak and viewers when known.
QStringList retentionHoverLines(const SeriesPoint& point, std::optional<qint64> bestMinuteViewers);

// One bar of the chat chart.
struct ChatBar {
    int index = 0; // in the points
    QRectF rect;
    double centerX = 0;
};
QList<ChatBar> chatBars(const QList<SeriesPoint>& points, qint64 span, const QRectF& plot,
                        double top);
// Width of one minute across the plot.
double minuteWidth(qint64 span, const QRectF& plot);
// The last bar whose centre lies within max(half a minute, 4) of the pointer; an index in bars.
std::optional<int> hoveredBar(const QList<ChatBar>& bars, double minuteWidth, double pointerX);
QStringList chatHoverLines(const SeriesPoint& point);

// A donut ring: its box and the arcs of the segments above 0, clockwise from the top, in
// radians.
struct DonutArc {
    int index = 0;
    double start = 0;
    double sweep = 0;
};
struct DonutGeometry {
    QRectF ring; // the circle the ring runs on
    double thickness = 0;
    QList<DonutArc> arcs; // empty when the total is 0: one neutral ring
};
DonutGeometry donutGeometry(const QSizeF& box, const QList<double>& values);

} // namespace zo::charts
