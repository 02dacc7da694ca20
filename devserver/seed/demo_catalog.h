#pragma once

#include "app/backend.h"

namespace devserver::catalog {

// The demo store's catalogue in every state the product screens show: variants by size and
// colour, reserved units, compare-at prices, a photo blocked for showing contact details.
void dressDemoStore(Backend& b, const QString& storeId);

// Adds `count` products to a store (benchmarks, big catalogues): mostly active, some under
// review, paused or out of stock, their photos shared among a few stored pictures. Returns
// how many were made.
int seedProducts(Backend& b, const QString& storeId, const QString& ownerId, int count);

} // namespace devserver::catalog
