/*
 * Draws the kit's clickable buttons by hand on top of Control, which turns clicks and keys into
 * onActivate(), where the stored action runs. What a button shows lives in its options struct; in
 * SButton and ZoPrimaryButton the setters go through refresh(), which brings enabled state,
 * accessible name, size policy and ticker back in line. paintEvent() reads the options again on
 * each repaint and looks colours up in the current theme. sizeHint() and paintEvent() work out
 * widths separately, so a changed gap or icon size has to be changed in both.
 */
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
    // Needs m_ticker, which the initialiser list has already created. accessibleText() is virtual,
    // but inside this constructor the call reaches SButton's own version.
    refresh();
}

void SButton::refresh() {
    // Busy also disables, so the action can't run a second time before setBusy(false).
    setEnabled(m_action && !m_options.busy);
    setToolTip(m_options.tooltip);
    setAccessibleName(accessibleText());
    setSizePolicy(m_options.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
    m_ticker->setRunning(m_options.busy);
    updateGeometry();
    update();
}

// Callables can't be compared, so unlike the other setters this one refreshes each time. An empty
// action disables the button.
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
    if (label == m_options.label)
        return;
    m_options.label = label;
    refresh();
    notifyAccessible();
}

void SButton::setOptions(const Options& options) {
    if (options == m_options)
        return;
    // Compared before m_options is overwritten; afterwards the old busy value is gone.
    const bool busyChanged = options.busy != m_options.busy;
    m_options = options;
    refresh();
    notifyAccessible(busyChanged ? QAccessible::StateChanged : QAccessible::NameChanged);
}

QFont SButton::labelFont() const {
    return m_options.titleFont ? titleFont(m_options.fontSize, 800)
                               : bodyFont(m_options.fontSize, 700);
}

// An icon-only button has no label to read out, so its tooltip becomes the name.
QString SButton::accessibleText() const {
    return m_options.label.isEmpty() ? m_options.tooltip : m_options.label;
}

QSize SButton::sizeHint() const {
    const qreal h = m_options.height;
    if (m_options.label.isEmpty())
        return QSize(int(h), int(h));
    // With the defaults and a label 80 wide: 80 + 2 * 16 = 112; an icon adds 19.5 + 8 and makes it
    // 139.5; a trailing icon adds 19.5 more, giving 159.
    const qreal pad = m_options.padding.value_or(16);
    qreal w = pad * 2 + textWidth(labelFont(), m_options.label);
    // The spinner takes the icon's place and is 16 wide. Reserving the larger of the two keeps a
    // button with an icon the same width when it turns busy.
    if (m_options.icon || m_options.busy)
        w += std::max(m_options.fontSize + 5, 16.0) + 8;
    if (m_options.trailingIcon)
        w += m_options.fontSize + 5;
    return QSize(int(std::ceil(w)), int(h));
}

QSize SButton::minimumSizeHint() const {
    // Lets a layout squeeze a labelled button down to twice its height, 88 for the default 44;
    // paintEvent() then cuts the label's width to what is left. An icon-only button can't shrink.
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
    case Kind::violetOutline:
        return {c.panel, c.accent, c.accent};
    case Kind::glass:
        return {c.glass, c.onGlass, c.glassLine};
    case Kind::live:
        return {c.live, c.onPrimary, c.live};
    }
    // Reached only with a value outside the enum, since each kind returns above.
    return {c.primary, c.onPrimary, c.primary};
}

void SButton::onActivate() {
    if (m_action)
        m_action();
}

void SButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors col = colorsFor(m_options.kind, theme());
    // A busy button is disabled too, but keeps full strength so that its spinner stays clear.
    // Being disabled wins over dimmed: 0.45, not 0.55.
    if (!isEnabled() && !m_options.busy)
        p.setOpacity(0.45);
    else if (m_options.dimmed)
        p.setOpacity(0.55);
    const qreal radius = m_options.radius;
    // Half a pixel in on each side, so the one-pixel border falls on whole pixels instead of
    // blurring over two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = col.fill;
    QColor border = col.border;
    if (m_options.kind == Kind::glass) {
        // Black glass only gets darker; its rim brightens under the pointer.
        if (pressedDown())
            fill.setAlphaF(std::min(1.0f, fill.alphaF() * 1.27f));
        // Clamped because alpha ends at 1: 0.3 becomes 0.66, while 0.5 would become 1.1.
        if (hovered())
            border.setAlphaF(std::min(1.0f, border.alphaF() * 2.2f));
    } else if (isEnabled() && (hovered() || pressedDown())) {
        fill = fill.lighter(pressedDown() ? 125 : 112);
    }
    // Uses the kind's own fill, not the lightened one, so the glow stays the same under the
    // pointer.
    if (m_options.glow)
        paintShadow(p, r, radius, alpha(col.fill, 0.35), 16, 4);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);

    const qreal iconSize = m_options.fontSize + 5;
    const QFont font = labelFont();
    const bool hasLabel = !m_options.label.isEmpty();
    const bool hasIcon = m_options.icon || m_options.busy;
    const qreal iconBox = m_options.busy ? 16 : iconSize;
    const qreal trailing = m_options.trailingIcon ? iconSize : 0;
    const qreal pad = hasLabel ? m_options.padding.value_or(16) : 0;
    const qreal avail = width() - 2 * pad;
    // The label gets what the icon and trailing icon leave over. In a button 100 wide with padding
    // 16 and a 19.5 icon, that is 68 - 27.5 = 40.5 at most.
    const qreal labelW = hasLabel ? std::min(textWidth(font, m_options.label),
                                             avail - (hasIcon ? iconBox + 8 : 0) - trailing)
                                  : 0;
    const qreal contentW =
        (hasIcon ? iconBox : 0) + (hasIcon && hasLabel ? 8 : 0) + labelW + trailing;
    // Icon, label and trailing icon are centred as one group, then drawn from left to right with x
    // moving along. The gap of 8 exists only between an icon and a label.
    qreal x = (width() - contentW) / 2;
    if (hasIcon) {
        const QRectF box(x, (height() - iconBox) / 2, iconBox, iconBox);
        if (m_options.busy)
            paintSpinner(p, box, col.text, 2);
        else
            paintIcon(p, box, m_options.icon, col.text, iconSize);
        x += iconBox + (hasLabel ? 8 : 0);
    }
    if (hasLabel) {
        drawLine(p, QRectF(x, 0, labelW + 1, height()), m_options.label, font, col.text);
        x += labelW;
    }
    if (trailing > 0)
        paintIcon(p, QRectF(x, (height() - trailing) / 2, trailing, trailing),
                  m_options.trailingIcon, col.text, trailing);
    // The focus ring is drawn at full strength even when the button itself is faded.
    p.setOpacity(1);
    paintFocusRing(p, rect(), radius);
}

MiniButton::MiniButton(const QString& label, Action action, Kind kind, char16_t icon,
                       QWidget* parent)
    : SButton(
          {.label = label, .kind = kind, .icon = icon, .height = 32, .fontSize = 13, .padding = 12},
          std::move(action), parent) {}

VioletOutlineButton::VioletOutlineButton(const QString& label, Action action, char16_t icon,
                                         qreal height, QWidget* parent)
    : SButton({.label = label, .kind = Kind::violetOutline, .icon = icon, .height = height},
              std::move(action), parent) {}

// Chooses the font size so that the icon, drawn at font size + 5, takes 45 % of the side: 40 gives
// 13 and an icon of 18. The floor of 12 applies to smaller ones: 34 would give 10.3, so the icon
// is 17.
SquareButton::SquareButton(char16_t icon, const QString& tooltip, Action action, Kind kind,
                           qreal size, QWidget* parent)
    : SButton({.kind = kind,
               .icon = icon,
               .height = size,
               .fontSize = std::max<qreal>(12, size * 0.45 - 5) + 0,
               .tooltip = tooltip},
              std::move(action), parent) {}

