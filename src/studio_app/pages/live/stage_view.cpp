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
        , view_(view) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        view_->paintBox(p, view_->boxRect().translated(-pos()));
    }

private:
    StageView* view_;
};

StageView::StageView(FrameFeed* camera, FrameFeed* screen, Style style, QWidget* parent)
    : QWidget(parent)
    , camera_(camera)
    , screen_(screen)
    , style_(std::move(style)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumSize(60, 60);
    canvas_ = new StageCanvas(this);
    painter_.setImages([this](const QString& url) { return ui::cachedImage(this, QUrl(url)); });
    if (camera_)
        connect(camera_, &FrameFeed::frameArrived, this, [this] { onFrame(true); });
    if (screen_)
        connect(screen_, &FrameFeed::frameArrived, this, [this] { onFrame(false); });
}

void StageView::setVertical(bool vertical) {
    if (vertical == vertical_)
        return;
    vertical_ = vertical;
    overlayDirty_ = true;
    askForFrames();
    repaintAll();
}

void StageView::setContent(const StageContent& content) {
    const bool planChanged =
        !(content.plan() == content_.plan()) || content.camera != content_.camera;
    content_ = content;
    if (planChanged)
        askForFrames();
    canvas_->update();
}

void StageView::setGuides(const std::optional<QString>& safeZone) {
    if (safeZone == guides_)
        return;
    guides_ = safeZone;
    repaintAll();
}

void StageView::setOverlay(const std::optional<OverlayContent>& overlay) {
    if (overlay == overlay_)
        return;
    overlay_ = overlay;
    overlayDirty_ = true;
    repaintAll();
}

QRectF StageView::boxRect() const {
    const QRectF area =
        QRectF(rect()).adjusted(style_.margin, style_.margin, -style_.margin, -style_.margin);
    const QSizeF size = stage::previewBoxSize(area.size(), vertical_);
    return {area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
            size.width(), size.height()};
}

qreal StageView::textScale() const {
    if (style_.textScale > 0)
        return style_.textScale;
    const QRectF box = boxRect();
    return std::clamp(std::min(box.width(), box.height()) / 450.0, 0.45, 2.2);
}

void StageView::askForFrames() {
    if (!isVisible())
        return;
    const QRectF box = boxRect();
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    const stage::Plan plan = content_.plan();
    const bool cameraShown = content_.camera == stage::CameraState::on &&
                             (plan.picture == stage::Picture::camera || plan.cameraCircle);
    if (camera_) {
        const QSize circle(int(std::ceil(92 * dpr)), int(std::ceil(92 * dpr)));
        camera_->want(this, !cameraShown                             ? QSize()
                            : plan.picture == stage::Picture::camera ? pixels
                                                                     : circle);
    }
    if (screen_)
        screen_->want(this, plan.picture == stage::Picture::screen ? pixels : QSize());
}

void StageView::onFrame(bool camera) {
    const stage::Plan plan = content_.plan();
    const bool shown = camera ? (plan.picture == stage::Picture::camera || plan.cameraCircle)
                              : plan.picture == stage::Picture::screen;
    if (shown)
        canvas_->update();
}

void StageView::resizeEvent(QResizeEvent*) {
    const QRectF box = boxRect();
    canvas_->setGeometry(box.toAlignedRect());
    if (box != lastBox_) {
        lastBox_ = box;
        overlayDirty_ = true;
        askForFrames();
        Q_EMIT boxChanged(box);
    }
}

void StageView::showEvent(QShowEvent*) {
    askForFrames();
}

void StageView::hideEvent(QHideEvent*) {
    if (camera_)
        camera_->want(this, {});
    if (screen_)
        screen_->want(this, {});
}

void StageView::repaintAll() {
    update();
    canvas_->update();
}

void StageView::paintEvent(QPaintEvent*) {
    // Only the glow lies outside the box.
    if (!style_.glow)
        return;
    const QRectF box = boxRect();
    if (box.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(style_.radius, std::min(box.width(), box.height()) / 4);
    ui::paintShadow(p, box, radius, ui::alpha(ui::Theme::of(this).colors.lineSelected, 0.45), 22,
                    0);
}

void StageView::paintBox(QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    if (box.isEmpty())
        return;
    const qreal radius = std::min(style_.radius, std::min(box.width(), box.height()) / 4);
    const QColor violet = ui::Theme::of(this).colors.lineSelected;

    StageContent content = content_;
    if (camera_)
        content.cameraFrame = camera_->latest();
    if (screen_)
        content.screenFrame = screen_->latest();
    const qreal dpr = devicePixelRatioF();
    const qreal scale = textScale();
    painter_.paint(p, box, content, dpr, scale, style_.overlayBottom);

    if (guides_)
        paintGuides(p, box, *guides_, vertical_);

    if (overlay_) {
        // The overlay changes rarely; it is drawn once into a layer and laid over each frame.
        const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
        if (overlayDirty_ || overlayLayer_.size() != pixels) {
            overlayLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            overlayLayer_.setDevicePixelRatio(dpr);
            overlayLayer_.fill(Qt::transparent);
            QPainter layer(&overlayLayer_);
            layer.setRenderHint(QPainter::Antialiasing);
            layer.setRenderHint(QPainter::TextAntialiasing);
            paintOverlay(layer, QRectF(QPointF(0, 0), box.size()), *overlay_, scale,
                         style_.overlayBottom);
            overlayDirty_ = false;
        }
        p.drawImage(box.topLeft(), overlayLayer_);
    }

    if (radius > 0) {
        // Round the corners by painting what surrounds the box over them.
        const QColor surround =
            style_.surround.isValid() ? style_.surround : ui::Theme::of(this).colors.background;
        QPainterPath corners;
        corners.addRect(box.adjusted(-1, -1, 1, 1));
        QPainterPath round;
        round.addRoundedRect(box, radius, radius);
        p.fillPath(corners.subtracted(round), surround);
    }
    if (style_.border) {
        p.setPen(QPen(violet, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    }
}

} // namespace zo
