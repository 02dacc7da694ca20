// Client of hosted serverless functions: POST /functions/v1/<name> with a JSON body.
// The answer comes back whatever its status; the caller reads it.
#pragma once

#include "hosted/http_client.h"
#include "hosted/rest_client.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace zo::hosted {

class FunctionsClient {
public:
    FunctionsClient(HttpClient& http, QUrl baseUrl, QString apiKey, TokenProvider token);

    // Authorization carries the bearer token, or the API key when there is none.
    // Throws NetworkError without an answer and TimeoutError past the limit.
    QCoro::Task<HttpResponse> invoke(QString name, QJsonObject body,
                                     std::optional<std::chrono::milliseconds> timeout = {});

private:
    HttpClient* m_http;
    QUrl m_baseUrl;
    QString m_apiKey;
    TokenProvider m_token;
};

} // namespace zo::hosted
