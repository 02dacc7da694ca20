/*
 * Paints a rounded square with one glyph and runs a stored callback when activated. The callback
 * doubles as the enabled state: setAction() enables or disables the control with it, and
 * paintEvent() fades the button when it is empty.
 */
#include "icon_button.h"

#include "ui/theme/icons.h"

#include <QPainter>

namespace zo {

using namespace zo::ui;

IconButton::IconButton(char16_t icon, const QString& tooltip, std::function<void()> action,
                       qreal size, bool outlined, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , icon_(icon)
    , size_(size)
    , outlined_(outlined) {
    setInteractive(true);
    setFixedSize(int(size), int(size));
    setTip(tooltip);
    setAction(std::move(action));
}

void IconButton::setIcon(char16_t icon, Ink color) {
    icon_ = icon;
    color_ = color;
    update();
}

void IconButton::setTip(const QString& tooltip) {
    if (tooltip == toolTip())
        return;
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    notifyAccessible();
}

void IconButton::setAction(std::function<void()> action) {
    action_ = std::move(action);
    setEnabled(bool(action_));
    update();
}

void IconButton::onActivate() {
    if (action_)
        action_();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    if (!action_)
        p.setOpacity(0.45);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (outlined_ || hovered()) {
        p.setPen(outlined_ ? QPen(t.colors.line, 1) : Qt::NoPen);
        // The hover fill needs an action; without one an outlined button keeps its panel fill and
        // a plain one stays transparent.
        p.setBrush(hovered() && action_ ? t.colors.panelSelected
                                        : (outlined_ ? t.colors.panel : Qt::transparent));
        p.drawRoundedRect(r, 8, 8);
    }
    // The glyph takes 58 % of the side, 18.56 for the default 32.
    paintIcon(p, r, icon_, color_.resolve(t), size_ * 0.58);
    paintFocusRing(p, r, 8);
}

} // namespace zo
