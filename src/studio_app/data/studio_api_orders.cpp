// The order operations of StudioApi.
#include "data/studio_api.h"

#include "core/session.h"
#include "hosted/clock.h"

namespace zo {

namespace {

// Shared key of the three calls that name an existing order and nothing else in common.
const QString kOrderId = QStringLiteral("p_order_id");
// The backend keeps the orders of the last 180 days within reach.
constexpr int kMaxDays = 180;

// Keeps the key in the request with an explicit JSON null when there is no value, rather than
// leaving the key out.
QJsonValue orNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The day count is clamped before it is sent: 0 or a negative number asks for 1 day, and 365 asks
// for 180.
QCoro::Task<QList<StudioOrder>> StudioApi::orders(int days) const {
    const QJsonObject params{{QStringLiteral("p_days"), qBound(1, days, kMaxDays)}};
    const QByteArray reply = co_await callBody(QStringLiteral("studio_orders"), params);
    // The raw body is read only after the reply has arrived, with the plane's currency and the
    // session clock in local time handed to the reader.
    QList<StudioOrder> read =
        ordersFromBody(reply, currency(), m_session->clock().now().toLocalTime());
    co_return read;
}

// The texts come by value, so the coroutine's frame owns them while it is suspended; the same
// holds for the operations below.
QCoro::Task<> StudioApi::setTracking(QString orderId, QString number,
                                     std::optional<QString> url) const {
    const QJsonObject params{{kOrderId, orderId},
                             {QStringLiteral("p_number"), number},
                             {QStringLiteral("p_url"), orNull(url)}};
    co_await call(QStringLiteral("studio_set_tracking"), params);
}

QCoro::Task<> StudioApi::advanceOrder(QString orderId, QString to) const {
    const QJsonObject params{{kOrderId, orderId}, {QStringLiteral("p_to"), to}};
    co_await call(QStringLiteral("seller_advance_order"), params);
}

QCoro::Task<> StudioApi::reportPayment(QString orderId, std::optional<QString> note) const {
    const QJsonObject params{{kOrderId, orderId}, {QStringLiteral("p_note"), orNull(note)}};
    co_await call(QStringLiteral("studio_report_payment"), params);
}

// A failed call is not caught here, so its exception reaches whoever awaits the task.
QCoro::Task<> StudioApi::cancelOrder(QString orderId, QString reason) const {
    const QJsonObject params{{kOrderId, orderId}, {QStringLiteral("p_reason"), reason}};
    co_await call(QStringLiteral("studio_cancel_order"), params);
}

} // namespace zo
