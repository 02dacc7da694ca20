// Runs a coroutine to its end inside a nested event loop and hands back its result,
// rethrowing its failure. Fails the wait after a deadline instead of hanging a test.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace zo::test {

template <typename T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    using Stored = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
    Stored result{};
    auto runner = [](QCoro::Task<T> t, QEventLoop* l, bool* d, std::exception_ptr* e,
                     Stored* out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await t;
                *out = true;
            } else {
                out->emplace(co_await t);
            }
        } catch (...) {
            *e = std::current_exception();
        }
        *d = true;
        l->quit();
    }(std::move(task), &loop, &done, &error, &result);
    if (!done) {
        QTimer::singleShot(deadline, &loop, [&loop]() { loop.quit(); });
        loop.exec();
    }
    if (!done) {
        throw std::runtime_error("the coroutine did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

} // namespace zo::test
