/*
 * Forwards each session read, write and removal to the secret store under the same key. The store
 * is not owned and must outlive this object.
 */
#include "core/secret_session_storage.h"

namespace zo {

SecretSessionStorage::SecretSessionStorage(platform::SecretStore& secrets)
    : m_secrets(&secrets) {}

QCoro::Task<std::optional<QString>> SecretSessionStorage::read(const QString& key) {
    return m_secrets->read(key);
}

QCoro::Task<bool> SecretSessionStorage::write(const QString& key, const QString& value) {
    return m_secrets->write(key, value);
}

QCoro::Task<bool> SecretSessionStorage::remove(const QString& key) {
    return m_secrets->remove(key);
}

} // namespace zo
