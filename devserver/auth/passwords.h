#pragma once

#include <QString>

namespace devserver::passwords {

// Argon2id hash string (libsodium's encoded form with its own salt and parameters).
QString hash(const QString& password);
bool verify(const QString& hash, const QString& password);
// A hash of a random password nobody knows, made once (safe from any thread): checking a
// password against it takes as long as against a real account's.
const QString& dummyHash();

} // namespace devserver::passwords
