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
    , desk_(&desk)
    , key_(std::move(key))
    , fillMenu_(std::move(fillMenu)) {
    setInteractive(true);
    setAccessibleName(Scenes::title(key_));
    setFixedHeight(66);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    more_ = new IconButton(
        icon::more_vert, QStringLiteral("Más"),
        [this] { menu()->popup(more_->mapToGlobal(QPoint(0, more_->height()))); },
        {.size = 28, .outlined = false}, this);
    const auto repaint = [this] { update(); };
    if (key_ == Scene::camera || key_ == Scene::cameraProduct) {
        connect(&desk.camera(), &FrameFeed::frameArrived, this, repaint);
        desk.camera().want(this, QSize(74, 50) * devicePixelRatioF());
    }
    if (key_ == Scene::screen) {
        connect(&desk.screen(), &FrameFeed::frameArrived, this, repaint);
        desk.screen().want(this, QSize(74, 50) * devicePixelRatioF());
    }
}

void SceneCard::setState(const QString& subtitle, bool current) {
    if (subtitle == subtitle_ && current == current_)
        return;
    subtitle_ = subtitle;
    current_ = current;
    update();
    notifyAccessible(QAccessible::StateChanged);
}

QMenu* SceneCard::menu() const {
    auto* m = new QMenu(const_cast<SceneCard*>(this));
    m->setAttribute(Qt::WA_DeleteOnClose);
    if (fillMenu_)
        fillMenu_(m);
    return m;
}

void SceneCard::onActivate() {
    desk_->chooseScene(key_);
}

void SceneCard::paintThumb(QPainter& p, const QRectF& r) {
    const Theme& t = theme();
    const StudioController& studio = desk_->studio();
    QPainterPath clip;
    clip.addRoundedRect(r, 8, 8);
    p.save();
    p.setClipPath(clip);
    p.fillRect(r, QColor::fromRgba(picture::backdrop));
    const qreal dpr = devicePixelRatioF();
    const auto camera = [&](const QRectF& box) {
        const QImage frame = desk_->camera().latest();
        if (!studio.cameraTrack() || !studio.cameraOn() || frame.isNull()) {
            paintIcon(p, box, icon::videocam, t.colors.faintText, 20);
            return;
        }
        stage::FrameRequest request;
        request.box = QSize(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
        request.mirror = studio.mirrorPreview();
        request.applyLook = false;
        stage::PreparedFrame prepared = camera_.get(frame, request);
        prepared.target = QRectF(prepared.target.topLeft() / dpr, prepared.target.size() / dpr);
        drawPrepared(p, box, prepared);
    };
    const auto product = [&](const QRectF& box) {
        const std::optional<StageProduct> shown =
            livepage::stageProduct(desk_->view(), desk_->catalog());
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
    if (key_ == Scene::camera) {
        camera(r);
    } else if (key_ == Scene::product) {
        product(r);
    } else if (key_ == Scene::cameraProduct) {
        camera(QRectF(r.left(), r.top(), r.width() / 2, r.height()));
        product(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
    } else if (key_ == Scene::screen) {
        const QImage frame = desk_->screen().latest();
        if (!studio.screenTrack() || frame.isNull()) {
            paintIcon(p, r, icon::monitor, t.colors.faintText, 20);
        } else {
            stage::FrameRequest request;
            request.box = QSize(int(std::ceil(r.width() * dpr)), int(std::ceil(r.height() * dpr)));
            request.applyLook = false;
            request.cover = false;
            p.fillRect(r, Qt::black);
            stage::PreparedFrame prepared = screen_.get(frame, request);
            prepared.target = QRectF(prepared.target.topLeft() / dpr, prepared.target.size() / dpr);
            drawPrepared(p, r, prepared);
        }
    } else if (key_ == Scene::pause) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor::fromRgba(picture::pauseTop));
        g.setColorAt(1, QColor::fromRgba(picture::pauseBottom));
        p.fillRect(r, g);
        paintIcon(p, r, icon::pause_circle, Qt::white, 24);
    } else {
        paintIcon(p, r, icon::help, t.colors.faintText, 20);
    }
    p.restore();
}

void SceneCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Theme& t = theme();
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    CardStyle style = t.card({}, {}, current_);
    if (!current_ && hovered())
        style.fill = t.colors.panelSelected;
    style.radius = 12;
    style.paint(p, card);
    const QRectF thumb(8, 8, 74, 50);
    paintThumb(p, thumb);
    const qreal x = thumb.right() + 12;
    const qreal w = width() - x - 40;
    drawLine(p, QRectF(x, 13, w, 20), Scenes::title(key_), bodyFont(14, 700), t.colors.text);
    drawLine(p, QRectF(x, 34, w, 18), subtitle_, bodyFont(12.5), t.colors.mutedText);
    more_->move(width() - 8 - more_->width(), (height() - more_->height()) / 2);
    paintFocusRing(p, card, 12);
}

