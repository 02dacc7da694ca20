/*
 * Turns method calls into codec bytes for a BinaryMessenger and decodes what comes back.
 * invokeMethod() covers the calling side and setMethodCallHandler() the answering side; both do
 * nothing on the wire once the messenger is gone.
 */
#include "method_channel.h"

namespace zo::engine {

namespace {

QByteArray toBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

MethodChannel::MethodChannel(BinaryMessenger* messenger, QString name)
    : m_messenger(messenger)
    , m_name(std::move(name)) {}

void MethodChannel::invokeMethod(const QString& method, const Value& arguments, Done done) const {
    if (!m_messenger) {
        // Here `done` runs before invokeMethod() returns, unlike a normal reply, which arrives
        // from the event loop.
        if (done)
            done(MethodResult::error("channel-closed", std::string("The engine is gone")));
        return;
    }
    const Bytes call = MethodCodec::encodeCall({method.toStdString(), arguments});
    // The lambda holds `done` but not the channel, so the channel object may go before the answer
    // arrives.
    m_messenger->send(m_name, toBytes(call), [done = std::move(done)](const QByteArray& answer) {
        if (!done)
            return;
        DecodeError error;
        auto result =
            MethodCodec::decodeResult(reinterpret_cast<const std::uint8_t*>(answer.constData()),
                                      std::size_t(answer.size()), &error);
        if (!result) {
            done(MethodResult::error("malformed-reply", error.reason));
            return;
        }
        done(std::move(*result));
    });
}

void MethodChannel::setMethodCallHandler(CallHandler handler) const {
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    // The messenger keeps the handler, so it too outlives this object until it is replaced or
    // removed.
    m_messenger->setMessageHandler(
        m_name,
        [handler = std::move(handler)](const QByteArray& message, BinaryMessenger::Reply reply) {
            auto call =
                MethodCodec::decodeCall(reinterpret_cast<const std::uint8_t*>(message.constData()),
                                        std::size_t(message.size()));
            if (!call) {
                // Empty bytes are what a sender also gets when no handler exists.
                reply({});
                return;
            }
            handler(*call, [reply = std::move(reply)](MethodResult result) {
                reply(toBytes(MethodCodec::encodeResult(result)));
            });
        });
}

} // namespace zo::engine
