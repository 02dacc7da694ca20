// Icons of the icon font as QIcons, for menus and standard widgets.
#pragma once

#include <QColor>
#include <QIcon>

namespace zo {

QIcon glyphIcon(char16_t glyph, const QColor& color, int size = 18);

} // namespace zo
