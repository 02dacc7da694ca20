/*
 * Registers the bundled font files with Qt and builds the body, title and icon fonts from the
 * families they turn out to contain. loadFonts() must run before fonts are built: its first result
 * is kept for the whole run, and until then fontFamilies() answers the defaults.
 */
#include "ui/theme/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace zo::ui {
namespace {

// Empty until loadFonts() has finished, which is how the other functions tell whether loading took
// place.
std::optional<FontLoadResult>& loaded() {
    static std::optional<FontLoadResult> result;
    return result;
}

// The start of each name decides its role in loadFonts(), so a renamed file can land in the wrong
// family.
const char* const kFiles[] = {
    "Inter_400Regular.ttf",          "Inter_500Medium.ttf",
    "Inter_600SemiBold.ttf",         "Inter_700Bold.ttf",
    "Inter_800ExtraBold.ttf",        "PlusJakartaSans_400Regular.ttf",
    "PlusJakartaSans_500Medium.ttf", "PlusJakartaSans_600SemiBold.ttf",
    "PlusJakartaSans_700Bold.ttf",   "PlusJakartaSans_800ExtraBold.ttf",
    "MaterialIcons-Regular.ttf",     "NotoColorEmoji.ttf",
};

} // namespace

QString defaultAssetDir() {
    // Beside the program in the build tree, in the private share folder when installed; a
    // test program in build/tests/ reads the build tree's.
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& dir : {QString(app + QStringLiteral("/" ZOLVO_ASSET_SUBDIR)),
                               QString(app + QStringLiteral("/" ZOLVO_INSTALLED_ASSET_DIR))}) {
        if (QFileInfo::exists(dir))
            return QDir::cleanPath(dir);
    }
    // The fallback is not checked for existence. From build/tests the path goes up one level and
    // into build/bin.
    return QDir::cleanPath(app + QStringLiteral("/../bin/" ZOLVO_ASSET_SUBDIR));
}

// Later calls return the first result and ignore assetDir, so another folder cannot be loaded in
// the same run.
FontLoadResult loadFonts(const QString& assetDir) {
    if (loaded())
        return *loaded();
    FontLoadResult result;
    for (const char* name : kFiles) {
        const QString path = assetDir + QStringLiteral("/fonts/") + QLatin1String(name);
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families =
            id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        // A file that fails is listed and skipped; its family keeps the default unless another
        // file of the same role loads.
        if (families.isEmpty()) {
            result.missing << path;
            continue;
        }
        // Files of one role set the same field, so the last one loaded names it. Whatever matches
        // no prefix counts as the icon font: a new text font needs its own branch here.
        const QString file = QLatin1String(name);
        if (file.startsWith(QLatin1String("Inter_")))
            result.families.body = families.first();
        else if (file.startsWith(QLatin1String("PlusJakartaSans_")))
            result.families.title = families.first();
        else if (file.startsWith(QLatin1String("NotoColorEmoji")))
            result.families.emoji = families.first();
        else
            result.families.icons = families.first();
    }
    // Lets fonts asked for by the name without spaces find the family under the name Qt reports.
    QFont::insertSubstitution(QStringLiteral("PlusJakartaSans"), result.families.title);
    // Emoji in texts (buyers' chat messages) are drawn from the colour font, never as boxes.
    for (const QString& family : {result.families.body, result.families.title})
        QFont::insertSubstitution(family, result.families.emoji);
    loaded() = result;
    return result;
}

const FontFamilies& fontFamilies() {
    static const FontFamilies defaults;
    return loaded() ? loaded()->families : defaults;
}

// Sizes are set in points, so the pixel size is converted by the primary screen's logical DPI: 14
// px is 10.5 pt at 96 and 8.4 pt at 120. Without a screen 96 is assumed.
void setPixelSize(QFont& font, qreal px) {
    qreal dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    font.setPointSizeF(px * 72.0 / dpi);
}

QFont bodyFont(qreal px, int weight) {
    QFont f(fontFamilies().body);
    setPixelSize(f, px);
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont titleFont(qreal px, int weight, qreal letterSpacing) {
    QFont f(fontFamilies().title);
    setPixelSize(f, px);
    f.setWeight(QFont::Weight(weight));
    // Absolute spacing is in pixels and does not grow with the font's size.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont iconFont(qreal px) {
    QFont f(fontFamilies().icons);
    setPixelSize(f, px);
    // Keeps Qt from taking a glyph the icon font lacks from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

} // namespace zo::ui
