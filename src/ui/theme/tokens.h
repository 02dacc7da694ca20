// Design tokens: the brand and studio colours by name, and the colour roles that every
// component paints with, filled in for each of the three looks.
#pragma once

#include <QColor>

namespace zo::ui {

// The brand's own values (light look unless named otherwise).
namespace brand {
inline constexpr QRgb seed = 0xFF5B34E8;
inline constexpr QRgb primaryLight = 0xFF4E2AD3;
inline constexpr QRgb primaryDark = 0xFFB9A9FF;
inline constexpr QRgb error = 0xFFD92D20;
inline constexpr QRgb ink = 0xFF17122B;
inline constexpr QRgb mutedInk = 0xFF6D6886;
inline constexpr QRgb hairline = 0xFFECE9F6;
inline constexpr QRgb page = 0xFFF7F6FC;
inline constexpr QRgb fieldFill = 0xFFF3F2F8;
inline constexpr QRgb fieldBorder = 0xFFE2DFEC;
inline constexpr QRgb hint = 0xFF9A96AE;
inline constexpr QRgb label = 0xFF55507A;
inline constexpr QRgb tile = 0xFFEEEAFF;
// Tones of the live rules' sections: dark shades, readable on the light page and its cards.
inline constexpr QRgb toneOk = 0xFF0F9F6E;
inline constexpr QRgb toneWarn = 0xFFA15C00;
inline constexpr QRgb toneStop = 0xFFD7263D;
inline constexpr QRgb toneInfo = primaryLight;
} // namespace brand

// The dark studio's values.
namespace studio {
inline constexpr QRgb background = 0xFF0C0920;
inline constexpr QRgb chrome = 0xFF0F0B26;
inline constexpr QRgb panel = 0xFF151036;
inline constexpr QRgb panelSelected = 0xFF1C1646;
inline constexpr QRgb field = 0xFF1A1440;
inline constexpr QRgb inset = 0xFF110D2C;
inline constexpr QRgb line = 0xFF2A2455;
inline constexpr QRgb lineSelected = 0xFF5B3FE0;
inline constexpr QRgb primary = 0xFF6A3DF0;
inline constexpr QRgb accent = 0xFFA78BFA;
inline constexpr QRgb selectionFill = 0xFF2B2170;
inline constexpr QRgb text = 0xFFF4F2FF;
inline constexpr QRgb mutedText = 0xFFA9A3C9;
inline constexpr QRgb faintText = 0xFF8A84B2; // 4.5:1 on every studio surface
inline constexpr QRgb switchOff = 0xFF3A355C;
inline constexpr QRgb success = 0xFF22C55E;
inline constexpr QRgb warning = 0xFFF59E0B;
inline constexpr QRgb danger = 0xFFEF4444;
inline constexpr QRgb info = 0xFF3B82F6;
inline constexpr QRgb live = 0xFFF0455A;
} // namespace studio

// Colours painted into the picture itself (the stage, its overlays and what viewers see, scene
// thumbnails): the same whatever the look of the screen around them.
namespace picture {
inline constexpr QRgb backdrop = 0xFF0A0719; // an empty stage or thumbnail
inline constexpr QRgb card = brand::page;    // the product card
inline constexpr QRgb ink = brand::ink;
inline constexpr QRgb mutedInk = brand::mutedInk;
inline constexpr QRgb violet = studio::primary;
inline constexpr QRgb placeholder = brand::tile; // where a product picture is missing
inline constexpr QRgb placeholderIcon = 0xFF8F7BE8;
inline constexpr QRgb pauseTop = 0xFF8B5CF6; // the pause scene's gradient
inline constexpr QRgb pauseMiddle = brand::seed;
inline constexpr QRgb pauseBottom = 0xFF2A1470;
inline constexpr QRgb ring = 0xE6FFFFFF;      // the camera circle's rim
inline constexpr QRgb text = 0xF0FFFFFF;      // white text on the picture
inline constexpr QRgb softText = 0xC8FFFFFF;  // secondary white text
inline constexpr QRgb faintText = 0xBEFFFFFF; // sample lines
inline constexpr QRgb frost = 0x2EFFFFFF;     // a frosted badge on the pause scene
inline constexpr QRgb frostRim = 0x5AFFFFFF;
inline constexpr QRgb shade = 0x5A000000;      // shadows and icon discs on the picture
inline constexpr QRgb bubble = 0x78000000;     // comment bubbles
inline constexpr QRgb veilTop = 0x96000000;    // the player's darker top
inline constexpr QRgb veilBottom = 0xAF000000; // and bottom
inline constexpr QRgb clear = 0x00000000;
inline constexpr QRgb cutVeil = 0xD9000000; // the picture behind the cut notice
} // namespace picture

// The avatars' colours, picked by the name (the same in every look): deep enough that the
// white initials read 4.5:1.
inline constexpr QRgb avatarPalette[] = {0xFF7C3AED, 0xFFBE185D, 0xFF0F766E, 0xFFB45309,
                                         0xFF2563EB, 0xFF15803D, 0xFFDC2626, 0xFF9333EA};

enum class Look { brandLight, brandDark, studio };

// Every colour a component may ask for, by what it is for.
struct Tokens {
    QColor background;    // page and window
    QColor chrome;        // app bar, top bar and navigation rail
    QColor onChrome;      // text and icons on chrome
    QColor panel;         // cards, dialogs, surfaces
    QColor panelSelected; // selected card, menus, toasts
    QColor field;         // input fill
    QColor fieldBorder;   // input border
    QColor inset;         // tiles inside cards
    QColor line;          // borders, dividers, outlines
    QColor lineSelected;  // selected borders, focused field
    QColor primary;       // primary buttons, switches on, sliders
    QColor onPrimary;     // text and icons on primary
    QColor accent;        // secondary colour, icons
    QColor link;          // text buttons and links: 4.5:1 on the look's panels
    QColor selectionFill; // selected rail item, chips, soft buttons
    QColor tile;          // icon tile background
    QColor onTile;        // icon on an icon tile
    QColor text;          // primary text
    QColor mutedText;     // secondary text
    QColor faintText;     // hints
    QColor label;         // field labels
    QColor switchOff;     // switch track off, slider track, unlit level bars
    QColor error;         // error line and field errors
    QColor success;
    QColor warning;
    QColor danger;
    QColor info; // things on their way (orders shipped)
    QColor live;
    QColor successFill, successText, successLine;
    QColor warningFill, warningText;
    QColor dangerFill, dangerText, dangerLine;
    QColor glass, onGlass, glassLine; // controls laid over pictures
    QColor markTop;                   // the lighter end of the product mark's gradient
    QColor liveFill, liveText;        // the on-air pill: its field and its clock
    QColor mentionText, detailText;   // highlighted mentions and details in the store's chat lines
    QColor heroTop, heroMiddle, heroBottom, onHero; // the sign-in screen's gradient and its text
    QColor shadow;                                  // soft shadow under raised surfaces
    QColor scrim;                                   // backdrop behind dialogs

    static Tokens forLook(Look look);
    // Each role mixed between a and b (t = 0 gives a); used by animated look changes.
    static Tokens mix(const Tokens& a, const Tokens& b, qreal t);
};

// c at the given opacity (0..1).
QColor alpha(QColor c, qreal opacity);

} // namespace zo::ui
