// The store's orders as the studio reads them from `studio_orders`: the order, its lines and
// the steps it went through. An order seen here holds only this store's products; one that
// also holds another store's is `shared`.
#pragma once

#include "core/money.h"
#include "data/studio_person.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zo {

struct OrderItem {
    QString title;
    // The non-blank values of the line's `attributes`, joined by " - ".
    QString variant;
    qint64 quantity = 1;
    Money unitPrice;
    std::optional<QString> imagePath;

    friend bool operator==(const OrderItem&, const OrderItem&) = default;
};

struct OrderStep {
    QString to;
    QDateTime at;

    friend bool operator==(const OrderStep&, const OrderStep&) = default;
};

struct StudioOrder {
    QString id;
    QString number;
    std::optional<QString> liveSessionId;
    QString status;
    QString deliveryMode;
    QDateTime placedAt;
    Money subtotal;
    std::optional<Money> shipping;
    std::optional<Money> total;
    bool shared = false;
    QString payment = QStringLiteral("unpaid");
    StudioPerson buyer;
    std::optional<QString> recipient, phone, city, zone, address, reference;
    std::optional<QString> note;
    std::optional<QString> trackingNumber;
    std::optional<QString> trackingUrl;
    QList<OrderItem> items;
    QList<OrderStep> history;

    // One row of `studio_orders`. Amounts are in the row's `currency`, else `planeCurrency`;
    // unreadable times become `now`. Throws hosted::ReplyError when the row has no id.
    static StudioOrder fromJson(const QJsonObject& row, const QString& planeCurrency,
                                const QDateTime& now);

    // The total, or the subtotal when there is none.
    const Money& amount() const { return total ? *total : subtotal; }

    friend bool operator==(const StudioOrder&, const StudioOrder&) = default;
};

// The rows of a reply in their order; anything but a list gives none.
QList<StudioOrder> ordersFromJson(const QJsonValue& reply, const QString& planeCurrency,
                                  const QDateTime& now);
// The same read straight from the reply's body (an empty body is null), several times
// faster for long lists; throws hosted::ReplyError when the body is not JSON or a row is
// refused, exactly where ordersFromJson refuses it.
QList<StudioOrder> ordersFromBody(const QByteArray& body, const QString& planeCurrency,
                                  const QDateTime& now);

} // namespace zo
