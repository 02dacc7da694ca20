// Where things go on the stage and the live page: the preview box in the stream's shape,
// the safe-area guides, how a picture covers or fits a box, the camera circle and the
// product cards, and the page's column widths. Plain numbers, no widgets.
#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace zo::stage {

// 9:16 when vertical, 16:9 when horizontal, as large as fits the space.
QSizeF previewBoxSize(const QSizeF& space, bool vertical);

// The guides' insets as fractions of the box's width (left, right) and height (top, bottom).
struct SafeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    friend bool operator==(const SafeInsets&, const SafeInsets&) = default;
};
// Safe zones: "title_products", "title", "products"; anything else reserves neither.
SafeInsets safeAreaInsets(const QString& safeZone, bool vertical);
QRectF safeAreaRect(const QRectF& box, const QString& safeZone, bool vertical);

// The picture scaled to fill the box (cut at two sides), centred.
QRectF coverRect(const QSizeF& picture, const QRectF& box);
// The picture scaled to fit inside the box, centred.
QRectF fitRect(const QSizeF& picture, const QRectF& box);
// The smallest size, in the source's shape, that still covers the box: what to ask the
// capture for so that the preview needs no further scaling up.
QSize coverSize(const QSize& source, const QSize& box);

// The camera in the screen scene: a 92 × 92 circle 10 from the bottom right corner.
QRectF cameraCircleRect(const QRectF& box);
// The small product card of the camera-with-product scene: 12 from the left, right and
// bottom edges, tall enough for a 46 × 46 image with 8 around it.
QRectF smallProductCardRect(const QRectF& box);

// Page columns by the page's width.
int scenesPanelWidth(double pageWidth);
int liveColumnWidth(double pageWidth);

// Level bars that fit a meter of this width at 6 each, at least 8 and at most 40.
int levelBarCount(double width);

// The camera picture's shape for an orientation: 1080 × 1920 or 1920 × 1080 scaled.
inline QSizeF streamShape(bool vertical) {
    return vertical ? QSizeF(9, 16) : QSizeF(16, 9);
}

} // namespace zo::stage
