#pragma once

#include "app/backend.h"
#include "data/rpc.h"
#include "http/http_message.h"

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

// Body limits by path, checked before a body is read.
qint64 dataBodyLimit(const HttpRequest& head);

HttpResponse restError(const ApiError& e);

} // namespace devserver
