// A read of one table or view through the REST service, built step by step:
//   rest.from("seller_listings").select("id,title").eq("status", "active")
//       .order("updated_at", Order::descending, Nulls::last).get();
// Values are percent-encoded, so no filter value can change the shape of the query.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace zo::hosted {

class RestClient;

class TableQuery {
public:
    enum class Order { ascending, descending };
    enum class Nulls { unspecified, first, last };

    TableQuery(RestClient& client, QString table);

    TableQuery& select(const QString& columns);
    TableQuery& eq(const QString& column, const QString& value);
    TableQuery& neq(const QString& column, const QString& value);
    TableQuery& isNull(const QString& column);
    TableQuery& notNull(const QString& column);
    // Any other filter in the service's own operator form ("gt", "in", ...).
    TableQuery& filter(const QString& column, const QString& op, const QString& value);
    TableQuery& order(const QString& column, Order order = Order::ascending,
                      Nulls nulls = Nulls::unspecified);
    TableQuery& limit(int rows);

    // The rows. Throws ServiceError when the service refuses, ReplyError when the
    // answer is not an array.
    QCoro::Task<QJsonArray> get() const;
    // The first row, or none (adds a limit of one row).
    QCoro::Task<std::optional<QJsonObject>> maybeSingle();

    // The query part of the URL, for tests and logs.
    QString queryString() const;

private:
    RestClient* m_client;
    QString m_table;
    QList<std::pair<QString, QString>> m_params;
};

} // namespace zo::hosted
