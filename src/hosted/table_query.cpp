/*
 * Collects query parameters through chained calls and turns them into a GET on a table. Each
 * builder method appends a key and value to m_params, and queryString encodes them in call order.
 * get builds the whole request at once and passes it to readRows, which sends it through
 * RestClient::read, retries included, and accepts only a JSON array.
 */
#include "hosted/table_query.h"

#include "hosted/errors.h"
#include "hosted/rest_client.h"

#include <QJsonDocument>

namespace zo::hosted {

namespace {

// Characters that would split the query are still encoded, so "a&b" becomes "a%26b", while a list
// such as "in.(1,2)" passes unchanged.
QString encode(const QString& text) {
    // Commas and dots are the service's own list and operator separators.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, ",.*()"));
}

// A free coroutine that owns its request, so the TableQuery that started it may be destroyed while
// it runs; the client is still used through a plain pointer.
QCoro::Task<QJsonArray> readRows(RestClient* client, HttpRequest request) {
    const HttpResponse answer = co_await client->read(std::move(request));
    if (!answer.isSuccess()) {
        throw ServiceError::fromAnswer(answer.status, answer.body);
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
    // An empty body fails to parse and ends here as well, whereas "[]" is a valid read without
    // rows.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        throw ReplyError(QStringLiteral("The rows of a table read are not a JSON array"));
    }
    co_return doc.array();
}

QCoro::Task<std::optional<QJsonObject>> firstRow(QCoro::Task<QJsonArray> rows) {
    const QJsonArray array = co_await rows;
    if (array.isEmpty()) {
        co_return std::nullopt;
    }
    // A first element that is not an object gives an empty object, not nullopt.
    co_return array.first().toObject();
}

} // namespace

TableQuery::TableQuery(RestClient& client, QString table)
    : m_client(&client)
    , m_table(std::move(table)) {}

TableQuery& TableQuery::select(const QString& columns) {
    m_params.append({QStringLiteral("select"), columns});
    return *this;
}

TableQuery& TableQuery::eq(const QString& column, const QString& value) {
    return filter(column, QStringLiteral("eq"), value);
}

TableQuery& TableQuery::neq(const QString& column, const QString& value) {
    return filter(column, QStringLiteral("neq"), value);
}

TableQuery& TableQuery::isNull(const QString& column) {
    return filter(column, QStringLiteral("is"), QStringLiteral("null"));
}

TableQuery& TableQuery::notNull(const QString& column) {
    return filter(column, QStringLiteral("not.is"), QStringLiteral("null"));
}

// The operator goes in front of the value: column "id" with eq and "7" is sent as id=eq.7. Filters
// are appended, so two on one column are both sent.
TableQuery& TableQuery::filter(const QString& column, const QString& op, const QString& value) {
    m_params.append({column, op + QLatin1Char('.') + value});
    return *this;
}

TableQuery& TableQuery::order(const QString& column, Order order, Nulls nulls) {
    QString spec =
        column + (order == Order::ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    // Any other value adds no suffix and leaves the placing of nulls to the service. Ascending by
    // "name" with nulls last gives "name.asc.nullslast".
    if (nulls == Nulls::first) {
        spec += QStringLiteral(".nullsfirst");
    } else if (nulls == Nulls::last) {
        spec += QStringLiteral(".nullslast");
    }
    m_params.append({QStringLiteral("order"), spec});
    return *this;
}

TableQuery& TableQuery::limit(int rows) {
    m_params.append({QStringLiteral("limit"), QString::number(rows)});
    return *this;
}

// Selecting "id,name" and then limiting to 1 gives "select=id,name&limit=1"; without parameters
// the result is empty and get leaves out the question mark.
QString TableQuery::queryString() const {
    QStringList parts;
    for (const auto& [key, value] : m_params) {
        parts.append(encode(key) + QLatin1Char('=') + encode(value));
    }
    return parts.join(QLatin1Char('&'));
}

// Not a coroutine itself: the request is complete before the task is returned, so calling it on a
// temporary query works.
QCoro::Task<QJsonArray> TableQuery::get() const {
    HttpRequest r;
    r.method = "GET";
    QString url = m_client->baseUrl().toString(QUrl::StripTrailingSlash) +
                  QStringLiteral("/rest/v1/") + encode(m_table);
    const QString query = queryString();
    if (!query.isEmpty()) {
        url += QLatin1Char('?') + query;
    }
    r.url = QUrl(url, QUrl::StrictMode);
    r.setHeader("Accept", "application/json");
    return readRows(m_client, std::move(r));
}

QCoro::Task<std::optional<QJsonObject>> TableQuery::maybeSingle() {
    // The limit goes on a copy so that this query can be used again without it. The copy may end
    // with this function because get has already taken what it needs.
    TableQuery copy = *this;
    copy.limit(1);
    return firstRow(copy.get());
}

} // namespace zo::hosted
