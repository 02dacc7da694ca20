/*
 * Puts a StageView on screen in two settings, inside a page and over a whole window, and lays
 * badges and controls on top of it. Both widgets take a full StageState, hand its parts to their
 * children and then run place(), which positions the children from the box the view reports. The
 * view therefore needs its geometry before place() reads that box. The page widget also runs
 * place() on the view's boxChanged signal, while the full-screen one follows its window's size
 * through an event filter.
 */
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
    m_view = new StageView(camera, screen, style, this);
    m_live = new ui::LiveBadge({}, this);
    m_viewers = new ui::ViewersBadge(0, 1, this);
    m_bar = new StageControlBar({actions.orientation, actions.guides, actions.fullScreen}, this);
    m_cut = new CutNoticeView(actions.cutUnderstood, this);
    m_cut->hide();
    connect(m_view, &StageView::boxChanged, this, [this] { place(); });
    // Applies the default state through the normal path, so the children agree with m_state before
    // the page sends its first one.
    setState(m_state);
}

QRectF StagePreview::boxRect() const {
    return m_view->boxRect().translated(m_view->pos());
}

void StagePreview::setState(const StageState& s) {
    m_state = s;
    m_view->setVertical(s.vertical);
    m_view->setContent(s.content);
    // An empty optional hides the guides; the safe zone's name alone would not say whether they
    // are on.
    m_view->setGuides(s.showGuides ? std::optional<QString>(s.safeZone) : std::nullopt);
    m_view->setOverlay(s.viewerPreview ? std::optional<OverlayContent>(s.overlay) : std::nullopt);
    m_live->setState(s.onAir, s.onAirFor);
    m_viewers->setCount(s.viewers);
    m_bar->setState(s.vertical, s.onAir, s.showGuides);
    m_cut->setForSexual(s.cutForSexual);
    m_cut->setVisible(s.cut);
    place();
}

void StagePreview::resizeEvent(QResizeEvent*) {
    m_view->setGeometry(rect());
    place();
}

void StagePreview::place() {
    const QRectF box = boxRect();
    const QSize liveHint = m_live->sizeHint();
    m_live->setGeometry(QRect((box.topLeft() + QPointF(14, 14)).toPoint(), liveHint));
    const QSize viewersHint = m_viewers->sizeHint();
    m_viewers->setGeometry(QRect(
        (QPointF(box.right() - 14 - viewersHint.width(), box.top() + 14)).toPoint(), viewersHint));
    // The bar keeps 12 pixels from the left, right and bottom edges of the box: a box 300 wide
    // gives a bar of 276, whose height then follows from that width.
    const int barWidth = int(box.width() - 24);
    const int barHeight = m_bar->heightForWidth(barWidth);
    m_bar->setGeometry(
        QRectF(box.left() + 12, box.bottom() - 12 - barHeight, barWidth, barHeight).toRect());
    m_cut->setGeometry(box.toRect());
    // The notice covers the whole box, so it has to lie above the badges and the bar.
    m_cut->raise();
}

FullScreenStage::FullScreenStage(FrameFeed* camera, FrameFeed* screen, QWidget* window)
    : QWidget(window) {
    // Closing by Esc or by the button deletes the widget, so a plain pointer to it must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    StageView::Style style;
    style.radius = 0;
    style.border = false;
    style.glow = false;
    style.margin = 0;
    style.surround = Qt::black;
    m_view = new StageView(camera, screen, style, this);
    m_live = new ui::LiveBadge({.scale = 1.2}, this);
    m_viewers = new ui::ViewersBadge(0, 1.2, this);
    m_exit = glassButton(
        {}, ui::icon::fullscreen_exit, 0, exitTip, [this] { close(); }, this);
    // A child widget outside a layout does not follow its parent's size; the filter lets
    // eventFilter() do it.
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
    show();
    // Without the focus, Esc would not reach keyPressEvent().
    setFocus();
}

void FullScreenStage::setState(const StageState& s) {
    m_view->setVertical(s.vertical);
    m_view->setContent(s.content);
    m_view->setOverlay(s.viewerPreview ? std::optional<OverlayContent>(s.overlay) : std::nullopt);
    m_live->setState(s.onAir, s.onAirFor);
    m_viewers->setCount(s.viewers);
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
    m_view->setGeometry(rect().adjusted(24, 24, -24, -24));
    place();
}

bool FullScreenStage::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(o, e);
}

void FullScreenStage::place() {
    const QRectF box = m_view->boxRect().translated(m_view->pos());
    const QSize liveHint = m_live->sizeHint();
    // The 14 pixel inset grows with the badges: 14 * 1.2 is 16.8, so a box starting at 24 puts the
    // badge at 40.
    m_live->setGeometry(int(box.left() + 14 * 1.2), int(box.top() + 14 * 1.2), liveHint.width(),
                        liveHint.height());
    const QSize viewersHint = m_viewers->sizeHint();
    m_viewers->setGeometry(int(box.right() - 14 * 1.2 - viewersHint.width()),
                           int(box.top() + 14 * 1.2), viewersHint.width(), viewersHint.height());
    const QSize exitHint = m_exit->sizeHint();
    // Placed from the window's corner and not from the box, so it stays put whatever the stage's
    // shape.
    m_exit->setGeometry(width() - 20 - exitHint.width(), 20, exitHint.width(), exitHint.height());
    m_exit->raise();
}

} // namespace zo
