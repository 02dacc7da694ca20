#include "ui/brand/brand.h"

#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QBoxLayout>
#include <QPainter>

#include <cmath>

namespace zo::ui {

ZoIconTile::ZoIconTile(char16_t icon, qreal size, QWidget* parent)
    : Control(QAccessible::Graphic, parent)
    , m_icon(icon)
    , m_size(size) {
    setFixedSize(int(size), int(size));
}

void ZoIconTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    p.setPen(Qt::NoPen);
    p.setBrush(t.colors.tile);
    p.drawEllipse(QRectF(rect()));
    paintIcon(p, QRectF(rect()), m_icon, t.colors.onTile, m_size / 2);
}

ZoNotice::ZoNotice(char16_t icon, const QString& title, const QString& text, QWidget* action, Tone,
                   QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* col = centredColumn(this, 460);
    col->addWidget(new ZoIconTile(icon, 64, this), 0, Qt::AlignHCenter);
    col->addSpacing(20);
    auto* heading = new SText({.text = title,
                               .size = 20,
                               .weight = 700,
                               .title = true,
                               .wrap = true,
                               .align = Qt::AlignHCenter,
                               .lineHeight = 1.15},
                              this);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    col->addWidget(heading);
    col->addSpacing(10);
    col->addWidget(new SText({.text = text,
                              .size = 15,
                              .color = &Tokens::mutedText,
                              .wrap = true,
                              .align = Qt::AlignHCenter,
                              .lineHeight = 1.3},
                             this));
    if (action) {
        col->addSpacing(24);
        action->setParent(this);
        col->addWidget(action, 0, Qt::AlignHCenter);
    }
}

ZoCard::ZoCard(QWidget* child, Options options, QWidget* parent)
    : Control(options.onTap ? QAccessible::Button : QAccessible::Grouping, parent)
    , m_options(std::move(options))
    , m_body(new QVBoxLayout(this))
    , m_shadow(m_options.raised ? 28 : 16) {
    const int pad = int(m_options.padding);
    const int room = int(m_shadow);
    // Room around the card for its shadow.
    m_body->setContentsMargins(pad + room, pad + room / 2, pad + room, pad + room + room / 2);
    m_body->setSpacing(12);
    if (child)
        m_body->addWidget(child);
    setInteractive(bool(m_options.onTap));
}

void ZoCard::onActivate() {
    if (m_options.onTap)
        m_options.onTap();
}

void ZoCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const qreal room = m_shadow;
    const QRectF card = QRectF(rect()).adjusted(room, room / 2, -room, -room - room / 2);
    QColor shadow = t.colors.shadow;
    if (m_options.raised)
        shadow = alpha(shadow, 1.6);
    paintShadow(p, card, m_options.radius, shadow, room, room / 2.5);
    const QColor fill = m_options.color ? m_options.color->resolve(t) : t.colors.panel;
    const QColor border = m_options.borderColor ? m_options.borderColor->resolve(t) : t.colors.line;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), m_options.radius, m_options.radius);
    paintFocusRing(p, card.toAlignedRect(), m_options.radius);
}

ZoPrimaryButton::ZoPrimaryButton(Options options, std::function<void()> action, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , m_options(std::move(options))
    , m_action(std::move(action))
    , m_ticker(new Ticker(this)) {
    setInteractive(true);
    refresh();
}

void ZoPrimaryButton::refresh() {
    setEnabled(m_action && !m_options.busy);
    setAccessibleName(m_options.label);
    setSizePolicy(m_options.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
    setFixedHeight(56 + 12);
    m_ticker->setRunning(m_options.busy);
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

QSize ZoPrimaryButton::sizeHint() const {
    return QSize(
        int(std::ceil(textWidth(titleFont(17, 700, 0), m_options.label) + 24 + 28 + 48 + 16)),
        56 + 12);
}

void ZoPrimaryButton::onActivate() {
    if (m_action)
        m_action();
}

void ZoPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    // 56 high with 12 below for the shadow.
    const QRectF r(8, 0, width() - 16, 56);
    const QColor base = m_options.color ? m_options.color->resolve(t) : t.colors.primary;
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
        drawLine(p, r.adjusted(48, 0, -48, 0), m_options.label, titleFont(17, 700, 0), fg,
                 Qt::AlignCenter);
        paintIcon(p, QRectF(r.right() - 20 - 22, r.top(), 22, r.height()), icon::arrow_forward, fg,
                  22);
    }
    p.setOpacity(1);
    paintFocusRing(p, r.toAlignedRect().adjusted(-3, -3, 3, 3), 18);
}

ZoWordmark::ZoWordmark(qreal size, std::optional<Ink> color, const QString& suffix, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_size(size)
    , m_color(color)
    , m_suffix(suffix) {
    setAccessibleName(suffix.isEmpty() ? QStringLiteral("Zolvo")
                                       : QStringLiteral("Zolvo ") + suffix);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ZoWordmark::sizeHint() const {
    qreal w = textWidth(titleFont(m_size, 800, -1), QStringLiteral("Zolvo"));
    if (!m_suffix.isEmpty())
        w += textWidth(titleFont(m_size * 0.7, 700, 0), QStringLiteral(" ") + m_suffix);
    return QSize(int(std::ceil(w + 2)), int(std::ceil(lineHeight(titleFont(m_size, 800, -1)))));
}

void ZoWordmark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor c = m_color ? m_color->resolve(theme()) : theme().colors.text;
    const QFont big = titleFont(m_size, 800, -1);
    const QFont small = titleFont(m_size * 0.7, 700, 0);
    const QFontMetricsF fm(big);
    const qreal baseline = (height() - fm.height()) / 2 + fm.ascent();
    p.setFont(big);
    p.setPen(c);
    p.drawText(QPointF(0, baseline), QStringLiteral("Zolvo"));
    if (!m_suffix.isEmpty()) {
        p.setFont(small);
        p.setPen(alpha(c, 0.9));
        p.drawText(QPointF(textWidth(big, QStringLiteral("Zolvo")), baseline),
                   QStringLiteral(" ") + m_suffix);
    }
}

ZoErrorLine::ZoErrorLine(const QString& text, QWidget* parent)
    : Control(QAccessible::AlertMessage, parent)
    , m_text(text) {
    setAccessibleName(text);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void ZoErrorLine::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
    notifyAccessible();
}

int ZoErrorLine::heightForWidth(int width) const {
    return int(std::ceil(
        std::max<qreal>(22, wrappedHeight(m_text, bodyFont(14, 500), width - 32, 0, 1.1))));
}

void ZoErrorLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red = theme().colors.error;
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QRectF(0, 0, 22, 22));
    drawLine(p, QRectF(0, 0, 22, 22), QStringLiteral("!"), bodyFont(14, 800), Qt::white,
             Qt::AlignCenter);
    drawWrapped(&p, QRectF(32, 1, width() - 32, height()), m_text, bodyFont(14, 500), red,
                Qt::AlignLeft, 0, 1.1);
}

ZoFieldLabel::ZoFieldLabel(const QString& text, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_text(text) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ZoFieldLabel::sizeHint() const {
    const QFont f = bodyFont(14, 600);
    return QSize(int(std::ceil(textWidth(f, m_text) + 1)), int(std::ceil(lineHeight(f))));
}

void ZoFieldLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawLine(p, QRectF(rect()), m_text, bodyFont(14, 600), theme().colors.label);
}

} // namespace zo::ui
