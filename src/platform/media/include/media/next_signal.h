// Awaiting the next emission of a signal, with a timeout.
//
// QCoro's qCoro(object, signal, timeout) connects with a queued connection: two emissions in
// one event-loop turn post two calls, and the second reaches an awaiter that no longer exists.
// This one connects directly, takes the first emission only, and resumes the coroutine from
// the event loop (never inside the emitter's call stack).
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

namespace zo::media {

namespace detail {

template <class... Args>
struct SignalValue {
    using type = std::tuple<std::decay_t<Args>...>;
    template <class... A>
    static type make(A&&... a) {
        return type(std::forward<A>(a)...);
    }
};
template <class Arg>
struct SignalValue<Arg> {
    using type = std::decay_t<Arg>;
    template <class A>
    static type make(A&& a) {
        return type(std::forward<A>(a));
    }
};

template <class Value>
struct SignalState {
    std::optional<Value> result;
    std::coroutine_handle<> handle;
    QMetaObject::Connection signal;
    QMetaObject::Connection destroyed;
    bool done = false;

    void settle() {
        if (done)
            return;
        done = true;
        QObject::disconnect(signal);
        QObject::disconnect(destroyed);
    }
};

} // namespace detail

template <class Obj, class... Args>
auto nextSignal(Obj* object, void (Obj::*signal)(Args...), std::chrono::milliseconds timeout) {
    using Value = typename detail::SignalValue<Args...>::type;
    using State = detail::SignalState<Value>;

    struct Awaiter {
        Obj* object;
        void (Obj::*signal)(Args...);
        std::chrono::milliseconds timeout;
        std::shared_ptr<State> state = std::make_shared<State>();

        bool await_ready() const noexcept { return object == nullptr; }
        void await_suspend(std::coroutine_handle<> handle) {
            state->handle = handle;
            const auto resumeLater = [](const std::shared_ptr<State>& s) {
                QTimer::singleShot(0, [s] { s->handle.resume(); });
            };
            std::weak_ptr<State> weak = state;
            state->signal = QObject::connect(
                object, signal, object,
                [weak, resumeLater](auto&&... args) {
                    auto s = weak.lock();
                    if (!s || s->done)
                        return;
                    s->settle();
                    s->result.emplace(
                        detail::SignalValue<Args...>::make(std::forward<decltype(args)>(args)...));
                    resumeLater(s);
                },
                Qt::DirectConnection);
            state->destroyed = QObject::connect(object, &QObject::destroyed, [weak, resumeLater] {
                auto s = weak.lock();
                if (!s || s->done)
                    return;
                s->settle();
                resumeLater(s);
            });
            QTimer::singleShot(timeout, [s = state] {
                if (s->done)
                    return;
                s->settle();
                s->handle.resume();
            });
        }
        std::optional<Value> await_resume() { return std::move(state->result); }
    };
    return Awaiter{object, signal, timeout};
}

} // namespace zo::media
