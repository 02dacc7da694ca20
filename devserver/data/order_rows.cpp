/*
 * Turns stored orders into the JSON a store sees and guards the steps an order may take. Reading
 * runs three queries with the same store and time filter, groups lines and history by order id,
 * then assembles one object per order, leaving contact data out where it is withheld. The moving
 * functions read the current status, refuse a step that does not start there, and pass the change
 * to moveOrder, which checks no transition itself. isClosed serves both sides, so editing its list
 * changes who sees contact data as well as which orders can be cancelled.
 */
#include "data/order_rows.h"

#include "core/api_error.h"
#include "core/util.h"
#include "data/orders_store.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace devserver::orders {

namespace {

constexpr qint64 kDayMs = 86400000;

// Only a database NULL becomes JSON null; a stored empty string stays an empty string.
QJsonValue textOrNull(const QVariant& v) {
    return v.isNull() ? QJsonValue() : QJsonValue(v.toString());
}

} // namespace

// Names the open statuses rather than the closed ones, so an unknown status counts as closed and
// its contact data stays hidden. A new working status has to be added here, or its orders lose the
// phone and address and can no longer be cancelled, refunded or disputed.
bool isClosed(const QString& s) {
    static const QStringList open{u"pending_payment"_s, u"paid"_s,       u"preparing"_s,
                                  u"shipped"_s,         u"in_transit"_s, u"ready_for_pickup"_s,
                                  u"delivered"_s,       u"completed"_s};
    return !open.contains(s);
}

// The LEFT JOIN keeps an order whose buyer row is missing; its buyer name, username and avatar are
// then null. The id breaks ties between orders placed in the same millisecond, so the sequence is
// stable between calls.
QJsonArray rows(Backend& b, const QString& storeId, qint64 sinceMs) {
    const qint64 now = b.clock.nowMs();
    const QList<Row> orders = b.db.select(
        "SELECT o.*, u.display_name AS buyer_name, u.username AS buyer_username, "
        "u.avatar_url AS buyer_avatar FROM orders o LEFT JOIN buyers u ON u.id = o.buyer_id "
        "WHERE o.store_id = ? AND o.placed_at >= ? ORDER BY o.placed_at DESC, o.id",
        {storeId, sinceMs});
    // Lines and steps of all these orders in one read each.
    QHash<QString, QJsonArray> items;
    // The filter must match the one on the orders query, or some orders would show no lines.
    // Sorting by position matters because append keeps the order of reading. Attributes that do
    // not parse as a JSON object come out as an empty object.
    for (const Row& r :
         b.db.select("SELECT i.* FROM order_items i JOIN orders o ON o.id = i.order_id WHERE "
                     "o.store_id = ? AND o.placed_at >= ? ORDER BY i.order_id, i.position",
                     {storeId, sinceMs})) {
        const qint64 quantity = r.value(u"quantity"_s).toLongLong();
        const qint64 unit = r.value(u"unit_minor"_s).toLongLong();
        items[r.value(u"order_id"_s).toString()].append(QJsonObject{
            {u"listing_id"_s, textOrNull(r.value(u"listing_id"_s))},
            {u"title"_s, r.value(u"title"_s).toString()},
            {u"attributes"_s,
             QJsonDocument::fromJson(r.value(u"attributes"_s).toString().toUtf8()).object()},
            {u"quantity"_s, quantity},
            {u"unit_minor"_s, unit},
            {u"line_minor"_s, quantity * unit},
            {u"image_path"_s, textOrNull(r.value(u"image_path"_s))}});
    }
    // Sorted by seq and not by time, since two steps of one order can carry the same timestamp.
    QHash<QString, QJsonArray> history;
    for (const Row& r : b.db.select(
             "SELECT h.order_id, h.to_status, h.at FROM order_history h JOIN orders o ON "
             "o.id = h.order_id WHERE o.store_id = ? AND o.placed_at >= ? ORDER BY h.order_id, "
             "h.seq",
             {storeId, sinceMs}))
        history[r.value(u"order_id"_s).toString()].append(QJsonObject{
            {u"to"_s, r.value(u"to_status"_s).toString()}, {u"at"_s, isoTime(r.value(u"at"_s))}});

    QJsonArray out;
    for (const Row& o : orders) {
        const QString id = o.value(u"id"_s).toString();
        const QString status = o.value(u"status"_s).toString();
        const bool shared = o.value(u"shared"_s).toLongLong() != 0;
        // An order placed exactly kContactDays ago still shows its contact data; one millisecond
        // older and it is withheld. A closed status withholds it at any age.
        const bool withheld =
            isClosed(status) || o.value(u"placed_at"_s).toLongLong() < now - kContactDays * kDayMs;
        QJsonObject buyer{{u"name"_s, textOrNull(o.value(u"buyer_name"_s))},
                          {u"username"_s, textOrNull(o.value(u"buyer_username"_s))},
                          {u"avatar_url"_s, textOrNull(o.value(u"buyer_avatar"_s))},
                          {u"recipient"_s, textOrNull(o.value(u"recipient"_s))},
                          {u"city"_s, textOrNull(o.value(u"city"_s))},
                          {u"zone"_s, textOrNull(o.value(u"zone"_s))}};
        // Withheld fields are absent from the object, not null, while a null phone means none was
        // stored. Recipient, city and zone are sent either way.
        if (!withheld) {
            buyer.insert(u"phone"_s, textOrNull(o.value(u"phone"_s)));
            buyer.insert(u"address"_s, textOrNull(o.value(u"address"_s)));
            buyer.insert(u"reference"_s, textOrNull(o.value(u"reference"_s)));
        }
        QJsonObject row{{u"id"_s, id},
                        {u"number"_s, o.value(u"number"_s).toString()},
                        {u"live_session_id"_s, textOrNull(o.value(u"live_session_id"_s))},
                        {u"status"_s, status},
                        {u"payment"_s, o.value(u"payment"_s).toString()},
                        {u"delivery_mode"_s, o.value(u"delivery_mode"_s).toString()},
                        {u"placed_at"_s, isoTime(o.value(u"placed_at"_s))},
                        {u"currency"_s, o.value(u"currency"_s).toString()},
                        {u"subtotal_minor"_s, o.value(u"subtotal_minor"_s).toLongLong()},
                        {u"shared"_s, shared},
                        {u"buyer"_s, buyer},
                        {u"note"_s, textOrNull(o.value(u"note"_s))},
                        {u"tracking_number"_s, textOrNull(o.value(u"tracking_number"_s))},
                        {u"tracking_url"_s, textOrNull(o.value(u"tracking_url"_s))},
                        {u"items"_s, items.value(id)},
                        {u"history"_s, history.value(id)}};
        // A shared order's total is its own subtotal, and the shipping_minor key is left out.
        // Otherwise both amounts come from the row: a subtotal of 3000 with shipping of 500 shows
        // a total of 3500.
        if (shared) {
            // Only this store's part: its lines, nothing of the delivery that Zolvo charges.
            row.insert(u"total_minor"_s, o.value(u"subtotal_minor"_s).toLongLong());
        } else {
            row.insert(u"shipping_minor"_s, jsonFromVariant(o.value(u"shipping_minor"_s)));
            row.insert(u"total_minor"_s, jsonFromVariant(o.value(u"total_minor"_s)));
        }
        out.append(row);
    }
    return out;
}

