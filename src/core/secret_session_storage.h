// Keeps the control-plane session (with its refresh token) in the secret store, the
// system keychain in the application. Where no keychain is available the session is
// simply not kept across runs.
#pragma once

#include "hosted/session_storage.h"
#include "platform/secrets/secret_store.h"

namespace zo {

class SecretSessionStorage final : public hosted::SessionStorage {
public:
    explicit SecretSessionStorage(platform::SecretStore& secrets);

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<bool> write(const QString& key, const QString& value) override;
    QCoro::Task<bool> remove(const QString& key) override;

private:
    platform::SecretStore* m_secrets;
};

} // namespace zo
