#include "hosted/service_client.h"

#include "hosted/table_query.h"

namespace zo::hosted {

ServiceClient::ServiceClient(QUrl baseUrl, QString apiKey, TokenProvider token, RestOptions options)
    : m_http(std::make_unique<HttpClient>())
    , m_rest(*m_http, baseUrl, apiKey, token, std::move(options))
    , m_storage(m_rest, *m_http)
    , m_functions(*m_http, baseUrl, apiKey, token) {}

ServiceClient::~ServiceClient() {
    // Requests still running end as cancelled while the clients above still exist.
    m_http.reset();
}

TableQuery ServiceClient::from(const QString& table) {
    return m_rest.from(table);
}

} // namespace zo::hosted
