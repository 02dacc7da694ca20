/*
 * Builds a JSON POST for a named function, waits for a bearer token if there is a provider, then
 * hands the request to the shared HTTP client. Whatever is needed after that wait is held in the
 * coroutine's own frame.
 */
#include "hosted/functions_client.h"

#include "hosted/errors.h"

#include <QJsonDocument>
#include <QPointer>

namespace zo::hosted {

FunctionsClient::FunctionsClient(HttpClient& http, QUrl baseUrl, QString apiKey,
                                 TokenProvider token)
    : m_http(&http)
    , m_baseUrl(std::move(baseUrl))
    , m_apiKey(std::move(apiKey))
    , m_token(std::move(token)) {}

QCoro::Task<HttpResponse>
FunctionsClient::invoke(QString name, QJsonObject body,
                        std::optional<std::chrono::milliseconds> timeout) {
    HttpRequest r;
    r.method = "POST";
    // Encoding keeps the name a single path segment: "a/b" becomes "a%2Fb".
    r.url = QUrl(m_baseUrl.toString(QUrl::StripTrailingSlash) + QStringLiteral("/functions/v1/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(name)));
    r.setHeader("apikey", m_apiKey.toUtf8());
    r.setHeader("Content-Type", "application/json");
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    r.timeout = timeout;
    // Copied before the token wait, because this object may be gone when the coroutine resumes.
    // The QPointer turns null once the HTTP client is destroyed, and no member is read afterwards.
    const QString apiKey = m_apiKey;
    QPointer<HttpClient> http(m_http);
    std::optional<QString> token;
    if (m_token) {
        token = co_await m_token();
    }
    if (!http) {
        throw cancelledRequest();
    }
    const QString bearer = token && !token->isEmpty() ? *token : apiKey;
    r.setHeader("Authorization", "Bearer " + bearer.toUtf8());
    co_return co_await http->send(std::move(r));
}

} // namespace zo::hosted
