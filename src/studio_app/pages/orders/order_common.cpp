/*
 * Turns the status strings of an order into stages, labels, permitted steps and button texts, and
 * formats numbers, money and durations for display. The functions keep no state between calls, so
 * the board, its model and its cards get the same answer for the same order. orderStage groups the
 * statuses into columns, while nextStage and actionLabel decide separately whether an order can be
 * moved and whether it has a button. A new status therefore has to be considered in each of these,
 * and in statusLine and whyNot.
 */
#include "pages/orders/order_common.h"

#include "shell/studio_hub.h"
#include "studio/studio_controller.h"

#include <QObject>
#include <QRegularExpression>

namespace zo {

namespace {

bool allDigits(const QString& text) {
    // Static, so the pattern is built once. An empty string doesn't match, since at least one
    // digit is required.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(text).hasMatch();
}

bool isShippedStatus(const QString& s) {
    return s == QLatin1String("shipped") || s == QLatin1String("in_transit") ||
           s == QLatin1String("ready_for_pickup");
}

} // namespace

// Several statuses share a stage: shipped, in_transit and ready_for_pickup all become shipped.
// Whatever isn't listed, including cancelled, refunded, disputed and unknown values, counts as
// closed.
OrderStage orderStage(const QString& s) {
    if (s == QLatin1String("pending_payment"))
        return OrderStage::newOrder;
    if (s == QLatin1String("paid"))
        return OrderStage::paid;
    if (s == QLatin1String("preparing"))
        return OrderStage::preparing;
    if (isShippedStatus(s))
        return OrderStage::shipped;
    if (s == QLatin1String("delivered") || s == QLatin1String("completed"))
        return OrderStage::delivered;
    return OrderStage::closed;
}

OrderLabel statusLine(const StudioOrder& order) {
    const QString& s = order.status;
    // The one status whose label also depends on the payment: a claimed payment shows as reported
    // rather than as due.
    if (s == QLatin1String("pending_payment"))
        return order.payment == QLatin1String("claimed")
                   ? OrderLabel{QObject::tr("Pago informado"), OrderTone::violet}
                   : OrderLabel{QObject::tr("Por pagar"), OrderTone::amber};
    if (s == QLatin1String("paid"))
        return {QObject::tr("Pagado"), OrderTone::green};
    if (s == QLatin1String("preparing"))
        return {QObject::tr("En preparación"), OrderTone::violet};
    if (s == QLatin1String("shipped") || s == QLatin1String("in_transit"))
        return {QObject::tr("En camino"), OrderTone::blue};
    if (s == QLatin1String("ready_for_pickup"))
        return {QObject::tr("Listo para retirar"), OrderTone::blue};
    if (s == QLatin1String("delivered") || s == QLatin1String("completed"))
        return {QObject::tr("Entregado"), OrderTone::green};
    if (s == QLatin1String("cancelled"))
        return {QObject::tr("Cancelado"), OrderTone::red};
    if (s == QLatin1String("refunded"))
        return {QObject::tr("Reembolsado"), OrderTone::red};
    if (s == QLatin1String("disputed"))
        return {QObject::tr("En disputa"), OrderTone::red};
    // An unknown status is shown as it came, in grey, rather than hidden.
    return {s, OrderTone::grey};
}

// Coarser than statusLine: in_transit reads "Enviado" here and "En camino" there.
OrderLabel stageChip(const StudioOrder& order) {
    switch (orderStage(order)) {
    case OrderStage::newOrder:
        return {QObject::tr("Nuevo"), OrderTone::amber};
    case OrderStage::paid:
        return {QObject::tr("Pagado"), OrderTone::green};
    case OrderStage::preparing:
        return {QObject::tr("Preparando"), OrderTone::violet};
    case OrderStage::shipped:
        return order.status == QLatin1String("ready_for_pickup")
                   ? OrderLabel{QObject::tr("Listo para retirar"), OrderTone::blue}
                   : OrderLabel{QObject::tr("Enviado"), OrderTone::blue};
    case OrderStage::delivered:
        return {QObject::tr("Entregado"), OrderTone::green};
    // The closed stage has no single label, so it leaves the switch for statusLine, which tells
    // cancelled from refunded and disputed.
    case OrderStage::closed:
        break;
    }
    return statusLine(order);
}

OrderLabel paymentChip(const QString& p) {
    if (p == QLatin1String("unpaid"))
        return {QObject::tr("Por pagar"), OrderTone::amber};
    if (p == QLatin1String("claimed"))
        return {QObject::tr("Pago informado"), OrderTone::violet};
    if (p == QLatin1String("paid"))
        return {QObject::tr("Pagado"), OrderTone::green};
    if (p == QLatin1String("cancelled"))
        return {QObject::tr("Cancelado"), OrderTone::red};
    if (p == QLatin1String("refunded"))
        return {QObject::tr("Reembolsado"), OrderTone::red};
    return {p, OrderTone::grey};
}

QString columnTitle(OrderStage stage) {
    switch (stage) {
    case OrderStage::newOrder:
        return QObject::tr("Nuevos");
    case OrderStage::paid:
        return QObject::tr("Pagados");
    case OrderStage::preparing:
        return QObject::tr("Preparando");
    case OrderStage::shipped:
        return QObject::tr("Enviados");
    case OrderStage::delivered:
        return QObject::tr("Entregados");
    case OrderStage::closed:
        break;
    }
    return QObject::tr("Cerrados");
}

QString deliveryLabel(const QString& mode) {
    if (mode == QLatin1String("home_delivery"))
        return QObject::tr("Envío a domicilio");
    if (mode == QLatin1String("pickup_point"))
        return QObject::tr("Retiro en punto");
    return mode;
}

// The one source for dragging: the model's flags, the handle's icon and its tooltip all follow it.
// Only paid to preparing and preparing to shipped can be done by hand, and never for a shared
// order.
std::optional<OrderStage> nextStage(const StudioOrder& order) {
    if (order.shared)
        return std::nullopt;
    if (order.status == QLatin1String("paid"))
        return OrderStage::preparing;
    if (order.status == QLatin1String("preparing"))
        return OrderStage::shipped;
    return std::nullopt;
}

QString whyNot(const StudioOrder& order) {
    const QString& s = order.status;
    // Sharing is given as the reason only where it is what blocks the move; in the other statuses
    // nextStage is empty for unshared orders too.
    if (order.shared && (s == QLatin1String("paid") || s == QLatin1String("preparing")))
        return QObject::tr("Lo mueve Zolvo (tiene productos de otra tienda)");
    if (s == QLatin1String("pending_payment"))
        return QObject::tr("Pasa a Pagados cuando Zolvo confirma el pago");
    if (isShippedStatus(s))
        return QObject::tr("Pasa a Entregados cuando se confirma la entrega");
    return QObject::tr("No hay otro paso para este pedido");
}

// No value means no button, which also makes the card shorter through cardHeight. Shared orders
// still get a label, and the card decides whether to dim it. ready_for_pickup falls to the end and
// has none.
std::optional<QString> actionLabel(const StudioOrder& order) {
    const QString& s = order.status;
    if (s == QLatin1String("pending_payment"))
        return QObject::tr("Revisar pedido");
    if (s == QLatin1String("paid"))
        return QObject::tr("Confirmar y preparar");
    // The delivery mode alone changes the wording here; nextStage gives shipped in both cases.
    if (s == QLatin1String("preparing"))
        return order.deliveryMode == QLatin1String("pickup_point")
                   ? QObject::tr("Listo para retirar")
                   : QObject::tr("Marcar como enviado");
    if (s == QLatin1String("shipped") || s == QLatin1String("in_transit"))
        return QObject::tr("Ver seguimiento");
    return std::nullopt;
}

bool canCancel(const StudioOrder& order) {
    return order.status == QLatin1String("pending_payment") && !order.shared;
}

std::optional<std::chrono::seconds> preparation(const StudioOrder& order) {
    const OrderStep* paid = nullptr;
    const OrderStep* preparing = nullptr;
    // Takes the first entry for each status, so a later return to paid or preparing doesn't change
    // the result. Paid at 10:00 and preparing at 10:45 give 2700 seconds.
    for (const OrderStep& step : order.history) {
        if (!paid && step.to == QLatin1String("paid"))
            paid = &step;
        if (!preparing && step.to == QLatin1String("preparing"))
            preparing = &step;
    }
    // Without both steps there is no duration, which is not the same as a duration of zero.
    if (!paid || !preparing)
        return std::nullopt;
    return std::chrono::seconds(paid->at.secsTo(preparing->at));
}

QString orderNumber(const StudioOrder& order) {
    // Only purely numeric numbers get the sign: "1042" becomes "#1042", "AB-1042" stays as it is.
    return allDigits(order.number) ? QLatin1Char('#') + order.number : order.number;
}

// Shortens for the narrow card, where the age and the handle share the line. Digits are kept whole
// at any length, other numbers under ten characters too; "ABC-0000123456" becomes "#123456".
QString cardNumber(const StudioOrder& order) {
    if (allDigits(order.number))
        return QLatin1Char('#') + order.number;
    if (order.number.size() < 10)
        return order.number;
    return QLatin1Char('#') + order.number.right(6);
}

QString money(const Money& amount) {
    QString text = amount.format();
    // A comma in the text is taken as the decimal mark. Where the currency has decimals and none
    // is shown, "120" becomes "120,00"; a currency without decimals is left alone.
    if (currencyExponent(amount.currency()) > 0 && !text.contains(QLatin1Char(',')))
        text += QStringLiteral(",00");
    return text;
}

Money sumMoney(const QList<Money>& amounts, const QString& fallbackCurrency) {
    // An empty list has no currency of its own, so the caller's is used for the zero.
    if (amounts.isEmpty())
        return Money(0, fallbackCurrency);
    BigInt sum;
    // Bare amounts are added without conversion and the total takes the first one's currency, so
    // the list must hold a single currency.
    for (const Money& m : amounts)
        sum += m.amount();
    return Money(sum, amounts.first().currency());
}

std::optional<QString> countryName(const QString& code) {
    // Lower-case codes are accepted as well; a code not listed gives no value, leaving the caller
    // to choose what to show.
    const QString c = code.toUpper();
    if (c == QLatin1String("BO"))
        return QObject::tr("Bolivia");
    if (c == QLatin1String("CL"))
        return QObject::tr("Chile");
    if (c == QLatin1String("PE"))
        return QObject::tr("Perú");
    if (c == QLatin1String("CO"))
        return QObject::tr("Colombia");
    if (c == QLatin1String("PY"))
        return QObject::tr("Paraguay");
    if (c == QLatin1String("BR"))
        return QObject::tr("Brasil");
    if (c == QLatin1String("UY"))
        return QObject::tr("Uruguay");
    if (c == QLatin1String("AR"))
        return QObject::tr("Argentina");
    if (c == QLatin1String("MX"))
        return QObject::tr("México");
    if (c == QLatin1String("US"))
        return QObject::tr("Estados Unidos");
    return std::nullopt;
}

bool orderMatches(const StudioOrder& order, const QString& query) {
    const QString q = query.trimmed().toLower();
    // A blank query filters nothing out.
    if (q.isEmpty())
        return true;
    const auto has = [&q](const QString& text) { return text.toLower().contains(q); };
    // Absent optional fields become empty strings, which can't contain the non-empty query and so
    // never match.
    if (has(order.number) || has(order.buyer.name) ||
        has(order.buyer.username.value_or(QString())) || has(order.recipient.value_or(QString())) ||
        has(order.phone.value_or(QString())))
        return true;
    for (const OrderItem& item : order.items)
        if (has(item.title) || has(item.variant))
            return true;
    return false;
}

QString shortDuration(std::chrono::seconds duration) {
    // Whole units, rounded down: 5400 seconds are 90 minutes and read "1 h 30 min", while 7200
    // read "2 h".
    const qint64 m = duration.count() / 60;
    const qint64 h = m / 60;
    const qint64 d = h / 24;
    // Negative durations end up here too.
    if (m < 1)
        return QObject::tr("<1 min");
    if (m < 60)
        return QObject::tr("%1 min").arg(m);
    if (h < 24)
        return m % 60 == 0 ? QObject::tr("%1 h").arg(h)
                           : QObject::tr("%1 h %2 min").arg(h).arg(m % 60);
    // From one day on the minutes are dropped: 27 hours 40 minutes read "1 d 3 h".
    return h % 24 == 0 ? QObject::tr("%1 d").arg(d) : QObject::tr("%1 d %2 h").arg(d).arg(h % 24);
}

std::optional<LiveWindow> liveWindowOf(const std::optional<QString>& openSession, bool onAir,
                                       const std::optional<QDateTime>& onAirSince,
                                       const std::optional<QString>& hubSession,
                                       const QList<LiveSessionSummary>& sessions) {
    // The session open in the studio wins over the one chosen in the hub.
    const std::optional<QString> id = openSession ? openSession : hubSession;
    if (!id)
        return std::nullopt;
    const LiveSessionSummary* summary = nullptr;
    for (const LiveSessionSummary& s : sessions)
        if (s.id == *id) {
            summary = &s;
            break;
        }
    LiveWindow w;
    w.sessionId = *id;
    // Being on air counts only for the open session. With just a hub session openSession is empty,
    // differs from id, and the window is treated as off air.
    w.onAir = onAir && openSession == id;
    // The start comes from the studio while on air, since the session may not be in the list yet,
    // and from the listed summary otherwise. If that source has none, there is no window at all.
    const std::optional<QDateTime> start =
        w.onAir ? onAirSince : (summary ? summary->startedAt : std::nullopt);
    if (!start)
        return std::nullopt;
    w.start = *start;
    // While on air the end stays unset, even if the summary carries one.
    if (!w.onAir && summary)
        w.end = summary->endedAt;
    w.title = summary ? summary->title : QString();
    return w;
}

// Only gathers the current values; the decisions are in liveWindowOf, which works on plain
// arguments and needs no hub.
std::optional<LiveWindow> liveWindow(const StudioHub& hub) {
    const StudioController& studio = hub.studio();
    return liveWindowOf(studio.sessionId(), studio.phase() == StudioPhase::onAir,
                        studio.onAirSince(), hub.sessionId(), hub.sessions());
}

bool inLive(const StudioOrder& order, const LiveWindow& window) {
    // Membership goes by session id alone; the window's start and end play no part.
    return order.liveSessionId == window.sessionId;
}

} // namespace zo
