// Client of a hosted REST-over-database service: remote procedure calls and table
// reads. Every request asks for its bearer token at the moment it is sent, so a
// renewed token is used without rebuilding the client.
#pragma once

#include "hosted/clock.h"
#include "hosted/http_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace zo::hosted {

class TableQuery;

// Gives the bearer token for the next request; none sends the API key alone.
using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;

// Which reads are sent again, and after how long.
struct RetryPolicy {
    int maxRetries = 3;
    QList<int> statuses{503, 520};
    // Wait before retry number n (0-based): 1, 2, 4 seconds by default.
    std::function<std::chrono::milliseconds(int)> delay = [](int n) {
        return std::chrono::milliseconds(1000LL << n);
    };
};

struct RestOptions {
    // The database schema, sent in the profile headers.
    QString schema = QStringLiteral("public");
    RetryPolicy retry;
    // Null: the system clock (waits between retries).
    Clock* clock = nullptr;
};

// Its HTTP client must be destroyed before it (ServiceClient does so): calls still
// waiting then end as cancelled.
class RestClient {
public:
    RestClient(HttpClient& http, QUrl baseUrl, QString apiKey, TokenProvider token,
               RestOptions options = {});

    // POST /rest/v1/rpc/<name>. Never retried and without a time limit of its own.
    // Returns the decoded answer (null for an empty body); throws ServiceError for a
    // non-2xx answer and NetworkError without an answer.
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params = {});
    // The same call answering the body as it came, for readers that decode it themselves
    // (an empty body stands for null), e.g. off the UI thread with decodeRpc.
    QCoro::Task<QByteArray> rpcBody(QString name, QJsonObject params = {});
    // What rpc makes of an answer's body; throws ReplyError when it is not JSON. Pure: safe on
    // any thread.
    static QJsonValue decodeRpc(const QString& name, const QByteArray& body);

    // A read of a table or view: from("seller_me").select("display_name").limit(1).get()
    TableQuery from(const QString& table);

    // Sends a read (GET or HEAD), retrying the answers named by the retry policy.
    QCoro::Task<HttpResponse> read(HttpRequest request);

    const QUrl& baseUrl() const { return m_baseUrl; }
    const QString& apiKey() const { return m_apiKey; }
    const RestOptions& options() const { return m_options; }

    // Adds the API key, the bearer token of this moment and the schema header.
    QCoro::Task<HttpRequest> authorize(HttpRequest request);

private:
    HttpClient* m_http;
    QUrl m_baseUrl;
    QString m_apiKey;
    TokenProvider m_token;
    RestOptions m_options;
};

} // namespace zo::hosted
