// The seller's order calls: the list, tracking, the seller's two moves, a payment report and
// a cancellation. The rules are the marketplace's, applied here whatever the studio sends.
#include "data/order_rows.h"
#include "data/orders_store.h"
#include "rpc.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// 24 * 60 * 60 * 1000, as the clock and the stored times count milliseconds.
constexpr qint64 kDayMs = 86400000;
constexpr int kTrackingNumberMax = 60;
constexpr int kTrackingUrlMax = 500;
constexpr int kPaymentNoteMax = 300;
constexpr int kReasonMin = 5;
constexpr int kReasonMax = 200;

QString storeIdOf(RpcCall& c) {
    return c.store().value(u"id"_s).toString();
}

// Looks the order up through the caller's store, so the handlers that change an order can later
// write by order id alone.
Row ownOrder(RpcCall& c) {
    return orders::own(c.b, storeIdOf(c), c.text(u"p_order_id"_s));
}

// For requests that are well formed but clash with the order's present state: these answer 409,
// while bad arguments answer 400. Being noreturn, it lets the checks below read as plain guards.
[[noreturn]] void refused(const QString& message) {
    refuse(409, message, codes::conflict);
}

QJsonValue listOrders(RpcCall& c) {
    const qint64 days = c.integer(u"p_days"_s);
    // The bound comes from orders::kMaxDays but the message spells out 180, so a change to one
    // needs the other.
    if (days < 1 || days > orders::kMaxDays)
        refuse(400, u"El período va de 1 a 180 días."_s, codes::invalidParameter);
    // The period is a rolling one counted back from this moment, not from midnight: 7 days starts
    // 604,800,000 ms ago.
    return orders::rows(c.b, storeIdOf(c), c.b.clock.nowMs() - days * kDayMs);
}

QJsonValue setTracking(RpcCall& c) {
    const Row o = ownOrder(c);
    // Trimmed before measuring, so surrounding spaces neither count towards the limit nor get
    // stored.
    const QString number = c.text(u"p_number"_s).trimmed();
    const QString url = c.optionalText(u"p_url"_s).trimmed();
    if (number.size() > kTrackingNumberMax)
        refuse(400, u"El número de guía tiene hasta 60 caracteres."_s, codes::invalidParameter);
    if (!url.isEmpty() && (!url.startsWith("https://"_L1) || url.size() > kTrackingUrlMax ||
                           url.size() <= 8 || url.contains(u' ')))
        refuse(400, u"El enlace de seguimiento empieza con https://"_s, codes::invalidParameter);
    const QString status = o.value(u"status"_s).toString();
    // Tracking can be entered while the order is being prepared and corrected while it travels. In
    // other states it is closed.
    if (status != "preparing"_L1 && status != "shipped"_L1 && status != "in_transit"_L1)
        refused(u"Este pedido ya no admite seguimiento."_s);
    // Both columns are written each time, with NULL for an empty value. Sending only a number
    // therefore erases a link saved earlier.
    c.b.db.exec("UPDATE orders SET tracking_number = ?, tracking_url = ?, updated_at = ? "
                "WHERE id = ?",
                {number.isEmpty() ? QVariant() : QVariant(number),
                 url.isEmpty() ? QVariant() : QVariant(url), c.b.clock.nowMs(), o.value(u"id"_s)});
    return QJsonValue();
}

QJsonValue advanceOrder(RpcCall& c) {
    const Row o = ownOrder(c);
    const QString to = c.text(u"p_to"_s);
    const QString status = o.value(u"status"_s).toString();
    // Any delivery mode other than pickup_point is handled as home delivery in the checks below.
    const bool pickup = o.value(u"delivery_mode"_s).toString() == "pickup_point"_L1;
    // An unknown target is refused first, so the checks below only meet three possible values.
    if (to != "preparing"_L1 && to != "shipped"_L1 && to != "ready_for_pickup"_L1)
        refuse(400, u"Ese paso no existe: preparing, shipped o ready_for_pickup."_s,
               codes::invalidParameter);
    if (o.value(u"shared"_s).toLongLong() != 0)
        refused(u"Este pedido tiene productos de otra tienda: lo mueve Zolvo."_s);
    if (status == "pending_payment"_L1)
        refused(u"Este pedido todavía no está pagado: pasa a Pagados cuando Zolvo confirma el "
                u"pago."_s);
    // What passes this chain is paid to preparing, then preparing to ready_for_pickup for a pickup
    // order or to shipped for the rest. A paid order sent straight to shipped stops here.
    if (status == "paid"_L1 && to != "preparing"_L1)
        refused(u"Primero pasalo a Preparando."_s);
    if (status == "preparing"_L1 && to == "preparing"_L1)
        refused(u"Este pedido ya está en preparación."_s);
    if (status == "preparing"_L1 && pickup && to != "ready_for_pickup"_L1)
        refused(u"Este pedido se retira en un punto: marcalo como listo para retirar."_s);
    if (status == "preparing"_L1 && !pickup && to != "shipped"_L1)
        refused(u"Este pedido va a domicilio: marcalo como enviado."_s);
    // Catches the remaining states, such as shipped or cancelled. It stands last so that the
    // checks above can give a more exact reason.
    if (status != "paid"_L1 && status != "preparing"_L1)
        refused(u"Este pedido ya no avanza desde el estudio."_s);
    moveOrder(c.b.db, o.value(u"id"_s).toString(), to, c.b.clock.nowMs());
    return QJsonValue();
}

