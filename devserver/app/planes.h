#pragma once

#include "app/backend.h"
#include "data/rpc.h"
#include "http/http_message.h"

#include <optional>

namespace devserver {

class Storage;
class FrameVerdicts;

// What a handler tells the call log about a request.
struct RequestNote {
    QString rpc;
    QString userId;
};

// The control plane: the authentication service where sellers sign in.
HttpResponse handleControl(Backend& b, const HttpRequest& req, RequestNote& note);

// One market's data plane: its own authentication (with the exchange), database functions and
// table reads, object storage and functions.
HttpResponse handleData(Backend& b, const RpcRegistry& rpcs, const HttpRequest& req,
                        RequestNote& note);

// Body limits by path (and by bucket for uploads), checked before a body is read.
qint64 dataBodyLimit(const HttpRequest& head);

// The refusals a request head already decides (API key, bearer token, bucket), so that no body
// is read for a request that will be refused anyway. They answer exactly as the full handlers.
std::optional<HttpResponse> controlHeadCheck(Backend& b, const HttpRequest& head);
std::optional<HttpResponse> dataHeadCheck(Backend& b, const HttpRequest& head);

HttpResponse restError(const ApiError& e);

} // namespace devserver
