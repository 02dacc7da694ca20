#pragma once

#include "app/backend.h"

namespace devserver::demo {

// The demo store's offer side: a marketplace floor price on some products (80 % of the list
// price, read only by the offer figures) and the buyers' messages on some seeded offers.
void seedOffers(Backend& b, const QString& storeId);

} // namespace devserver::demo
