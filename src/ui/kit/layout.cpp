/*
 * Lays out and paints the kit's text, cards, headers, form errors, empty notes and number tiles.
 * The widgets that draw themselves measure text with the same fonts and helpers they paint with,
 * so a change to one side must be made to the other or text gets clipped. Colours are resolved
 * from the theme inside paintEvent, not stored. The composite widgets build their children once in
 * the constructor and keep pointers just to those whose text can change later; Hoverable instead
 * replaces its child whenever the pointer enters or leaves.
 */
#include "ui/kit/layout.h"

#include "ui/kit/badges.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zo::ui {

SText::SText(Options options, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_options(std::move(options)) {
    setAccessibleName(m_options.text);
    // Wrapped text declares height-for-width, so layouts ask heightForWidth() once they know the
    // real width. Without the flag a paragraph would keep the height worked out for its size hint.
    // A single line has a fixed height instead.
    if (m_options.wrap) {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
}

QFont SText::font() const {
    return m_options.title ? titleFont(m_options.size, m_options.weight)
                           : bodyFont(m_options.size, m_options.weight);
}

// The early return spares an unchanged text a new layout and an accessibility notice. The
// accessible name is set before notifyAccessible(), so a listener that reads it back finds the new
// text.
void SText::setText(const QString& text) {
    if (text == m_options.text)
        return;
    m_options.text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
    notifyAccessible();
}

QSize SText::sizeHint() const {
    const QFont f = font();
    // Rounded up with one pixel to spare, so a line given exactly its hint is not cut: a text 99.2
    // wide asks for 101.
    const int w = int(std::ceil(m_options.tabular ? tabularWidth(f, m_options.text)
                                                  : textWidth(f, m_options.text))) +
                  1;
    // A long paragraph asks for at most 480, not its full single-line width. A text 900 wide hints
    // 480 and the height its lines take at that width.
    if (m_options.wrap) {
        const int cap = std::min(w, 480);
        return QSize(cap, heightForWidth(cap));
    }
    return QSize(w, int(std::ceil(lineHeight(f) * m_options.lineHeight)));
}

// Lets a layout squeeze text below its hint. Wrapped text can go down to 40 wide and one line
// high; a single line down to 24, or to its own width when that is smaller.
QSize SText::minimumSizeHint() const {
    if (m_options.wrap)
        return QSize(40, int(std::ceil(lineHeight(font()) * m_options.lineHeight)));
    return QSize(std::min(sizeHint().width(), 24), sizeHint().height());
}

int SText::heightForWidth(int width) const {
    if (!m_options.wrap)
        return sizeHint().height();
    return int(std::ceil(
        wrappedHeight(m_options.text, font(), width, m_options.maxLines, m_options.lineHeight)));
}

// wrap is tested first, so tabular drawing applies to single lines only. Wrapped text gets the
// alignment as given, while single lines are also centred vertically.
void SText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor c = m_options.color.resolve(theme());
    if (m_options.wrap)
        drawWrapped(&p, QRectF(rect()), m_options.text, font(), c, m_options.align,
                    m_options.maxLines, m_options.lineHeight);
    else if (m_options.tabular)
        drawTabularLine(p, QRectF(rect()), m_options.text, font(), c,
                        m_options.align | Qt::AlignVCenter);
    else
        drawLine(p, QRectF(rect()), m_options.text, font(), c, m_options.align | Qt::AlignVCenter);
}

// The base is initialised before options is moved into m_options, so the role can still be read
// from options.onTap. From there on only m_options may be used. A tap handler makes the card a
// button; without one it is a plain group.
Card::Card(QWidget* content, Options options, QWidget* parent)
    : Control(options.onTap ? QAccessible::Button : QAccessible::Grouping, parent)
    , m_options(std::move(options))
    , m_body(new QVBoxLayout(this)) {
    // The margins hold both the padding and the space the shadow needs, and must agree with
    // face(). With padding 12 and shadow 16 they are 28 at the sides, 20 on top and 36 below.
    const int pad = int(m_options.padding);
    const int room = int(m_options.shadow);
    // The shadow falls below the card: less room above it, more below.
    m_body->setContentsMargins(pad + room, pad + room / 2, pad + room, pad + room + room / 2);
    m_body->setSpacing(m_options.spacing);
    if (content)
        m_body->addWidget(content);
    setInteractive(bool(m_options.onTap));
    setAccessibleName(m_options.name);
}

void Card::setSelected(bool selected) {
    if (selected == m_options.selected)
        return;
    m_options.selected = selected;
    // Eases only when a duration is set and the card is on screen; otherwise the next paint shows
    // the new state at once.
    if (m_options.selectionMs > 0 && isVisible()) {
        // Created on first use and kept, so the two connections are made once however often the
        // selection changes.
        if (!m_easing) {
            m_easing = new QVariantAnimation(this);
            m_easing->setEasingCurve(QEasingCurve::OutCubic);
            connect(m_easing, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                m_selection = v.toReal();
                update();
            });
            // With m_selection empty, paintEvent() goes back to the theme's own style for the
            // current state.
            connect(m_easing, &QVariantAnimation::finished, this, [this] {
                m_selection.reset();
                update();
            });
        }
        // Starts from the mix now on screen, so a change halfway through does not jump:
        // deselecting at 0.4 runs from 0.4 to 0. With no easing under way it starts from the old
        // state, which is the opposite of selected because the option has already been updated.
        const qreal from = m_selection.value_or(selected ? 0.0 : 1.0);
        m_easing->stop();
        m_easing->setDuration(m_options.selectionMs);
        m_easing->setStartValue(from);
        m_easing->setEndValue(selected ? 1.0 : 0.0);
        // Set before start(), so a paint at this moment shows the starting look and not the final
        // one.
        m_selection = from;
        m_easing->start();
    }
    update();
    notifyAccessible(QAccessible::StateChanged);
}

