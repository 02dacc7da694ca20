/*
 * Decides whether the store's logo goes on the stage and works out its rectangle; both functions
 * depend on their arguments alone, so the same settings, logo and box give the same result.
 */
#include "stage_watermark.h"

#include "data/hub_records.h"

#include <QSizeF>

#include <algorithm>

namespace zo {

std::optional<StageWatermark> stageWatermark(const StudioSettings& settings,
                                             const std::optional<QString>& logoUrl,
                                             bool logoOverlayVisible) {
    if (!logoUrl || !settings.watermarkEnabled || !logoOverlayVisible)
        return std::nullopt;
    return StageWatermark{*logoUrl, settings.watermarkPosition, settings.watermarkSize,
                          std::clamp(settings.watermarkOpacity, 10, 100)};
}

QRectF watermarkRect(const QRectF& box, const QSizeF& logo, const QString& position,
                     const QString& size) {
    // The shape calculation below divides by the logo's width or height, so a size with a zero
    // side must leave here with an empty rectangle.
    if (box.isEmpty() || logo.isEmpty())
        return {};
    const qreal side = std::min(box.width(), box.height());
    const qreal share = size == QLatin1String("small")   ? 0.14
                        : size == QLatin1String("large") ? 0.28
                                                         : 0.20;
    // A 400 x 200 logo at medium size in a 1080 x 1920 box: longest is 1080 * 0.20 = 216, drawn
    // 216 x 108; with a margin of 43.2 the bottom-right corner puts it at x 820.8, y 1768.8.
    const qreal longest = side * share;
    const QSizeF drawn = logo.width() >= logo.height()
                             ? QSizeF(longest, longest * logo.height() / logo.width())
                             : QSizeF(longest * logo.width() / logo.height(), longest);
    const qreal margin = side * 0.04;
    const bool left =
        position == QLatin1String("top_left") || position == QLatin1String("bottom_left");
    const bool top =
        position == QLatin1String("top_left") || position == QLatin1String("top_right");
    const qreal x = left ? box.left() + margin : box.right() - margin - drawn.width();
    const qreal y = top ? box.top() + margin : box.bottom() - margin - drawn.height();
    return QRectF(QPointF(x, y), drawn);
}

} // namespace zo
