// The seller's image look: digital zoom and framing, brightness, contrast, saturation and a
// colour filter. The preview draws it; the live session receives its JSON form. The video
// that is published is sent as captured.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <array>
#include <optional>

namespace zo {

// A 4 × 5 colour matrix by rows (R, G, B, A); the fifth column holds offsets on a 0..1 scale.
using ColorMatrix = std::array<double, 20>;

ColorMatrix identityMatrix();
// Diagonal s, s, s, 1 with s = 1 + brightness / 100.
ColorMatrix brightnessMatrix(int brightness);
// Diagonal c, c, c, 1 with c = 1 + contrast / 100, offsets 0.5 − 0.5·c.
ColorMatrix contrastMatrix(int contrast);
// The luminance-preserving saturation matrix for v = 1 + saturation / 100.
ColorMatrix saturationMatrix(int saturation);
// `after` composed onto `first`: the result acts as `first`, then `after`.
ColorMatrix composeMatrices(const ColorMatrix& after, const ColorMatrix& first);
// The same matrix with offsets on a 0..255 scale, as toolkit colour filters take them.
ColorMatrix withByteOffsets(ColorMatrix matrix);

// One colour through a matrix, each channel clamped.
QRgb applyColorMatrix(const ColorMatrix& matrix, QRgb color);
// A whole picture through a matrix (non-premultiplied 32-bit result).
QImage applyColorMatrix(const ColorMatrix& matrix, const QImage& image);

struct LookFilter {
    QString key;
    QString name; // shown to the seller
    ColorMatrix matrix;
};

// The filters in the order the filter grid shows them, "none" first.
const QList<LookFilter>& lookFilters();
// The filter of a key; an unknown key is "none".
const LookFilter& lookFilter(const QString& key);

// The named values of VideoLook::copyWith; an absent value keeps the current one. The explicit
// defaults let callers name only what changes: look.copyWith({.zoom = 2.0}).
struct LookChange {
    std::optional<double> zoom = std::nullopt;
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    std::optional<int> brightness = std::nullopt;
    std::optional<int> contrast = std::nullopt;
    std::optional<int> saturation = std::nullopt;
    std::optional<QString> filter = std::nullopt;
};

class VideoLook {
public:
    // The plain look.
    VideoLook() = default;
    VideoLook(double zoom, double x, double y, int brightness, int contrast, int saturation,
              QString filter);

    double zoom() const { return m_zoom; }
    double x() const { return m_x; } // -1 (left) to 1 (right)
    double y() const { return m_y; } // -1 (top) to 1 (bottom)
    int brightness() const { return m_brightness; }
    int contrast() const { return m_contrast; }
    int saturation() const { return m_saturation; }
    const QString& filter() const { return m_filter; }

    VideoLook copyWith(const LookChange& change) const;

    // Every field at its plain value: the preview draws the camera untouched.
    bool isPlain() const;
    // Zoom or position differ from plain: the preview transforms the picture.
    bool isFramed() const;

    // "zoom" to 2 decimals, "x" and "y" to 3, the three adjustments as integers, "filter".
    QJsonObject toJson() const;

    // Brightness, then contrast, then saturation, then the filter.
    ColorMatrix colorMatrix() const;

    // The move applied to the picture on a preview of this size, before the zoom about the
    // centre: (−x·(zoom − 1)/2·W, −y·(zoom − 1)/2·H).
    QPointF framingOffset(const QSizeF& preview) const;
    // The whole framing, in preview coordinates: scale by zoom about the centre, then move.
    QTransform framing(const QSizeF& preview) const;

    friend bool operator==(const VideoLook&, const VideoLook&) = default;

private:
    double m_zoom = 1.0;
    double m_x = 0.0;
    double m_y = 0.0;
    int m_brightness = 0;
    int m_contrast = 0;
    int m_saturation = 0;
    QString m_filter = QStringLiteral("none");
};

} // namespace zo
