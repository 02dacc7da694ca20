// The analytics charts as painters: each takes its data, the canvas size and the pointer's
// position and draws; it keeps nothing. The widgets that handle hover are in chart_views.h.
#pragma once

#include "analytics/chart_geometry.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QSizeF>
#include <QStringList>

#include <optional>

namespace zo::charts {

// The colours a chart asks the theme for.
struct ChartInk {
    QColor text;  // labels
    QColor grid;  // grid lines
    QColor white; // bubble text
};

// Grey 12.5 text placed with the anchor on `align`'s point of its box, kept between minX and
// maxX minus its width.
void paintText(QPainter& p, const ChartInk& ink, const QString& text, const QPointF& anchor,
               Qt::Alignment align, std::optional<double> minX = {},
               std::optional<double> maxX = {});
// Grid lines and minute labels of a time axis; without lines when `lines` is false.
void paintTimeAxis(QPainter& p, const ChartInk& ink, const QSizeF& canvas, const QRectF& plot,
                   const TimeAxis& axis, bool lines = true);
// A read-out bubble of `lines` near `point`.
void paintBubble(QPainter& p, const ChartInk& ink, const QSizeF& canvas, const QPointF& point,
                 const QStringList& lines);

struct RetentionChart {
    QList<SeriesPoint> points; // value: percent of the peak
    qint64 span = 60;
    std::optional<qint64> bestMinuteViewers;
    friend bool operator==(const RetentionChart&, const RetentionChart&) = default;
};
void paintRetention(QPainter& p, const ChartInk& ink, const QSizeF& size, const RetentionChart& c,
                    std::optional<double> hoverX);

struct ChatChart {
    QList<SeriesPoint> points; // value: messages in the minute
    qint64 span = 60;
    friend bool operator==(const ChatChart&, const ChatChart&) = default;
};
// Where the chat chart's plot and bars go in a canvas of that size; none when too small.
struct ChatLayout {
    QRectF plot;
    NiceScale scale;
    QList<ChatBar> bars;
};
std::optional<ChatLayout> chatLayout(const QSizeF& size, const ChatChart& c);
void paintChat(QPainter& p, const ChartInk& ink, const QSizeF& size, const ChatChart& c,
               std::optional<double> hoverX);

struct DonutSegment {
    double value = 0;
    QColor color;
    friend bool operator==(const DonutSegment&, const DonutSegment&) = default;
};
void paintDonut(QPainter& p, const QSizeF& size, const QList<DonutSegment>& segments);

} // namespace zo::charts
