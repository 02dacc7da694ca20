/*
 * Pure calculations on sizes and rectangles, with no state kept between calls. Scaling rests on
 * one idea: of the two ratios box to picture, the smaller one fits the picture inside and the
 * larger one covers the box. Empty input is answered early, before a division by zero could
 * happen.
 */
#include "stage_geometry.h"

#include <algorithm>
#include <cmath>

namespace zo::stage {

// A space of 800 × 600 for a vertical stream gives a scale of min(88.9, 37.5) = 37.5 and a box of
// 337.5 × 600.
QSizeF previewBoxSize(const QSizeF& space, bool vertical) {
    if (space.width() <= 0 || space.height() <= 0)
        return {0, 0};
    const QSizeF shape = streamShape(vertical);
    const double scale = std::min(space.width() / shape.width(), space.height() / shape.height());
    return {shape.width() * scale, shape.height() * scale};
}

SafeInsets safeAreaInsets(const QString& safeZone, bool vertical) {
    const bool title =
        safeZone == QLatin1String("title_products") || safeZone == QLatin1String("title");
    const bool products =
        safeZone == QLatin1String("title_products") || safeZone == QLatin1String("products");
    SafeInsets insets;
    insets.left = insets.right = 0.06;
    insets.top = title ? (vertical ? 0.13 : 0.16) : 0.05;
    insets.bottom = products ? (vertical ? 0.30 : 0.26) : 0.05;
    return insets;
}

// A vertical 900 × 1600 box with "title_products" loses 54 at each side, 208 at the top and 480 at
// the bottom, leaving 792 × 912.
QRectF safeAreaRect(const QRectF& box, const QString& safeZone, bool vertical) {
    const SafeInsets in = safeAreaInsets(safeZone, vertical);
    return box.adjusted(in.left * box.width(), in.top * box.height(), -in.right * box.width(),
                        -in.bottom * box.height());
}

namespace {

// A 1920 × 1080 picture in a 900 × 900 box becomes 1600 × 900 from x −350 when covering, and 900 ×
// 506.25 when fitting.
QRectF scaledAbout(const QSizeF& picture, const QRectF& box, bool cover) {
    if (picture.isEmpty() || box.isEmpty())
        return box;
    const double sx = box.width() / picture.width();
    const double sy = box.height() / picture.height();
    const double s = cover ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size = picture * s;
    return {box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
            size.height()};
}

} // namespace

QRectF coverRect(const QSizeF& picture, const QRectF& box) {
    return scaledAbout(picture, box, true);
}

QRectF fitRect(const QSizeF& picture, const QRectF& box) {
    return scaledAbout(picture, box, false);
}

QSize coverSize(const QSize& source, const QSize& box) {
    if (source.isEmpty() || box.isEmpty())
        return box;
    const double s =
        std::max(double(box.width()) / source.width(), double(box.height()) / source.height());
    // Rounds up so the box stays covered; the small subtraction keeps floating-point noise, such
    // as 500.0000001, from adding a pixel.
    return {int(std::ceil(source.width() * s - 1e-6)), int(std::ceil(source.height() * s - 1e-6))};
}

QRectF cameraCircleRect(const QRectF& box) {
    constexpr double side = 92;
    constexpr double inset = 10;
    return {box.right() - inset - side, box.bottom() - inset - side, side, side};
}

QRectF smallProductCardRect(const QRectF& box) {
    constexpr double margin = 12;
    constexpr double height = 46 + 2 * 8;
    return {box.left() + margin, box.bottom() - margin - height, box.width() - 2 * margin, height};
}

int scenesPanelWidth(double pageWidth) {
    return pageWidth >= 1500 ? 360 : 300;
}

int liveColumnWidth(double pageWidth) {
    // Tested from the widest down, so the first match wins: 1400 gives 420.
    if (pageWidth >= 1500)
        return 490;
    if (pageWidth >= 1350)
        return 420;
    return 380;
}

int levelBarCount(double width) {
    // A width of 100 gives 16 bars, 30 gives 5 raised to 8, and 300 gives 50 held at 40.
    return std::clamp(int(std::floor(width / 6.0)), 8, 40);
}

} // namespace zo::stage
