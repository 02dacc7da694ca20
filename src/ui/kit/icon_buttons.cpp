/*
 * Paints three kinds of button by hand and turns their activation into a call or an open menu.
 * Setters store state and ask for a repaint, and paintEvent() picks the colours from that state
 * and the current theme. For the icon and round buttons the stored action also decides whether
 * they are enabled, so setAction() is the one place that switches them on or off. The menu
 * button's open state starts in onActivate() and ends with the menu's own signal, however the menu
 * was closed.
 */
#include "ui/kit/icon_buttons.h"

#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace zo::ui {

IconButton::IconButton(char16_t icon, const QString& tooltip, std::function<void()> action,
                       IconButtonStyle style, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , m_icon(icon)
    , m_style(style) {
    setInteractive(true);
    setFixedSize(int(style.size), int(style.size));
    setTip(tooltip);
    setAction(std::move(action));
}

// Leaving out the colour does not keep the previous one: the default argument sets it back to the
// muted text colour.
void IconButton::setIcon(char16_t icon, Ink color) {
    m_icon = icon;
    m_color = color;
    update();
}

// The tooltip doubles as the accessible name, so both change together and assistive technology is
// notified. An unchanged text returns early, which makes repeated calls from a state update cheap
// and silent.
void IconButton::setTip(const QString& tooltip) {
    if (tooltip == toolTip())
        return;
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    notifyAccessible();
}

// An empty function is valid and disables the button; a later call with a real one enables it
// again.
void IconButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    setEnabled(bool(m_action));
    update();
}

void IconButton::setBadge(int count) {
    if (count == m_badge)
        return;
    m_badge = count;
    update();
}

// Nothing here clears the flag by itself: whoever opens something with the button must call this
// again when it closes.
void IconButton::setOpen(bool open) {
    if (open == m_open)
        return;
    m_open = open;
    update();
}

void IconButton::onActivate() {
    if (m_action)
        m_action();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const IconButtonStyle& s = m_style;
    if (!m_action)
        p.setOpacity(0.45);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Hover counts only with an action, so a faded button does not react to the pointer.
    const bool live = hovered() && m_action;
    // The selection frame wins over the hover fill. A style that is neither bar nor outlined draws
    // no frame until the pointer is over it.
    if (s.bar && (m_open || pressedDown())) {
        p.setPen(QPen(t.colors.lineSelected, 1));
        p.setBrush(t.colors.selectionFill);
        p.drawRoundedRect(r, s.radius, s.radius);
    } else if (s.outlined || live) {
        p.setPen(s.outlined ? QPen(t.colors.line, 1) : Qt::NoPen);
        p.setBrush(live ? t.colors.panelSelected : t.colors.panel);
        p.drawRoundedRect(r, s.radius, s.radius);
    }
    QColor ink = m_color.resolve(t);
    if (s.bar && (live || m_open))
        ink = t.colors.text;
    // An iconSize of 0 means a share of the button: a size of 32 gives 32 × 0.58 = 18.56.
    paintIcon(p, r, m_icon, ink, s.iconSize > 0 ? s.iconSize : s.size * 0.58);
    // Full opacity returns before the badge, so the count stays readable on a button that is faded
    // for lack of an action.
    p.setOpacity(1);
    paintCountBadge(p, QPointF(width() - 10, 10), m_badge, t.colors.live, t.colors.chrome);
    paintFocusRing(p, r, s.radius);
}

