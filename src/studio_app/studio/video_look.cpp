/*
 * Turns an image look into numbers that can be drawn or sent. Each colour setting becomes a matrix
 * of four rows (red, green, blue, alpha) by five columns, stored row by row, with the last column
 * an offset in 0..1 units. colorMatrix() folds the settings into one such matrix, which
 * applyColorMatrix() runs over a colour or a whole image. Zoom and shift stay apart from colour
 * and become a QTransform for a preview of a given size.
 */
#include "video_look.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

double roundTo(double value, int decimals) {
    // For example 1.234 to two decimals goes through 123.4 and 123 to 1.23.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QString filterName(const char* name) {
    return QCoreApplication::translate("zo::VideoLook", name);
}

} // namespace

ColorMatrix identityMatrix() {
    return {1, 0, 0, 0, 0, //
            0, 1, 0, 0, 0, //
            0, 0, 1, 0, 0, //
            0, 0, 0, 1, 0};
}

ColorMatrix brightnessMatrix(int brightness) {
    // A plain factor, so black stays black: 20 multiplies by 1.2, and -100 gives 0, a black
    // picture. Alpha is untouched.
    const double s = 1.0 + brightness / 100.0;
    return {s, 0, 0, 0, 0, //
            0, s, 0, 0, 0, //
            0, 0, s, 0, 0, //
            0, 0, 0, 1, 0};
}

ColorMatrix contrastMatrix(int contrast) {
    const double c = 1.0 + contrast / 100.0;
    // The offset holds middle grey in place. Contrast 20 gives c = 1.2 and o = -0.1, so 0.5 maps
    // to 0.6 - 0.1 = 0.5, while lighter and darker values move away from it.
    const double o = 0.5 - 0.5 * c;
    return {c, 0, 0, 0, o, //
            0, c, 0, 0, o, //
            0, 0, c, 0, o, //
            0, 0, 0, 1, 0};
}

ColorMatrix saturationMatrix(int saturation) {
    // At 0, v is 1 and the matrix is the identity; at -100, v is 0 and the three colour rows are
    // the same weights 0.213, 0.715, 0.072, which gives grey. Each colour row sums to 1 for any v,
    // so greys do not shift. Keep that sum when changing a weight.
    const double v = 1.0 + saturation / 100.0;
    return {0.213 + 0.787 * v,
            0.715 - 0.715 * v,
            0.072 - 0.072 * v,
            0,
            0, //
            0.213 - 0.213 * v,
            0.715 + 0.285 * v,
            0.072 - 0.072 * v,
            0,
            0, //
            0.213 - 0.213 * v,
            0.715 - 0.715 * v,
            0.072 + 0.928 * v,
            0,
            0, //
            0,
            0,
            0,
            1,
            0};
}

// Gives the single matrix equal to applying first and then after. Swapping the arguments generally
// changes the result, because the offsets of first are scaled by after.
ColorMatrix composeMatrices(const ColorMatrix& after, const ColorMatrix& first) {
    ColorMatrix result{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 5; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += after[i * 5 + k] * first[k * 5 + j];
            // Both matrices have an implied fifth row of 0, 0, 0, 0, 1, so only the offset column
            // takes in after's own offset. Contrast 20 after brightness 20 gives a factor of 1.2 *
            // 1.2 = 1.44 and an offset of 1.2 * 0 - 0.1 = -0.1.
            if (j == 4)
                sum += after[i * 5 + 4];
            result[i * 5 + j] = sum;
        }
    }
    return result;
}

ColorMatrix withByteOffsets(ColorMatrix matrix) {
    // Entries 4, 9, 14 and 19 are the offsets. Scale them once, as the last step:
    // composeMatrices() and applyColorMatrix() here work with offsets in 0..1 units.
    for (int i = 4; i < 20; i += 5)
        matrix[i] *= 255.0;
    return matrix;
}

