/*
 * Draws the stage with two widgets: the outer view paints the glow, and a child canvas over the
 * box calls back into paintBox() for the rest. The setters store state and schedule repaints, and
 * changes that affect the needed frames go through askForFrames(), which tells each feed the size
 * wanted. A feed's frameArrived signal only schedules a canvas repaint; the newest frame is
 * fetched while painting. The viewer overlay is cached in an image that is redrawn when marked
 * dirty or when its pixel size no longer fits.
 */
#include "stage_view.h"

#include "frame_feed.h"
#include "stage_geometry.h"

#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zo {

// The box itself: opaque, so that a new frame repaints only the box and nothing behind it.
class StageCanvas : public QWidget {
public:
    explicit StageCanvas(StageView* view)
        : QWidget(view)
        , m_view(view) {
        // Qt does not fill the background of such a widget first, so the painting itself has to
        // cover it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The canvas sits on whole pixels while the box may not: with the box at 10.5 and the
        // canvas at 10, painting starts at 0.5.
        m_view->paintBox(p, m_view->boxRect().translated(-pos()));
    }

private:
    StageView* m_view;
};

StageView::StageView(FrameFeed* camera, FrameFeed* screen, Style style, QWidget* parent)
    : QWidget(parent)
    , m_camera(camera)
    , m_screen(screen)
    , m_style(std::move(style)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumSize(60, 60);
    m_canvas = new StageCanvas(this);
    m_painter.setImages([this](const QString& url) { return ui::cachedImage(this, QUrl(url)); });
    // Either feed may be null; the guards here and at the later uses keep the stage working
    // without it.
    if (m_camera)
        connect(m_camera, &FrameFeed::frameArrived, this, [this] { onFrame(true); });
    if (m_screen)
        connect(m_screen, &FrameFeed::frameArrived, this, [this] { onFrame(false); });
}

void StageView::setVertical(bool vertical) {
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    m_overlayDirty = true;
    askForFrames();
    repaintAll();
}

void StageView::setContent(const StageContent& content) {
    // Compared before m_content is overwritten. Other changes in the content need a repaint but no
    // new request to the feeds.
    const bool planChanged =
        !(content.plan() == m_content.plan()) || content.camera != m_content.camera;
    m_content = content;
    if (planChanged)
        askForFrames();
    m_canvas->update();
}

void StageView::setGuides(const std::optional<QString>& safeZone) {
    if (safeZone == m_guides)
        return;
    m_guides = safeZone;
    repaintAll();
}

void StageView::setOverlay(const std::optional<OverlayContent>& overlay) {
    // StagePreview passes the overlay with every state, so this check is what keeps the cached
    // layer from being redrawn each time.
    if (overlay == m_overlay)
        return;
    m_overlay = overlay;
    m_overlayDirty = true;
    repaintAll();
}

QRectF StageView::boxRect() const {
    const QRectF area =
        QRectF(rect()).adjusted(m_style.margin, m_style.margin, -m_style.margin, -m_style.margin);
    const QSizeF size = stage::previewBoxSize(area.size(), m_vertical);
    return {area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
            size.width(), size.height()};
}

qreal StageView::textScale() const {
    if (m_style.textScale > 0)
        return m_style.textScale;
    const QRectF box = boxRect();
    // The short side sets the scale: 450 gives 1, 900 gives 2, 200 is held at 0.45 and 1000 at
    // 2.2.
    return std::clamp(std::min(box.width(), box.height()) / 450.0, 0.45, 2.2);
}

void StageView::askForFrames() {
    // Nothing is requested while hidden; showEvent() makes the request with the state of that
    // moment.
    if (!isVisible())
        return;
    const QRectF box = boxRect();
    const qreal dpr = devicePixelRatioF();
    // Sizes are asked for in device pixels, rounded up: a width of 300 at a ratio of 1.5 asks for
    // 450.
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    const stage::Plan plan = m_content.plan();
    const bool cameraShown = m_content.camera == stage::CameraState::on &&
                             (plan.picture == stage::Picture::camera || plan.cameraCircle);
    if (m_camera) {
        const QSize circle(int(std::ceil(92 * dpr)), int(std::ceil(92 * dpr)));
        // The full picture is tested before the circle, so a plan with the camera as its picture
        // gets the box size. A camera that is off or not in the plan gets an empty size.
        m_camera->want(this, !cameraShown                             ? QSize()
                             : plan.picture == stage::Picture::camera ? pixels
                                                                      : circle);
    }
    if (m_screen)
        m_screen->want(this, plan.picture == stage::Picture::screen ? pixels : QSize());
}

