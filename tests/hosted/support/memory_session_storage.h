// Session storage held in memory for the client tests; writes can be made slow to
// show what happens while a write is pending.
#pragma once

#include "hosted/clock.h"
#include "hosted/session_storage.h"

#include <QCoro/QCoroTimer>

#include <QHash>

#include <chrono>

namespace zo::test {

class MemorySessionStorage final : public hosted::SessionStorage {
public:
    QHash<QString, QString> values;
    bool available = true;
    std::chrono::milliseconds writeDelay{0};
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(const QString& key) override {
        if (!available || !values.contains(key)) {
            co_return std::nullopt;
        }
        co_return values.value(key);
    }
    QCoro::Task<bool> write(const QString& key, const QString& value) override {
        ++writes;
        if (writeDelay.count() > 0) {
            co_await QCoro::sleepFor(writeDelay);
        }
        if (!available) {
            co_return false;
        }
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(const QString& key) override {
        values.remove(key);
        co_return available;
    }
};

} // namespace zo::test
