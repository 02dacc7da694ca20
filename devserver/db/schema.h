#pragma once

#include "database.h"

namespace devserver {

inline constexpr int kSchemaVersion = 8;

// Brings the database to the current schema version.
void migrate(Database& db);

} // namespace devserver