// The base is initialised first, so options.link is read before options is moved from.
TextButton::TextButton(Options options, std::function<void()> action, QWidget* parent)
    : Control(options.link ? QAccessible::Link : QAccessible::Button, parent)
    , m_options(std::move(options))
    , m_action(std::move(action)) {
    setAccessibleName(m_options.label);
    setInteractive(true);
    // Decided once: there is no setter for the action, so a button built without one stays
    // disabled.
    setEnabled(bool(m_action));
    setSizePolicy(m_options.link ? QSizePolicy::Fixed : QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TextButton::setLabel(const QString& label) {
    if (label == m_options.label)
        return;
    m_options.label = label;
    // The base's accessibleText() returns the accessible name, so it has to follow the label by
    // hand.
    setAccessibleName(label);
    updateGeometry();
    update();
    notifyAccessible();
}

QSize TextButton::sizeHint() const {
    const QFont font = bodyFont(m_options.fontSize, m_options.weight);
    const qreal icon = m_options.fontSize + 4;
    // At the default size and padding, a text 60 wide gives 80; a leading icon adds 18.5 + 8, a
    // trailing one 18.5 + 1.
    qreal w = textWidth(font, m_options.label) + 2 * m_options.padding;
    if (m_options.icon)
        w += icon + 8;
    if (m_options.trailing)
        w += icon + 1;
    const qreal h = m_options.height > 0 ? m_options.height : lineHeight(font) + 4;
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void TextButton::onActivate() {
    if (m_action)
        m_action();
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = m_options.color.resolve(theme());
    if (m_options.link && hovered())
        color = color.lighter(115);
    if (!isEnabled())
        color = alpha(color, 0.5);
    const qreal icon = m_options.fontSize + 4;
    QRectF area = QRectF(rect()).adjusted(m_options.padding, 0, -m_options.padding, 0);
    if (m_options.icon) {
        paintIcon(p, QRectF(area.left(), (height() - icon) / 2, icon, icon), m_options.icon, color,
                  icon);
        area.setLeft(area.left() + icon + 8);
    }
    QFont font = bodyFont(m_options.fontSize, m_options.weight);
    font.setUnderline(!m_options.link && hovered() && isEnabled());
    // Space for the trailing icon is taken off first, so a label that is too long loses width and
    // the icon stays inside. With room to spare, the icon follows right after the text.
    const qreal room = area.width() - (m_options.trailing ? icon + 1 : 0);
    const qreal w = std::min(room, textWidth(font, m_options.label) + 1);
    drawLine(p, QRectF(area.left(), 0, w, height()), m_options.label, font, color);
    if (m_options.trailing)
        paintIcon(p, QRectF(area.left() + w, 0, icon, height()), m_options.trailing, color, icon);
    // A link has no padding, so its ring uses the whole widget; a text button's ring is pulled in
    // by 2 and 4.
    paintFocusRing(p,
                   QRectF(rect()).adjusted(m_options.link ? 0 : 2, m_options.link ? 0 : 4,
                                           m_options.link ? 0 : -2, m_options.link ? 0 : -4),
                   m_options.link ? 6 : 8);
}

// Zero height and padding make the link only as tall as its text line plus 4, so it can sit among
// other text. The colour is given as a role, which follows theme changes.
SLink::SLink(const QString& text, std::function<void()> action, qreal fontSize, QWidget* parent)
    : TextButton({.label = text,
                  .trailing = icon::chevron_right,
                  .color = &Tokens::accent,
                  .fontSize = fontSize,
                  .height = 0,
                  .padding = 0,
                  .link = true},
                 std::move(action), parent) {}

ZoPrimaryButton::ZoPrimaryButton(Options options, std::function<void()> action, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , m_options(std::move(options))
    , m_action(std::move(action))
    , m_ticker(new Ticker(this)) {
    setInteractive(true);
    refresh();
}

namespace {
// Room around the face for the shadow: beside it and below it.
constexpr qreal kShadowSide = 8;
constexpr qreal kShadowBelow = 12;
// Horizontal room for the label: around the arrow, or plain padding.
constexpr qreal kArrowRoom = 48;
constexpr qreal kPlainRoom = 20;
} // namespace

void ZoPrimaryButton::refresh() {
    setEnabled(m_action && !m_options.busy);
    setAccessibleName(m_options.label);
    setSizePolicy(m_options.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
    setFixedHeight(int(m_options.height + kShadowBelow));
    m_ticker->setRunning(m_options.busy);
    // No updateGeometry() is needed here: the width hint depends on the label and arrow, which
    // have no setters, and busy doesn't enter into it.
    update();
}

void ZoPrimaryButton::setBusy(bool busy) {
    if (busy == m_options.busy)
        return;
    m_options.busy = busy;
    refresh();
    notifyAccessible(QAccessible::StateChanged);
}

void ZoPrimaryButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    refresh();
}

// The visible button inside the widget: 8 narrower on each side and 12 shorter than the widget,
// which leaves room for the shadow.
QRectF ZoPrimaryButton::face() const {
    return QRectF(kShadowSide, 0, width() - 2 * kShadowSide, m_options.height);
}

QSize ZoPrimaryButton::sizeHint() const {
    const qreal room = m_options.arrow ? kArrowRoom : kPlainRoom;
    const qreal label = textWidth(titleFont(17, 700, 0), m_options.label);
    // For a label 100 wide with the arrow: 100 + 96 + 16 + 16 = 228. The face is then 212 wide and
    // leaves the label 116, so 16 are spare.
    return QSize(int(std::ceil(label + 2 * room + 2 * kShadowSide + 16)),
                 int(m_options.height + kShadowBelow));
}

void ZoPrimaryButton::onActivate() {
    if (m_action)
        m_action();
}

void ZoPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const QRectF r = face();
    const QColor base = m_options.color ? m_options.color->resolve(t) : t.colors.primary;
    // Only an enabled button casts a shadow. A busy one loses it but keeps its full colour; one
    // without an action fades to half.
    if (isEnabled())
        paintShadow(p, r.adjusted(6, 8, -6, 0), 16, alpha(base, 0.35), 10, 2);
    else if (!m_options.busy)
        p.setOpacity(0.5);
    QColor fill = base;
    if (isEnabled() && (hovered() || pressedDown()))
        fill = fill.lighter(pressedDown() ? 118 : 108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 16, 16);
    const QColor fg = t.colors.onPrimary;
    if (m_options.busy) {
        paintSpinner(p, QRectF(r.center().x() - 11, r.center().y() - 11, 22, 22), fg, 2.4);
    } else {
        // The same room is kept on both sides, although the arrow is only on the right, so the
        // label stays centred on the face.
        const qreal room = m_options.arrow ? kArrowRoom : kPlainRoom;
        drawLine(p, r.adjusted(room, 0, -room, 0), m_options.label, titleFont(17, 700, 0), fg,
                 Qt::AlignCenter);
        // The arrow starts 42 from the face's right edge, within the 48 kept free of text.
        if (m_options.arrow)
            paintIcon(p, QRectF(r.right() - 20 - 22, r.top(), 22, r.height()), icon::arrow_forward,
                      fg, 22);
    }
    p.setOpacity(1);
    paintFocusRing(p, r.toAlignedRect().adjusted(-3, -3, 3, 3), 18);
}

} // namespace zo::ui
