// Orders for the demo store and for benchmarks.
#pragma once

#include "app/backend.h"

namespace devserver::orders {

// Orders in every stage, some placed during the store's past lives, a few shared with
// another store, one reported as paid, one closed and one older than 90 days.
void seedDemoOrders(Backend& b, const QString& storeId);

// `count` orders spread over the last `days` days in a mix of stages; answers how many were
// made (none when the store has no product with a price).
int seedManyOrders(Backend& b, const QString& storeId, int count, int days, quint64 seed);

} // namespace devserver::orders
