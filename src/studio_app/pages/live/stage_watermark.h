// The store's logo on the stage: where and how strongly it is drawn, from the server-side
// watermark settings.
#pragma once

#include <QRectF>
#include <QString>

#include <optional>

namespace zo {

struct StudioSettings;

struct StageWatermark {
    QString url;      // the logo's public address
    QString position; // "top_left" … "bottom_right"; anything else as "bottom_right"
    QString size;     // "small", "medium", "large"; anything else as "medium"
    int opacity = 70; // percent, held to 10 … 100 when drawn
    friend bool operator==(const StageWatermark&, const StageWatermark&) = default;
};

// None without a logo, with the watermark off, or with the logo overlay hidden.
std::optional<StageWatermark> stageWatermark(const StudioSettings& settings,
                                             const std::optional<QString>& logoUrl,
                                             bool logoOverlayVisible);

// The logo's rectangle in the box: its longer side 14, 20 or 28 % of the box's shorter side
// (small, medium, large), its shape kept, 4 % of that side away from the chosen corner.
QRectF watermarkRect(const QRectF& box, const QSizeF& logo, const QString& position,
                     const QString& size);

} // namespace zo
