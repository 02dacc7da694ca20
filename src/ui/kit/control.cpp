/*
 * Turns mouse, key and focus events into one activation path. A left click released inside the
 * control, or Enter or Space, ends in activate(), which runs the subclass's onActivate() and then
 * emits activated(). The handlers keep the hover, press and keyboard-focus flags and ask for a
 * repaint after setting them. Clicks and keys go on to QWidget until setInteractive(true) is
 * called.
 */
#include "ui/kit/control.h"

#include "ui/a11y/accessible.h"

#include <QKeyEvent>
#include <QPainter>

namespace zo::ui {

Control::Control(QAccessible::Role role, QWidget* parent)
    : QWidget(parent)
    , m_role(role) {
    installAccessibility();
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

QString Control::accessibleText() const {
    return accessibleName();
}

void Control::setInteractive(bool on) {
    m_interactive = on;
    // Replaces whatever focus policy was set before, so a caller that wants another one must set
    // it afterwards.
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Control::activate() {
    if (!m_interactive || !isEnabled())
        return;
    // The control must survive this call, because the signal is emitted from it next; an override
    // that closes its owner should rely on deleteLater().
    onActivate();
    Q_EMIT activated();
}

void Control::paintFocusRing(QPainter& p, const QRectF& rect, qreal radius) const {
    if (!keyboardFocus())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme().colors.lineSelected.lighter(130), 2));
    // The pen is 2 wide and centred on the path, so an inset of 1 keeps the whole ring inside
    // rect.
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    p.restore();
}

void Control::notifyAccessible(QAccessible::Event event) {
    if (event == QAccessible::StateChanged) {
        // A state change must say which states moved; these are the ones our controls toggle.
        QAccessible::State changed;
        changed.busy = true;
        changed.disabled = true;
        changed.selected = true;
        changed.checked = true;
        QAccessibleStateChangeEvent e(this, changed);
        QAccessible::updateAccessibility(&e);
        return;
    }
    if (event == QAccessible::ValueChanged) {
        // A value change carries the new value; a plain event of this type is invalid.
        QAccessibleValueChangeEvent e(this, accessibleValue());
        QAccessible::updateAccessibility(&e);
        return;
    }
    QAccessibleEvent e(this, event);
    QAccessible::updateAccessibility(&e);
}

void Control::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QWidget::enterEvent(e);
}

void Control::leaveEvent(QEvent* e) {
    m_hovered = false;
    // Forgetting the press here means a later release cannot activate a control the pointer has
    // left.
    m_pressed = false;
    update();
    QWidget::leaveEvent(e);
}

void Control::mousePressEvent(QMouseEvent* e) {
    if (m_interactive && e->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void Control::mouseReleaseEvent(QMouseEvent* e) {
    if (m_interactive && e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        if (rect().contains(e->position().toPoint()))
            activate();
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void Control::keyPressEvent(QKeyEvent* e) {
    // Auto-repeat is skipped so that holding a key down activates once.
    if (m_interactive && !e->isAutoRepeat() &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        activate();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Control::focusInEvent(QFocusEvent* e) {
    // Focus from a click or a plain setFocus() leaves the flag false, so no ring is drawn.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                      e->reason() == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(e);
}

void Control::focusOutEvent(QFocusEvent* e) {
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(e);
}

} // namespace zo::ui
