// Byte messages on named channels, with one reply per message. Both sides of the
// engine boundary use it: the application sends to the host's channels and the host's
// plug-ins send to the application's.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace zo::engine {

class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    // Called once with the answer; an empty answer means that nobody handled the message.
    using Reply = std::function<void(const QByteArray& answer)>;
    // A handler must call `reply` exactly once, now or later. A reply that is dropped
    // without being called answers empty, so that no sender waits forever.
    using Handler = std::function<void(const QByteArray& message, Reply reply)>;

    explicit BinaryMessenger(QObject* parent = nullptr);
    ~BinaryMessenger() override;

    // Sets the handler of a channel; an empty handler removes it.
    void setMessageHandler(const QString& channel, Handler handler);
    bool hasHandler(const QString& channel) const { return m_handlers.contains(channel); }

    // Delivers the message on the next turn of the event loop, and the answer likewise.
    void send(const QString& channel, const QByteArray& message, Reply reply = {});

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace zo::engine
