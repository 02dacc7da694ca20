// The three looks: the light and dark brand themes of the screens outside the studio and
// the dark studio theme. A Theme carries the colour roles, sizes and type of one look and
// turns them into the palette and the style sheet of the standard widgets.
#pragma once

#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>

#include <optional>

class QPainter;
class QWidget;

namespace zo::ui {

// Sizes that differ between the brand and the studio.
struct Metrics {
    qreal filledHeight; // filled (primary) buttons
    qreal filledRadius;
    qreal filledFontSize;
    int filledWeight;
    bool filledTitleFont; // filled buttons use the title family
    qreal outlinedHeight;
    qreal outlinedRadius;
    qreal outlinedFontSize;
    int outlinedWeight;
    qreal inputRadius;
    qreal inputFocusWidth;
    qreal inputPadH;
    qreal inputPadV;
    qreal hintSize;
    qreal cardRadius;
    qreal bodySize; // default body text size
};

// A font and the colour to draw it with.
struct TextStyle {
    QFont font;
    QColor color;
    qreal lineHeight = 1.0; // multiple of the font size, for wrapped text
};

// The look of a card: fill, border and corners.
struct CardStyle {
    QColor fill;
    QColor border;
    qreal borderWidth = 1;
    qreal radius = 14;
    void paint(QPainter& p, const QRectF& rect) const;
};

class Theme {
public:
    Look look = Look::studio;
    Tokens colors;
    Metrics metrics{};

    static Theme forLook(Look look);
    bool isDark() const { return look != Look::brandLight; }
    bool isStudio() const { return look == Look::studio; }

    // Body text in Inter; titles in Plus Jakarta Sans.
    QFont body(qreal px, int weight = 400) const { return bodyFont(px, weight); }
    QFont title(qreal px, int weight = 800) const { return titleFont(px, weight); }
    TextStyle titleStyle(qreal px, std::optional<QColor> color = std::nullopt,
                         int weight = 800) const;

    // Card decoration: panel fill and line border; selected cards use panel selected and a
    // 1.4-wide line selected border.
    CardStyle card(std::optional<QColor> border = std::nullopt,
                   std::optional<QColor> color = std::nullopt, bool selected = false) const;

    QPalette palette() const;
    // Rules for the standard widgets (inputs, menus, scroll bars), generated from the tokens.
    QString styleSheet() const;

    // The look of the nearest themed ancestor (ThemeScope); the studio look when there is none.
    static const Theme& of(const QWidget* widget);
};

// The brand theme builder: one input, the brightness.
namespace ZoTheme {
Theme light();
Theme dark();
inline Theme forBrightness(bool dark) {
    return dark ? ZoTheme::dark() : light();
}
} // namespace ZoTheme

// Brand type helpers.
namespace ZoFonts {
// Plus Jakarta Sans, letter spacing -0.3, line height 1.15; ink and extra-bold by default.
TextStyle title(qreal size, QColor color = QColor::fromRgba(brand::ink), int weight = 800);
} // namespace ZoFonts

// The dark studio look.
namespace SC {
Theme theme();
// The brand title style with the studio's text colour by default.
TextStyle title(qreal size, QColor color = QColor::fromRgba(studio::text), int weight = 800);
// Radius 14; fill `color`, or panel selected when selected, else panel; border `border`, or
// line selected 1.4 wide when selected, else line 1 wide.
CardStyle card(std::optional<QColor> border = std::nullopt,
               std::optional<QColor> color = std::nullopt, bool selected = false);
} // namespace SC

} // namespace zo::ui
