#pragma once

#include "http/http_message.h"

namespace devserver {

struct Settings;

// The public site: translation files, the sellers' pages the studio opens, and the speed-test
// endpoints.
HttpResponse handleSite(const Settings& settings, const HttpRequest& req);
qint64 siteBodyLimit(const HttpRequest& head);

} // namespace devserver
