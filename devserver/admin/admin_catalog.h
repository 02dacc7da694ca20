#pragma once

#include "app/backend.h"
#include "http/http_message.h"

#include <optional>

namespace devserver {

// The catalogue's admin endpoints; none when the request is not one of them. Refusals are
// thrown as ApiError.
std::optional<HttpResponse> catalogAdmin(Backend& b, const HttpRequest& req);

} // namespace devserver
