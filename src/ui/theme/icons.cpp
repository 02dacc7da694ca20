#include "ui/theme/icons.h"

#include "ui/theme/fonts.h"

#include <QPainter>

namespace zo::ui {

void paintIcon(QPainter& p, const QRectF& rect, char16_t icon, const QColor& color, qreal px) {
    if (icon == 0)
        return;
    p.save();
    p.setFont(iconFont(px));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, iconText(icon));
    p.restore();
}

} // namespace zo::ui
