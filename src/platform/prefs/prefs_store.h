// The local key-value preferences store: reads come from an in-memory copy and are
// synchronous; writes are asynchronous and finish once the value is kept.
// Secrets never go here (see platform/secrets).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

namespace zo::platform {

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    // Invalid when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    virtual QStringList keys() const = 0;
    virtual QCoro::Task<> setValue(QString key, QVariant value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;

    bool contains(const QString& key) const { return value(key).isValid(); }
    // Typed reads; none when the key is absent or holds no value of that type.
    std::optional<QString> text(const QString& key) const;
    std::optional<bool> flag(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QStringList> texts(const QString& key) const;
};

// Kept in memory only (tests, and runs that must leave nothing behind).
class MemoryPrefsStore final : public PrefsStore {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    QStringList keys() const override { return m_values.keys(); }
    QCoro::Task<> setValue(QString key, QVariant value) override;
    QCoro::Task<> remove(QString key) override;

    int writes() const { return m_writes; }

private:
    QHash<QString, QVariant> m_values;
    int m_writes = 0;
};

} // namespace zo::platform
