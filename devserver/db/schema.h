#pragma once

#include "database.h"

namespace devserver {

inline constexpr int kSchemaVersion = 5;

// Brings the database to the current schema version.
void migrate(Database& db);

} // namespace devserver
