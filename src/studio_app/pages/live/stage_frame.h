// Camera frames made ready for the stage. A frame is first cut to what the box shows
// (cover, then the look's framing) and brought down to the box's size; only then does the
// look's colour matrix run, on that small picture. A frame is prepared once and drawn as
// often as the stage repaints.
#pragma once

#include "studio/video_look.h"

#include <QImage>
#include <QRectF>
#include <QSize>

namespace zo::stage {

// The matrix on an opaque 32-bit picture, in place, with whole-number arithmetic. Alpha is
// kept. Within one step of applyColorMatrix on every channel.
void applyMatrixInPlace(const ColorMatrix& matrix, QImage& image);
// True when the matrix changes no colour (the identity).
bool isIdentity(const ColorMatrix& matrix);

struct FrameRequest {
    QSize box;             // the box in device pixels
    bool mirror = false;   // mirror left to right
    VideoLook look{};      // framing and colours
    bool applyLook = true; // false: the picture as captured (the shared screen)
    bool cover = true;     // false: fit inside the box (the shared screen)
    friend bool operator==(const FrameRequest&, const FrameRequest&) = default;
};

struct PreparedFrame {
    QImage image;  // what to draw
    QRectF source; // the part of image that fills the target
    QRectF target; // where it goes, relative to the box (the whole box when covering)
    bool isNull() const { return image.isNull(); }
};

// The part of a picture of this size that the box shows, and where it lands.
PreparedFrame layout(const QSize& picture, const FrameRequest& request);

PreparedFrame prepare(const QImage& frame, const FrameRequest& request);

// Keeps the last prepared frame: the same frame asked for the same way is not worked again.
class FrameCache {
public:
    const PreparedFrame& get(const QImage& frame, const FrameRequest& request);
    void clear();

private:
    qint64 m_key = 0;
    FrameRequest m_request{};
    PreparedFrame m_prepared{};
};

} // namespace zo::stage
