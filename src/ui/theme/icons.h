// Icons are glyphs of the Material Icons font; names are the font's own (icon::check_circle).
// A name that is a C++ keyword ends in "_" (icon::delete_); one that starts with a digit
// starts with "n" (icon::n10k).
#pragma once

#include "ui/theme/icon_names.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace zo::ui {

inline QString iconText(char16_t icon) {
    return QString(QChar(icon));
}

// Draws the icon at `px` size centred in rect.
void paintIcon(QPainter& p, const QRectF& rect, char16_t icon, const QColor& color, qreal px);

} // namespace zo::ui
