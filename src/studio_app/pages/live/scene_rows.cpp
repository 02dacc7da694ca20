// The scenes panel's two kinds of rows: the scene cards with their live thumbnails and the
// source rows with their handle, eye and menu.
#include "scenes_panel.h"

#include "live_desk.h"
#include "live_page_model.h"
#include "live_texts.h"
#include "scene_order.h"
#include "stage_painter.h"

#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/layout.h"
#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace zo {

using namespace zo::ui;

// ---- SceneCard ----

SceneCard::SceneCard(LiveDesk& desk, QString key, std::function<void(QMenu*)> fillMenu,
                     QWidget* parent)
    : Control(QAccessible::RadioButton, parent)
    , m_desk(&desk)
    , m_key(std::move(key))
    , m_fillMenu(std::move(fillMenu)) {
    setInteractive(true);
    setAccessibleName(Scenes::title(m_key));
    // The height is the 50 px thumbnail plus the 8 px above and below it that paintEvent leaves.
    setFixedHeight(66);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_more = new IconButton(
        icon::more_vert, QObject::tr("Más"),
        [this] { menu()->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); },
        {.size = 28, .outlined = false}, this);
    const auto repaint = [this] { update(); };
    // Only scenes whose thumbnail draws a feed subscribe to it, so each new frame repaints just
    // those cards. The wanted size is the 74 x 50 thumbnail in device pixels, 148 x 100 at a ratio
    // of 2, and is asked for once, here.
    if (m_key == Scene::camera || m_key == Scene::cameraProduct) {
        connect(&desk.camera(), &FrameFeed::frameArrived, this, repaint);
        desk.camera().want(this, QSize(74, 50) * devicePixelRatioF());
    }
    if (m_key == Scene::screen) {
        connect(&desk.screen(), &FrameFeed::frameArrived, this, repaint);
        desk.screen().want(this, QSize(74, 50) * devicePixelRatioF());
    }
}

// The panel calls this for each card on every sync, so equal values return early and screen
// readers hear of a state change only when the line or the current mark really differs.
void SceneCard::setState(const QString& subtitle, bool current) {
    if (subtitle == m_subtitle && current == m_current)
        return;
    m_subtitle = subtitle;
    m_current = current;
    update();
    notifyAccessible(QAccessible::StateChanged);
}

// Builds a new menu on each call, so its entries follow the state at that moment. The menu deletes
// itself when closed; one that is never shown lives on as a child of the card.
QMenu* SceneCard::menu() const {
    auto* m = new QMenu(const_cast<SceneCard*>(this));
    m->setAttribute(Qt::WA_DeleteOnClose);
    if (m_fillMenu)
        m_fillMenu(m);
    return m;
}

void SceneCard::onActivate() {
    m_desk->chooseScene(m_key);
}

