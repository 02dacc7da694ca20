/*
 * Turns a parsed `studio_orders` reply into order records by way of Qt's JSON types. Both public
 * functions go through readOrder, which settles a row's currency before its amounts, then reads
 * the buyer and builds the lines with itemFrom. They differ in who shares the OrderTimes: a list
 * uses one for its rows, a single order gets its own. ordersFromBody follows the same field rules
 * over simdjson, so a rule changed here has to change there too.
 */
#include "data/order_records.h"

#include "core/json_read.h"
#include "data/order_times.h"
#include "hosted/errors.h"

#include <QHash>
#include <QJsonArray>

namespace zo {

namespace {

// A missing key gives an undefined value, which is not a string either, so absent, null and
// wrongly typed fields come out as none. An empty text is kept as a text.
std::optional<QString> textOf(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

QString attributeText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return jsonText(v);
}

OrderItem itemFrom(const QJsonObject& row, const QString& currency) {
    const RowReader r(row, QStringLiteral("OrderItem"));
    OrderItem item;
    item.title = r.text(QStringLiteral("title"));
    QStringList values;
    // toObject() gives an empty object for null or another type, which leaves the variant empty.
    // QJsonObject iterates in key order, not in the order sent; {"size":"L","colour":" "} shows as
    // "L".
    const QJsonObject attributes = row.value(QStringLiteral("attributes")).toObject();
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString text = attributeText(it.value());
        if (!text.trimmed().isEmpty())
            values.append(text);
    }
    item.variant = values.join(QStringLiteral(" - "));
    item.quantity = r.optInteger(QStringLiteral("quantity")).value_or(1);
    item.unitPrice = Money::parse(row.value(QStringLiteral("unit_minor")), currency);
    item.imagePath = textOf(row, QStringLiteral("image_path"));
    return item;
}

} // namespace

namespace {

StudioOrder readOrder(const QJsonObject& row, const QString& planeCurrency, const QDateTime& now,
                      OrderTimes& times) {
    const RowReader r(row, QStringLiteral("StudioOrder"));
    StudioOrder o;
    o.id = r.idText(QStringLiteral("id"));
    // An id that is an empty text is refused here along with a missing one.
    if (o.id.isEmpty())
        throw hosted::ReplyError(QStringLiteral("order record: \"id\" is missing"));
    const QString currency = r.text(QStringLiteral("currency"), planeCurrency);
    o.number = r.idText(QStringLiteral("number"));
    o.liveSessionId = textOf(row, QStringLiteral("live_session_id"));
    o.status = r.text(QStringLiteral("status"));
    o.deliveryMode = r.text(QStringLiteral("delivery_mode"));
    o.placedAt = times.parse(row.value(QStringLiteral("placed_at"))).value_or(now);
    o.subtotal = Money::parse(row.value(QStringLiteral("subtotal_minor")), currency);
    // Tells a missing amount from a zero one, which matters for the total: amount() falls back on
    // the subtotal only when there is none.
    const auto optionalMoney = [&](const QString& key) -> std::optional<Money> {
        const QJsonValue v = row.value(key);
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        return Money::parse(v, currency);
    };
    o.shipping = optionalMoney(QStringLiteral("shipping_minor"));
    o.total = optionalMoney(QStringLiteral("total_minor"));
    o.shared = r.flag(QStringLiteral("shared"));
    o.payment = r.text(QStringLiteral("payment"), QStringLiteral("unpaid"));
    // A buyer that is not an object becomes an empty one here, so the contact fields below come
    // out as none.
    const QJsonObject buyer = row.value(QStringLiteral("buyer")).toObject();
    o.buyer = StudioPerson::from(row.value(QStringLiteral("buyer")));
    o.recipient = textOf(buyer, QStringLiteral("recipient"));
    o.phone = textOf(buyer, QStringLiteral("phone"));
    o.city = textOf(buyer, QStringLiteral("city"));
    o.zone = textOf(buyer, QStringLiteral("zone"));
    o.address = textOf(buyer, QStringLiteral("address"));
    o.reference = textOf(buyer, QStringLiteral("reference"));
    o.note = textOf(row, QStringLiteral("note"));
    o.trackingNumber = textOf(row, QStringLiteral("tracking_number"));
    o.trackingUrl = textOf(row, QStringLiteral("tracking_url"));
    const QJsonValue items = row.value(QStringLiteral("items"));
    if (items.isArray())
        for (const QJsonValue& item : items.toArray())
            o.items.append(itemFrom(item.toObject(), currency));
    const QJsonValue history = row.value(QStringLiteral("history"));
    if (history.isArray())
        for (const QJsonValue& step : history.toArray()) {
            // A step that is not an object is kept, with an empty `to` and `now` as its time.
            const QJsonObject s = step.toObject();
            o.history.append({s.value(QStringLiteral("to")).toString(),
                              times.parse(s.value(QStringLiteral("at"))).value_or(now)});
        }
    return o;
}

} // namespace

StudioOrder StudioOrder::fromJson(const QJsonObject& row, const QString& planeCurrency,
                                  const QDateTime& now) {
    OrderTimes times;
    return readOrder(row, planeCurrency, now, times);
}

QList<StudioOrder> ordersFromJson(const QJsonValue& reply, const QString& planeCurrency,
                                  const QDateTime& now) {
    QList<StudioOrder> orders;
    if (!reply.isArray())
        return orders;
    const QJsonArray rows = reply.toArray();
    orders.reserve(rows.size());
    OrderTimes times;
    // A row that is not an object turns into an empty one, has no id and so throws, which abandons
    // the rows already read.
    for (const QJsonValue& row : rows)
        orders.append(readOrder(row.toObject(), planeCurrency, now, times));
    return orders;
}

} // namespace zo
