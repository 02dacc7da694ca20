#include "binary_messenger.h"

#include <QPointer>

#include <memory>

namespace zo::engine {

namespace {

// Answers at most once; answers empty when dropped unanswered.
class PendingReply {
public:
    PendingReply(QPointer<BinaryMessenger> messenger, BinaryMessenger::Reply reply)
        : messenger_(std::move(messenger))
        , reply_(std::move(reply)) {}
    ~PendingReply() { answer({}); }

    void answer(const QByteArray& bytes) {
        if (answered_)
            return;
        answered_ = true;
        if (!reply_ || !messenger_)
            return;
        QMetaObject::invokeMethod(
            messenger_.data(), [reply = std::move(reply_), bytes] { reply(bytes); },
            Qt::QueuedConnection);
    }

private:
    QPointer<BinaryMessenger> messenger_;
    BinaryMessenger::Reply reply_;
    bool answered_ = false;
};

} // namespace

BinaryMessenger::BinaryMessenger(QObject* parent)
    : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::setMessageHandler(const QString& channel, Handler handler) {
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        handlers_.remove(channel);
}

void BinaryMessenger::send(const QString& channel, const QByteArray& message, Reply reply) {
    auto pending = std::make_shared<PendingReply>(QPointer(this), std::move(reply));
    QMetaObject::invokeMethod(
        this,
        [this, channel, message, pending] {
            const auto it = handlers_.constFind(channel);
            if (it == handlers_.constEnd()) {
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
