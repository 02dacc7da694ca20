/*
 * Paints the icon tile, wordmark and field label by hand and stacks a tile, two texts and an
 * optional action into a notice. The painted widgets keep only their text, size and colour choice,
 * and look fonts and theme colours up again on each paint. The two text widgets measure themselves
 * in sizeHint with the same fonts that paintEvent draws with, so a font or spacing changed in one
 * must change in the other, or text gets cut.
 */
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
    // The fraction is dropped, so 64.5 gives a 64 pixel tile, while the icon is still drawn at
    // half of the unrounded size.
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
    // The description marks the title as a heading for assistive technologies, which cannot tell
    // it from its larger type.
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
        // The notice takes ownership here: the action is destroyed with it, whatever parent it had
        // before.
        action->setParent(this);
        col->addWidget(action, 0, Qt::AlignHCenter);
    }
}

ZoWordmark::ZoWordmark(qreal size, std::optional<Ink> color, const QString& suffix, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_size(size)
    , m_color(color)
    , m_suffix(suffix) {
    // The painted letters are invisible to a screen reader, so the name repeats them, suffix
    // included.
    setAccessibleName(suffix.isEmpty() ? QStringLiteral("Zolvo")
                                       : QStringLiteral("Zolvo ") + suffix);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ZoWordmark::sizeHint() const {
    qreal w = textWidth(titleFont(m_size, 800, -1), QStringLiteral("Zolvo"));
    // The space is measured in the small font because paintEvent draws it as part of the suffix
    // string.
    if (!m_suffix.isEmpty())
        w += textWidth(titleFont(m_size * 0.7, 700, 0), QStringLiteral(" ") + m_suffix);
    // Only the large font sets the height, as the suffix shares its baseline and is smaller. The 2
    // spare pixels and the rounding up keep the last glyph from being clipped.
    return QSize(int(std::ceil(w + 2)), int(std::ceil(lineHeight(titleFont(m_size, 800, -1)))));
}

void ZoWordmark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Resolved at paint time, so a given ink follows the current theme; without one the theme's
    // text colour is used.
    const QColor c = m_color ? m_color->resolve(theme()) : theme().colors.text;
    const QFont big = titleFont(m_size, 800, -1);
    const QFont small = titleFont(m_size * 0.7, 700, 0);
    const QFontMetricsF fm(big);
    // drawText takes a baseline, not a top edge. With height 40, font height 36 and ascent 28, the
    // line is centred at (40 - 36) / 2 + 28 = 30.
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
