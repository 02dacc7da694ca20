// What the seller does to one chat line: reply, pin or unpin, hide, mute for 10 minutes and
// block. Each action runs its backend call with a done notice and then updates the feed;
// nothing happens once the screen that asked for it is gone.
#pragma once

#include "chat/chat_feed.h"
#include "data/chat_records.h"
#include "shell/studio_hub.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zo {

class ChatActions {
public:
    using Reply = std::function<void(const ChatLine&)>;

    // context: the screen the notices show over; reply: the screen's prefill for a reply.
    ChatActions(QWidget* context, ChatFeed& feed, Reply reply);

    // Hides the line for everyone, then forgets it in the feed.
    QCoro::Task<bool> hide(ChatLine line);
    // Pins (on) or unpins the line, then refreshes the feed.
    QCoro::Task<bool> pin(ChatLine line, bool on);
    // Keeps the author from writing for 10 minutes; forgets the line and reloads the summary.
    QCoro::Task<bool> mute(ChatLine line);
    // Asks first; blocks the author in every live, forgets the line and reloads the summary.
    QCoro::Task<bool> block(ChatLine line);
    void reply(const ChatLine& line) const;

private:
    QPointer<QWidget> m_context;
    QPointer<ChatFeed> m_feed;
    Reply m_reply;
};

// The moderation mode switch: the feed takes the new mode at once, the backend is told with
// "Modo moderación encendido"/"apagado" as notice, and a failure puts the old summary back.
QCoro::Task<bool> setModeration(QWidget* context, ChatFeed& feed, bool on);

// Sends the trimmed text as a message of the feed's session and pins the new message, with
// "Mensaje enviado y fijado" as notice; a send that answers no message id fails and nothing
// is pinned. The feed refreshes in every case. A blank text or a feed without a session does
// nothing and answers false.
QCoro::Task<bool> sendAndPin(QWidget* context, ChatFeed& feed, QString text);

} // namespace zo