void StageView::onFrame(bool camera) {
    const stage::Plan plan = m_content.plan();
    // A frame the current plan does not use causes no repaint.
    const bool shown = camera ? (plan.picture == stage::Picture::camera || plan.cameraCircle)
                              : plan.picture == stage::Picture::screen;
    if (shown)
        m_canvas->update();
}

void StageView::resizeEvent(QResizeEvent*) {
    const QRectF box = boxRect();
    // Rounded outward so the canvas covers a box with fractional edges. This comes before the
    // signal, so listeners find the canvas already in place.
    m_canvas->setGeometry(box.toAlignedRect());
    // The comparison includes the position, so a box that only moves is announced too and its
    // listeners can follow it.
    if (box != m_lastBox) {
        m_lastBox = box;
        m_overlayDirty = true;
        askForFrames();
        Q_EMIT boxChanged(box);
    }
}

void StageView::showEvent(QShowEvent*) {
    askForFrames();
}

void StageView::hideEvent(QHideEvent*) {
    // Withdraws this view's request with an empty size while it is hidden. The pointers are
    // QPointers, so a feed destroyed earlier reads as null here.
    if (m_camera)
        m_camera->want(this, {});
    if (m_screen)
        m_screen->want(this, {});
}

void StageView::repaintAll() {
    update();
    m_canvas->update();
}

void StageView::paintEvent(QPaintEvent*) {
    // Only the glow lies outside the box.
    if (!m_style.glow)
        return;
    const QRectF box = boxRect();
    if (box.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is capped at a quarter of the short side, so a 60 by 40 box gets at most 10.
    // paintBox() uses the same formula, and the two must agree for the glow to follow the box's
    // outline.
    const qreal radius = std::min(m_style.radius, std::min(box.width(), box.height()) / 4);
    ui::paintShadow(p, box, radius, ui::alpha(ui::Theme::of(this).colors.lineSelected, 0.45), 22,
                    0);
}

void StageView::paintBox(QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    if (box.isEmpty())
        return;
    const qreal radius = std::min(m_style.radius, std::min(box.width(), box.height()) / 4);
    const QColor violet = ui::Theme::of(this).colors.lineSelected;

    // The frames go into a copy, leaving the content given by setContent() as it was. Several
    // arrivals before one paint cost only one drawing.
    StageContent content = m_content;
    if (m_camera)
        content.cameraFrame = m_camera->latest();
    if (m_screen)
        content.screenFrame = m_screen->latest();
    const qreal dpr = devicePixelRatioF();
    const qreal scale = textScale();
    m_painter.paint(p, box, content, dpr, scale, m_style.overlayBottom);

    if (m_guides)
        paintGuides(p, box, *m_guides, m_vertical);

    if (m_overlay) {
        // The overlay changes rarely; it is drawn once into a layer and laid over each frame.
        const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
        // The size test also catches a change of pixel ratio, which can happen without any setter
        // or resize.
        if (m_overlayDirty || m_overlayLayer.size() != pixels) {
            m_overlayLayer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            // Set before the painter opens, so the overlay is drawn in the same logical units as
            // the box although the image holds device pixels.
            m_overlayLayer.setDevicePixelRatio(dpr);
            // A new QImage has undefined contents, which would otherwise show through wherever the
            // overlay draws nothing.
            m_overlayLayer.fill(Qt::transparent);
            QPainter layer(&m_overlayLayer);
            layer.setRenderHint(QPainter::Antialiasing);
            layer.setRenderHint(QPainter::TextAntialiasing);
            paintOverlay(layer, QRectF(QPointF(0, 0), box.size()), *m_overlay, scale,
                         m_style.overlayBottom);
            m_overlayDirty = false;
        }
        p.drawImage(box.topLeft(), m_overlayLayer);
    }

    if (radius > 0) {
        // Round the corners by painting what surrounds the box over them.
        const QColor surround =
            m_style.surround.isValid() ? m_style.surround : ui::Theme::of(this).colors.background;
        QPainterPath corners;
        // One pixel larger on each side, to cover the strip between the box and the outward
        // rounded canvas.
        corners.addRect(box.adjusted(-1, -1, 1, 1));
        QPainterPath round;
        round.addRoundedRect(box, radius, radius);
        p.fillPath(corners.subtracted(round), surround);
    }
    if (m_style.border) {
        p.setPen(QPen(violet, 1.5));
        p.setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen width, which keeps the whole stroke inside the box. It
        // comes last so that the corner fill does not cut into it.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    }
}

} // namespace zo
