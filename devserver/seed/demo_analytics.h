#pragma once

#include "app/backend.h"

namespace devserver::demo {

// Gives each ended demo live a full recorded audience, minute by minute: viewers coming and
// going (countries, how they arrived, carts and purchases), a chat that follows the
// audience, and an order for each of those who bought (beyond the orders the live already has).
// Lives that already have an audience are left as they are. Deterministic: each live's numbers come
// from its id.
void seedAnalytics(Backend& b);

} // namespace devserver::demo
