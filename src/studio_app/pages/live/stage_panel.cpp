#include "stage_panel.h"

#include "live_desk.h"
#include "stage_geometry.h"
#include "stage_view.h"

#include "shell/studio_hub.h"
#include "studio/frame_check.h"
#include "studio/studio_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/feedback.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace zo {

using namespace zo::ui;

namespace {

constexpr int kNoticePad = 12;
constexpr int kNoticeIcon = 20;

QColor noticeColor(const livepage::Notice& n, const Tokens& c) {
    if (n.kind == livepage::NoticeKind::frameWarning)
        return c.danger;
    return n.red ? c.danger : c.warning;
}

char16_t noticeIcon(const livepage::Notice& n) {
    switch (n.kind) {
    case livepage::NoticeKind::hold:
        return icon::block;
    case livepage::NoticeKind::error:
        return icon::warning;
    case livepage::NoticeKind::reconnecting:
        return icon::wifi_off;
    case livepage::NoticeKind::frameWarning:
        return icon::gpp_maybe;
    }
    return icon::warning;
}

} // namespace

// ---- NoticeBox ----

NoticeBox::NoticeBox(const livepage::Notice& notice, std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
    , notice_(notice) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (notice.retry && retry) {
        retry_ = new MiniButton(QStringLiteral("Reintentar"), std::move(retry),
                                SButton::Kind::outline, icon::refresh, this);
    }
    setAccessibleName(notice.text);
}

int NoticeBox::heightForWidth(int width) const {
    const int buttonW = retry_ ? retry_->sizeHint().width() + 10 : 0;
    const qreal textW = width - 2 * kNoticePad - kNoticeIcon - 10 - buttonW;
    const qreal textH = wrappedHeight(notice_.text, bodyFont(13.5, 600), std::max(40.0, textW));
    return int(std::ceil(std::max<qreal>(textH, retry_ ? 32 : kNoticeIcon) + 2 * 10));
}

QSize NoticeBox::sizeHint() const {
    return {400, heightForWidth(400)};
}

void NoticeBox::resizeEvent(QResizeEvent*) {
    if (retry_) {
        const QSize hint = retry_->sizeHint();
        retry_->setGeometry(width() - kNoticePad - hint.width(), (height() - hint.height()) / 2,
                            hint.width(), hint.height());
    }
}

void NoticeBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = noticeColor(notice_, Theme::of(this).colors);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(alpha(c, 0.45), 1));
    p.setBrush(alpha(c, 0.14));
    p.drawRoundedRect(r, 12, 12);
    paintIcon(p, QRectF(kNoticePad, (height() - kNoticeIcon) / 2.0, kNoticeIcon, kNoticeIcon),
              noticeIcon(notice_), c, kNoticeIcon);
    const int buttonW = retry_ ? retry_->width() + 10 : 0;
    const qreal x = kNoticePad + kNoticeIcon + 10;
    const QRectF text(x, 10, width() - x - kNoticePad - buttonW, height() - 20);
    const QFont f = bodyFont(13.5, 600);
    const qreal h = wrappedHeight(notice_.text, f, text.width());
    drawWrapped(&p, QRectF(text.left(), (height() - h) / 2, text.width(), h), notice_.text, f,
                Theme::of(this).colors.text);
}

// ---- ToolTile ----

ToolTile::ToolTile(char16_t icon, const QString& label, std::function<void()> action,
                   QWidget* parent)
    : Control(QAccessible::CheckBox, parent)
    , icon_(icon)
    , label_(label)
    , action_(std::move(action)) {
    setInteractive(true);
    setAccessibleName(QString(label).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    setFixedSize(72, 72); // square, two-line labels included
}

void ToolTile::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    update();
    notifyAccessible(QAccessible::StateChanged);
}

void ToolTile::onActivate() {
    if (action_)
        action_();
}

void ToolTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(active_ ? t.colors.lineSelected : t.colors.line, active_ ? 1.4 : 1));
    p.setBrush(active_ ? t.colors.selectionFill
                       : (hovered() ? t.colors.panelSelected : t.colors.panel));
    p.drawRoundedRect(r, 14, 14);
    // A two-line label lifts the icon so that both fit the square.
    const bool twoLines = label_.contains(QLatin1Char('\n'));
    const qreal iconTop = twoLines ? 7 : 10;
    const qreal iconSize = twoLines ? 22 : 24;
    paintIcon(p, QRectF(0, iconTop, width(), iconSize + 2), icon_,
              active_ ? t.colors.onPrimary : t.colors.accent, iconSize);
    const qreal textTop = iconTop + iconSize + 5;
    drawWrapped(&p, QRectF(4, textTop, width() - 8, height() - textTop - 2), label_,
                bodyFont(11.5, 600), active_ ? t.colors.text : t.colors.mutedText, Qt::AlignHCenter,
                2, 1.0);
    paintFocusRing(p, r, 14);
}

// ---- StagePanel ----

