/*
 * Sizes and draws a flat button whose options hold its label, optional icon, colour and font.
 * sizeHint and paintEvent work out the same padding, icon box and gap separately, so a change to
 * one must be made in the other or the label gets cut. Activation runs the callback given at
 * construction.
 */
#include "screens/text_button.h"

#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zo {

namespace {
constexpr qreal kIconGap = 8;
constexpr qreal kPadH = 10;
constexpr qreal kHeight = 40;
} // namespace

TextButton::TextButton(Options options, std::function<void()> action, QWidget* parent)
    : ui::Control(QAccessible::Button, parent)
    , m_options(std::move(options))
    , m_action(std::move(action)) {
    setAccessibleName(m_options.label);
    setInteractive(true);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TextButton::setLabel(const QString& label) {
    // An unchanged label returns early; otherwise the accessible name, the layout size and the
    // picture all have to follow the new text.
    if (label == m_options.label) {
        return;
    }
    m_options.label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize TextButton::sizeHint() const {
    const QFontMetricsF fm(ui::bodyFont(m_options.fontSize, m_options.weight));
    qreal w = fm.horizontalAdvance(m_options.label) + 2 * kPadH;
    if (m_options.icon) {
        // The icon box is the font size plus 4: at 14.5 it is 18.5 wide, so with the gap an icon
        // adds 26.5.
        w += m_options.fontSize + 4 + kIconGap;
    }
    return QSize(int(std::ceil(w)), int(kHeight));
}

void TextButton::onActivate() {
    if (m_action) {
        m_action();
    }
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_options.color.resolve(theme());
    QRectF area = QRectF(rect()).adjusted(kPadH, 0, -kPadH, 0);
    if (m_options.icon) {
        const qreal icon = m_options.fontSize + 4;
        ui::paintIcon(p, QRectF(area.left(), (height() - icon) / 2, icon, icon), m_options.icon,
                      color, icon);
        area.setLeft(area.left() + icon + kIconGap);
    }
    QFont font = ui::bodyFont(m_options.fontSize, m_options.weight);
    font.setUnderline(hovered() && isEnabled());
    p.setFont(font);
    p.setPen(isEnabled() ? color : ui::alpha(color, 0.5));
    // When the layout gives less width than sizeHint asked for, the label ends in an ellipsis.
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(m_options.label, Qt::ElideRight, area.width()));
    paintFocusRing(p, QRectF(rect()).adjusted(2, 4, -2, -4), 8);
}

} // namespace zo
