#pragma once

#include <QString>

namespace devserver::passwords {

// Argon2id hash string (libsodium's encoded form with its own salt and parameters).
QString hash(const QString& password);
bool verify(const QString& hash, const QString& password);

} // namespace devserver::passwords
