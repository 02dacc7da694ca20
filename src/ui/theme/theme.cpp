/*
 * Builds the theme of a look and derives text styles, card decoration, a palette and a style sheet
 * from it. Theme::forLook joins the look's tokens with one of two sets of metrics, and the member
 * functions read their colours and sizes from there. Theme::of answers the theme of the ThemeScope
 * found for a widget, or a studio theme built once. The namespaces at the end are short ways to
 * the same builders.
 */
#include "ui/theme/theme.h"

#include "ui/theme/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace zo::ui {
namespace {

// Shared by both brand looks, which therefore differ in colours but not in sizes. Metrics has no
// default values, so a field left out of this list would silently become zero; the names must
// follow the order of declaration.
Metrics brandMetrics() {
    return Metrics{.filledHeight = 54,
                   .filledRadius = 16,
                   .filledFontSize = 17,
                   .filledWeight = 700,
                   .filledTitleFont = true,
                   .outlinedHeight = 50,
                   .outlinedRadius = 14,
                   .outlinedFontSize = 15,
                   .outlinedWeight = 600,
                   .inputRadius = 14,
                   .inputFocusWidth = 1.6,
                   .inputPadH = 16,
                   .inputPadV = 18,
                   .hintSize = 15,
                   .cardRadius = 20,
                   .bodySize = 15};
}

Metrics studioMetrics() {
    return Metrics{.filledHeight = 44,
                   .filledRadius = 10,
                   .filledFontSize = 14.5,
                   .filledWeight = 700,
                   .filledTitleFont = false,
                   .outlinedHeight = 44,
                   .outlinedRadius = 10,
                   .outlinedFontSize = 14.5,
                   .outlinedWeight = 600,
                   .inputRadius = 14,
                   .inputFocusWidth = 1.4,
                   .inputPadH = 14,
                   .inputPadV = 12,
                   .hintSize = 14,
                   .cardRadius = 14,
                   .bodySize = 14};
}

// Writes a colour for a style sheet, with alpha as a fraction: black with alpha 128 gives
// rgba(0,0,0,0.502). QString::number ignores the locale, so the decimal mark is a point and not a
// comma that would split the list.
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

} // namespace

void CardStyle::paint(QPainter& p, const QRectF& rect) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A pen runs centred on its path, so the path moves in by half the border to keep the stroke
    // inside rect: a 1.4 wide border on an edge at 0 runs along 0.7 and covers 0 to 1.4.
    const QRectF r =
        rect.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    p.setPen(borderWidth > 0 ? QPen(border, borderWidth) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

Theme Theme::forLook(Look look) {
    Theme t;
    t.look = look;
    t.colors = Tokens::forLook(look);
    t.metrics = look == Look::studio ? studioMetrics() : brandMetrics();
    return t;
}

TextStyle Theme::titleStyle(qreal px, std::optional<QColor> color, int weight) const {
    return TextStyle{titleFont(px, weight), color.value_or(colors.text), 1.15};
}

// A given colour or border wins over the selected state, each on its own: a selected card with a
// given border keeps the selected fill but gets that border 1 wide.
CardStyle Theme::card(std::optional<QColor> border, std::optional<QColor> color,
                      bool selected) const {
    CardStyle s;
    s.radius = metrics.cardRadius;
    s.fill = color ? *color : (selected ? colors.panelSelected : colors.panel);
    if (border) {
        s.border = *border;
        s.borderWidth = 1;
    } else {
        s.border = selected ? colors.lineSelected : colors.line;
        s.borderWidth = selected ? 1.4 : 1;
    }
    return s;
}

QPalette Theme::palette() const {
    const Tokens& c = colors;
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.field);
    p.setColor(QPalette::AlternateBase, c.inset);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, c.faintText);
    p.setColor(QPalette::Button, c.panel);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::ToolTipBase, c.panelSelected);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::Light, c.panelSelected);
    p.setColor(QPalette::Midlight, c.line);
    p.setColor(QPalette::Mid, c.line);
    p.setColor(QPalette::Dark, c.inset);
    p.setColor(QPalette::Shadow, c.shadow);
    // setColor without a group sets all groups at once, so these disabled colours must come after
    // the general ones or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.faintText);
    return p;
}

