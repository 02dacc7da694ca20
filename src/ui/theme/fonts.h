// The application's fonts: Inter for body text, Plus Jakarta Sans for titles and Material
// Icons for icons, loaded from the asset folder into the font database once at start.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace zo::ui {

struct FontFamilies {
    QString body = QStringLiteral("Inter");
    QString title = QStringLiteral("Plus Jakarta Sans");
    QString icons = QStringLiteral("Material Icons");
    QString emoji = QStringLiteral("Noto Color Emoji"); // colour emoji, behind both text families
};

struct FontLoadResult {
    FontFamilies families;
    QStringList missing; // font files that could not be read or registered
    bool ok() const { return missing.isEmpty(); }
};

// data/assets beside the host program (bin/data/assets); from a test folder next to bin/,
// bin/data/assets of the same build.
QString defaultAssetDir();

// Registers every font the studio uses from <assetDir>/fonts. Safe to call more than once:
// later calls answer the first result. Needs a QGuiApplication. The title family may also be
// asked for by the name "PlusJakartaSans". Characters the text families lack (emoji) come
// from the colour emoji font.
FontLoadResult loadFonts(const QString& assetDir = defaultAssetDir());

const FontFamilies& fontFamilies();

// Fonts sized in device-independent pixels; weights are CSS weights (400 regular ... 800
// extra-bold).
QFont bodyFont(qreal px, int weight = 400);
QFont titleFont(qreal px, int weight = 800, qreal letterSpacing = -0.3);
QFont iconFont(qreal px);
void setPixelSize(QFont& font, qreal px);

} // namespace zo::ui