// Draws what the scene would show, in small: the key picks the branch, and the two lambdas let the
// combined scene reuse the camera and product drawing on half the box each.
void SceneCard::paintThumb(QPainter& p, const QRectF& r) {
    const Theme& t = theme();
    const StudioController& studio = m_desk->studio();
    QPainterPath clip;
    clip.addRoundedRect(r, 8, 8);
    p.save();
    // The rounded clip holds for everything drawn below, until the restore at the end gives the
    // caller its painter state back.
    p.setClipPath(clip);
    p.fillRect(r, QColor::fromRgba(picture::backdrop));
    const qreal dpr = devicePixelRatioF();
    const auto camera = [&](const QRectF& box) {
        const QImage frame = m_desk->camera().latest();
        // A frame can remain in the feed after the camera is switched off, so the track and the
        // switch are checked as well before it is drawn; otherwise the icon stands in.
        if (!studio.cameraTrack() || !studio.cameraOn() || frame.isNull()) {
            paintIcon(p, box, icon::videocam, t.colors.faintText, 20);
            return;
        }
        stage::FrameRequest request;
        // The frame is prepared in device pixels, rounded up so it never falls short of the box.
        // Half a thumbnail at a ratio of 1.25 is 46.25 x 62.5 and becomes 47 x 63.
        request.box = QSize(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
        request.mirror = studio.mirrorPreview();
        request.applyLook = false;
        stage::PreparedFrame prepared = m_camera.get(frame, request);
        // The painter works in logical units, so the target rectangle is divided by the ratio that
        // the box was multiplied by.
        prepared.target = QRectF(prepared.target.topLeft() / dpr, prepared.target.size() / dpr);
        drawPrepared(p, box, prepared);
    };
    const auto product = [&](const QRectF& box) {
        const std::optional<StageProduct> shown =
            livepage::stageProduct(m_desk->view(), m_desk->catalog());
        // No product, a product without an image address and an image that is not available all
        // end as a null image, which draws the placeholder.
        const QImage image = shown && !shown->imageUrl.isEmpty()
                                 ? cachedImage(this, QUrl(shown->imageUrl))
                                 : QImage();
        if (image.isNull()) {
            p.fillRect(box, QColor::fromRgba(picture::placeholder));
            paintIcon(p, box, icon::inventory_2, QColor::fromRgba(picture::placeholderIcon), 18);
        } else {
            p.fillRect(box, Qt::white);
            paintImage(p, box, image, 0, true);
        }
    };
    if (m_key == Scene::camera) {
        camera(r);
    } else if (m_key == Scene::product) {
        product(r);
    } else if (m_key == Scene::cameraProduct) {
        // The camera takes the left half and the product the right. With the box at x 8 and 74
        // wide, the halves start at 8 and 45 and are 37 wide.
        camera(QRectF(r.left(), r.top(), r.width() / 2, r.height()));
        product(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
    } else if (m_key == Scene::screen) {
        const QImage frame = m_desk->screen().latest();
        if (!studio.screenTrack() || frame.isNull()) {
            paintIcon(p, r, icon::monitor, t.colors.faintText, 20);
        } else {
            stage::FrameRequest request;
            request.box = QSize(int(std::ceil(r.width() * dpr)), int(std::ceil(r.height() * dpr)));
            request.applyLook = false;
            // Unlike the camera, the screen is not asked to cover the box, so the black fill below
            // shows wherever the frame leaves room.
            request.cover = false;
            p.fillRect(r, Qt::black);
            stage::PreparedFrame prepared = m_screen.get(frame, request);
            prepared.target = QRectF(prepared.target.topLeft() / dpr, prepared.target.size() / dpr);
            drawPrepared(p, r, prepared);
        }
    } else if (m_key == Scene::pause) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor::fromRgba(picture::pauseTop));
        g.setColorAt(1, QColor::fromRgba(picture::pauseBottom));
        p.fillRect(r, g);
        paintIcon(p, r, icon::pause_circle, Qt::white, 24);
    } else {
        // A key that matches no known scene still gets a picture instead of an empty backdrop.
        paintIcon(p, r, icon::help, t.colors.faintText, 20);
    }
    p.restore();
}

void SceneCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Theme& t = theme();
    // The half pixel inset puts a one pixel border on pixel centres, so it stays sharp and is not
    // cut off at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    CardStyle style = t.card({}, {}, m_current);
    if (!m_current && hovered())
        style.fill = t.colors.panelSelected;
    style.radius = 12;
    style.paint(p, card);
    const QRectF thumb(8, 8, 74, 50);
    paintThumb(p, thumb);
    const qreal x = thumb.right() + 12;
    // The 40 px kept free on the right hold the 28 px button, its 8 px margin and a 4 px gap. At
    // the hinted width of 280 the text starts at 94 and gets 146.
    const qreal w = width() - x - 40;
    drawLine(p, QRectF(x, 13, w, 20), Scenes::title(m_key), bodyFont(14, 700), t.colors.text);
    drawLine(p, QRectF(x, 34, w, 18), m_subtitle, bodyFont(12.5), t.colors.mutedText);
    // The card has no layout, so the button is placed here, where the width is known. Moving it to
    // the place it already has does nothing, so repeated paints don't trigger one another.
    m_more->move(width() - 8 - m_more->width(), (height() - m_more->height()) / 2);
    paintFocusRing(p, card, 12);
}

// ---- SourceRow ----

