/*
 * Shows the preview with the notices above it and a column of tool tiles beside it, and keeps them
 * in step with the desk. Clicks go out to the desk and its studio controller. What is shown comes
 * back through StagePanel::sync, which reads the desk's state afresh and hands it to the notices,
 * the preview, an open full-screen stage and the tiles. The tiles therefore hold no truth of their
 * own. StagePanel::place sets the geometry by hand, and runs after a resize as well as after a
 * sync.
 */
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

// The measuring and the painting of a notice both use these two, so that the height asked for
// matches the text as drawn.
constexpr int kNoticePad = 12;
constexpr int kNoticeIcon = 20;

QColor noticeColor(const livepage::Notice& n, const Tokens& c) {
    // A frame warning takes the danger colour whatever its `red` flag says; for the other kinds
    // the flag decides.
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
    , m_notice(notice) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The button needs both a notice that offers a retry and something to call. The other methods
    // test m_retry and leave no room for it when it is null.
    if (notice.retry && retry) {
        m_retry = new MiniButton(QObject::tr("Reintentar"), std::move(retry),
                                 SButton::Kind::outline, icon::refresh, this);
    }
    setAccessibleName(notice.text);
}

// Mirrors the layout in paintEvent, and the two must change together. At a width of 400 without a
// button the text gets 400 - 24 - 20 - 10 = 346. A single line then gives a height of 40, set by
// the icon, or 52 with a button, as long as the line is no taller than those.
int NoticeBox::heightForWidth(int width) const {
    const int buttonW = m_retry ? m_retry->sizeHint().width() + 10 : 0;
    const qreal textW = width - 2 * kNoticePad - kNoticeIcon - 10 - buttonW;
    const qreal textH = wrappedHeight(m_notice.text, bodyFont(13.5, 600), std::max(40.0, textW));
    return int(std::ceil(std::max<qreal>(textH, m_retry ? 32 : kNoticeIcon) + 2 * 10));
}

QSize NoticeBox::sizeHint() const {
    return {400, heightForWidth(400)};
}

void NoticeBox::resizeEvent(QResizeEvent*) {
    if (m_retry) {
        const QSize hint = m_retry->sizeHint();
        // The button keeps its hinted size at the right edge, so its width in paintEvent is the
        // one heightForWidth reckoned with.
        m_retry->setGeometry(width() - kNoticePad - hint.width(), (height() - hint.height()) / 2,
                             hint.width(), hint.height());
    }
}

void NoticeBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = noticeColor(m_notice, Theme::of(this).colors);
    // Moved in by half a pixel so that the outline, 1 wide, falls on whole pixels and is not cut
    // at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(alpha(c, 0.45), 1));
    p.setBrush(alpha(c, 0.14));
    p.drawRoundedRect(r, 12, 12);
    paintIcon(p, QRectF(kNoticePad, (height() - kNoticeIcon) / 2.0, kNoticeIcon, kNoticeIcon),
              noticeIcon(m_notice), c, kNoticeIcon);
    const int buttonW = m_retry ? m_retry->width() + 10 : 0;
    const qreal x = kNoticePad + kNoticeIcon + 10;
    const QRectF text(x, 10, width() - x - kNoticePad - buttonW, height() - 20);
    const QFont f = bodyFont(13.5, 600);
    const qreal h = wrappedHeight(m_notice.text, f, text.width());
    // The text is measured again at its real width, so that a short notice sits centred beside a
    // taller button.
    drawWrapped(&p, QRectF(text.left(), (height() - h) / 2, text.width(), h), m_notice.text, f,
                Theme::of(this).colors.text);
}

// ---- ToolTile ----

ToolTile::ToolTile(char16_t icon, const QString& label, std::function<void()> action,
                   QWidget* parent)
    : Control(QAccessible::CheckBox, parent)
    , m_icon(icon)
    , m_label(label)
    , m_action(std::move(action)) {
    setInteractive(true);
    // The label may hold a line break for the drawing; a screen reader gets a space in its place.
    setAccessibleName(QString(label).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    setFixedSize(72, 72); // square, two-line labels included
}

void ToolTile::setActive(bool active) {
    // sync calls this for the tiles each time it runs. Returning early avoids needless repaints
    // and keeps assistive tools from being told of a change that did not happen.
    if (active == m_active)
        return;
    m_active = active;
    update();
    notifyAccessible(QAccessible::StateChanged);
}

// The tile does not switch itself. It runs its action, and its look changes when setActive is
// called with the new state.
void ToolTile::onActivate() {
    if (m_action)
        m_action();
}

void ToolTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_active ? t.colors.lineSelected : t.colors.line, m_active ? 1.4 : 1));
    p.setBrush(m_active ? t.colors.selectionFill
                        : (hovered() ? t.colors.panelSelected : t.colors.panel));
    p.drawRoundedRect(r, 14, 14);
    // A two-line label lifts the icon so that both fit the square.
    const bool twoLines = m_label.contains(QLatin1Char('\n'));
    // Both cases fill the same 72: with two lines the text starts at 7 + 22 + 5 = 34 and has 36 of
    // height, with one line it starts at 39 and has 31.
    const qreal iconTop = twoLines ? 7 : 10;
    const qreal iconSize = twoLines ? 22 : 24;
    paintIcon(p, QRectF(0, iconTop, width(), iconSize + 2), m_icon,
              m_active ? t.colors.onPrimary : t.colors.accent, iconSize);
    const qreal textTop = iconTop + iconSize + 5;
    drawWrapped(&p, QRectF(4, textTop, width() - 8, height() - textTop - 2), m_label,
                bodyFont(11.5, 600), m_active ? t.colors.text : t.colors.mutedText,
                Qt::AlignHCenter, 2, 1.0);
    paintFocusRing(p, r, 14);
}