QJsonValue reportPayment(RpcCall& c) {
    const Row o = ownOrder(c);
    const QString note = c.optionalText(u"p_note"_s).trimmed();
    if (note.size() > kPaymentNoteMax)
        refuse(400, u"La nota tiene hasta 300 caracteres."_s, codes::invalidParameter);
    if (o.value(u"status"_s).toString() != "pending_payment"_L1)
        refused(u"Este pedido ya no está esperando su pago."_s);
    // The status stays pending_payment after a report and only the payment column changes, so a
    // repeated report has to be caught through that column.
    if (o.value(u"payment"_s).toString() == "claimed"_L1)
        refused(u"Ya informaste el pago de este pedido: Zolvo lo confirma en breve."_s);
    c.b.db.exec(
        "UPDATE orders SET payment = 'claimed', payment_note = ?, updated_at = ? WHERE "
        "id = ?",
        {note.isEmpty() ? QVariant() : QVariant(note), c.b.clock.nowMs(), o.value(u"id"_s)});
    return QJsonValue();
}

QJsonValue cancelOrder(RpcCall& c) {
    const Row o = ownOrder(c);
    const QString reason = c.text(u"p_reason"_s).trimmed();
    // Measured after trimming, so five spaces do not count as a reason.
    if (reason.size() < kReasonMin)
        refuse(400, u"Contá un poco más por qué lo cancelás."_s, codes::invalidParameter);
    if (reason.size() > kReasonMax)
        refuse(400, u"El motivo tiene hasta 200 caracteres."_s, codes::invalidParameter);
    if (o.value(u"shared"_s).toLongLong() != 0)
        refused(u"Tiene productos de otra tienda: lo cancela Zolvo."_s);
    if (o.value(u"status"_s).toString() != "pending_payment"_L1)
        refused(u"Sólo se cancelan pedidos que todavía no se pagaron."_s);
    const QString id = o.value(u"id"_s).toString();
    // Payment and reason are written here and the status by moveOrder below. The two must succeed
    // together, or the order would read as cancelled in one column and pending in the other. The
    // transaction around the handler ensures that.
    c.b.db.exec("UPDATE orders SET payment = 'cancelled', cancel_reason = ? WHERE id = ?",
                {reason, id});
    moveOrder(c.b.db, id, u"cancelled"_s, c.b.clock.nowMs());
    return QJsonValue();
}

// Each change in one transaction.
template <QJsonValue (*Run)(RpcCall&)>
QJsonValue inTransaction(RpcCall& c) {
    // Opened before the handler runs, so the order is read, checked and changed within the same
    // transaction.
    Transaction t(c.b.db);
    QJsonValue out = Run(c);
    // Reached only if the handler returned normally. A refusal leaves the scope without it, and
    // the destructor rolls back.
    t.commit();
    return out;
}

} // namespace

// The handlers that write are registered through inTransaction and open no transaction themselves.
// A new one that writes should be added the same way. The list call only reads and is registered
// directly.
void registerOrderRpcs(RpcRegistry& r) {
    const QString order = u"p_order_id"_s;
    r.add(u"studio_orders"_s, {{u"p_days"_s}, {}, listOrders});
    r.add(u"studio_set_tracking"_s,
          {{order, u"p_number"_s}, {u"p_url"_s}, inTransaction<setTracking>});
    r.add(u"seller_advance_order"_s, {{order, u"p_to"_s}, {}, inTransaction<advanceOrder>});
    r.add(u"studio_report_payment"_s, {{order}, {u"p_note"_s}, inTransaction<reportPayment>});
    r.add(u"studio_cancel_order"_s, {{order, u"p_reason"_s}, {}, inTransaction<cancelOrder>});
}

} // namespace devserver
