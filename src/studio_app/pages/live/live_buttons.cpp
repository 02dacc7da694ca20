/*
 * Paints the two kinds of buttons and runs their callbacks. Each holds a Look value that its owner
 * replaces through setLook(); an equal look returns early, so frequent updates cost no repaint or
 * accessibility notice. RoundAction is enabled by having an action, while GoLiveButton is enabled
 * by its look.
 */
#include "live_buttons.h"

#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QPainter>

#include <cmath>

namespace zo {

using namespace zo::ui;

RoundAction::RoundAction(Look look, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , look_(std::move(look)) {
    setInteractive(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Stays disabled until setAction() gets a callable.
    setEnabled(false);
}

void RoundAction::setLook(const Look& look) {
    if (look == look_)
        return;
    look_ = look;
    update();
    notifyAccessible();
}

void RoundAction::setAction(std::function<void()> action) {
    action_ = std::move(action);
    setEnabled(bool(action_));
    update();
}

QSize RoundAction::sizeHint() const {
    // Circle 58, gap 6 and two label lines of 16 make 96.
    return {86, 58 + 6 + 2 * 16};
}

QString RoundAction::accessibleText() const {
    // The label's line break only serves the painted layout, so the accessible text gets a space
    // instead.
    return QString(look_.label).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void RoundAction::onActivate() {
    if (action_)
        action_();
}

void RoundAction::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    if (!action_)
        p.setOpacity(0.45);
    const QRectF circle((width() - 58) / 2.0, 0.5, 57, 57);
    QColor fill = t.colors.panelSelected;
    QColor border = t.colors.line;
    QColor ink = t.colors.text;
    // Warning wins over active for the colours, but the ring width below follows active alone: a
    // button that is both gets the 2.5 wide ring in red.
    if (look_.warning) {
        fill = QColor::fromRgba(0xFF3D1726);
        border = QColor::fromRgba(0xFF6B2336);
        ink = QColor::fromRgba(0xFFFF6B7A);
    } else if (look_.active) {
        fill = t.colors.selectionFill;
        border = t.colors.primary;
        ink = Qt::white;
    }
    if (hovered() && action_)
        fill = fill.lighter(118);
    p.setPen(QPen(border, look_.active ? 2.5 : 1.2));
    p.setBrush(fill);
    p.drawEllipse(circle);
    paintIcon(p, circle, look_.icon, ink, 26);
    const QFont f = bodyFont(12, 600);
    drawWrapped(&p, QRectF(0, 58 + 6, width(), height() - 64), look_.label, f,
                look_.warning ? ink : t.colors.mutedText, Qt::AlignHCenter, 2, 1.0);
    paintFocusRing(p, circle, 29);
}

GoLiveButton::GoLiveButton(std::function<void()> action, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , action_(std::move(action))
    , ticker_(new Ticker(this)) {
    setInteractive(true);
    setFixedHeight(66);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GoLiveButton::setLook(const Look& look) {
    if (look == look_)
        return;
    look_ = look;
    setEnabled(look.enabled);
    setToolTip(look.tooltip);
    // Icon 0 stands for the spinner, so the ticker runs only while one is drawn; isBusy() uses the
    // same test.
    ticker_->setRunning(look.icon == 0);
    update();
    notifyAccessible();
}

void GoLiveButton::onActivate() {
    // A dimmed look does not block activation; only enabled and a present action count.
    if (look_.enabled && action_)
        action_();
}

void GoLiveButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (look_.dimmed)
        p.setOpacity(0.55);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor red = QColor::fromRgba(studio::live);
    if (hovered() && isEnabled())
        red = red.lighter(108);
    if (pressedDown())
        red = red.darker(110);
    paintShadow(p, r, 16, alpha(QColor::fromRgba(studio::live), 0.35), 16, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRoundedRect(r, 16, 16);
    const QFont f = titleFont(19, 800);
    const qreal labelW = textWidth(f, look_.label);
    // Icon, gap and label are centred as one block: a label 100 wide gives 138, which starts at 96
    // in a width of 330.
    const qreal total = 26 + 12 + labelW;
    const qreal x = (width() - total) / 2;
    const QRectF iconRect(x, (height() - 26) / 2.0, 26, 26);
    if (look_.icon)
        paintIcon(p, iconRect, look_.icon, Qt::white, 26);
    else
        paintSpinner(p, iconRect.adjusted(3, 3, -3, -3), Qt::white, 2.6);
    drawLine(p, QRectF(iconRect.right() + 12, 0, labelW + 2, height()), look_.label, f, Qt::white);
    paintFocusRing(p, r, 16);
}

} // namespace zo
