#include "ui/kit/buttons.h"

#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QPainter>

namespace zo::ui {

SButton::SButton(Options options, Action action, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , m_options(std::move(options))
    , m_action(std::move(action))
    , m_ticker(new Ticker(this)) {
    setInteractive(true);
    refresh();
}

void SButton::refresh() {
    setEnabled(m_action && !m_options.busy);
    setToolTip(m_options.tooltip);
    setAccessibleName(accessibleText());
    setSizePolicy(m_options.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
    m_ticker->setRunning(m_options.busy);
    updateGeometry();
    update();
}

void SButton::setAction(Action action) {
    m_action = std::move(action);
    refresh();
}

void SButton::setBusy(bool busy) {
    if (busy == m_options.busy)
        return;
    m_options.busy = busy;
    refresh();
    notifyAccessible(QAccessible::StateChanged);
}

void SButton::setLabel(const QString& label) {
    m_options.label = label;
    refresh();
    notifyAccessible();
}

QString SButton::accessibleText() const {
    return m_options.label.isEmpty() ? m_options.tooltip : m_options.label;
}

QSize SButton::sizeHint() const {
    const qreal h = m_options.height;
    if (m_options.label.isEmpty())
        return QSize(int(h), int(h));
    const qreal pad = m_options.padding.value_or(16);
    qreal w = pad * 2 + textWidth(bodyFont(m_options.fontSize, 700), m_options.label);
    if (m_options.icon || m_options.busy)
        w += std::max(m_options.fontSize + 5, 16.0) + 8;
    return QSize(int(std::ceil(w)), int(h));
}

QSize SButton::minimumSizeHint() const {
    const QSize s = sizeHint();
    return m_options.label.isEmpty()
               ? s
               : QSize(std::min(s.width(), int(m_options.height * 2)), s.height());
}

SButton::Colors SButton::colorsFor(Kind kind, const Theme& theme) {
    const Tokens& c = theme.colors;
    switch (kind) {
    case Kind::primary:
        return {c.primary, c.onPrimary, c.primary};
    case Kind::outline:
        return {c.panel, c.text, c.line};
    case Kind::soft:
        return {c.selectionFill, c.text, c.lineSelected};
    case Kind::danger:
        return {c.dangerFill, c.dangerText, c.dangerLine};
    case Kind::success:
        return {c.successFill, c.successText, c.successLine};
    }
    return {c.primary, c.onPrimary, c.primary};
}

void SButton::onActivate() {
    if (m_action)
        m_action();
}

void SButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors col = colors();
    const bool dimmed = !isEnabled() && !m_options.busy;
    if (dimmed)
        p.setOpacity(0.45);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = col.fill;
    if (isEnabled() && (hovered() || pressedDown()))
        fill = fill.lighter(pressedDown() ? 125 : 112);
    p.setPen(QPen(col.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);

    const qreal iconSize = m_options.fontSize + 5;
    const QFont font = bodyFont(m_options.fontSize, 700);
    const bool hasLabel = !m_options.label.isEmpty();
    const bool hasIcon = m_options.icon || m_options.busy;
    const qreal iconBox = m_options.busy ? 16 : iconSize;
    const qreal pad = hasLabel ? m_options.padding.value_or(16) : 0;
    const qreal avail = width() - 2 * pad;
    const qreal labelW =
        hasLabel ? std::min(textWidth(font, m_options.label), avail - (hasIcon ? iconBox + 8 : 0))
                 : 0;
    const qreal contentW = (hasIcon ? iconBox : 0) + (hasIcon && hasLabel ? 8 : 0) + labelW;
    qreal x = (width() - contentW) / 2;
    if (hasIcon) {
        const QRectF box(x, (height() - iconBox) / 2, iconBox, iconBox);
        if (m_options.busy)
            paintSpinner(p, box, col.text, 2);
        else
            paintIcon(p, box, m_options.icon, col.text, iconSize);
        x += iconBox + (hasLabel ? 8 : 0);
    }
    if (hasLabel)
        drawLine(p, QRectF(x, 0, labelW, height()), m_options.label, font, col.text);
    p.setOpacity(1);
    paintFocusRing(p, rect(), 10);
}

MiniButton::MiniButton(const QString& label, Action action, Kind kind, char16_t icon,
                       QWidget* parent)
    : SButton(
          {.label = label, .kind = kind, .icon = icon, .height = 32, .fontSize = 13, .padding = 12},
          std::move(action), parent) {}

VioletOutlineButton::VioletOutlineButton(const QString& label, Action action, char16_t icon,
                                         qreal height, QWidget* parent)
    : SButton({.label = label, .kind = Kind::outline, .icon = icon, .height = height},
              std::move(action), parent) {}

SButton::Colors VioletOutlineButton::colors() const {
    const Tokens& c = theme().colors;
    return {c.panel, c.accent, c.accent};
}

SquareButton::SquareButton(char16_t icon, const QString& tooltip, Action action, Kind kind,
                           qreal size, QWidget* parent)
    : SButton({.kind = kind,
               .icon = icon,
               .height = size,
               .fontSize = std::max<qreal>(12, size * 0.45 - 5) + 0,
               .tooltip = tooltip},
              std::move(action), parent) {}

SLink::SLink(const QString& text, std::function<void()> action, qreal fontSize, QWidget* parent)
    : Control(QAccessible::Link, parent)
    , m_text(text)
    , m_action(std::move(action))
    , m_size(fontSize) {
    setInteractive(true);
    setEnabled(bool(m_action));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SLink::sizeHint() const {
    return QSize(int(std::ceil(textWidth(bodyFont(m_size, 600), m_text) + m_size + 6)),
                 int(std::ceil(lineHeight(bodyFont(m_size, 600)) + 4)));
}

void SLink::onActivate() {
    if (m_action)
        m_action();
}

void SLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor color = hovered() ? theme().colors.accent.lighter(115) : theme().colors.accent;
    const QFont font = bodyFont(m_size, 600);
    const qreal w = textWidth(font, m_text);
    drawLine(p, QRectF(0, 0, w + 1, height()), m_text, font, color);
    paintIcon(p, QRectF(w + 1, 0, m_size + 4, height()), icon::chevron_right, color, m_size + 4);
    paintFocusRing(p, rect(), 6);
}

} // namespace zo::ui
