/*
 * Keeps secrets in a hash, with an availability switch that makes reads come back empty and writes
 * and removals report failure.
 */
#include "platform/secrets/memory_secret_store.h"

namespace zo::platform {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    if (!m_available || !m_secrets.contains(key)) {
        co_return std::nullopt;
    }
    const QString secret = m_secrets.value(key);
    co_return secret;
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString secret) {
    if (!m_available) {
        co_return false;
    }
    m_secrets.insert(key, secret);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key) {
    // Erases the entry even while unavailable; only the returned result differs.
    m_secrets.remove(key);
    co_return m_available;
}

} // namespace zo::platform
