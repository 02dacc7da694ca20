/*
 * Turns procedure calls and table reads into authorized HTTP requests, and their answers into
 * values or exceptions. A procedure call goes through rpc, rpcBody, authorize, the HTTP client and
 * finally decodeRpc, while read loops over authorize and send and hands back the raw answer. Both
 * paths watch the HTTP client through a QPointer, since it can be destroyed while a coroutine is
 * suspended.
 */
#include "hosted/rest_client.h"

#include "hosted/errors.h"
#include "hosted/table_query.h"

#include <QJsonDocument>
#include <QPointer>

namespace zo::hosted {

RestClient::RestClient(HttpClient& http, QUrl baseUrl, QString apiKey, TokenProvider token,
                       RestOptions options)
    : m_http(&http)
    , m_baseUrl(std::move(baseUrl))
    , m_apiKey(std::move(apiKey))
    , m_token(std::move(token))
    , m_options(std::move(options)) {
    // Filled in once here, so read can use the clock without a null check.
    if (!m_options.clock) {
        m_options.clock = &Clock::system();
    }
}

TableQuery RestClient::from(const QString& table) {
    return TableQuery(*this, table);
}

QCoro::Task<HttpRequest> RestClient::authorize(HttpRequest request) {
    request.setHeader("apikey", m_apiKey.toUtf8());
    const bool isRead = request.method == "GET" || request.method == "HEAD";
    // Reads name the schema in one header and every other method, such as the POST of rpcBody, in
    // the other.
    request.setHeader(isRead ? "Accept-Profile" : "Content-Profile", m_options.schema.toUtf8());
    std::optional<QString> token;
    if (m_token) {
        token = co_await m_token();
    }
    // An empty token counts as none: the request then goes out with the apikey header and no
    // bearer token added here.
    if (token && !token->isEmpty()) {
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
    }
    co_return request;
}

QCoro::Task<QJsonValue> RestClient::rpc(QString name, QJsonObject params) {
    const QByteArray body = co_await rpcBody(name, std::move(params));
    QJsonValue value = decodeRpc(name, body);
    co_return value;
}

QCoro::Task<QByteArray> RestClient::rpcBody(QString name, QJsonObject params) {
    HttpRequest r;
    r.method = "POST";
    // Encoding keeps the name a single path segment: "a/b" becomes "a%2Fb".
    r.url = QUrl(m_baseUrl.toString(QUrl::StripTrailingSlash) + QStringLiteral("/rest/v1/rpc/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(name)));
    r.setHeader("Content-Type", "application/json");
    r.body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    // The client goes with its HTTP client; a call still waiting for its token then
    // ends as cancelled instead of touching either.
    QPointer<HttpClient> http(m_http);
    // The token is asked for here, at send time, not when the call was made.
    HttpRequest ready = co_await authorize(std::move(r));
    if (!http) {
        throw cancelledRequest();
    }
    const HttpResponse answer = co_await http->send(std::move(ready));
    if (!answer.isSuccess()) {
        throw ServiceError::fromAnswer(answer.status, answer.body);
    }
    QByteArray body = answer.body;
    co_return body;
}

QJsonValue RestClient::decodeRpc(const QString& name, const QByteArray& body) {
    if (body.trimmed().isEmpty()) {
        return QJsonValue(QJsonValue::Null);
    }
    // Wrapped in an array so that scalar answers (a text, a number, null) decode too.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    // The size check catches what the wrapping lets through: a body of 1,2 parses as [1,2], but
    // two values are not one answer.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        throw ReplyError(QStringLiteral("The answer of %1 is not JSON").arg(name));
    }
    return doc.array().first();
}

QCoro::Task<HttpResponse> RestClient::read(HttpRequest request) {
    QPointer<HttpClient> http(m_http);
    // Clock and policy are copied into the frame, so after a wait no member is touched before the
    // HTTP client is checked again.
    Clock* clock = m_options.clock;
    const RetryPolicy retry = m_options.retry;
    const bool retriable = request.method == "GET" || request.method == "HEAD";
    for (int attempt = 0;; ++attempt) {
        if (!http) {
            throw cancelledRequest();
        }
        // The request is passed as a copy, so each attempt starts from the original and gets a
        // fresh token.
        HttpRequest ready = co_await authorize(request);
        if (!http) {
            throw cancelledRequest();
        }
        HttpResponse answer = co_await http->send(std::move(ready));
        // With maxRetries 3, attempts 0 to 3 make at most four sends, and the last answer is
        // returned even if it is still a 503. Exceptions from send leave the loop at once.
        if (!retriable || attempt >= retry.maxRetries || !retry.statuses.contains(answer.status)) {
            co_return answer;
        }
        co_await clock->sleep(retry.delay(attempt));
    }
}

} // namespace zo::hosted