QRgb applyColorMatrix(const ColorMatrix& m, QRgb color) {
    const double in[4] = {qRed(color) / 255.0, qGreen(color) / 255.0, qBlue(color) / 255.0,
                          qAlpha(color) / 255.0};
    int out[4];
    for (int i = 0; i < 4; ++i) {
        double sum = m[i * 5 + 4];
        for (int k = 0; k < 4; ++k)
            sum += m[i * 5 + k] * in[k];
        // Clamped before packing, since qRgba() keeps only the low eight bits of each channel: a
        // sum of 1.08 must become 255 and not wrap to a dark value.
        out[i] = int(std::lround(std::clamp(sum, 0.0, 1.0) * 255.0));
    }
    return qRgba(out[0], out[1], out[2], out[3]);
}

QImage applyColorMatrix(const ColorMatrix& m, const QImage& image) {
    // This format holds one QRgb per pixel with colour not multiplied by alpha, which the cast
    // below and the offsets rely on. The caller's image stays unchanged, as scanLine() detaches
    // shared pixels.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // Per-channel weights in 0..255 units, so that each pixel costs 16 multiplications.
    float w[20];
    for (int i = 0; i < 20; ++i)
        w[i] = float(i % 5 == 4 ? m[i] * 255.0 : m[i]);
    for (int row = 0; row < result.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(row));
        for (int col = 0; col < result.width(); ++col) {
            const QRgb p = line[col];
            const float in[4] = {float(qRed(p)), float(qGreen(p)), float(qBlue(p)),
                                 float(qAlpha(p))};
            int out[4];
            for (int i = 0; i < 4; ++i) {
                const float* r = w + i * 5;
                const float v = r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4];
                // Adding a half and cutting off rounds to nearest, which holds because the clamp
                // leaves no negatives; the highest case, 255.5, still becomes 255.
                out[i] = int(std::clamp(v, 0.0f, 255.0f) + 0.5f);
            }
            line[col] = qRgba(out[0], out[1], out[2], out[3]);
        }
    }
    return result;
}

const QList<LookFilter>& lookFilters() {
    // Built on the first call, so the names are translated once, with whatever translator is
    // installed by then. Later calls return the same list, which keeps references to its entries
    // valid.
    static const QList<LookFilter> filters{
        {QStringLiteral("none"), filterName("Natural"), identityMatrix()},
        {QStringLiteral("warm"), filterName("Cálido"), {1.08, 0.04, 0.0,  0.0, 0.02, //
                                                        0.02, 1.02, 0.0,  0.0, 0.01, //
                                                        0.0,  0.0,  0.88, 0.0, 0.0,  //
                                                        0,    0,    0,    1,   0}},
        {QStringLiteral("cool"), filterName("Frío"), {0.9, 0.0,  0.0,  0.0, 0.0,  //
                                                      0.0, 1.0,  0.02, 0.0, 0.0,  //
                                                      0.0, 0.04, 1.12, 0.0, 0.02, //
                                                      0,   0,    0,    1,   0}},
        {QStringLiteral("vivid"), filterName("Vívido"), {1.32,  -0.24, -0.03, 0.0, -0.03, //
                                                         -0.07, 1.2,   -0.03, 0.0, -0.03, //
                                                         -0.07, -0.24, 1.36,  0.0, -0.03, //
                                                         0,     0,     0,     1,   0}},
        {QStringLiteral("soft"), filterName("Suave"), {0.86, 0.04, 0.02, 0.0, 0.08, //
                                                       0.03, 0.87, 0.02, 0.0, 0.08, //
                                                       0.03, 0.04, 0.85, 0.0, 0.08, //
                                                       0,    0,    0,    1,   0}},
        {QStringLiteral("mono"), filterName("Blanco y negro"), {0.2126, 0.7152, 0.0722, 0.0, 0.0, //
                                                                0.2126, 0.7152, 0.0722, 0.0, 0.0, //
                                                                0.2126, 0.7152, 0.0722, 0.0, 0.0, //
                                                                0,      0,      0,      1,   0}},
    };
    return filters;
}

const LookFilter& lookFilter(const QString& key) {
    const auto& filters = lookFilters();
    for (const LookFilter& filter : filters) {
        if (filter.key == key)
            return filter;
    }
    // An unknown key gets the first entry, so "none" has to stay at the head of the list.
    return filters.first();
}

