// The two side columns of the Chat section: the moderation tools with the quick replies, and
// the live's cards (preview, product on screen, boost, recent activity). Each reads the
// page's feed and the hub on sync() and changes only what differs.
#pragma once

#include "data/chat_records.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zo::ui {
class SSwitch;
class SText;
} // namespace zo::ui

namespace zo {

class ChatFeed;
class LiveDesk;
class StageView;

class ChatToolsColumn : public QWidget {
    Q_OBJECT
public:
    // `prefill` writes a quick reply in the composer.
    ChatToolsColumn(ChatFeed& feed, std::function<void(const QString&)> prefill,
                    QWidget* parent = nullptr);
    void sync();
    // The value line of a tool row by its label; empty when there is no such row.
    QString toolValue(const QString& label) const;
    ui::SSwitch* moderationSwitch() const { return m_switch; }

private:
    struct Tool {
        QString label;
        ui::SText* value;
        ui::SText* alarm; // the red "Desactivados" of the filters row
    };
    void addTool(char16_t icon, const QString& label, std::function<void()> open);
    void syncReplies();

    ChatFeed* m_feed;
    std::function<void(const QString&)> m_prefill;
    ui::SSwitch* m_switch;
    QVBoxLayout* m_toolList;
    QList<Tool> m_toolRows;
    QVBoxLayout* m_replies;
    std::optional<QList<QuickReply>> m_shownReplies;
};

class ChatSideColumn : public QWidget {
    Q_OBJECT
public:
    ChatSideColumn(ChatFeed& feed, QWidget* parent = nullptr);
    void sync();

private:
    QWidget* previewCard();
    void syncPreview();
    void syncScreenProduct();
    void syncActivity();
    void chooseScreenProduct();

    ChatFeed* m_feed;
    LiveDesk* m_desk;
    StageView* m_stage = nullptr;
    bool m_stageDirty = true;
    QWidget* m_badges = nullptr;
    QString m_badgesShown;
    QVBoxLayout* m_productBody = nullptr;
    QString m_productShown;
    QWidget* m_boost = nullptr;
    QVBoxLayout* m_activityBody = nullptr;
    std::optional<QList<ActivityItem>> m_activityShown;
    bool m_activityHadSession = false;
};

} // namespace zo