SourceRow::SourceRow(QString key, char16_t icon, std::function<void()> flip,
                     std::function<void(QMenu*)> fillMenu, std::function<void(int)> move,
                     QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_icon(icon)
    , m_fillMenu(std::move(fillMenu))
    , m_move(std::move(move)) {
    setFixedHeight(46);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 6, 0);
    row->setSpacing(6);
    // The handle: drag it up or down, or Alt+Up / Alt+Down while it has the focus.
    m_handle = new IconButton(
        icon::drag_indicator, QObject::tr("Mover"), [] {}, {.size = 26, .outlined = false}, this);
    m_handle->setCursor(Qt::SizeVerCursor);
    m_handle->installEventFilter(this);
    row->addWidget(m_handle);
    row->addSpacing(34); // the source's icon is painted here
    row->addStretch(1);
    m_eye = new IconButton(icon::visibility, QObject::tr("Ocultar"), std::move(flip),
                           {.size = 30, .outlined = false}, this);
    row->addWidget(m_eye);
    m_more = new IconButton(
        icon::more_vert, QObject::tr("Más"),
        [this] { menu()->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); },
        {.size = 30, .outlined = false}, this);
    row->addWidget(m_more);
    // The key serves as the accessible name only until the first setState brings the displayed
    // one.
    setAccessibleName(m_key);
}

void SourceRow::setState(const State& state) {
    m_state = state;
    setAccessibleName(state.name);
    // The eye shows the present state while its tip, set below, names what a click would do: a
    // visible source has the open eye and the tip to hide it.
    m_eye->setIcon(state.visible ? icon::visibility : icon::visibility_off,
                   state.visible ? Ink(&Tokens::mutedText) : Ink(&Tokens::faintText));
    m_eye->setTip(state.visible ? QObject::tr("Ocultar") : QObject::tr("Mostrar"));
    update();
}

QMenu* SourceRow::menu() const {
    auto* m = new QMenu(const_cast<SourceRow*>(this));
    m->setAttribute(Qt::WA_DeleteOnClose);
    if (m_fillMenu)
        m_fillMenu(m);
    return m;
}

bool SourceRow::eventFilter(QObject* o, QEvent* e) {
    // Without a move callback the handle's events go on untouched, as for a plain button.
    if (o != m_handle || !m_move)
        return QWidget::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        // The position is global because the handle itself can change place within the panel
        // during a drag, which would shift local coordinates.
        m_dragStartY = int(static_cast<QMouseEvent*>(e)->globalPosition().y());
        return true;
    case QEvent::MouseMove:
        if (m_dragStartY >= 0) {
            // One place per row height dragged.
            const int dy = int(static_cast<QMouseEvent*>(e)->globalPosition().y()) - m_dragStartY;
            // Each move event gives at most one step. At the fixed height of 46, a start of 300
            // and a pointer at 350 give 50, so the step is 1 and the start becomes 346.
            if (std::abs(dy) >= height()) {
                m_dragStartY += dy > 0 ? height() : -height();
                m_move(dy > 0 ? 1 : -1);
            }
        }
        return true;
    case QEvent::MouseButtonRelease:
        // Back to -1, the mark for no drag, so later moves without a press are swallowed but give
        // no step.
        m_dragStartY = -1;
        return true;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // Only Alt with an arrow is consumed; other keys go on to the button, so keyboard
        // navigation keeps working.
        if (k->modifiers() & Qt::AltModifier) {
            if (k->key() == Qt::Key_Up) {
                m_move(-1);
                return true;
            }
            if (k->key() == Qt::Key_Down) {
                m_move(1);
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(o, e);
}

void SourceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = Theme::of(this);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.colors.line, 1));
    p.setBrush(t.colors.inset);
    p.drawRoundedRect(card, 10, 10);
    const qreal iconX = m_handle->geometry().right() + 8;
    // The badge is centred in the row: (46 - 28) / 2 leaves 9 px above and below it.
    const QRectF badge(iconX, (height() - 28) / 2.0, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(t.colors.accent, m_state.visible ? 0.16 : 0.08));
    p.drawRoundedRect(badge, 8, 8);
    paintIcon(p, badge, m_icon, m_state.visible ? t.colors.accent : t.colors.faintText, 17);
    const qreal x = badge.right() + 10;
    // The name gets what is left between the badge and the eye, less a 6 px gap, so a long one
    // can't be laid out beneath the buttons.
    drawLine(p, QRectF(x, 0, m_eye->geometry().left() - x - 6, height()), m_state.name,
             bodyFont(13.5, 600), m_state.visible ? t.colors.text : t.colors.faintText);
}

// ---- ScenesPanel ----

} // namespace zo
