// A place for secrets (tokens), keyed by name. Implementations never fall back to
// keeping a secret in clear text: when they cannot keep it, write answers false.
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zo::platform {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // None when nothing is kept under the key or the store cannot be reached.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // False when the secret could not be kept.
    virtual QCoro::Task<bool> write(QString key, QString secret) = 0;
    // True when nothing is kept under the key afterwards.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace zo::platform
