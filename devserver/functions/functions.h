#pragma once

#include "app/backend.h"
#include "app/planes.h"
#include "http/http_message.h"

#include <optional>

namespace devserver::functions {

// "country-session": a single-use token hash for the caller of a valid control-plane token.
HttpResponse countrySession(Backend& b, const HttpRequest& req, RequestNote& note);

// "live-token" and "live-frame-check".
HttpResponse handle(Backend& b, const HttpRequest& req, const std::optional<Caller>& caller,
                    const QString& name, RequestNote& note);

// The LiveKit access token of a session's room.
QString livekitToken(const Settings& s, qint64 nowSecs, const QString& room,
                     const QString& identity, const QString& name, bool canPublish);

} // namespace devserver::functions
