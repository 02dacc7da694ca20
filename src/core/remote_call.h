// The call frame shared by the studio's API objects: a remote procedure call or a
// table read on a data-plane client, with a refusal of the REST service turned into
// SellerApiException. Transport failures pass through unchanged.
#pragma once

#include "hosted/service_client.h"
#include "hosted/table_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <QCoro/QCoroTask>

#include <optional>

namespace zo {

// POST /rest/v1/rpc/<name>. A refusal becomes SellerApiException(message, hint).
QCoro::Task<QJsonValue> remoteCall(hosted::ServiceClient& db, QString name,
                                   QJsonObject params = {});

// The same, answering the body as it came (an empty body stands for null).
QCoro::Task<QByteArray> remoteCallBody(hosted::ServiceClient& db, QString name,
                                       QJsonObject params = {});

// A table read. A refusal becomes SellerApiException(message) without the hint.
QCoro::Task<QJsonArray> remoteRows(hosted::TableQuery query);
QCoro::Task<std::optional<QJsonObject>> remoteRow(hosted::TableQuery query);

} // namespace zo
