/*
 * Builds the live page's panels around one shared desk and keeps them in step with the studio.
 * Change signals from the controller, the preferences and the catalogue don't redraw directly;
 * they schedule one sync for the next turn of the event loop. A sync refreshes the desk first,
 * then each panel, then the layout. Layout and painting use the same width functions, so the
 * divider lines fall in the gaps between panels.
 */
#include "live_page.h"

#include "bottom_bar.h"
#include "live_desk.h"
#include "scenes_panel.h"
#include "stage_geometry.h"
#include "stage_panel.h"

#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/theme/theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QTimer>

namespace zo {

LivePage::LivePage(QWidget* parent, LivePageSetup setup)
    : QWidget(parent) {
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_desk = new LiveDesk(hub, this, std::move(setup.priceOffer));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scenesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because `setWidget` gives it to the scroll area, which then owns
    // it.
    m_scenes = new ScenesPanel(*m_desk);
    scroll->setWidget(m_scenes);
    m_stage = new StagePanel(*m_desk, this);
    m_column = new LiveColumn(*m_desk, std::move(setup.tabs), std::move(setup.chosenTab), this);
    m_bottom = new LiveBottomBar(*m_desk, this);

    connect(&hub.studio(), &StudioController::changed, this, &LivePage::scheduleSync);
    connect(&hub.prefs(), &StudioPrefs::changed, this, &LivePage::scheduleSync);
    connect(&m_desk->catalog(), &LiveCatalog::changed, this, &LivePage::scheduleSync);
    // Loading starts after the connection above, so a change signalled during the load is not
    // missed.
    m_desk->catalog().load();
    syncNow();
}

void LivePage::scheduleSync() {
    // Ten changes in one turn lead to a single sync: the first sets the flag and the other nine
    // return here.
    if (m_syncPending)
        return;
    m_syncPending = true;
    // With `this` as context, the timer is dropped if the page is destroyed before it fires.
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

void LivePage::syncNow() {
    // Cleared before the work, so a change signalled while the panels sync schedules another pass.
    m_syncPending = false;
    m_desk->refresh();
    m_scenes->sync();
    m_stage->sync();
    m_column->sync();
    m_bottom->sync();
    // Comes last because the bottom bar's size hint may differ after its sync.
    place();
}

void LivePage::resizeEvent(QResizeEvent*) {
    place();
}

void LivePage::place() {
    const int w = width();
    const int bottomH = m_bottom->sizeHint().height();
    const int top = height() - bottomH;
    const int left = stage::scenesPanelWidth(w);
    const int right = stage::liveColumnWidth(w);
    QWidget* scroll = findChild<QWidget*>(QStringLiteral("scenesScroll"));
    scroll->setGeometry(0, 0, left, top);
    // Leaves one pixel on each side for the dividers. With w 1200, left 240 and right 320, the
    // stage starts at 241 and is 638 wide; the second line is at 879 and the column starts at 880.
    // A narrow window gives width 0, not a negative one.
    m_stage->setGeometry(left + 1, 0, std::max(0, w - left - right - 2), top);
    m_column->setGeometry(w - right, 0, right, top);
    m_bottom->setGeometry(0, top, w, bottomH);
}

void LivePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ui::Theme& t = ui::Theme::of(this);
    p.fillRect(rect(), t.colors.background);
    const int w = width();
    // Taken from the bar's actual geometry, so the lines end where place last put it.
    const int top = m_bottom->geometry().top();
    const int left = stage::scenesPanelWidth(w);
    const int right = stage::liveColumnWidth(w);
    // Divider lines: right of the scenes, left of the live column, above the bottom bar.
    p.fillRect(QRect(left, 0, 1, top), t.colors.line);
    p.fillRect(QRect(w - right - 1, 0, 1, top), t.colors.line);
    p.fillRect(QRect(0, top, w, 1), t.colors.line);
    p.fillRect(QRect(0, top + 1, w, height() - top - 1), t.colors.chrome);
}

} // namespace zo