VideoLook::VideoLook(double zoom, double x, double y, int brightness, int contrast, int saturation,
                     QString filter)
    : m_zoom(zoom)
    , m_x(x)
    , m_y(y)
    , m_brightness(brightness)
    , m_contrast(contrast)
    , m_saturation(saturation)
    , m_filter(std::move(filter)) {}

VideoLook VideoLook::copyWith(const LookChange& change) const {
    // Only an unset field keeps the present value; an explicit 0 is a change and resets that
    // setting.
    return VideoLook(change.zoom.value_or(m_zoom), change.x.value_or(m_x), change.y.value_or(m_y),
                     change.brightness.value_or(m_brightness), change.contrast.value_or(m_contrast),
                     change.saturation.value_or(m_saturation), change.filter.value_or(m_filter));
}

bool VideoLook::isPlain() const {
    return !isFramed() && m_brightness == 0 && m_contrast == 0 && m_saturation == 0 &&
           m_filter == QLatin1String("none");
}

bool VideoLook::isFramed() const {
    // Compared exactly, so even a zoom of 1.001 counts as framed, as does a shift at zoom 1,
    // though it moves nothing.
    return m_zoom != 1.0 || m_x != 0.0 || m_y != 0.0;
}

QJsonObject VideoLook::toJson() const {
    // Rounding applies to the copy that is sent; the look itself keeps its full precision.
    return {
        {QStringLiteral("zoom"), roundTo(m_zoom, 2)}, {QStringLiteral("x"), roundTo(m_x, 3)},
        {QStringLiteral("y"), roundTo(m_y, 3)},       {QStringLiteral("brightness"), m_brightness},
        {QStringLiteral("contrast"), m_contrast},     {QStringLiteral("saturation"), m_saturation},
        {QStringLiteral("filter"), m_filter},
    };
}

ColorMatrix VideoLook::colorMatrix() const {
    // The order is fixed: brightness, contrast, saturation, then filter, with neutral steps
    // skipped. As all are folded into one matrix, clamping happens only when it is applied, so a
    // value that brightness lifts above 1 can still be brought back by a later step.
    ColorMatrix matrix = identityMatrix();
    if (m_brightness != 0)
        matrix = brightnessMatrix(m_brightness);
    if (m_contrast != 0)
        matrix = composeMatrices(contrastMatrix(m_contrast), matrix);
    if (m_saturation != 0)
        matrix = composeMatrices(saturationMatrix(m_saturation), matrix);
    if (m_filter != QLatin1String("none")) {
        const LookFilter& filter = lookFilter(m_filter);
        // An unknown key has fallen back to the "none" entry, whose identity matrix would change
        // nothing.
        if (filter.key != QLatin1String("none"))
            matrix = composeMatrices(filter.matrix, matrix);
    }
    return matrix;
}

QPointF VideoLook::framingOffset(const QSizeF& preview) const {
    // Zooming leaves (zoom - 1) / 2 of the preview's size beyond each edge, and x and y are shares
    // of that spare part. At zoom 2, x 1 and a width of 400 the offset is -200, which brings the
    // picture's right edge to the preview's right edge.
    return {-m_x * (m_zoom - 1.0) / 2.0 * preview.width(),
            -m_y * (m_zoom - 1.0) / 2.0 * preview.height()};
}

QTransform VideoLook::framing(const QSizeF& preview) const {
    if (!isFramed())
        return {};
    const QPointF centre(preview.width() / 2.0, preview.height() / 2.0);
    const QPointF offset = framingOffset(preview);
    // Applied to points right to left: about the centre, scale, then move.
    QTransform transform;
    // With the same numbers the centre is 200, and the point 400 goes to 200, then 400, then moves
    // by 200 - 200 = 0 and stays at 400.
    transform.translate(centre.x() + offset.x(), centre.y() + offset.y());
    transform.scale(m_zoom, m_zoom);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

} // namespace zo