void Card::onActivate() {
    if (m_options.onTap)
        m_options.onTap();
}

// The visible card inside the widget, without the room kept for the shadow. In a 200 by 100 widget
// with shadow 16 it begins at (16, 8) and measures 168 by 68.
QRectF Card::face() const {
    const qreal room = m_options.shadow;
    return QRectF(rect()).adjusted(room, room / 2, -room, -room - room / 2);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const QRectF card = face();
    const qreal radius = m_options.radius.value_or(t.metrics.cardRadius);
    if (m_options.shadow > 0) {
        // A deeper shadow (a raised card) is also a darker one.
        const QColor shadow = alpha(t.colors.shadow, m_options.shadow > 16 ? 1.6 : 1.0);
        paintShadow(p, card, radius, shadow, m_options.shadow, m_options.shadow / 2.5);
    }
    // A colour given in the options wins over the hover fill, which is left to interactive cards
    // that are not selected. When neither applies, the empty optional leaves the fill to the
    // theme.
    std::optional<QColor> color;
    if (m_options.color)
        color = m_options.color->resolve(t);
    else if (m_options.hoverFill && interactive() && hovered() && !m_options.selected)
        color = t.colors.panelSelected;
    std::optional<QColor> border;
    if (m_options.border)
        border = m_options.border->resolve(t);
    CardStyle style = t.card(border, color, m_options.selected);
    // Fill, border colour and border width are mixed by k: widths of 1 and 2 at k = 0.5 give 1.5.
    // What is not mixed comes from the style of the state being eased to, since m_options.selected
    // already holds it.
    if (m_selection) {
        // Between the two looks while easing.
        const CardStyle plain = t.card(border, color, false);
        const CardStyle chosen = t.card(border, color, true);
        const qreal k = std::clamp(*m_selection, 0.0, 1.0);
        const auto mix = [k](const QColor& a, const QColor& b) {
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * k,
                                    a.greenF() + (b.greenF() - a.greenF()) * k,
                                    a.blueF() + (b.blueF() - a.blueF()) * k,
                                    a.alphaF() + (b.alphaF() - a.alphaF()) * k);
        };
        style.fill = mix(plain.fill, chosen.fill);
        style.border = mix(plain.border, chosen.border);
        style.borderWidth = plain.borderWidth + (chosen.borderWidth - plain.borderWidth) * k;
    }
    // Replaces the radius in the theme's style, so that shadow, body and focus ring all follow the
    // same corners.
    style.radius = radius;
    style.paint(p, card);
    paintFocusRing(p, card, radius);
}

