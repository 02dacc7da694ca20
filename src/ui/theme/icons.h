// Icons are glyphs of the Material Icons font; names are the font's own (icon::check_circle).
// A name that is a C++ keyword ends in "_" (icon::delete_); one that starts with a digit
// starts with "n" (icon::n10k).
#pragma once

#include "ui/theme/icon_names.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QIcon;
class QPainter;

namespace zo::ui {

inline QString iconText(char16_t icon) {
    return QString(QChar(icon));
}

// Draws the icon at `px` size centred in rect.
void paintIcon(QPainter& p, const QRectF& rect, char16_t icon, const QColor& color, qreal px);

// The icon as a QIcon of `size` logical pixels, for menus and standard widgets; drawn for
// `dpr` (0: the application's device pixel ratio).
QIcon glyphIcon(char16_t icon, const QColor& color, int size = 18, qreal dpr = 0);

} // namespace zo::ui
