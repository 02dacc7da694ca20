// One result that any number of coroutines can wait for: the in-flight operation
// that several callers join instead of starting their own (one token refresh for all
// waiting requests, one exchange for all waiting bridge callers).
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zo::hosted {

template <typename T>
class SharedResult {
public:
    SharedResult()
        : m_state(std::make_shared<State>()) {}

    bool isFinished() const { return m_state->finished; }

    // Sets the result and resumes every waiter. Waiters resume from the event loop,
    // never inside this call, so the producer finishes its own bookkeeping first.
    void finish(T value) {
        if (m_state->finished) {
            return;
        }
        m_state->value.emplace(std::move(value));
        release();
    }

    void fail(std::exception_ptr error) {
        if (m_state->finished) {
            return;
        }
        m_state->error = std::move(error);
        release();
    }

    // The result, or the failure rethrown. Each waiter gets its own copy.
    QCoro::Task<T> wait() const {
        auto state = m_state;
        // The awaiter holds a plain pointer: g++ 12 may destroy temporaries of a co_await
        // expression twice, which would drop a reference it never took.
        co_await Awaiter{state.get()};
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        // A copy: QCoro moves from any lvalue given to co_return.
        T copy = *state->value;
        co_return copy;
    }

private:
    struct State {
        bool finished = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->finished; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    void release() {
        m_state->finished = true;
        auto waiters = std::exchange(m_state->waiters, {});
        for (auto handle : waiters) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle]() { handle.resume(); },
                Qt::QueuedConnection);
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace zo::hosted
