#pragma once

#include "app/backend.h"

#include <QJsonArray>
#include <QUrlQuery>

#include <optional>

namespace devserver::tables {

// A table read with a column list, filters (eq, neq, gt, gte, lt, lte, is.null, not.is.null,
// in), ordering (with nulls first or last), limit and offset. Only the caller's own rows.
QJsonArray read(Backend& b, const std::optional<Caller>& caller, const QString& table,
                const QUrlQuery& query);

} // namespace devserver::tables