// ---- StagePanel ----

StagePanel::StagePanel(LiveDesk& desk, QWidget* parent)
    : QWidget(parent)
    , m_desk(&desk) {
    m_notices = new QWidget(this);
    m_noticeColumn = new QVBoxLayout(m_notices);
    m_noticeColumn->setContentsMargins(0, 0, 0, 0);
    m_noticeColumn->setSpacing(8);

    StudioController& studio = desk.studio();
    QPointer<LiveDesk> guard(&desk);
    m_preview = new StagePreview(
        &desk.camera(), &desk.screen(),
        {.orientation =
             [this](bool vertical) {
                 m_desk->studio().setOrientation(vertical ? StudioOrientation::vertical
                                                          : StudioOrientation::horizontal);
             },
         .guides =
             [this](bool on) {
                 // The desk and the flag are passed as parameters because a coroutine copies its
                 // parameters into its frame. Captures would live in the lambda object, which is
                 // gone once this statement ends, while the saving may still be waiting.
                 [](QPointer<LiveDesk> desk, bool on) -> QCoro::Task<> {
                     StudioHub& hub = desk->hub();
                     auto saving = hub.saveSettings(hub.settings().copyWith({.showGuides = on}));
                     const std::optional<QString> error = co_await std::move(saving);
                     // The desk may have been destroyed while the settings were being saved; the
                     // guarded pointer is then null and the outcome is dropped.
                     if (desk)
                         desk->showOutcome(error);
                 }(m_desk, on);
             },
         .fullScreen = [this] { openFullScreen(); },
         .cutUnderstood = [this] { m_desk->studio().backToSetup(); }},
        this, kGlow);
    Q_UNUSED(studio);

    m_toolsColumn = new QWidget(this);
    auto* col = new QVBoxLayout(m_toolsColumn);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // sync reaches the tiles by index, so their order here has to match the one there: crop,
    // adjust, filters, mirror, viewer preview.
    m_tools = {
        new ToolTile(
            icon::crop, QObject::tr("Recortar"), [this] { m_desk->openLook(LookTool::crop); },
            m_toolsColumn),
        new ToolTile(
            icon::tune, QObject::tr("Ajustar"), [this] { m_desk->openLook(LookTool::adjust); },
            m_toolsColumn),
        new ToolTile(
            icon::photo_filter, QObject::tr("Filtros"),
            [this] { m_desk->openLook(LookTool::filters); }, m_toolsColumn),
        new ToolTile(
            icon::flip, QObject::tr("Espejo"), [this] { m_desk->studio().toggleMirror(); },
            m_toolsColumn),
        new ToolTile(
            icon::smartphone, QObject::tr("Vista del\ncomprador"),
            [this] { m_desk->studio().toggleViewerPreview(); }, m_toolsColumn),
    };
    for (ToolTile* t : m_tools)
        col->addWidget(t);
    m_toolsColumn->adjustSize();
    // Must stay last: it uses the notice column, the preview and the five tiles created above.
    sync();
}

QList<NoticeBox*> StagePanel::notices() const {
    return m_notices->findChildren<NoticeBox*>(Qt::FindDirectChildrenOnly);
}

// The label has to match exactly, in its translated form and with its line break. Null when there
// is no such tile.
ToolTile* StagePanel::tool(const QString& label) const {
    for (ToolTile* t : m_tools) {
        if (t->label() == label)
            return t;
    }
    return nullptr;
}

