#pragma once

#include "http/http_message.h"

#include <optional>

namespace devserver {

class App;

// The /admin/orders hooks; none for any other path. Refusals are thrown as ApiError.
std::optional<HttpResponse> routeOrdersAdmin(App& app, const HttpRequest& req);

} // namespace devserver
