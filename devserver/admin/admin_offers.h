#pragma once

#include "app/backend.h"
#include "http/http_message.h"

#include <optional>

namespace devserver {

// The admin interface's offer hooks: /admin/offers (an offer as a given buyer),
// /admin/offers/buyer (the buyer's answer: accept or decline a counter, withdraw, pay) and
// /admin/offers/rate (the simulated buyers' offers per minute). None for any other path.
std::optional<HttpResponse> handleAdminOffers(Backend& b, const HttpRequest& req);

} // namespace devserver
