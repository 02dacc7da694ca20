// Method calls over a binary messenger with the standard method codec.
#pragma once

#include "binary_messenger.h"
#include "codec/method_codec.h"

#include <QPointer>
#include <QString>

#include <coroutine>
#include <functional>

namespace zo::engine {

class MethodChannel {
public:
    using Done = std::function<void(MethodResult)>;
    using CallHandler = std::function<void(const MethodCall& call, Done done)>;

    MethodChannel(BinaryMessenger* messenger, QString name);

    const QString& name() const { return m_name; }

    // Calls a method on the other side. `done` gets the decoded reply; an answer that
    // cannot be decoded arrives as an error with the code "malformed-reply", a messenger
    // that is gone as an error with the code "channel-closed".
    void invokeMethod(const QString& method, const Value& arguments, Done done) const;

    // The same as a coroutine: `co_await channel.call("usage")`.
    auto call(const QString& method, Value arguments = {}) const {
        struct Awaiter {
            const MethodChannel* channel;
            QString method;
            Value arguments;
            MethodResult result;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) {
                channel->invokeMethod(method, arguments, [this, handle](MethodResult r) {
                    result = std::move(r);
                    handle.resume();
                });
            }
            MethodResult await_resume() { return std::move(result); }
        };
        return Awaiter{this, method, std::move(arguments), {}};
    }

    // Answers calls made from the other side. An undecodable call is answered as not
    // implemented.
    void setMethodCallHandler(CallHandler handler) const;

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
};

} // namespace zo::engine
