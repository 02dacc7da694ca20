/*
 * Delivers byte messages to the handler of a named channel and brings one answer back, both
 * through the event loop. send() wraps the sender's callback in a shared PendingReply that travels
 * with the handler's reply function.
 */
#include "binary_messenger.h"

#include <QPointer>

#include <memory>

namespace zo::engine {

namespace {

// Answers at most once; answers empty when dropped unanswered.
class PendingReply {
public:
    PendingReply(QPointer<BinaryMessenger> messenger, BinaryMessenger::Reply reply)
        : m_messenger(std::move(messenger))
        , m_reply(std::move(reply)) {}
    // Runs when the last copy of the reply function goes; after a real answer it does nothing.
    ~PendingReply() { answer({}); }

    void answer(const QByteArray& bytes) {
        if (m_answered)
            return;
        m_answered = true;
        // Without a callback, or with the messenger destroyed, the answer is discarded.
        if (!m_reply || !m_messenger)
            return;
        QMetaObject::invokeMethod(
            m_messenger.data(), [reply = std::move(m_reply), bytes] { reply(bytes); },
            Qt::QueuedConnection);
    }

private:
    QPointer<BinaryMessenger> m_messenger;
    BinaryMessenger::Reply m_reply;
    bool m_answered = false;
};

} // namespace

BinaryMessenger::BinaryMessenger(QObject* parent)
    : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::setMessageHandler(const QString& channel, Handler handler) {
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void BinaryMessenger::send(const QString& channel, const QByteArray& message, Reply reply) {
    auto pending = std::make_shared<PendingReply>(QPointer(this), std::move(reply));
    QMetaObject::invokeMethod(
        this,
        [this, channel, message, pending] {
            const auto it = m_handlers.constFind(channel);
            // The lookup happens at delivery, so a handler set after send() but before this turn
            // still gets the message.
            if (it == m_handlers.constEnd()) {
                pending->answer({});
                return;
            }
            // Copy: the handler may replace itself while it runs.
            const Handler handler = it.value();
            handler(message, [pending](const QByteArray& answer) { pending->answer(answer); });
        },
        Qt::QueuedConnection);
}

} // namespace zo::engine
