// The Chat section: the moderation tools on the left, the live chat of the hub's current
// session in the centre (key figures, the filtered list, the composer) and the live's cards
// on the right (preview, product on screen, boost, recent activity). The page makes its own
// feed, started with moderation, and redraws at most once per turn of the event loop.
#pragma once

#include "chat_actions.h"
#include "data/chat_records.h"

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QVBoxLayout;

namespace zo::ui {
class SDropdown;
class SSwitch;
class SText;
} // namespace zo::ui

namespace zo {

class ChatComposer;
class ChatFeed;
class ChatList;
class ChatSideColumn;
class ChatToolsColumn;
class StudioHub;

class ChatPage : public QWidget {
    Q_OBJECT
public:
    explicit ChatPage(QWidget* parent = nullptr);
    ~ChatPage() override;

    ChatFeed& feed() const { return *m_feed; }
    ChatList* list() const { return m_list; }
    ChatComposer* composer() const { return m_composer; }
    ChatView view() const { return m_view; }
    void setView(ChatView view);
    // Redraws from the feed, the hub and the controller now.
    void syncNow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleSync();
    void buildCentre();
    void syncCentre();

    StudioHub* m_hub;
    ChatFeed* m_feed;
    std::unique_ptr<ChatActions> m_actions;
    ChatView m_view = ChatView::recent;
    bool m_syncPending = false;
    ChatToolsColumn* m_tools;
    ChatSideColumn* m_side;
    QWidget* m_centre;
    QVBoxLayout* m_centreLayout;
    bool m_withSession = false;
    bool m_centreBuilt = false;
    QHBoxLayout* m_kpis = nullptr;
    QStringList m_kpiValues;
    // Under this width of the chat column the figure tiles stack icon and value.
    static constexpr int kNarrowCentre = 700;
    bool m_narrowKpis = false;
    ui::SText* m_status = nullptr;
    ui::SDropdown* m_filter = nullptr;
    ChatList* m_list = nullptr;
    ChatComposer* m_composer = nullptr;
};

} // namespace zo