// ---- SourceRow ----

SourceRow::SourceRow(QString key, char16_t icon, std::function<void()> flip,
                     std::function<void(QMenu*)> fillMenu, std::function<void(int)> move,
                     QWidget* parent)
    : QWidget(parent)
    , key_(std::move(key))
    , icon_(icon)
    , fillMenu_(std::move(fillMenu))
    , move_(std::move(move)) {
    setFixedHeight(46);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 6, 0);
    row->setSpacing(6);
    // The handle: drag it up or down, or Alt+Up / Alt+Down while it has the focus.
    handle_ = new IconButton(
        icon::drag_indicator, QStringLiteral("Mover"), [] {}, {.size = 26, .outlined = false},
        this);
    handle_->setCursor(Qt::SizeVerCursor);
    handle_->installEventFilter(this);
    row->addWidget(handle_);
    row->addSpacing(34); // the source's icon is painted here
    row->addStretch(1);
    eye_ = new IconButton(icon::visibility, QStringLiteral("Ocultar"), std::move(flip),
                          {.size = 30, .outlined = false}, this);
    row->addWidget(eye_);
    more_ = new IconButton(
        icon::more_vert, QStringLiteral("Más"),
        [this] { menu()->popup(more_->mapToGlobal(QPoint(0, more_->height()))); },
        {.size = 30, .outlined = false}, this);
    row->addWidget(more_);
    setAccessibleName(key_);
}

void SourceRow::setState(const State& state) {
    state_ = state;
    setAccessibleName(state.name);
    eye_->setIcon(state.visible ? icon::visibility : icon::visibility_off,
                  state.visible ? Ink(&Tokens::mutedText) : Ink(&Tokens::faintText));
    eye_->setTip(state.visible ? QStringLiteral("Ocultar") : QStringLiteral("Mostrar"));
    update();
}

QMenu* SourceRow::menu() const {
    auto* m = new QMenu(const_cast<SourceRow*>(this));
    m->setAttribute(Qt::WA_DeleteOnClose);
    if (fillMenu_)
        fillMenu_(m);
    return m;
}

bool SourceRow::eventFilter(QObject* o, QEvent* e) {
    if (o != handle_ || !move_)
        return QWidget::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        dragStartY_ = int(static_cast<QMouseEvent*>(e)->globalPosition().y());
        return true;
    case QEvent::MouseMove:
        if (dragStartY_ >= 0) {
            // One place per row height dragged.
            const int dy = int(static_cast<QMouseEvent*>(e)->globalPosition().y()) - dragStartY_;
            if (std::abs(dy) >= height()) {
                dragStartY_ += dy > 0 ? height() : -height();
                move_(dy > 0 ? 1 : -1);
            }
        }
        return true;
    case QEvent::MouseButtonRelease:
        dragStartY_ = -1;
        return true;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & Qt::AltModifier) {
            if (k->key() == Qt::Key_Up) {
                move_(-1);
                return true;
            }
            if (k->key() == Qt::Key_Down) {
                move_(1);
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
    const qreal iconX = handle_->geometry().right() + 8;
    const QRectF badge(iconX, (height() - 28) / 2.0, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(t.colors.accent, state_.visible ? 0.16 : 0.08));
    p.drawRoundedRect(badge, 8, 8);
    paintIcon(p, badge, icon_, state_.visible ? t.colors.accent : t.colors.faintText, 17);
    const qreal x = badge.right() + 10;
    drawLine(p, QRectF(x, 0, eye_->geometry().left() - x - 6, height()), state_.name,
             bodyFont(13.5, 600), state_.visible ? t.colors.text : t.colors.faintText);
}

// ---- ScenesPanel ----

} // namespace zo
