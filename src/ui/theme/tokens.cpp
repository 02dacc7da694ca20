/*
 * Builds the complete colour set of each look and blends two sets for animated changes.
 * Tokens::forLook picks one of three builders; each starts from an empty Tokens, assigns the roles
 * that are its own and calls shared helpers for the status colours and, in the two dark looks, the
 * dark tints. Tokens::mix walks a table of member pointers, so a role takes part in a blend only
 * if the table lists it. A new role therefore has to be set on the path of each look and added to
 * the table as well.
 */
#include "ui/theme/tokens.h"

#include <array>

namespace zo::ui {
namespace {

// Names each field of Tokens once. mix() fills a default Tokens from this list, so a role left out
// would come out of a blend as an invalid QColor even with both ends set.
constexpr std::array kRoles = {
    &Tokens::background,    &Tokens::chrome,        &Tokens::onChrome,    &Tokens::panel,
    &Tokens::panelSelected, &Tokens::field,         &Tokens::fieldBorder, &Tokens::inset,
    &Tokens::line,          &Tokens::lineSelected,  &Tokens::primary,     &Tokens::onPrimary,
    &Tokens::accent,        &Tokens::selectionFill, &Tokens::tile,        &Tokens::onTile,
    &Tokens::text,          &Tokens::mutedText,     &Tokens::faintText,   &Tokens::label,
    &Tokens::switchOff,     &Tokens::error,         &Tokens::success,     &Tokens::warning,
    &Tokens::danger,        &Tokens::live,          &Tokens::successFill, &Tokens::successText,
    &Tokens::successLine,   &Tokens::warningFill,   &Tokens::warningText, &Tokens::dangerFill,
    &Tokens::dangerText,    &Tokens::dangerLine,    &Tokens::shadow,      &Tokens::scrim,
    &Tokens::glass,         &Tokens::onGlass,       &Tokens::glassLine,   &Tokens::markTop,
    &Tokens::liveFill,      &Tokens::liveText,      &Tokens::heroTop,     &Tokens::heroMiddle,
    &Tokens::heroBottom,    &Tokens::onHero,        &Tokens::mentionText, &Tokens::detailText,
    &Tokens::info,          &Tokens::link,
};

// The constants carry alpha in their top byte. fromRgba keeps it, where QColor::fromRgb would make
// 0x66000000 opaque.
QColor c(QRgb v) {
    return QColor::fromRgba(v);
}

// Roles with one value in all three looks; onHero is among them although the gradient behind it
// changes. darkTints() writes none of these, so the two helpers can run in either order.
void statusColours(Tokens& t) {
    t.success = c(studio::success);
    t.warning = c(studio::warning);
    t.danger = c(studio::danger);
    t.info = c(studio::info);
    t.live = c(studio::live);
    // Over camera pictures, whatever the look.
    t.glass = c(0x96000000);
    t.onGlass = Qt::white;
    t.glassLine = c(0x24FFFFFF);
    t.markTop = c(0xFF8B5CF6);
    t.liveFill = c(0xFF3A1020);
    t.liveText = c(0xFFFFC9D0);
    t.onHero = c(0xDEFFFFFF);
    t.mentionText = c(0xFF8EE6BD);
    t.detailText = c(0xFF7C8CFF);
}

void darkTints(Tokens& t) {
    t.heroTop = c(0xFF2A1B72);
    t.heroMiddle = c(0xFF1A1150);
    // Both dark looks end the gradient in the studio background, so in the dark brand look it
    // differs from the page colour.
    t.heroBottom = c(studio::background);
    t.successFill = c(0xFF123B2A);
    t.successText = c(0xFF4ADE80);
    t.successLine = c(0xFF1F6B45);
    t.warningFill = c(0xFF3A2A10);
    t.warningText = c(0xFFFBBF24);
    t.dangerFill = c(0xFF3D1726);
    t.dangerText = c(0xFFFF6B7A);
    t.dangerLine = c(0xFF6B2336);
    t.shadow = c(0x66000000);
    t.scrim = c(0x99000000);
}

Tokens brandLight() {
    Tokens t;
    t.background = c(brand::page);
    t.chrome = c(brand::seed);
    t.onChrome = Qt::white;
    t.panel = Qt::white;
    t.panelSelected = c(0xFFF4F1FF);
    t.field = c(brand::fieldFill);
    t.fieldBorder = c(brand::fieldBorder);
    t.inset = c(brand::page);
    t.line = c(brand::hairline);
    t.lineSelected = c(brand::seed);
    t.primary = c(brand::primaryLight);
    t.onPrimary = Qt::white;
    t.accent = c(brand::seed);
    // Copies what primary holds at this moment, so it has to come after that assignment.
    t.link = t.primary;
    t.selectionFill = c(brand::tile);
    t.tile = c(brand::tile);
    t.onTile = c(brand::primaryLight);
    t.text = c(brand::ink);
    t.mutedText = c(brand::mutedInk);
    t.faintText = c(brand::hint);
    t.label = c(brand::label);
    t.switchOff = c(0xFFD9D5E8);
    t.error = c(brand::error);
    statusColours(t);
    t.heroTop = c(0xFF6A45F2);
    t.heroMiddle = c(brand::primaryLight);
    t.heroBottom = c(0xFF2E1689);
    t.successFill = c(0xFFE6F7EC);
    t.successText = c(0xFF15803D);
    t.successLine = c(0xFFB4E3C4);
    t.warningFill = c(0xFFFFF3DC);
    t.warningText = c(0xFFB45309);
    t.dangerFill = c(0xFFFDECEE);
    t.dangerText = c(0xFFC8102E);
    t.dangerLine = c(0xFFF5C2CA);
    // The seed's violet at alpha 0x24 (36 of 255, about 14 %), where the dark looks cast black at
    // 0x66 (40 %).
    t.shadow = c(0x245B34E8);
    t.scrim = c(0x99000000);
    return t;
}

// The brand in dark mode: the seed's dark surfaces with the light primary tone.
Tokens brandDark() {
    Tokens t;
    t.background = c(0xFF14111D);
    t.chrome = c(0xFF14111D);
    t.onChrome = Qt::white;
    t.panel = c(0xFF1D1929);
    t.panelSelected = c(0xFF272137);
    t.field = c(0xFF231F31);
    t.fieldBorder = c(0xFF3A3450);
    t.inset = c(0xFF18151F);
    t.line = c(0xFF353049);
    t.lineSelected = c(brand::primaryDark);
    t.primary = c(brand::primaryDark);
    // primaryDark is a light tone, so its text is dark; the other two looks put white on primary.
    t.onPrimary = c(0xFF22105E);
    t.accent = c(0xFFCDC0FF);
    t.link = t.accent;
    t.selectionFill = c(0xFF2F2856);
    t.tile = c(0xFF2F2856);
    t.onTile = c(brand::primaryDark);
    t.text = c(0xFFEDEAF6);
    t.mutedText = c(0xFFB2ADC8);
    t.faintText = c(0xFF8A85A3);
    t.label = c(0xFFC9C4DE);
    t.switchOff = c(0xFF48425F);
    t.error = c(brand::error);
    statusColours(t);
    darkTints(t);
    return t;
}

Tokens studioTokens() {
    Tokens t;
    t.background = c(studio::background);
    t.chrome = c(studio::chrome);
    t.onChrome = c(studio::text);
    t.panel = c(studio::panel);
    t.panelSelected = c(studio::panelSelected);
    t.field = c(studio::field);
    t.fieldBorder = c(studio::line);
    t.inset = c(studio::inset);
    t.line = c(studio::line);
    t.lineSelected = c(studio::lineSelected);
    t.primary = c(studio::primary);
    t.onPrimary = Qt::white;
    t.accent = c(studio::accent);
    t.link = t.accent;
    t.selectionFill = c(studio::selectionFill);
    t.tile = c(studio::selectionFill);
    t.onTile = c(studio::accent);
    t.text = c(studio::text);
    t.mutedText = c(studio::mutedText);
    t.faintText = c(studio::faintText);
    t.label = c(studio::mutedText);
    t.switchOff = c(studio::switchOff);
    t.error = c(studio::danger);
    statusColours(t);
    darkTints(t);
    return t;
}

// Blends each channel on its own, alpha included: halfway from alpha 0x66 (102) to 0x24 (36) gives
// 69. Nothing clamps t, so it has to stay within 0..1 for the channels to be valid.
QColor mixColour(const QColor& a, const QColor& b, qreal t) {
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

} // namespace

Tokens Tokens::forLook(Look look) {
    switch (look) {
    case Look::brandLight:
        return brandLight();
    case Look::brandDark:
        return brandDark();
    case Look::studio:
        // Leaves the switch for the return below, which also gives any value outside the
        // enumerators the studio colours.
        break;
    }
    return studioTokens();
}

Tokens Tokens::mix(const Tokens& a, const Tokens& b, qreal t) {
    Tokens r;
    for (auto role : kRoles)
        r.*role = mixColour(a.*role, b.*role, t);
    return r;
}

// Scales the alpha the colour already has instead of replacing it: 0x96 (150) at 0.5 becomes 75.
// The parameter is a copy, so the caller's colour is unchanged.
QColor alpha(QColor c, qreal opacity) {
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace zo::ui
