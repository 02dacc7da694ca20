// One backend (one base URL and API key) with its REST, storage and functions
// clients sharing one HTTP client and one token provider.
#pragma once

#include "hosted/functions_client.h"
#include "hosted/http_client.h"
#include "hosted/rest_client.h"
#include "hosted/storage_client.h"
#include "hosted/table_query.h"

#include <QUrl>

#include <memory>

namespace zo::hosted {

class ServiceClient {
public:
    ServiceClient(QUrl baseUrl, QString apiKey, TokenProvider token, RestOptions options = {});
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    const QUrl& baseUrl() const { return m_rest.baseUrl(); }
    const QString& apiKey() const { return m_rest.apiKey(); }

    RestClient& rest() { return m_rest; }
    StorageClient& storage() { return m_storage; }
    FunctionsClient& functions() { return m_functions; }
    HttpClient& http() { return *m_http; }

    // Shorthands of the REST client.
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params = {}) {
        return m_rest.rpc(std::move(name), std::move(params));
    }
    QCoro::Task<QByteArray> rpcBody(QString name, QJsonObject params = {}) {
        return m_rest.rpcBody(std::move(name), std::move(params));
    }
    TableQuery from(const QString& table);

private:
    std::unique_ptr<HttpClient> m_http;
    RestClient m_rest;
    StorageClient m_storage;
    FunctionsClient m_functions;
};

} // namespace zo::hosted
