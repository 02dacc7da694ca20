/*
 * Turns a camera or screen frame into the small picture the stage draws. layout works out, in
 * plain rectangles, which part of the picture the box shows and where it lands; prepare then cuts,
 * scales, converts, mirrors and colours in that order, carrying the source and target rectangles
 * along through each change. The colour step comes late so that it touches few pixels. FrameCache
 * keeps one result and calls prepare again when the frame or the request differs.
 */
#include "stage_frame.h"

#include "stage_geometry.h"

#include <algorithm>
#include <cmath>

namespace zo::stage {

// An exact comparison: a matrix that is only nearly the identity still gets applied.
bool isIdentity(const ColorMatrix& m) {
    return m == identityMatrix();
}

// The fast loop needs an alpha row of 0 0 0 1 0 and a 32-bit format without premultiplied alpha.
// Other cases go to applyColorMatrix, whose result replaces the image. A null image is left alone.
void applyMatrixInPlace(const ColorMatrix& m, QImage& image) {
    if (image.isNull())
        return;
    const bool alphaKept = m[15] == 0 && m[16] == 0 && m[17] == 0 && m[18] == 1 && m[19] == 0;
    const QImage::Format f = image.format();
    if (!alphaKept || (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32)) {
        image = applyColorMatrix(m, image);
        return;
    }
    // Weights in 1/4096 steps; offsets in the same units on the 0..255 scale, plus a half
    // for rounding.
    constexpr int shift = 12;
    constexpr double one = 1 << shift;
    int w[12];
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 3; ++k)
            w[row * 4 + k] = int(std::lround(m[row * 5 + k] * one));
        // The added half, 2048, makes the later shift round to nearest. A weight of 0.5 is 2048,
        // so red 101 gives 206848 + 2048 = 208896, which shifts to 51; without the half it would
        // be 50.
        w[row * 4 + 3] = int(std::lround(m[row * 5 + 4] * 255.0 * one)) + (1 << (shift - 1));
    }
    const int height = image.height();
    const int width = image.width();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 p = line[x];
            const int r = int((p >> 16) & 0xFF);
            const int g = int((p >> 8) & 0xFF);
            const int b = int(p & 0xFF);
            // The clamp comes after the shift because weights above 1 or negative ones leave the
            // byte range: 1.5 on red 200 gives 300 and is held at 255. The new channels go to
            // separate variables, as all three sums need the old r, g and b.
            const int nr = std::clamp((w[0] * r + w[1] * g + w[2] * b + w[3]) >> shift, 0, 255);
            const int ng = std::clamp((w[4] * r + w[5] * g + w[6] * b + w[7]) >> shift, 0, 255);
            const int nb = std::clamp((w[8] * r + w[9] * g + w[10] * b + w[11]) >> shift, 0, 255);
            line[x] = (p & 0xFF000000u) | (quint32(nr) << 16) | (quint32(ng) << 8) | quint32(nb);
        }
    }
}

