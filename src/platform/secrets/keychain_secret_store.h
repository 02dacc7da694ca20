// Secrets in the system keychain (Secret Service on Linux, Credential Manager on
// Windows, Keychain on macOS) through QtKeychain.
#pragma once

#include "platform/secrets/secret_store.h"

namespace zo::platform {

class KeychainSecretStore final : public SecretStore {
public:
    // service: the name under which the entries appear in the keychain.
    explicit KeychainSecretStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString secret) override;
    QCoro::Task<bool> remove(QString key) override;

    // The last error text of the keychain, for diagnostics (never shown with a secret).
    const QString& lastError() const { return m_lastError; }

private:
    QString m_service;
    QString m_lastError;
};

} // namespace zo::platform