// Gathers one complete snapshot for the preview and the full-screen stage. The frames in the
// content stay null here, as those widgets are given the desk's camera and screen directly.
StageState StagePanel::stageState() const {
    const StudioController& s = m_desk->studio();
    const StudioHub& hub = m_desk->hub();
    StageState st;
    st.content.scene = s.scene();
    st.content.camera = stage::cameraState(s.opening(), s.cameraTrack() != nullptr, s.cameraOn());
    st.content.mirror = s.mirrorPreview();
    st.content.look = s.look();
    st.content.screenShared = s.screenTrack() != nullptr;
    st.content.product = livepage::stageProduct(m_desk->view(), m_desk->catalog());
    st.content.pauseMessage = s.pauseMessage();
    st.content.watermark =
        stageWatermark(hub.settings(), hub.brandUrl(), s.overlayVisible(Overlay::logo));
    st.vertical = s.orientation() == StudioOrientation::vertical;
    st.onAir = s.phase() == StudioPhase::onAir;
    st.onAirFor = s.onAirFor();
    // Without a live state the count is 0. The overlay takes its count and on-air flag from this
    // snapshot further down, so these lines have to come first.
    st.viewers = s.liveState() ? s.liveState()->viewerCount : 0;
    st.showGuides = hub.settings().showGuides;
    st.safeZone = hub.settings().safeZone;
    st.viewerPreview = s.viewerPreview();
    st.overlay.storeName = hub.storeName();
    st.overlay.viewers = st.viewers;
    st.overlay.onAir = st.onAir;
    st.overlay.bubbles = overlay::bubbles(st.onAir, s.chat(), hub.storeName());
    st.overlay.product = livepage::overlayProduct(m_desk->view());
    st.cut = s.phase() == StudioPhase::cut;
    st.cutForSexual = s.cutForSexual();
    return st;
}

void StagePanel::sync() {
    const QList<livepage::Notice> now = livepage::notices(m_desk->view());
    // The boxes are rebuilt only when the list differs, so an unrelated update does not replace a
    // retry button while it is in use.
    if (now != m_shownNotices) {
        m_shownNotices = now;
        // The loop runs over a list of its own, so deleting a box does not disturb it. A deleted
        // widget also leaves its parent and layout by itself.
        for (NoticeBox* box : notices())
            delete box;
        for (const livepage::Notice& n : now)
            m_noticeColumn->addWidget(new NoticeBox(
                n, [this] { m_desk->studio().openDevices(); }, m_notices));
        place();
    }
    const StageState state = stageState();
    m_preview->setState(state);
    if (m_full)
        m_full->setState(state);
    const livepage::Tools t = livepage::tools(m_desk->view());
    m_tools[0]->setActive(t.crop);
    m_tools[1]->setActive(t.adjust);
    m_tools[2]->setActive(t.filters);
    m_tools[3]->setActive(t.mirror);
    m_tools[4]->setActive(t.viewer);
    // Needed even when the notices are unchanged, because a new orientation gives the preview
    // another shape.
    place();
}

void StagePanel::openFullScreen() {
    // While a full-screen stage exists, a further request does nothing.
    if (m_full)
        return;
    m_full = new FullScreenStage(&m_desk->camera(), &m_desk->screen(), window());
    // Given its state at once, so that it does not stay empty until the next sync.
    m_full->setState(stageState());
}

void StagePanel::resizeEvent(QResizeEvent*) {
    place();
}

void StagePanel::place() {
    const QRect area = rect().adjusted(24, 16, -24, -16);
    int top = area.top();
    if (!m_shownNotices.isEmpty()) {
        // Notice text wraps, so the column's height is asked for at the width it is about to get,
        // and the preview starts 12 below it.
        const int h = m_notices->layout()->heightForWidth(area.width());
        m_notices->setGeometry(area.left(), top, area.width(), h);
        m_notices->show();
        top += h + 12;
    } else {
        m_notices->hide();
    }
    const QSize toolsSize = m_toolsColumn->sizeHint();
    // The preview stays centred: the tools' room is kept on both sides.
    const int side = toolsSize.width() + kToolGap;
    // The limits at zero keep a panel smaller than its margins from producing a negative space.
    const QSizeF space(std::max(0, area.width() - 2 * side - 2 * kGlow),
                       std::max(0, area.bottom() - top - 2 * kGlow));
    const bool vertical = m_desk->studio().orientation() == StudioOrientation::vertical;
    const QSizeF box = stage::previewBoxSize(space, vertical);
    const QRectF boxRect(area.left() + (area.width() - box.width()) / 2.0,
                         top + kGlow + (space.height() - box.height()) / 2.0, box.width(),
                         box.height());
    // The widget is larger than the box by kGlow on each side, room that was taken off the space
    // above. Rounding outwards to whole pixels keeps the box's edges inside the widget.
    m_preview->setGeometry(boxRect.adjusted(-kGlow, -kGlow, kGlow, kGlow).toAlignedRect());
    // The tools start level with the top of the box, not of the widget. The column keeps its own
    // height of 5 × 72 + 4 × 10 = 400, whatever the height of the box.
    m_toolsColumn->setGeometry(int(boxRect.right()) + kToolGap, int(boxRect.top()),
                               toolsSize.width(), toolsSize.height());
}

} // namespace zo
