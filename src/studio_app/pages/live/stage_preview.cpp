#include "stage_preview.h"

#include "stage_controls.h"
#include "stage_view.h"

#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/theme/icons.h"

#include <QKeyEvent>
#include <QPainter>

namespace zo {

namespace {

// The overlay keeps its lowest lines above the control bar.
constexpr qreal kBarRoom = 12 + 34 + 8;

} // namespace

StagePreview::StagePreview(FrameFeed* camera, FrameFeed* screen, Actions actions, QWidget* parent,
                           qreal glowRoom)
    : QWidget(parent) {
    StageView::Style style;
    style.margin = glowRoom;
    style.overlayBottom = kBarRoom;
    view_ = new StageView(camera, screen, style, this);
    live_ = new ui::LiveBadge({}, this);
    viewers_ = new ui::ViewersBadge(0, 1, this);
    bar_ = new StageControlBar({actions.orientation, actions.guides, actions.fullScreen}, this);
    cut_ = new CutNoticeView(actions.cutUnderstood, this);
    cut_->hide();
    connect(view_, &StageView::boxChanged, this, [this] { place(); });
    setState(state_);
}

QRectF StagePreview::boxRect() const {
    return view_->boxRect().translated(view_->pos());
}

void StagePreview::setState(const StageState& s) {
    state_ = s;
    view_->setVertical(s.vertical);
    view_->setContent(s.content);
    view_->setGuides(s.showGuides ? std::optional<QString>(s.safeZone) : std::nullopt);
    view_->setOverlay(s.viewerPreview ? std::optional<OverlayContent>(s.overlay) : std::nullopt);
    live_->setState(s.onAir, s.onAirFor);
    viewers_->setCount(s.viewers);
    bar_->setState(s.vertical, s.onAir, s.showGuides);
    cut_->setForSexual(s.cutForSexual);
    cut_->setVisible(s.cut);
    place();
}

void StagePreview::resizeEvent(QResizeEvent*) {
    view_->setGeometry(rect());
    place();
}

void StagePreview::place() {
    const QRectF box = boxRect();
    const QSize liveHint = live_->sizeHint();
    live_->setGeometry(QRect((box.topLeft() + QPointF(14, 14)).toPoint(), liveHint));
    const QSize viewersHint = viewers_->sizeHint();
    viewers_->setGeometry(QRect(
        (QPointF(box.right() - 14 - viewersHint.width(), box.top() + 14)).toPoint(), viewersHint));
    const int barWidth = int(box.width() - 24);
    const int barHeight = bar_->heightForWidth(barWidth);
    bar_->setGeometry(
        QRectF(box.left() + 12, box.bottom() - 12 - barHeight, barWidth, barHeight).toRect());
    cut_->setGeometry(box.toRect());
    cut_->raise();
}

FullScreenStage::FullScreenStage(FrameFeed* camera, FrameFeed* screen, QWidget* window)
    : QWidget(window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    StageView::Style style;
    style.radius = 0;
    style.border = false;
    style.glow = false;
    style.margin = 0;
    style.surround = Qt::black;
    view_ = new StageView(camera, screen, style, this);
    live_ = new ui::LiveBadge({.scale = 1.2}, this);
    viewers_ = new ui::ViewersBadge(0, 1.2, this);
    exit_ = glassButton(
        {}, ui::icon::fullscreen_exit, 0, exitTip, [this] { close(); }, this);
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
    show();
    setFocus();
}

void FullScreenStage::setState(const StageState& s) {
    view_->setVertical(s.vertical);
    view_->setContent(s.content);
    view_->setOverlay(s.viewerPreview ? std::optional<OverlayContent>(s.overlay) : std::nullopt);
    live_->setState(s.onAir, s.onAirFor);
    viewers_->setCount(s.viewers);
    place();
}

void FullScreenStage::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FullScreenStage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

void FullScreenStage::resizeEvent(QResizeEvent*) {
    view_->setGeometry(rect().adjusted(24, 24, -24, -24));
    place();
}

bool FullScreenStage::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(o, e);
}

void FullScreenStage::place() {
    const QRectF box = view_->boxRect().translated(view_->pos());
    const QSize liveHint = live_->sizeHint();
    live_->setGeometry(int(box.left() + 14 * 1.2), int(box.top() + 14 * 1.2), liveHint.width(),
                       liveHint.height());
    const QSize viewersHint = viewers_->sizeHint();
    viewers_->setGeometry(int(box.right() - 14 * 1.2 - viewersHint.width()),
                          int(box.top() + 14 * 1.2), viewersHint.width(), viewersHint.height());
    const QSize exitHint = exit_->sizeHint();
    exit_->setGeometry(width() - 20 - exitHint.width(), 20, exitHint.width(), exitHint.height());
    exit_->raise();
}

} // namespace zo
