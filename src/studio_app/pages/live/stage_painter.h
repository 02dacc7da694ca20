// Draws the stage: the picture of the current scene (camera, shared screen, product cards,
// pause card), the safe-area guides and the viewer overlay. Painters take plain content
// and a box; the widgets that show them decide where the box is.
#pragma once

#include "stage_frame.h"
#include "stage_plan.h"
#include "stage_watermark.h"
#include "viewer_overlay_model.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace zo {

struct StageContent {
    QString scene = QStringLiteral("camera");
    stage::CameraState camera = stage::CameraState::missing;
    QImage cameraFrame;
    bool mirror = false;
    VideoLook look{};
    bool applyLook = true;
    bool screenShared = false;
    QImage screenFrame;
    std::optional<StageProduct> product;
    QString pauseMessage = QObject::tr("Nos vemos pronto");
    bool forceCamera = false;
    // The store's logo over the picture.
    std::optional<StageWatermark> watermark;

    stage::Plan plan() const;
};

// Draws stage pictures; keeps the frames it prepared so that repaints without a new frame
// cost a copy.
class StagePainter {
public:
    // Where product pictures come from: the picture at a URL, null while it is not there.
    using Images = std::function<QImage(const QString& url)>;
    // Without images, products show the placeholder.
    void setImages(Images images) { m_images = std::move(images); }

    // `scale` multiplies the stage's text sizes; `dpr` is the target's device pixel ratio;
    // `bottomRoom` keeps the camera circle and the product card above controls laid over the
    // bottom of the box.
    void paint(QPainter& p, const QRectF& box, const StageContent& content, qreal dpr,
               qreal scale = 1, qreal bottomRoom = 0);

private:
    void paintCamera(QPainter& p, const QRectF& box, const StageContent& c, qreal dpr, qreal scale,
                     stage::FrameCache& cache);
    void paintScreen(QPainter& p, const QRectF& box, const StageContent& c, qreal dpr);
    void paintProductCard(QPainter& p, const QRectF& box, const StageContent& c, qreal scale);
    void paintSmallCard(QPainter& p, const QRectF& box, const StageProduct& product);
    void paintPause(QPainter& p, const QRectF& box, const StageContent& c, qreal scale);
    QImage productImage(const std::optional<StageProduct>& product) const;

    stage::FrameCache m_camera;
    stage::FrameCache m_circle;
    stage::FrameCache m_screen;
    Images m_images;
};

// A prepared frame drawn into its box.
void drawPrepared(QPainter& p, const QRectF& box, const stage::PreparedFrame& frame);

// The dashed green guides of the safe zone.
void paintGuides(QPainter& p, const QRectF& box, const QString& safeZone, bool vertical);

struct OverlayContent {
    QString storeName;
    qint64 viewers = 0;
    bool onAir = false;
    QList<overlay::Bubble> bubbles;
    std::optional<StageProduct> product;
    friend bool operator==(const OverlayContent&, const OverlayContent&) = default;
};

// What a buyer's screen adds over the stage, drawn into the box.
// `bottomRoom` keeps its lowest lines above controls laid over the bottom of the box.
void paintOverlay(QPainter& p, const QRectF& box, const OverlayContent& content, qreal scale = 1,
                  qreal bottomRoom = 0);

} // namespace zo
