// The chat beside the stage on the En vivo page: a compact chat of the hub's current session
// with the quick replies as chips and the compact composer. Its feed does not poll the
// moderation summary; the tools stay in the Chat section, one link away.
#pragma once

#include "chat_actions.h"

#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace zo::ui {
class SText;
}

namespace zo {

class ChatComposer;
class ChatFeed;
class ChatList;
class StudioHub;
struct QuickReply;

class LiveChatTab : public QWidget {
    Q_OBJECT
public:
    explicit LiveChatTab(QWidget* parent = nullptr);
    ~LiveChatTab() override;

    ChatFeed& feed() const { return *m_feed; }
    ChatList* list() const { return m_list; }
    ChatComposer* composer() const { return m_composer; }
    // The chips' texts, the add chip last.
    QStringList chipTexts() const;
    void syncNow();

private:
    void scheduleSync();
    void build();
    void syncChips();

    StudioHub* m_hub;
    ChatFeed* m_feed;
    std::unique_ptr<ChatActions> m_actions;
    bool m_syncPending = false;
    bool m_built = false;
    bool m_withSession = false;
    QVBoxLayout* m_column;
    ui::SText* m_status = nullptr;
    ChatList* m_list = nullptr;
    QHBoxLayout* m_chips = nullptr;
    std::optional<QList<QuickReply>> m_shownReplies;
    ChatComposer* m_composer = nullptr;
};

} // namespace zo
