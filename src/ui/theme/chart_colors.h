// Colours of the analytics charts and the viewers map that tell things apart (series, map
// shades, traffic sources): the same in every look, drawn on the studio's dark panels.
#pragma once

#include <QColor>

namespace zo::ui::chart {

inline constexpr QRgb series = 0xFF7C5CFA;      // the retention line, bars, dots' outline
inline constexpr QRgb seriesLight = 0xFFA78BFA; // a hovered bar
inline constexpr QRgb bubble = 0xF2120E2E;      // read-out bubbles
inline constexpr QRgb bubbleBorder = 0xFF7C5CFA;
inline constexpr QRgb dot = 0xFFFFFFFF;
inline constexpr QRgb neutralRing = 0xFF2A2455; // a donut without values

// The viewers map.
inline constexpr QRgb mapEmpty = 0xFF342E60;
inline constexpr QRgb mapEmptyHover = 0xFF443D78;
inline constexpr QRgb mapBorder = 0xFF151036;
inline constexpr QRgb mapLow = 0xFF4A3F8F;
inline constexpr QRgb mapHigh = 0xFF7C5CFA;
inline constexpr QRgb mapTop = 0xFF9B7BFF;
inline constexpr QRgb mapTopBorder = 0xFFC4B5FD;
inline constexpr QRgb mapHoverToward = 0xFFFFFFFF;

// Traffic sources, in the page's order: for you, following, external link, notifications,
// profile, other. Their names are written in them: each reads 4.5:1 on a panel.
inline constexpr QRgb sources[] = {0xFF8F74FB, 0xFF38BDF8, 0xFFFBBF24,
                                   0xFF9FD8B5, 0xFF5B8DEF, 0xFFA6A3BD};

} // namespace zo::ui::chart