// Returns rectangles only; the image stays null. Both rectangles stay empty when a size is empty
// or the framing shows nothing of the picture.
PreparedFrame layout(const QSize& picture, const FrameRequest& request) {
    PreparedFrame out;
    const QRectF box(QPointF(0, 0), QSizeF(request.box));
    if (picture.isEmpty() || request.box.isEmpty())
        return out;
    const QRectF whole(QPointF(0, 0), QSizeF(picture));
    if (!request.cover) {
        out.source = whole;
        out.target = fitRect(whole.size(), box);
        return out;
    }
    // Where the whole picture would be drawn to cover the box; the box seen through it.
    const QRectF drawn = coverRect(whole.size(), box);
    QRectF seen = box;
    if (request.applyLook && request.look.isFramed()) {
        // The framing maps picture points p to c + offset + zoom·(p − c) in the box; the
        // box therefore shows the region c + (box − c − offset) / zoom.
        const double zoom = request.look.zoom();
        const QPointF c = box.center();
        const QPointF offset = request.look.framingOffset(box.size());
        // At zoom 2 without offset, a 900 × 1600 box shows its middle part, 225 to 675 across and
        // 400 to 1200 down.
        seen = QRectF(c + (box.topLeft() - c - offset) / zoom,
                      c + (box.bottomRight() - c - offset) / zoom);
    }
    const double sx = whole.width() / drawn.width();
    const double sy = whole.height() / drawn.height();
    // From box units back to picture pixels. A 1920 × 1080 picture covering a 900 × 1600 box is
    // drawn 2844.4 wide from x −972.2; with sx 0.675 the source starts at 656.25 and is 607.5
    // wide.
    QRectF source((seen.left() - drawn.left()) * sx, (seen.top() - drawn.top()) * sy,
                  seen.width() * sx, seen.height() * sy);
    // The framing may look past the picture's edge; that part of the box stays dark.
    const QRectF inside = source.intersected(whole);
    if (inside.isEmpty())
        return out;
    // When the source begins at −100 and is 1000 wide for a box 500 wide, tx is 0.5 and the target
    // starts at 50, leaving the first 50 uncovered.
    const double tx = box.width() / source.width();
    const double ty = box.height() / source.height();
    out.target = QRectF((inside.left() - source.left()) * tx, (inside.top() - source.top()) * ty,
                        inside.width() * tx, inside.height() * ty);
    out.source = inside;
    return out;
}

PreparedFrame prepare(const QImage& frame, const FrameRequest& request) {
    PreparedFrame out = layout(frame.size(), request);
    if (out.source.isEmpty())
        return {};
    // Cut to what is seen (whole pixels around it), then bring it down to the target's size
    // when it is clearly larger, so that the colours are worked on as few pixels as possible.
    const QRect cut = out.source.toAlignedRect().intersected(frame.rect());
    QImage image = cut == frame.rect() ? frame : frame.copy(cut);
    QRectF source = out.source.translated(-cut.topLeft());
    const QSize want(int(std::ceil(out.target.width())), int(std::ceil(out.target.height())));
    // Both sides must be over 1.25 times the wanted size; a smaller gain is left to the painter's
    // own scaling.
    if (image.width() > want.width() * 5 / 4 && image.height() > want.height() * 5 / 4 &&
        !want.isEmpty()) {
        const double sx = double(want.width()) / source.width();
        const double sy = double(want.height()) / source.height();
        // The factors come from source, not from the cut, so that the exact source area reaches
        // the wanted size and the rounded-out border scales with it.
        const QSize scaled(std::max(1, int(std::lround(image.width() * sx))),
                           std::max(1, int(std::lround(image.height() * sy))));
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        source = QRectF(source.left() * sx, source.top() * sy, source.width() * sx,
                        source.height() * sy);
    }
    // Comes after scaling, so a format handed back by the scaler is converted too, and the colour
    // step can take its fast loop.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    if (request.mirror) {
        image = std::move(image).mirrored(true, false);
        // Mirrors the rectangles as well: in an image 100 wide, a source from 10 to 70 becomes 30
        // to 90.
        source.moveLeft(image.width() - source.right());
        out.target.moveLeft(request.box.width() - out.target.right());
    }
    if (request.applyLook) {
        const ColorMatrix matrix = request.look.colorMatrix();
        if (!isIdentity(matrix)) {
            // Without a cut, scaling, conversion or mirroring the image still shares its pixels
            // with the caller's frame, which must not be recoloured.
            image.detach();
            applyMatrixInPlace(matrix, image);
        }
    }
    out.image = std::move(image);
    out.source = source;
    return out;
}

// QImage's cacheKey changes when the pixels are modified, so it stands for the content without
// comparing it. The returned reference shows the new result after the next get and an empty one
// after clear.
const PreparedFrame& FrameCache::get(const QImage& frame, const FrameRequest& request) {
    const qint64 key = frame.cacheKey();
    if (key != m_key || !(request == m_request) || frame.isNull()) {
        m_key = key;
        m_request = request;
        m_prepared = prepare(frame, request);
    }
    return m_prepared;
}

void FrameCache::clear() {
    // Zero is the key of a null image, so the next real frame is prepared again even for an
    // unchanged request.
    m_key = 0;
    m_prepared = {};
}

} // namespace zo::stage
