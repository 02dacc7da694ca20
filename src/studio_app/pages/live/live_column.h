// The right column of the live page: the checklist of what is still missing, then the live
// tabs (chat, products, offers and orders). The selected tab is kept in a memory the page is
// given (the root keeps one for the whole run).
#pragma once

#include "live_page_model.h"

#include "ui/kit/control.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QStackedLayout;

namespace zo::ui {
class STabs;
}

namespace zo {

class LiveDesk;

enum class LiveTab { chat, products, offers, orders };

// Makes a live tab's content under `parent`; the chat, products, offers and orders areas each
// add theirs to defaultLiveTabs() (live_tabs.cpp). A tab without one shows a note.
using LiveTabFactory = std::function<QWidget*(QWidget* parent)>;
std::map<LiveTab, LiveTabFactory> defaultLiveTabs();

// The tab chosen last, shared by the live columns made with it.
using LiveTabMemory = std::shared_ptr<LiveTab>;
// Chat first: it is what a seller watches most while on air.
inline LiveTabMemory newLiveTabMemory() {
    return std::make_shared<LiveTab>(LiveTab::chat);
}

// One item of the checklist: a round mark, the name and one line of detail.
class ChecklistEntry : public ui::Control {
    Q_OBJECT
public:
    ChecklistEntry(std::function<void()> tap, QWidget* parent = nullptr);
    void setItem(const livepage::ChecklistItem& item);
    const livepage::ChecklistItem& item() const { return m_item; }
    QSize sizeHint() const override { return {200, 48}; }
    QString accessibleText() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    livepage::ChecklistItem m_item;
    std::function<void()> m_tap;
};

class ChecklistPanel : public QWidget {
    Q_OBJECT
public:
    ChecklistPanel(LiveDesk& desk, std::function<void()> showProducts, QWidget* parent = nullptr);
    void sync();
    const livepage::Checklist& checklist() const { return m_checklist; }
    QList<ChecklistEntry*> entries() const { return m_entries; }
    // Asks for the live's title (not on air).
    void askTitle();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LiveDesk* m_desk;
    std::function<void()> m_showProducts;
    livepage::Checklist m_checklist;
    QList<ChecklistEntry*> m_entries;
};

class LiveColumn : public QWidget {
    Q_OBJECT
public:
    // Opens at the tab in `memory` and keeps each choice there.
    LiveColumn(LiveDesk& desk, std::map<LiveTab, LiveTabFactory> tabs = defaultLiveTabs(),
               LiveTabMemory memory = newLiveTabMemory(), QWidget* parent = nullptr);
    void sync();
    ChecklistPanel* checklist() const { return m_checklist; }
    ui::STabs* tabs() const { return m_tabs; }
    QWidget* currentTab() const;
    void select(LiveTab tab);

private:
    LiveDesk* m_desk;
    ChecklistPanel* m_checklist;
    ui::STabs* m_tabs;
    QStackedLayout* m_stack;
    LiveTabMemory m_memory;
};

} // namespace zo
