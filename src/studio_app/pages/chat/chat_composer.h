// The line under a chat list where the seller writes as the store: emojis, the text field, a
// product of the live attached to the next message, quick reactions sent with one click, and
// the send button. Writing is possible only on air with the feed on the live's session; the
// hint says which of the three states the composer is in. A send that fails keeps the text.
#pragma once

#include "chat_texts.h"

#include "live/live_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QHBoxLayout;

namespace zo::ui {
class IconButton;
class SButton;
class SText;
class NetImage;
} // namespace zo::ui

namespace zo {

class ChatFeed;

class ChatComposer : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool reactions = true; // the quick reactions button
        bool compact = false;  // the live tab's smaller line
    };
    // Sends a message and answers its id (none when the backend gave none).
    using Send = std::function<QCoro::Task<std::optional<QString>>(
        QString sessionId, QString body, std::optional<QString> listingId)>;
    // Where the composer stands (by default from the hub's controller and the feed).
    using Standing = std::function<chattext::ComposerState()>;

    // The feed must outlive the composer.
    ChatComposer(ChatFeed& feed, Options options, QWidget* parent = nullptr);

    // Reads the feed and the controller again.
    void sync();
    // The prefill of quick replies and replies: off air an error notice; else the text, with
    // the cursor at its end, and the field focused.
    void prefill(const QString& text);
    // Sends the field's text (with the attached product), or `given` alone.
    QCoro::Task<> send(std::optional<QString> given = std::nullopt);
    // Attaches a live product to the next message.
    void attach(std::optional<LiveProduct> product);

    QLineEdit* field() const { return m_field; }
    chattext::ComposerState state() const { return m_state; }
    bool sending() const { return m_sending; }
    const std::optional<LiveProduct>& attached() const { return m_attached; }
    ui::SButton* sendButton() const { return m_send; }

    // Tests replace the backend and the controller.
    void setSender(Send send) { m_sender = std::move(send); }
    void setStanding(Standing standing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insertEmoji(const QString& emoji);
    QCoro::Task<> pickAttachment();
    void openReactions();
    void openEmojis();

    ChatFeed* m_feed;
    Options m_options;
    Send m_sender;
    Standing m_standing;
    chattext::ComposerState m_state = chattext::ComposerState::offAir;
    std::optional<LiveProduct> m_attached;
    bool m_sending = false;
    bool m_writable = false;
    bool m_synced = false;
    QString m_attachShown;  // the listing whose bar is drawn
    bool m_touched = false; // the field has had focus: its cursor is meaningful
    QWidget* m_attachBar;
    ui::NetImage* m_attachImage;
    ui::SText* m_attachText;
    QWidget* m_lineBox;
    ui::IconButton* m_emoji;
    ui::IconButton* m_attach;
    ui::IconButton* m_reactionsButton = nullptr;
    QLineEdit* m_field;
    ui::SButton* m_send;
};

} // namespace zo