RoundButton::RoundButton(Look look, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , m_look(std::move(look)) {
    setInteractive(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Starts disabled because the constructor takes no action; setAction() enables it.
    setEnabled(false);
}

// Looks are compared field by field, so callers may pass a freshly built one on each state change
// without causing a repaint or a notification.
void RoundButton::setLook(const Look& look) {
    if (look == m_look)
        return;
    m_look = look;
    update();
    notifyAccessible();
}

void RoundButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    setEnabled(bool(m_action));
    update();
}

// The 58 circle, a gap of 6 and two label lines of 16 make 96. The height is the same for a
// one-line label, so buttons in a row line up.
QSize RoundButton::sizeHint() const {
    return {86, 58 + 6 + 2 * 16};
}

// The line break only serves the drawing; "Mute\nall" is given as "Mute all".
QString RoundButton::accessibleText() const {
    return QString(m_look.label).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void RoundButton::onActivate() {
    if (m_action)
        m_action();
}

void RoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    if (!m_action)
        p.setOpacity(0.45);
    // Centred across the width and inset by half a pixel to leave room for the border. At the
    // hinted width of 86 the circle runs from 14 to 71.
    const QRectF circle((width() - 58) / 2.0, 0.5, 57, 57);
    QColor fill = t.colors.panelSelected;
    QColor border = t.colors.line;
    QColor ink = t.colors.text;
    // Warning takes precedence over active for the colours, but the border width below looks at
    // active alone, so a look with both gets a thick red ring.
    if (m_look.warning) {
        fill = t.colors.dangerFill;
        border = t.colors.dangerLine;
        ink = t.colors.dangerText;
    } else if (m_look.active) {
        fill = t.colors.selectionFill;
        border = t.colors.primary;
        ink = t.colors.onPrimary;
    }
    if (hovered() && m_action)
        fill = fill.lighter(118);
    p.setPen(QPen(border, m_look.active ? 2.5 : 1.2));
    p.setBrush(fill);
    p.drawEllipse(circle);
    paintIcon(p, circle, m_look.icon, ink, 26);
    const QFont f = bodyFont(12, 600);
    drawWrapped(&p, QRectF(0, 58 + 6, width(), height() - 64), m_look.label, f,
                m_look.warning ? ink : t.colors.mutedText, Qt::AlignHCenter, 2, 1.0);
    paintFocusRing(p, circle, 29);
}

// The menu must not be null, as it is used here and on opening without a check. It is not
// reparented, so its lifetime stays with the caller.
MenuButton::MenuButton(QMenu* menu, Options options, QWidget* parent)
    : Control(QAccessible::ButtonMenu, parent)
    , m_menu(menu)
    , m_options(std::move(options))
    , m_content(new QHBoxLayout(this)) {
    setInteractive(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label is painted; a content widget sits left of the chevron.
    m_content->setContentsMargins(4, 1, 28, 1);
    m_content->setSpacing(0);
    if (!m_options.label.isEmpty()) {
        setAccessibleName(m_options.label);
        setToolTip(m_options.label);
    }
    // Covers every way the menu can close: a choice, Esc or a click elsewhere. With this as the
    // context, the connection ends if the button is destroyed before the menu.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        m_open = false;
        update();
        notifyAccessible(QAccessible::StateChanged);
    });
}

QWidget* MenuButton::accessiblePopup() const {
    return m_menu;
}

// Without a label, 38 is reserved for the content widget between the margins of 4 and 28. With
// one, the text is capped first: a label 300 wide counts as 220 and gives 12 + 220 + 4 + 20 + 8 =
// 264. Rounding up keeps a fractional text width from being cut.
QSize MenuButton::sizeHint() const {
    if (m_options.label.isEmpty())
        return QSize(4 + 38 + 28, 40);
    const qreal text =
        std::min(m_options.maxLabelWidth, textWidth(bodyFont(14.5, 600), m_options.label));
    return QSize(int(std::ceil(12 + text + 4 + 20 + 8)), 40);
}

void MenuButton::onActivate() {
    // Runs before the menu is measured and shown, so it can still change the entries.
    if (m_options.beforeOpen)
        m_options.beforeOpen();
    m_open = true;
    update();
    notifyAccessible(QAccessible::StateChanged);
    // Uses the size hint because a menu that has not been shown yet has no settled width. For a
    // button 120 wide and a menu 200 wide, x is -80 and the right edges meet.
    const int x = m_options.alignRight ? width() - m_menu->sizeHint().width() : 0;
    // popup() returns at once, unlike exec(), so the open state cannot be cleared here and is left
    // to the aboutToHide handler.
    m_menu->popup(mapToGlobal(QPoint(x, height() + 6)));
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    if (m_open || hovered()) {
        p.setPen(m_open ? QPen(t.colors.line, 1) : Qt::NoPen);
        p.setBrush(t.colors.panelSelected);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    qreal chevronRight = width() - 6;
    if (!m_options.label.isEmpty()) {
        // Takes back the same 44 that sizeHint() added around the text, so at 264 wide the label
        // gets its 220, and less if the button is squeezed.
        const qreal textW = std::min(m_options.maxLabelWidth, qreal(width()) - 12 - 4 - 20 - 8);
        drawLine(p, QRectF(12, 0, textW, height()), m_options.label, bodyFont(14.5, 600),
                 t.colors.text);
        chevronRight = width() - 8;
    }
    paintIcon(p, QRectF(chevronRight - 20, 0, 20, height()), icon::expand_more, t.colors.mutedText,
              20);
    paintFocusRing(p, rect(), 10);
}

} // namespace zo::ui
