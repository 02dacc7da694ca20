/*
 * A fixed-size button that paints itself: sizeHint measures the label and adds room for padding
 * and shadow, and paintEvent draws inside that same room.
 */
#include "screens/filled_button.h"

#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

#include <QPainter>

#include <cmath>

namespace zo {

namespace {
constexpr qreal kPadH = 28;
// Kept free at both sides and below, so that the shadow is not cut at the widget's edge.
constexpr qreal kShadowRoom = 10;
} // namespace

FilledButton::FilledButton(const QString& label, std::function<void()> action, QWidget* parent)
    : ui::Control(QAccessible::Button, parent)
    , m_label(label)
    , m_action(std::move(action)) {
    setAccessibleName(label);
    setInteractive(true);
    // Without an action the button is disabled, which paints it at half opacity with no shadow.
    setEnabled(bool(m_action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FilledButton::sizeHint() const {
    const ui::Metrics& m = theme().metrics;
    const qreal text = ui::textWidth(ui::titleFont(m.filledFontSize, m.filledWeight, 0), m_label);
    // A label 100.2 wide gives 100.2 + 56 + 20 = 176.2, rounded up to 177 so the text is not
    // squeezed.
    return QSize(int(std::ceil(text + 2 * kPadH + 2 * kShadowRoom)),
                 int(m.filledHeight + kShadowRoom));
}

void FilledButton::onActivate() {
    if (m_action)
        m_action();
}

void FilledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Theme& t = theme();
    const ui::Metrics& m = t.metrics;
    const QRectF r(kShadowRoom, 0, width() - 2 * kShadowRoom, m.filledHeight);
    if (isEnabled())
        ui::paintShadow(p, r.adjusted(6, 8, -6, 0), m.filledRadius,
                        ui::alpha(t.colors.primary, 0.3), 8, 2);
    else
        p.setOpacity(0.5);
    QColor fill = t.colors.primary;
    // Pressed wins over hovered, as both hold during a mouse press.
    if (isEnabled() && (hovered() || pressedDown()))
        fill = fill.lighter(pressedDown() ? 118 : 108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, m.filledRadius, m.filledRadius);
    ui::drawLine(p, r.adjusted(kPadH - 8, 0, -(kPadH - 8), 0), m_label,
                 ui::titleFont(m.filledFontSize, m.filledWeight, 0), t.colors.onPrimary,
                 Qt::AlignCenter);
    // Back to full opacity, so the fade does not reach the focus ring.
    p.setOpacity(1);
    paintFocusRing(p, r.adjusted(-3, -3, 3, 3), m.filledRadius + 2);
}

} // namespace zo