QString Theme::styleSheet() const {
    const Tokens& c = colors;
    const Metrics& m = metrics;
    const QString radius = QString::number(m.inputRadius);
    QString s;
    // The padding is vertical, then horizontal, in whole pixels: 9 and 14 for the brand metrics, 6
    // and 12 for the studio.
    s += QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit { background: %1; color: %2; "
                        "border: 1px solid %3; border-radius: %4px; padding: %5px %6px; "
                        "selection-background-color: %7; selection-color: %8; }\n")
             .arg(css(c.field), css(c.text), css(c.fieldBorder), radius,
                  QString::number(int(m.inputPadV / 2)), QString::number(int(m.inputPadH - 2)),
                  css(c.primary), css(c.onPrimary));
    // The focus border is rounded to whole pixels: 1.4 of the studio becomes 1, 1.6 of the brand
    // becomes 2.
    s += QStringLiteral(
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: %1px solid %2; }\n")
             .arg(QString::number(m.inputFocusWidth < 1.5 ? 1 : 2), css(c.lineSelected));
    s += QStringLiteral("QLineEdit:disabled { color: %1; }\n").arg(css(c.faintText));
    // %3 stands in two rules, so the menu border and the separator share one colour.
    s += QStringLiteral(
             "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; "
             "padding: 6px; }\n"
             "QMenu::item { padding: 8px 18px 8px 12px; border-radius: 6px; }\n"
             "QMenu::item:selected { background: %4; }\n"
             "QMenu::item:disabled { color: %5; }\n"
             "QMenu::separator { height: 1px; background: %3; margin: 6px 4px; }\n")
             .arg(css(c.panelSelected), css(c.text), css(c.line), css(c.selectionFill),
                  css(c.faintText));
    // The first rule also clears the widget inside the scroll area, so that the background behind
    // it shows through. Line buttons of size zero leave a bar without arrows, and the minimum
    // lengths keep the handle easy to grab in long content.
    s += QStringLiteral(
             "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }\n"
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
             "QScrollBar::handle { background: %1; border-radius: 3px; min-height: 24px; "
             "min-width: 24px; }\n"
             "QScrollBar::handle:hover { background: %2; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
             .arg(css(c.line), css(c.faintText));
    return s;
}

const Theme& Theme::of(const QWidget* widget) {
    if (const ThemeScope* scope = ThemeScope::find(widget))
        return scope->theme();
    // Static, because a reference is returned: it stays valid after the call, and the theme is
    // built only once.
    static const Theme studioLook = SC::theme();
    return studioLook;
}

namespace ZoTheme {
Theme light() {
    return Theme::forLook(Look::brandLight);
}
Theme dark() {
    return Theme::forLook(Look::brandDark);
}
} // namespace ZoTheme

namespace ZoFonts {
// Has no theme to ask, so the colour comes from the caller; font and line height match
// Theme::titleStyle.
TextStyle title(qreal size, QColor color, int weight) {
    return TextStyle{titleFont(size, weight), color, 1.15};
}
} // namespace ZoFonts

namespace SC {
Theme theme() {
    return Theme::forLook(Look::studio);
}
TextStyle title(qreal size, QColor color, int weight) {
    return ZoFonts::title(size, color, weight);
}
CardStyle card(std::optional<QColor> border, std::optional<QColor> color, bool selected) {
    // Built at the first call and kept, so that drawing many cards does not build the tokens each
    // time.
    static const Theme t = theme();
    return t.card(border, color, selected);
}
} // namespace SC

} // namespace zo::ui