// The store id is part of the WHERE clause, so a foreign order and an absent one both give an
// empty row and take the same refusal.
Row own(Backend& b, const QString& storeId, const QString& orderId) {
    const Row o =
        b.db.one("SELECT * FROM orders WHERE id = ? AND store_id = ?", {orderId, storeId});
    if (o.isEmpty())
        refuse(404, u"No encontramos ese pedido en tu tienda."_s, codes::notFound);
    return o;
}

// Writes the payment column and then the status with its history step. No transaction is opened
// here, so the two changes hold together only if the caller has one. A second confirmation is
// refused because the status is no longer pending_payment.
void confirmPayment(Backend& b, const QString& orderId) {
    const Row o = b.db.one("SELECT status FROM orders WHERE id = ?", {orderId});
    if (o.isEmpty())
        refuse(404, u"No encontramos ese pedido."_s, codes::notFound);
    if (o.value(u"status"_s).toString() != "pending_payment"_L1)
        refuse(409, u"Ese pedido no está esperando su pago."_s, codes::conflict);
    const qint64 now = b.clock.nowMs();
    b.db.exec("UPDATE orders SET payment = 'paid' WHERE id = ?", {orderId});
    moveOrder(b.db, orderId, u"paid"_s, now);
}

void marketplaceMove(Backend& b, const QString& orderId, const QString& to) {
    const Row o = b.db.one("SELECT status FROM orders WHERE id = ?", {orderId});
    if (o.isEmpty())
        refuse(404, u"No encontramos ese pedido."_s, codes::notFound);
    const QString from = o.value(u"status"_s).toString();
    // Stays false for a target no branch names. That includes paid, which is reached through
    // confirmPayment so that the payment column changes with the status.
    bool allowed = false;
    // Each target lists the statuses it may come from. For example, shipped to completed is
    // refused because completed needs delivered first, while shipped to delivered may skip
    // in_transit. Cancelling, refunding or disputing works from any open status, completed
    // included, and from disputed; a cancelled or refunded order stays where it is. From
    // preparing, the order goes to shipped or ready_for_pickup.
    if (to == "in_transit"_L1)
        allowed = from == "shipped"_L1;
    else if (to == "delivered"_L1)
        allowed = from == "shipped"_L1 || from == "in_transit"_L1 || from == "ready_for_pickup"_L1;
    else if (to == "completed"_L1)
        allowed = from == "delivered"_L1;
    else if (to == "cancelled"_L1 || to == "refunded"_L1 || to == "disputed"_L1)
        allowed = !isClosed(from) || from == "disputed"_L1;
    else if (to == "preparing"_L1 || to == "shipped"_L1 || to == "ready_for_pickup"_L1)
        // Zolvo moves the central steps of shared orders.
        allowed = (from == "paid"_L1 && to == "preparing"_L1) ||
                  (from == "preparing"_L1 && to != "preparing"_L1);
    if (!allowed)
        refuse(409, u"Ese pedido no puede pasar de "_s + from + u" a "_s + to + u"."_s,
               codes::conflict);
    // Only a refund touches the payment column here; cancelling or disputing leaves it as it was.
    if (to == "refunded"_L1)
        b.db.exec("UPDATE orders SET payment = 'refunded' WHERE id = ?", {orderId});
    moveOrder(b.db, orderId, to, b.clock.nowMs());
}

} // namespace devserver::orders
