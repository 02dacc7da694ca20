/*
 * Draws icons as text in the icon font, straight into a painter or, by the same routine, into a
 * transparent pixmap for a QIcon.
 */
#include "ui/theme/icons.h"

#include "ui/theme/fonts.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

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

QIcon glyphIcon(char16_t icon, const QColor& color, int size, qreal dpr) {
    if (dpr <= 0)
        dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // Size is logical: 18 at a ratio of 2 makes 36 device pixels, while painting below stays in
    // 18.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, QRectF(0, 0, size, size), icon, color, size);
    p.end();
    return QIcon(pixmap);
}

} // namespace zo::ui
