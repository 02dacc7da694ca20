/*
 * Wraps the chart painters in widgets that hold the data and repaint when it or the hover position
 * changes. Mouse events set a hover x, which paintEvent hands to the stored painter along with
 * colours read from the theme at that moment. The retention and chat views add only a chart and a
 * painter, while the donut ignores the pointer and keeps a child widget centred.
 */
#include "chart_views.h"

#include "ui/theme/theme.h"

#include <QMouseEvent>

namespace zo::charts {

Hoverable::Hoverable(Painter painter, QWidget* parent)
    : QWidget(parent)
    , m_painter(std::move(painter)) {
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setMinimumSize(120, 100);
}

void Hoverable::setPainter(Painter painter) {
    m_painter = std::move(painter);
    update();
}

// No value means no hover. An unchanged x returns early, so purely vertical movement costs no
// repaint.
void Hoverable::hoverAt(std::optional<double> x) {
    if (x == m_hoverX)
        return;
    m_hoverX = x;
    update();
}

void Hoverable::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position().x());
}

void Hoverable::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hoverAt(std::nullopt);
}

void Hoverable::paintEvent(QPaintEvent*) {
    if (!m_painter)
        return;
    QPainter p(this);
    const ui::Tokens& t = ui::Theme::of(this).colors;
    const ChartInk ink{t.mutedText, ui::alpha(t.line, 0.7), t.text};
    m_painter(p, ink, QSizeF(size()), m_hoverX);
}

RetentionView::RetentionView(QWidget* parent)
    : Hoverable({}, parent) {
    setObjectName(QStringLiteral("retentionChart"));
    setAccessibleName(tr("Retención de espectadores"));
    // Set here and not through the base constructor, as m_chart does not exist yet at that point.
    // The lambda reads m_chart at paint time, so setChart needs only an update.
    setPainter([this](QPainter& p, const ChartInk& ink, const QSizeF& size,
                      std::optional<double> x) { paintRetention(p, ink, size, m_chart, x); });
}

void RetentionView::setChart(RetentionChart chart) {
    if (chart == m_chart)
        return;
    m_chart = std::move(chart);
    update();
}

ChatView::ChatView(QWidget* parent)
    : Hoverable({}, parent) {
    setObjectName(QStringLiteral("chatChart"));
    setAccessibleName(tr("Actividad del chat"));
    setPainter([this](QPainter& p, const ChartInk& ink, const QSizeF& size,
                      std::optional<double> x) { paintChat(p, ink, size, m_chart, x); });
}

void ChatView::setChart(ChatChart chart) {
    if (chart == m_chart)
        return;
    m_chart = std::move(chart);
    update();
}

// Computed afresh from the current size, and empty when the chart has no room.
QList<ChatBar> ChatView::bars() const {
    const std::optional<ChatLayout> layout = chatLayout(QSizeF(size()), m_chart);
    return layout ? layout->bars : QList<ChatBar>{};
}

DonutView::DonutView(QList<DonutSegment> segments, QWidget* centre, QWidget* parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
    , m_centre(centre) {
    setObjectName(QStringLiteral("donut"));
    setAccessibleName(tr("Fuentes de tráfico"));
    if (m_centre)
        m_centre->setParent(this);
    setMinimumSize(110, 110);
}

void DonutView::setSegments(QList<DonutSegment> segments) {
    if (segments == m_segments)
        return;
    m_segments = std::move(segments);
    update();
}

void DonutView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_centre)
        return;
    // Bounded so the centre never outgrows the donut: a hint of 80 by 40 in a 200 by 200 widget
    // lands at 60, 80.
    const QSize hint = m_centre->sizeHint().boundedTo(size());
    m_centre->setGeometry(
        QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void DonutView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDonut(p, QSizeF(size()), m_segments);
}

} // namespace zo::charts