StagePanel::StagePanel(LiveDesk& desk, QWidget* parent)
    : QWidget(parent)
    , desk_(&desk) {
    notices_ = new QWidget(this);
    noticeColumn_ = new QVBoxLayout(notices_);
    noticeColumn_->setContentsMargins(0, 0, 0, 0);
    noticeColumn_->setSpacing(8);

    StudioController& studio = desk.studio();
    QPointer<LiveDesk> guard(&desk);
    preview_ = new StagePreview(
        &desk.camera(), &desk.screen(),
        {.orientation =
             [this](bool vertical) {
                 desk_->studio().setOrientation(vertical ? StudioOrientation::vertical
                                                         : StudioOrientation::horizontal);
             },
         .guides =
             [this](bool on) {
                 [](QPointer<LiveDesk> desk, bool on) -> QCoro::Task<> {
                     StudioHub& hub = desk->hub();
                     auto saving = hub.saveSettings(hub.settings().copyWith({.showGuides = on}));
                     const std::optional<QString> error = co_await std::move(saving);
                     if (desk)
                         desk->showOutcome(error);
                 }(desk_, on);
             },
         .fullScreen = [this] { openFullScreen(); },
         .cutUnderstood = [this] { desk_->studio().backToSetup(); }},
        this, kGlow);
    Q_UNUSED(studio);

    toolsColumn_ = new QWidget(this);
    auto* col = new QVBoxLayout(toolsColumn_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    tools_ = {
        new ToolTile(
            icon::crop, QStringLiteral("Recortar"), [this] { desk_->openLook(LookTool::crop); },
            toolsColumn_),
        new ToolTile(
            icon::tune, QStringLiteral("Ajustar"), [this] { desk_->openLook(LookTool::adjust); },
            toolsColumn_),
        new ToolTile(
            icon::photo_filter, QStringLiteral("Filtros"),
            [this] { desk_->openLook(LookTool::filters); }, toolsColumn_),
        new ToolTile(
            icon::flip, QStringLiteral("Espejo"), [this] { desk_->studio().toggleMirror(); },
            toolsColumn_),
        new ToolTile(
            icon::smartphone, QStringLiteral("Vista del\ncomprador"),
            [this] { desk_->studio().toggleViewerPreview(); }, toolsColumn_),
    };
    for (ToolTile* t : tools_)
        col->addWidget(t);
    toolsColumn_->adjustSize();
    sync();
}

QList<NoticeBox*> StagePanel::notices() const {
    return notices_->findChildren<NoticeBox*>(Qt::FindDirectChildrenOnly);
}

ToolTile* StagePanel::tool(const QString& label) const {
    for (ToolTile* t : tools_) {
        if (t->label() == label)
            return t;
    }
    return nullptr;
}

StageState StagePanel::stageState() const {
    const StudioController& s = desk_->studio();
    const StudioHub& hub = desk_->hub();
    StageState st;
    st.content.scene = s.scene();
    st.content.camera = stage::cameraState(s.opening(), s.cameraTrack() != nullptr, s.cameraOn());
    st.content.mirror = s.mirrorPreview();
    st.content.look = s.look();
    st.content.screenShared = s.screenTrack() != nullptr;
    st.content.product = livepage::stageProduct(desk_->view(), desk_->catalog());
    st.content.pauseMessage = s.pauseMessage();
    st.vertical = s.orientation() == StudioOrientation::vertical;
    st.onAir = s.phase() == StudioPhase::onAir;
    st.onAirFor = s.onAirFor();
    st.viewers = s.liveState() ? s.liveState()->viewerCount : 0;
    st.showGuides = hub.settings().showGuides;
    st.safeZone = hub.settings().safeZone;
    st.viewerPreview = s.viewerPreview();
    st.overlay.storeName = hub.storeName();
    st.overlay.viewers = st.viewers;
    st.overlay.onAir = st.onAir;
    st.overlay.bubbles = overlay::bubbles(st.onAir, s.chat(), hub.storeName());
    st.overlay.product = livepage::overlayProduct(desk_->view());
    st.cut = s.phase() == StudioPhase::cut;
    st.cutForSexual = s.cutForSexual();
    return st;
}

void StagePanel::sync() {
    const QList<livepage::Notice> now = livepage::notices(desk_->view());
    if (now != shownNotices_) {
        shownNotices_ = now;
        for (NoticeBox* box : notices())
            delete box;
        for (const livepage::Notice& n : now)
            noticeColumn_->addWidget(new NoticeBox(
                n, [this] { desk_->studio().openDevices(); }, notices_));
        place();
    }
    const StageState state = stageState();
    preview_->setState(state);
    if (full_)
        full_->setState(state);
    const livepage::Tools t = livepage::tools(desk_->view());
    tools_[0]->setActive(t.crop);
    tools_[1]->setActive(t.adjust);
    tools_[2]->setActive(t.filters);
    tools_[3]->setActive(t.mirror);
    tools_[4]->setActive(t.viewer);
    place();
}

void StagePanel::openFullScreen() {
    if (full_)
        return;
    full_ = new FullScreenStage(&desk_->camera(), &desk_->screen(), window());
    full_->setState(stageState());
}

void StagePanel::resizeEvent(QResizeEvent*) {
    place();
}

void StagePanel::place() {
    const QRect area = rect().adjusted(24, 16, -24, -16);
    int top = area.top();
    if (!shownNotices_.isEmpty()) {
        const int h = notices_->layout()->heightForWidth(area.width());
        notices_->setGeometry(area.left(), top, area.width(), h);
        notices_->show();
        top += h + 12;
    } else {
        notices_->hide();
    }
    const QSize toolsSize = toolsColumn_->sizeHint();
    // The preview stays centred: the tools' room is kept on both sides.
    const int side = toolsSize.width() + kToolGap;
    const QSizeF space(std::max(0, area.width() - 2 * side - 2 * kGlow),
                       std::max(0, area.bottom() - top - 2 * kGlow));
    const bool vertical = desk_->studio().orientation() == StudioOrientation::vertical;
    const QSizeF box = stage::previewBoxSize(space, vertical);
    const QRectF boxRect(area.left() + (area.width() - box.width()) / 2.0,
                         top + kGlow + (space.height() - box.height()) / 2.0, box.width(),
                         box.height());
    preview_->setGeometry(boxRect.adjusted(-kGlow, -kGlow, kGlow, kGlow).toAlignedRect());
    toolsColumn_->setGeometry(int(boxRect.right()) + kToolGap, int(boxRect.top()),
                              toolsSize.width(), toolsSize.height());
}

} // namespace zo
