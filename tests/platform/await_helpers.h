// Waiting for coroutines in tests. QCoro::waitFor does not hand exceptions back, so a
// wrapper settles the task into a value or the error's text.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>

template <class T>
struct Settled {
    std::optional<T> value;
    QString error;
    bool ok() const { return value.has_value(); }
};

template <class T>
QCoro::Task<Settled<T>> settleTask(QCoro::Task<T> task) {
    Settled<T> out;
    try {
        out.value.emplace(co_await std::move(task));
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    co_return out;
}

template <class T>
Settled<T> settle(QCoro::Task<T>&& task) {
    return QCoro::waitFor(settleTask(std::move(task)));
}

inline QCoro::Task<QString> settleVoidTask(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what()).isEmpty() ? QStringLiteral("error")
                                                        : QString::fromUtf8(e.what());
    }
    co_return QString();
}

// Empty on success, the error's text otherwise.
inline QString settleVoid(QCoro::Task<void>&& task) {
    return QCoro::waitFor(settleVoidTask(std::move(task)));
}
