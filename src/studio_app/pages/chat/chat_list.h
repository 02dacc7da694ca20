// The chat list of a feed under one filter: the loading state, the error of a failed refresh,
// the pinned band, the rows (a list view over ChatListModel, painted by ChatRowDelegate) and
// the empty state. Rows that came before keep their place on every refresh; the list keeps
// the newest row in sight while the seller has not scrolled up (every filter but `oldest`,
// which starts at the top). Hovering a row shows its actions.
#pragma once

#include "chat_rows.h"

#include "data/chat_records.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace zo::ui {
class FormError;
class SText;
} // namespace zo::ui

namespace zo {

class ChatActions;
class ChatFeed;
class ChatListModel;
class ChatRowDelegate;

class ChatList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        ChatMetrics metrics = ChatMetrics::page();
        bool tab = false; // the live tab's wording of the empty state
    };
    // The feed and the actions must outlive the list.
    ChatList(ChatFeed& feed, ChatActions& actions, Options options, QWidget* parent = nullptr);

    // Reads the feed again; a feed that brought nothing new changes nothing.
    void sync();
    void setView(ChatView view);
    ChatView view() const { return m_view; }

    ChatListModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    PinnedRow* pinnedRow() const { return m_pinned; }
    // What is shown in the list's place: "rows", "loading" or "empty".
    QString shownState() const;
    QString emptyTitle() const;
    QString errorText() const;
    // Whether the list follows the newest row.
    bool followsNewest() const { return m_follow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hoverRow(const QModelIndex& index);
    void placeActions();
    void showEmpty(bool filtered, const QString& title, const QString& hint);
    void openProduct(const QPoint& at);
    ChatRowSource rowSource() const;

    ChatFeed* m_feed;
    ChatActions* m_actions;
    Options m_options;
    ChatView m_view = ChatView::recent;
    ChatListModel* m_model;
    ChatRowDelegate* m_delegate;
    QListView* m_list = nullptr;
    ui::FormError* m_error;
    PinnedRow* m_pinned;
    QWidget* m_pinnedActions = nullptr;
    QStackedWidget* m_stack;
    QWidget* m_empty;
    QVBoxLayout* m_emptyLayout;
    QString m_emptyTitle;
    QWidget* m_rowActions = nullptr;
    QString m_hoveredKey;
    bool m_follow = true;
};

} // namespace zo
