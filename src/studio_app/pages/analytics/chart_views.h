// The charts' widgets: they hold the data, follow the pointer and hand both to a painter
// (chart_painters.h) on every paint.
#pragma once

#include "chart_painters.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace zo::charts {

// Wraps a chart painter: tracks the pointer's horizontal position while it hovers (none when
// it leaves) and redraws the chart with it.
class Hoverable : public QWidget {
    Q_OBJECT
public:
    using Painter =
        std::function<void(QPainter&, const ChartInk&, const QSizeF&, std::optional<double>)>;
    explicit Hoverable(Painter painter, QWidget* parent = nullptr);
    std::optional<double> hoverX() const { return m_hoverX; }
    // Where the pointer is, as a move would set it (tests and benchmarks).
    void hoverAt(std::optional<double> x);

protected:
    void setPainter(Painter painter);
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_painter;
    std::optional<double> m_hoverX;
};

class RetentionView : public Hoverable {
    Q_OBJECT
public:
    explicit RetentionView(QWidget* parent = nullptr);
    // Redraws only when the chart differs.
    void setChart(RetentionChart chart);

private:
    RetentionChart m_chart;
};

class ChatView : public Hoverable {
    Q_OBJECT
public:
    explicit ChatView(QWidget* parent = nullptr);
    void setChart(ChatChart chart);
    // Where its bars are drawn at its present size.
    QList<ChatBar> bars() const;

private:
    ChatChart m_chart;
};

// A ring of shares with a child in the middle.
class DonutView : public QWidget {
    Q_OBJECT
public:
    DonutView(QList<DonutSegment> segments, QWidget* centre, QWidget* parent = nullptr);
    void setSegments(QList<DonutSegment> segments);
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DonutSegment> m_segments;
    QWidget* m_centre;
};

} // namespace zo::charts
