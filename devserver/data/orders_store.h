// Writing orders: the one place that creates an order with its lines, its number and the
// first step of its history, whatever made it (a purchase in a live, a paid price offer,
// the demo's seed).
#pragma once

#include "db/database.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace devserver {

struct NewOrderItem {
    QString listingId;
    QString variantId;
    QString title;
    QJsonObject attributes;
    qint64 quantity = 1;
    qint64 unitMinor = 0;
    QString imagePath;
};

struct NewOrder {
    QString storeId;
    QString buyerId;
    QString liveSessionId;
    QString offerId;
    QString deliveryMode = QStringLiteral("home_delivery");
    QString currency;
    std::optional<qint64> shippingMinor;
    bool shared = false;
    QString recipient, phone, city, zone, address, reference, country, note;
    // The order's first status and payment; a seed may start an order further along.
    QString status = QStringLiteral("pending_payment");
    QString payment = QStringLiteral("unpaid");
    std::vector<NewOrderItem> items;
};

// Creates the order in the caller's transaction and answers its id. The number is the
// store's next one; the subtotal is the sum of the lines and the total adds the shipping.
// An order for an offer that already has one is refused (DbError): an offer is paid once.
QString createOrder(Database& db, const NewOrder& order, qint64 nowMs);

// Appends a step to the order's history and moves its status there.
void moveOrder(Database& db, const QString& orderId, const QString& toStatus, qint64 nowMs);

} // namespace devserver
