/*
 * Draws one glyph into a transparent pixmap and wraps it as a QIcon; size 18 at pixel ratio 2
 * makes 36 device pixels, while painting stays in logical units.
 */
#include "glyph_icon.h"

#include "ui/theme/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace zo {

QIcon glyphIcon(char16_t glyph, const QColor& color, int size) {
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintIcon(p, QRectF(0, 0, size, size), glyph, color, size);
    p.end();
    return QIcon(pixmap);
}

} // namespace zo
