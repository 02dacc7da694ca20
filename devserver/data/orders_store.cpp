/*
 * Writes orders, their lines and their status history. Creating an order rejects a repeated offer,
 * takes the store's next number, computes the totals, and then inserts the order, its lines and
 * its first steps. Later moves update the status and append to the same history. Several
 * statements depend on each other and no transaction is opened here, so the caller's must cover
 * them all.
 */
#include "data/orders_store.h"

#include "core/util.h"

#include <QJsonDocument>

namespace devserver {

namespace {

// Steps are numbered per order from 1: COALESCE turns the missing maximum of an order without
// history into 0.
void addHistory(Database& db, const QString& orderId, const QString& toStatus, qint64 nowMs) {
    const qint64 seq =
        db.scalar("SELECT COALESCE(MAX(seq), 0) + 1 FROM order_history WHERE order_id = ?",
                  {orderId})
            .toLongLong();
    db.exec("INSERT INTO order_history (order_id, seq, to_status, at) VALUES (?, ?, ?, ?)",
            {orderId, seq, toStatus, nowMs});
}

// Stores a missing text as NULL, so empty strings do not reach the optional columns.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Checks the offer before taking a number, so a refused duplicate does not use one up. Orders
// without an offer skip the check.
QString createOrder(Database& db, const NewOrder& order, qint64 nowMs) {
    if (!order.offerId.isEmpty() &&
        db.scalar("SELECT 1 FROM orders WHERE offer_id = ?", {order.offerId}).isValid())
        throw DbError("the offer already has an order");

    // A store's first order gets 1000 and the next 1001. The counter is raised before it is read,
    // so the SELECT returns the number taken for this order.
    db.exec("INSERT INTO order_numbers (store_id, last) VALUES (?, 1000) "
            "ON CONFLICT (store_id) DO UPDATE SET last = last + 1",
            {order.storeId});
    const qint64 number =
        db.scalar("SELECT last FROM order_numbers WHERE store_id = ?", {order.storeId})
            .toLongLong();

    // Two units at 1500 and one at 700 give a subtotal of 3700; shipping of 500 makes the total
    // 4200. Unset shipping adds 0 but is stored as NULL, which keeps it distinct from free
    // shipping.
    qint64 subtotal = 0;
    for (const NewOrderItem& item : order.items)
        subtotal += item.unitMinor * item.quantity;
    const QVariant shipping = order.shippingMinor ? QVariant(*order.shippingMinor) : QVariant();
    const qint64 total = subtotal + order.shippingMinor.value_or(0);

    const QString id = newUuid();
    // Values bind by position, so a new column needs its name, placeholder and value in the same
    // place.
    db.exec("INSERT INTO orders (id, store_id, number, buyer_id, live_session_id, offer_id, "
            "status, payment, delivery_mode, currency, subtotal_minor, shipping_minor, "
            "total_minor, shared, recipient, phone, city, zone, address, reference, country, "
            "note, placed_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id,
             order.storeId,
             QString::number(number),
             order.buyerId,
             textOrNull(order.liveSessionId),
             textOrNull(order.offerId),
             order.status,
             order.payment,
             order.deliveryMode,
             order.currency,
             subtotal,
             shipping,
             total,
             order.shared ? 1 : 0,
             textOrNull(order.recipient),
             textOrNull(order.phone),
             textOrNull(order.city),
             textOrNull(order.zone),
             textOrNull(order.address),
             textOrNull(order.reference),
             textOrNull(order.country),
             textOrNull(order.note),
             nowMs,
             nowMs});

    // Positions start at 0 and follow the vector, which keeps the lines in the caller's order when
    // read back.
    int position = 0;
    for (const NewOrderItem& item : order.items) {
        db.exec("INSERT INTO order_items (order_id, position, listing_id, variant_id, title, "
                "attributes, quantity, unit_minor, image_path) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, position++, textOrNull(item.listingId), textOrNull(item.variantId), item.title,
                 QString::fromUtf8(QJsonDocument(item.attributes).toJson(QJsonDocument::Compact)),
                 item.quantity, item.unitMinor, textOrNull(item.imagePath)});
    }
    // The history starts at pending_payment even for an order created further along. One created
    // as shipped gets pending_payment and shipped with the same time, and no steps between.
    addHistory(db, id, QStringLiteral("pending_payment"), nowMs);
    if (order.status != QLatin1String("pending_payment"))
        addHistory(db, id, order.status, nowMs);
    return id;
}

// Applies any status without checking the transition, so callers must do that first. The payment
// column is left alone.
void moveOrder(Database& db, const QString& orderId, const QString& toStatus, qint64 nowMs) {
    db.exec("UPDATE orders SET status = ?, updated_at = ? WHERE id = ?",
            {toStatus, nowMs, orderId});
    addHistory(db, orderId, toStatus, nowMs);
}

} // namespace devserver