// A Card with panel and line colours as defaults. The raised shadow of 28 is above the limit of 16
// in Card::paintEvent(), so it is also painted darker, while the normal 16 is not. Hover fill is
// off even when the card can be tapped.
ZoCard::ZoCard(QWidget* child, Options options, QWidget* parent)
    : Card(child,
           {.padding = options.padding,
            .color = options.color ? options.color : std::optional<Ink>(&Tokens::panel),
            .border = options.borderColor ? options.borderColor : std::optional<Ink>(&Tokens::line),
            .radius = options.radius,
            .shadow = options.raised ? 28.0 : 16.0,
            .hoverFill = false,
            .spacing = 12,
            .onTap = std::move(options.onTap)},
           parent) {}

PageHeader::PageHeader(const QString& title, const QString& subtitle, QList<QWidget*> actions,
                       QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new SText({.text = title, .size = 24, .weight = 800, .title = true}, this));
    if (!subtitle.isEmpty())
        texts->addWidget(new SText(
            {.text = subtitle, .size = 14, .color = &Tokens::mutedText, .wrap = true}, this));
    // The texts take all spare width through their stretch of 1, and the actions stay at the right
    // edge at their own size.
    row->addLayout(texts, 1);
    // The header becomes the parent of each action and so owns it. The pointers are used unchecked
    // and must not be null.
    for (QWidget* a : actions) {
        a->setParent(this);
        row->addWidget(a, 0, Qt::AlignVCenter);
    }
}

SectionTitle::SectionTitle(const QString& title, QList<QWidget*> trailing, qreal size,
                           QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* t = new SText({.text = title, .size = size, .weight = 700, .title = true}, this);
    // The title's role is static text, so the description is what tells assistive tools that it is
    // a heading.
    t->setAccessibleDescription(QStringLiteral("heading"));
    row->addWidget(t, 1);
    // As in PageHeader, the trailing widgets must not be null and belong to this widget
    // afterwards.
    for (QWidget* w : trailing) {
        w->setParent(this);
        row->addWidget(w, 0, Qt::AlignVCenter);
    }
}

ValueRow::ValueRow(const QString& label, const QString& value, Ink valueColor, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    // The label's stretch of 1 pushes the value to the right edge, where it keeps its own width.
    row->addWidget(new SText({.text = label, .size = 13.5, .color = &Tokens::mutedText}, this), 1);
    row->addWidget(new SText({.text = value,
                              .size = 13.5,
                              .weight = 600,
                              .color = valueColor,
                              .align = Qt::AlignRight},
                             this),
                   0);
}

// The suffix is joined to the text before SText sees it, so it is measured, wrapped and included
// in the accessible name along with the label.
FieldLabel::FieldLabel(const QString& text, bool optional, QWidget* parent)
    : SText({.text = optional ? text + QObject::tr("  (opcional)") : text,
             .size = 13,
             .weight = 600,
             .color = &Tokens::label,
             // A label shows whole: in a narrow column it takes a second line.
             .wrap = true},
            parent) {}

FormError::FormError(const QString& text, Style style, QWidget* parent)
    : Control(QAccessible::AlertMessage, parent)
    , m_text(text)
    , m_style(style) {
    setAccessibleName(text);
    // The height is fixed to what heightForWidth() gives, so the message grows line by line and
    // takes no spare height.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// An empty text does not hide the widget: the circle or the box is still painted, so visibility is
// up to the owner.
void FormError::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
    notifyAccessible();
}

namespace {
// Line style: a 22 circle, then the text 32 from the left edge.
constexpr qreal kLineIndent = 32;
// Shared by heightForWidth() and paintEvent(), which must use the same font for the text to fit.
QFont errorFont(FormError::Style style) {
    return style == FormError::Style::box ? bodyFont(13, 500) : bodyFont(14, 500);
}
} // namespace

int FormError::heightForWidth(int width) const {
    // Never lower than the 22 circle, even when the text is a single short line.
    if (m_style == Style::line)
        return int(std::ceil(std::max<qreal>(
            22, wrappedHeight(m_text, errorFont(m_style), width - kLineIndent, 0, 1.1))));
    // Taken off the width are the left margin 12, icon 18, gap 8 and right margin 12; the 20 added
    // is 10 above and 10 below. At width 360 the text wraps at 310. paintEvent() draws with the
    // same numbers: x = 38 and width() - 50.
    return int(std::ceil(wrappedHeight(m_text, errorFont(m_style), width - 12 - 18 - 8 - 12) + 20));
}

// A nominal width for layouts to start from; the real height follows from heightForWidth() at the
// width finally given.
QSize FormError::sizeHint() const {
    const int w = m_style == Style::box ? 360 : 320;
    return QSize(w, heightForWidth(w));
}

