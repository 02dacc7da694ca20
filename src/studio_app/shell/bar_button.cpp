/*
 * Draws a fixed-size icon button and the count badge that sits on it. The setters store state and
 * ask for a repaint only when the value changes, and paintEvent turns that state, plus hover and
 * press, into background, ink, badge and focus ring, in that order. The badge painter is a free
 * function, so it depends on no button state.
 */
#include "shell/bar_button.h"

#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QPainter>

namespace zo {

BarButton::BarButton(char16_t icon, const QString& tooltip, std::function<void()> action,
                     QWidget* parent)
    : ui::Control(QAccessible::Button, parent)
    , m_icon(icon)
    , m_action(std::move(action)) {
    setInteractive(true);
    setTooltip(tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BarButton::setTooltip(const QString& tooltip) {
    // The tooltip doubles as the accessible name, so both change together before assistive
    // technologies are notified.
    if (toolTip() == tooltip)
        return;
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    notifyAccessible();
}

void BarButton::setBadge(int count) {
    if (count == m_badge)
        return;
    m_badge = count;
    update();
}

void BarButton::setOpen(bool open) {
    if (open == m_open)
        return;
    m_open = open;
    update();
}

void BarButton::onActivate() {
    if (m_action)
        m_action();
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Theme& t = theme();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Open or pressed wins over hover, so an open button keeps its outlined look while the pointer
    // is on it.
    if (m_open || pressedDown()) {
        p.setPen(QPen(t.colors.lineSelected, 1));
        p.setBrush(t.colors.selectionFill);
        p.drawRoundedRect(r, 10, 10);
    } else if (hovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.colors.panelSelected);
        p.drawRoundedRect(r, 10, 10);
    }
    const QColor ink = (hovered() || m_open) ? t.colors.text : t.colors.mutedText;
    ui::paintIcon(p, QRectF(rect()), m_icon, ink, 22);
    paintCountBadge(p, QPointF(width() - 10, 10), m_badge, t.colors.live, t.colors.chrome);
    paintFocusRing(p, rect(), 10);
}

void paintCountBadge(QPainter& p, const QPointF& centre, int count, const QColor& fill,
                     const QColor& ring) {
    if (count < 1)
        return;
    const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
    const QFont font = ui::bodyFont(10.5, 800);
    const qreal h = 17;
    // The width never drops below the height: text 6 wide gives 15, raised to 17, a circle; text
    // 20 wide gives a pill of 29.
    const qreal w = std::max(h, ui::textWidth(font, text) + 9);
    const QRectF box(centre.x() - w / 2, centre.y() - h / 2, w, h);
    p.setPen(QPen(ring, 2));
    p.setBrush(fill);
    p.drawRoundedRect(box, h / 2, h / 2);
    ui::drawLine(p, box, text, font, Qt::white, Qt::AlignCenter);
}

} // namespace zo
