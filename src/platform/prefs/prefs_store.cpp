/*
 * Typed reads built on the virtual value(), so they work the same over every store. Each looks at
 * the variant's actual type before converting, because QVariant converts freely and text-based
 * stores return most values as strings. A value that does not fit gives nullopt, just like an
 * absent key. The in-memory store's writes finish without suspending.
 */
#include "platform/prefs/prefs_store.h"

namespace zo::platform {

std::optional<QString> PrefsStore::text(const QString& key) const {
    const QVariant v = value(key);
    // QVariant would turn a one-element list into its only string, so lists are refused before the
    // conversion test.
    if (!v.isValid() || v.typeId() == QMetaType::QStringList) {
        return std::nullopt;
    }
    if (!v.canConvert<QString>()) {
        return std::nullopt;
    }
    return v.toString();
}

std::optional<bool> PrefsStore::flag(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool) {
        return v.toBool();
    }
    // Text-based stores give "true" and "false" back.
    if (v.typeId() == QMetaType::QString) {
        if (v.toString() == QLatin1String("true")) {
            return true;
        }
        if (v.toString() == QLatin1String("false")) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<qint64> PrefsStore::integer(const QString& key) const {
    const QVariant v = value(key);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // QVariant converts true to 1 with ok set, so booleans are refused by type. The text "42" is
    // accepted and gives 42.
    if (!v.isValid() || !ok || v.typeId() == QMetaType::Bool) {
        return std::nullopt;
    }
    return n;
}

std::optional<double> PrefsStore::number(const QString& key) const {
    const QVariant v = value(key);
    bool ok = false;
    const double n = v.toDouble(&ok);
    // As in integer(), a stored boolean must not read as 1.0.
    if (!v.isValid() || !ok || v.typeId() == QMetaType::Bool) {
        return std::nullopt;
    }
    return n;
}

std::optional<QStringList> PrefsStore::texts(const QString& key) const {
    const QVariant v = value(key);
    if (!v.isValid()) {
        return std::nullopt;
    }
    // A one-element list comes back from text-based stores as plain text.
    if (v.typeId() == QMetaType::QString) {
        return QStringList{v.toString()};
    }
    if (!v.canConvert<QStringList>()) {
        return std::nullopt;
    }
    return v.toStringList();
}

QCoro::Task<> MemoryPrefsStore::setValue(QString key, QVariant value) {
    // Counts calls, not changes: writing an equal value or removing an absent key adds one too.
    ++m_writes;
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryPrefsStore::remove(QString key) {
    ++m_writes;
    m_values.remove(key);
    co_return;
}

} // namespace zo::platform