void FormError::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    if (m_style == Style::line) {
        const QColor red = t.colors.error;
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(QRectF(0, 0, 22, 22));
        drawLine(p, QRectF(0, 0, 22, 22), QStringLiteral("!"), bodyFont(14, 800),
                 t.colors.onPrimary, Qt::AlignCenter);
        drawWrapped(&p, QRectF(kLineIndent, 1, width() - kLineIndent, height()), m_text,
                    errorFont(m_style), red, Qt::AlignLeft, 0, 1.1);
        return;
    }
    p.setPen(QPen(t.colors.dangerLine, 1));
    p.setBrush(t.colors.dangerFill);
    // The inset of half a pixel keeps the 1-wide outline inside the widget, where its outer half
    // would otherwise be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    paintIcon(p, QRectF(12, 10, 18, 18), icon::error_outline, t.colors.dangerText, 18);
    drawWrapped(&p, QRectF(38, 10, width() - 50, height() - 20), m_text, errorFont(m_style),
                t.colors.dangerText);
}

// Returns the layout to fill, not the outer one. The host must not have a layout yet, since this
// installs one on it.
QVBoxLayout* centredColumn(QWidget* host, int maxWidth, int margin) {
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* column = new QWidget(host);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The large stretch lets the column grow to maxWidth before the sides get anything. With a
    // host 1000 wide, margin 24 and maxWidth 380, the column is 380 and about 286 remains on
    // either side.
    row->addWidget(column, 1000);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    return col;
}

EmptyNote::EmptyNote(char16_t icon, const QString& title, const QString& text, QWidget* action,
                     QWidget* parent)
    : QWidget(parent) {
    // The widgets below are created under this, but adding them to col moves them to the inner
    // column widget, which limits their width to 380.
    QVBoxLayout* col = centredColumn(this, 380, 24);
    col->addWidget(new IconBadge(icon, &Tokens::accent, 56, this), 0, Qt::AlignHCenter);
    col->addSpacing(6);
    col->addWidget(new SText({.text = title,
                              .size = 17,
                              .weight = 700,
                              .title = true,
                              .wrap = true,
                              .align = Qt::AlignHCenter},
                             this));
    if (!text.isEmpty())
        col->addWidget(new SText({.text = text,
                                  .size = 13.5,
                                  .color = &Tokens::mutedText,
                                  .wrap = true,
                                  .align = Qt::AlignHCenter,
                                  .lineHeight = 1.2},
                                 this));
    // The action is optional, and its extra spacing is added only along with it. The note takes
    // ownership.
    if (action) {
        col->addSpacing(8);
        action->setParent(this);
        col->addWidget(action, 0, Qt::AlignHCenter);
    }
}

