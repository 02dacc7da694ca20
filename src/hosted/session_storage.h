// Where the authentication client keeps its session between runs. The application
// decides what stands behind it (the system keychain); the client only asks.
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zo::hosted {

class SessionStorage {
public:
    virtual ~SessionStorage() = default;
    // None when nothing is kept or the storage cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    // False when the value could not be kept; the client then simply does not keep
    // the session across runs.
    virtual QCoro::Task<bool> write(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<bool> remove(const QString& key) = 0;
};

} // namespace zo::hosted
