// The En vivo section: the scenes and sources panel, the stage with its notices and tools,
// the live column (checklist and tabs) and, below all three, the bottom bar with the mixer,
// the round buttons and the go-live button. Everything is drawn from the studio controller
// reached through the hub, and redrawn when either changes.
#pragma once

#include "live_column.h"
#include "live_desk.h"

#include <QWidget>

namespace zo {

class LiveBottomBar;
class ScenesPanel;
class StagePanel;

// What a live page is made with. The page list of the root keeps one for the whole run of
// the program, so the chosen tab outlives each page and each studio (a change of market).
struct LivePageSetup {
    std::map<LiveTab, LiveTabFactory> tabs = defaultLiveTabs();
    // The price-offer dialog the offers area provides; none: "Crear oferta" opens Ofertas.
    PriceOfferDialog priceOffer{};
    LiveTabMemory chosenTab = newLiveTabMemory();
};

class LivePage : public QWidget {
    Q_OBJECT
public:
    // Must be created under the studio shell (StudioScope).
    explicit LivePage(QWidget* parent, LivePageSetup setup = {});

    LiveDesk& desk() const { return *m_desk; }
    ScenesPanel* scenes() const { return m_scenes; }
    StagePanel* stage() const { return m_stage; }
    LiveColumn* column() const { return m_column; }
    LiveBottomBar* bottomBar() const { return m_bottom; }

    // Reads everything again now (changes are otherwise gathered and drawn once per turn of
    // the event loop).
    void syncNow();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void scheduleSync();
    void place();

    LiveDesk* m_desk;
    ScenesPanel* m_scenes;
    StagePanel* m_stage;
    LiveColumn* m_column;
    LiveBottomBar* m_bottom;
    bool m_syncPending = false;
};

} // namespace zo