KpiTile::KpiTile(Options options, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_options(std::move(options)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new IconBadge(m_options.icon, m_options.iconColor, 52, this), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(3);
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(4);
    // A label is shown whole: on a second line when the tile is narrow.
    labelRow->addWidget(new SText({.text = m_options.label,
                                   .size = 13,
                                   .weight = 500,
                                   .color = &Tokens::mutedText,
                                   .wrap = true},
                                  this));
    if (!m_options.tooltip.isEmpty()) {
        auto* info = new IconBadge(icon::info, &Tokens::faintText, 16, this);
        info->setToolTip(m_options.tooltip);
        labelRow->addWidget(info);
    }
    labelRow->addStretch();
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(8);
    // Kept because setValue() changes it later. The label and the delta are fixed at construction.
    m_value = new SText(
        {.text = m_options.value, .size = m_options.valueSize, .weight = 800, .title = true}, this);
    valueRow->addWidget(m_value);
    // showDelta brings in the Delta widget even when the tile has no delta. The suffix belongs to
    // the delta, so without one it is not shown.
    const bool hasDelta = m_options.delta || m_options.showDelta;
    // Inline, the delta is a badge beside the value with the suffix as a small text under it.
    // Otherwise it gets a row of its own at the bottom and carries the suffix itself.
    if (hasDelta && m_options.deltaInline) {
        auto* dcol = new QVBoxLayout;
        dcol->setSpacing(2);
        dcol->addWidget(new Delta({.value = m_options.delta,
                                   .invert = m_options.deltaInvert,
                                   .badge = true,
                                   .points = m_options.deltaPoints,
                                   .size = 12},
                                  this));
        if (!m_options.suffix.isEmpty())
            dcol->addWidget(new SText(
                {.text = m_options.suffix, .size = 11, .color = &Tokens::faintText}, this));
        valueRow->addLayout(dcol);
    }
    valueRow->addStretch();
    if (m_options.labelOnTop) {
        col->addLayout(labelRow);
        col->addLayout(valueRow);
    } else {
        col->addLayout(valueRow);
        col->addLayout(labelRow);
    }
    // The caption widget exists only if there is a caption now; setCaption() depends on this.
    if (!m_options.caption.isEmpty()) {
        m_caption = new SText({.text = m_options.caption,
                               .size = 12.5,
                               .color = m_options.captionColor.value_or(Ink(&Tokens::faintText))},
                              this);
        col->addWidget(m_caption);
    }
    if (hasDelta && !m_options.deltaInline)
        col->addWidget(new Delta({.value = m_options.delta,
                                  .invert = m_options.deltaInvert,
                                  .suffix = m_options.suffix,
                                  .points = m_options.deltaPoints,
                                  .size = 12.5},
                                 this));
    // A tall tile spreads its rows (the wrapped label keeps the height of its lines).
    for (int i = col->count() - 1; i > 0; --i)
        col->insertStretch(i, 1);
    // The loop above runs from the end so that its insertions do not shift the positions still to
    // come: rows A, B, C become A, stretch, B, stretch, C. This last stretch gives the space under
    // the final row an equal share of the spare height.
    col->addStretch(1);
    row->addLayout(col, 1);
    setAccessibleName(accessibleText());
}

QString KpiTile::accessibleText() const {
    return m_options.label + QStringLiteral(": ") + m_options.value;
}

// The child text handles its own layout and accessibility notice; the tile only has to renew its
// combined name, such as "Orders: 12".
void KpiTile::setValue(const QString& value) {
    if (value == m_options.value)
        return;
    m_options.value = value;
    m_value->setText(value);
    setAccessibleName(accessibleText());
}

// Ignored on a tile built without a caption, as there is no widget to put it in. Passing an empty
// text leaves that widget in place, blank.
void KpiTile::setCaption(const QString& caption) {
    if (caption == m_options.caption || !m_caption)
        return;
    m_options.caption = caption;
    m_caption->setText(caption);
}

// build is called right here and again on every enter and leave, so whatever it captures must be
// ready now and outlive this widget. Each call must return a new widget or null, because the
// previous one is deleted.
Hoverable::Hoverable(std::function<QWidget*(bool)> build, QWidget* parent)
    : QWidget(parent)
    , m_build(std::move(build)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover);
    rebuild();
}

void Hoverable::rebuild() {
    QWidget* next = m_build ? m_build(m_hovered) : nullptr;
    // Deleted later, not at once: this runs inside event handling, where code of the old child may
    // still be on the call stack.
    if (m_child)
        m_child->deleteLater();
    m_child = next;
    if (m_child) {
        m_child->setParent(this);
        layout()->addWidget(m_child);
        // Needed because Qt does not show a child by itself when it is added to a parent already
        // on screen.
        m_child->show();
    }
}

// The flag is set before rebuild(), which passes it to the builder. What the old child held, such
// as focus or typed text, goes with it.
void Hoverable::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    rebuild();
    QWidget::enterEvent(e);
}

void Hoverable::leaveEvent(QEvent* e) {
    m_hovered = false;
    rebuild();
    QWidget::leaveEvent(e);
}

Dashed::Dashed(QWidget* content, Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(options) {
    auto* l = new QVBoxLayout(this);
    const int pad = int(m_options.padding);
    l->setContentsMargins(pad, pad, pad, pad);
    if (content)
        l->addWidget(content);
}

void Dashed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_options.color.resolve(Theme::of(this)), m_options.stroke);
    // Qt counts dash patterns in pen widths, so the pixel lengths are divided by the stroke: a
    // dash of 6 with a stroke of 1.5 becomes 4. The stroke must therefore not be zero.
    pen.setDashPattern({m_options.dash / m_options.stroke, m_options.gap / m_options.stroke});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the path, so moving the path in by half the stroke keeps the whole
    // line inside the widget.
    const qreal h = m_options.stroke / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(h, h, -h, -h), m_options.radius, m_options.radius);
}

} // namespace zo::ui
