// Secrets held in memory only: for tests, and for runs that must keep nothing.
#pragma once

#include "platform/secrets/secret_store.h"

#include <QHash>

namespace zo::platform {

class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString secret) override;
    QCoro::Task<bool> remove(QString key) override;

    // False acts like a computer without a keychain service: nothing is kept.
    void setAvailable(bool available) { m_available = available; }
    const QHash<QString, QString>& secrets() const { return m_secrets; }

private:
    QHash<QString, QString> m_secrets;
    bool m_available = true;
};

} // namespace zo::platform
