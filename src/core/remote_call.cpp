/*
 * Each coroutine awaits one request of the hosted client inside a try block and rethrows its
 * ServiceError as SellerApiException.
 */
#include "core/remote_call.h"

#include "core/api_exception.h"
#include "hosted/errors.h"

namespace zo {

// `db` is only a reference, so the client must outlive the returned task.
QCoro::Task<QJsonValue> remoteCall(hosted::ServiceClient& db, QString name, QJsonObject params) {
    try {
        QJsonValue result = co_await db.rpc(std::move(name), std::move(params));
        co_return result;
    } catch (const hosted::ServiceError& e) {
        throw SellerApiException(e.message(), e.hint());
    }
}

QCoro::Task<QByteArray> remoteCallBody(hosted::ServiceClient& db, QString name,
                                       QJsonObject params) {
    try {
        // Awaiting inside the try matters: the error is thrown on resumption here, and a task
        // returned unawaited would bypass the catch.
        QByteArray body = co_await db.rpcBody(std::move(name), std::move(params));
        co_return body;
    } catch (const hosted::ServiceError& e) {
        throw SellerApiException(e.message(), e.hint());
    }
}

QCoro::Task<QJsonArray> remoteRows(hosted::TableQuery query) {
    try {
        QJsonArray rows = co_await query.get();
        co_return rows;
    } catch (const hosted::ServiceError& e) {
        throw SellerApiException(e.message());
    }
}

// Taken by value, the query lives in the coroutine frame until the read ends.
QCoro::Task<std::optional<QJsonObject>> remoteRow(hosted::TableQuery query) {
    try {
        std::optional<QJsonObject> row = co_await query.maybeSingle();
        co_return row;
    } catch (const hosted::ServiceError& e) {
        throw SellerApiException(e.message());
    }
}

} // namespace zo
