/*
 * Runs the bargaining over products in a live: make stores a buyer's offer as pending, the store's
 * rules or the seller accept, reject or counter it, and buyerAct lets the buyer respond, withdraw
 * or pay, which creates an order. The live_offers row holds the state between calls. The helpers
 * that change its status do not look at the current one, so their callers must check it first.
 * Code that acts on a status calls sweep beforehand with the same clock reading, so overdue offers
 * are already closed. refuse does not return, and lines after a check rely on that. board,
 * buyerCard and insights build the seller's JSON views.
 */
#include "data/offers.h"

#include "data/chat.h"
#include "data/orders_store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace devserver::offers {

namespace {

constexpr int kNoteMax = 500;
constexpr qint64 kMaxQuantity = 99;
// How recent a buyer's last offer, activity or message must be for board to show them as watching.
constexpr qint64 kWatchingMs = 10 * 60 * 1000;

// Amounts are multiplied by percentages before dividing; 128 bits keep those products exact where
// 64 could overflow. The prefix stops pedantic warnings about a non-standard type.
__extension__ typedef __int128 Wide;

[[noreturn]] void missingOffer() {
    refuse(404, u"No encontramos esa oferta en tus vivos."_s, codes::notFound);
}

// Why an offer no longer waits for the seller.
[[noreturn]] void notPending(const QString& status) {
    if (status == "expired"_L1)
        refuse(409, u"Esta oferta venció: nadie la respondió a tiempo."_s, codes::conflict);
    if (status == "cancelled"_L1)
        refuse(409, u"Esta oferta se canceló."_s, codes::conflict);
    // The remaining statuses end here, a countered offer included: for the seller it is already
    // answered.
    refuse(409, u"Esta oferta ya fue respondida."_s, codes::conflict);
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Null and 0 must stay apart: no acceptance rule at all is not the same as accepting at a 0
// percent discount.
std::optional<qint64> optionalOf(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// One of the store's offers, with the status of its live; another store's is a missing one.
Row ownOffer(Backend& b, const QString& storeId, const QString& offerId) {
    // The live's status needs its own alias because o.* already brings a column called status.
    Row o = b.db.one("SELECT o.*, s.status AS session_status, s.store_id AS store_id FROM "
                     "live_offers o JOIN live_sessions s ON s.id = o.session_id "
                     "WHERE o.id = ? AND s.store_id = ?",
                     {offerId, storeId});
    if (o.isEmpty())
        missingOffer();
    return o;
}

bool hasContact(const QString& text) {
    return chat::hasContactData(text) || chat::hasLink(text);
}

QString status(const Row& o) {
    return o.value(u"status"_s).toString();
}

// Serves both a first answer and a buyer taking a counteroffer. In the second case MAX keeps the
// mark of an automatic counter and COALESCE keeps the time the seller side answered. The deadline
// now becomes the time to pay, and closed_at stays unset because the offer is still open.
void toAccepted(Backend& b, const QString& offerId, qint64 now, bool automated) {
    b.db.exec("UPDATE live_offers SET status = 'accepted', automated = MAX(automated, ?), "
              "answered_at = COALESCE(answered_at, ?), deadline_at = ? WHERE id = ?",
              {automated ? 1 : 0, now, now + kPaymentMs, offerId});
}

// A rejection is final, so the answer and the closing share one time and no deadline remains.
void toRejected(Backend& b, const QString& offerId, qint64 now, bool automated) {
    b.db.exec("UPDATE live_offers SET status = 'rejected', automated = ?, answered_at = ?, "
              "closed_at = ?, deadline_at = NULL WHERE id = ?",
              {automated ? 1 : 0, now, now, offerId});
}

// The deadline changes hands: until now it limited the seller, and from here it limits the buyer's
// reply.
void toCountered(Backend& b, const QString& offerId, qint64 counterMinor, qint64 now,
                 bool automated) {
    b.db.exec("UPDATE live_offers SET status = 'countered', counter_minor = ?, automated = ?, "
              "answered_at = ?, deadline_at = ? WHERE id = ?",
              {counterMinor, automated ? 1 : 0, now, now + kCounterMs, offerId});
}

// Any earlier counteroffer and answer time stay in the row; only the status, closing time and
// deadline change.
void toCancelled(Backend& b, const QString& offerId, qint64 now) {
    b.db.exec("UPDATE live_offers SET status = 'cancelled', closed_at = ?, deadline_at = NULL "
              "WHERE id = ?",
              {now, offerId});
}

// A rule's percentage is usable when it is within the range of its rule.
bool within(const std::optional<qint64>& value, qint64 low, qint64 high) {
    // Both ends are included, and a missing percentage is not within any range.
    return value && *value >= low && *value <= high;
}

} // namespace

Rules rulesOf(Backend& b, const QString& storeId) {
    const Row r = b.db.one("SELECT * FROM offer_rules WHERE store_id = ?", {storeId});
    Rules rules;
    // A store that has not saved rules gets a default-built Rules.
    if (r.isEmpty())
        return rules;
    rules.enabled = r.value(u"enabled"_s).toLongLong() != 0;
    rules.acceptUpTo = optionalOf(r.value(u"accept_up_to"_s));
    rules.rejectFrom = optionalOf(r.value(u"reject_from"_s));
    rules.counterAt = optionalOf(r.value(u"counter_at"_s));
    return rules;
}

// Returns the text to show for the first problem found, or an empty string when there is none.
// Rules that are switched off are not checked, whatever percentages they hold.
QString rulesProblem(const Rules& r) {
    if (!r.enabled)
        return {};
    if (!r.acceptUpTo && !r.rejectFrom && !r.counterAt)
        return u"Elegí al menos una regla, o apagá las reglas."_s;
    if (r.acceptUpTo && !within(r.acceptUpTo, 0, 90))
        return u"Aceptar sola: un porcentaje entre 0 y 90."_s;
    if (r.rejectFrom && !within(r.rejectFrom, 1, 99))
        return u"Rechazar sola: un porcentaje entre 1 y 99."_s;
    if (r.counterAt && !within(r.counterAt, 1, 90))
        return u"Contraofertar sola: un porcentaje entre 1 y 90."_s;
    // The limits may not even be equal: with both at 30, a 30 percent discount would meet both
    // rules, and applyRules would accept it because it tests acceptance first.
    if (r.acceptUpTo && r.rejectFrom && *r.acceptUpTo >= *r.rejectFrom)
        return u"El descuento para aceptar sola tiene que ser menor que el de rechazar sola."_s;
    if (r.acceptUpTo && r.counterAt && *r.acceptUpTo >= *r.counterAt)
        return u"La contraoferta tiene que pedir más descuento que el que ya aceptás solo (si "
               "no, nunca se usa)."_s;
    return {};
}

// Tries accept, then reject, then counter. With a list price of 10000 and rules of 10, 40 and 20
// percent, an offer of 9000 gives a gap of 100000, equal to 10 × 10000, and is accepted. An offer
// of 6000 gives 400000 and is rejected. An offer of 7000 fits neither and is countered at 8000. An
// offer of 8500 already beats that counter price, so the answer is none and the offer waits for
// the seller.
RuleAnswer applyRules(const Rules& rules, qint64 listedMinor, qint64 offerMinor) {
    RuleAnswer out;
    // Without a positive list price there is no percentage to compare.
    if (!rules.enabled || listedMinor <= 0)
        return out;
    // discount ≤ p  ⟺  (listed − offer) × 100 ≤ p × listed, exactly.
    const Wide gap100 = Wide(listedMinor - offerMinor) * 100;
    if (rules.acceptUpTo && gap100 <= Wide(*rules.acceptUpTo) * listedMinor) {
        out.kind = RuleAnswer::accept;
        return out;
    }
    if (rules.rejectFrom && gap100 >= Wide(*rules.rejectFrom) * listedMinor) {
        out.kind = RuleAnswer::reject;
        return out;
    }
    if (rules.counterAt) {
        // The division drops fractions of a minor unit: 20 percent off 999 gives 799.
        const qint64 price = qint64(Wide(listedMinor) * (100 - *rules.counterAt) / 100);
        // The price must lie strictly between the offer and the list price, the same limits
        // counter sets for a seller's own figure.
        if (price > offerMinor && price < listedMinor) {
            out.kind = RuleAnswer::counter;
            out.counterMinor = price;
        }
    }
    return out;
}

// Whole percent for display; applyRules compares exactly and does not use it. A list price of 200
// and an offer of 175 give n = 25 × 200 + 200 = 5200, and 5200 / 400 = 13, so 12.5 rounds up. An
// offer at or above the list price counts as no discount.
qint64 discountPercent(qint64 listedMinor, qint64 offerMinor) {
    if (listedMinor <= 0 || offerMinor >= listedMinor)
        return 0;
    // round((listed − offer) × 100 ÷ listed), halves up (the value is positive).
    const Wide n = Wide(listedMinor - offerMinor) * 200 + listedMinor;
    return qint64(n / (Wide(listedMinor) * 2));
}

// Closes what ran out of time: an offer without an answer expires, and an accepted one without
// payment is cancelled. A deadline equal to nowMs has passed. closed_at takes the deadline, so it
// tells when the time ended and not when the sweep ran; SQL reads the old deadline_at for it
// although the same statement clears the column.
void sweep(Backend& b, qint64 nowMs) {
    b.db.exec("UPDATE live_offers SET status = 'expired', closed_at = deadline_at, "
              "deadline_at = NULL WHERE status IN ('pending', 'countered') AND "
              "deadline_at IS NOT NULL AND deadline_at <= ?",
              {nowMs});
    b.db.exec("UPDATE live_offers SET status = 'cancelled', closed_at = deadline_at, "
              "deadline_at = NULL WHERE status = 'accepted' AND deadline_at IS NOT NULL AND "
              "deadline_at <= ?",
              {nowMs});
}

// Checks the live, the product, the buyer and the figures, stores the offer and lets the store's
// rules answer at once. Returns the new offer's id whatever the rules decided, so a caller must
// read the row to learn the status.
QString make(Backend& b, const NewOffer& in) {
    const qint64 now = b.clock.nowMs();
    sweep(b, now);
    const Row s = b.db.one("SELECT id, store_id, status, accept_offers FROM live_sessions "
                           "WHERE id = ?",
                           {in.sessionId});
    if (s.isEmpty())
        refuse(404, u"No existe ese vivo."_s, codes::notFound);
    if (s.value(u"status"_s).toString() != "live"_L1)
        refuse(409, u"El vivo no está al aire: ya no recibe ofertas."_s, codes::conflict);
    if (s.value(u"accept_offers"_s).toLongLong() == 0)
        refuse(409, u"Este vivo no recibe ofertas."_s, codes::conflict);
    const QString storeId = s.value(u"store_id"_s).toString();
    // The product must be listed in this live, not just exist. Its price, currency and floor are
    // copied into the offer, so later changes to the listing do not alter what was offered
    // against.
    const Row l = b.db.one("SELECT l.id, l.price_minor, l.currency, l.floor_minor FROM "
                           "live_session_products p JOIN listings l ON l.id = p.listing_id "
                           "WHERE p.session_id = ? AND p.listing_id = ?",
                           {in.sessionId, in.listingId});
    if (l.isEmpty())
        refuse(404, u"Ese producto no está en el vivo."_s, codes::notFound);
    const qint64 listed = l.value(u"price_minor"_s).toLongLong();
    if (listed <= 0)
        refuse(409, u"Ese producto no tiene precio: no se puede ofertar."_s, codes::conflict);
    if (b.db.scalar("SELECT 1 FROM buyers WHERE id = ?", {in.buyerId}).isNull())
        refuse(404, u"No existe ese comprador."_s, codes::notFound);
    if (!chat::mayMakeOffers(b, storeId, in.buyerId))
        refuse(403, u"La tienda te bloqueó: no podés ofertar en sus vivos."_s, codes::forbidden);
    // Offers of any status and for any product of this live count, withdrawn and rejected ones
    // too. The number also gives attempt_no: with two earlier offers the new one is attempt 3.
    const qint64 attempts = b.db.scalar("SELECT COUNT(*) FROM live_offers WHERE session_id = ? "
                                        "AND buyer_id = ?",
                                        {in.sessionId, in.buyerId})
                                .toLongLong();
    if (attempts >= kMaxAttempts)
        refuse(409, u"Ya hiciste las tres ofertas que permite un vivo."_s, codes::conflict);
    if (in.offerMinor <= 0)
        refuse(400, u"La oferta tiene que ser mayor que cero."_s, codes::invalidParameter);
    if (in.offerMinor >= listed)
        refuse(400, u"La oferta tiene que ser menor que el precio de lista."_s,
               codes::invalidParameter);
    if (in.quantity < 1 || in.quantity > kMaxQuantity)
        refuse(400, u"La cantidad tiene que ser de 1 a 99."_s, codes::invalidParameter);
    if (in.note.size() > kNoteMax)
        refuse(400, u"El mensaje puede tener hasta 500 caracteres."_s, codes::invalidParameter);

    // The row is stored as pending before the rules run, because the status helpers only update an
    // existing row. Its deadline is the seller's time to answer: a setting of 5 minutes adds
    // 300000 ms.
    const QString id = newUuid();
    b.db.exec("INSERT INTO live_offers (id, session_id, listing_id, buyer_id, listed_minor, "
              "offer_minor, floor_minor, currency, quantity, attempt_no, status, created_at, "
              "note, attributes, deadline_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?)",
              {id, in.sessionId, in.listingId, in.buyerId, listed, in.offerMinor,
               l.value(u"floor_minor"_s), l.value(u"currency"_s), in.quantity, attempts + 1, now,
               textOrNull(in.note.trimmed()),
               QString::fromUtf8(QJsonDocument(in.attributes).toJson(QJsonDocument::Compact)),
               now + qint64(b.settings.offerAnswerMinutes) * 60000});

    // The last argument marks the answer as automatic, which board shows and counts.
    const RuleAnswer rule = applyRules(rulesOf(b, storeId), listed, in.offerMinor);
    switch (rule.kind) {
    case RuleAnswer::accept:
        toAccepted(b, id, now, true);
        break;
    case RuleAnswer::reject:
        toRejected(b, id, now, true);
        break;
    case RuleAnswer::counter:
        toCountered(b, id, rule.counterMinor, now, true);
        break;
    // No rule applied, so the offer stays pending until someone acts or its deadline passes.
    case RuleAnswer::none:
        break;
    }
    return id;
}

// Works after the live has ended too, unlike counter. Because of the sweep, an offer whose time
// ran out is refused as expired even if nothing had closed it before.
void answer(Backend& b, const QString& storeId, const QString& offerId, bool accept) {
    const qint64 now = b.clock.nowMs();
    sweep(b, now);
    const Row o = ownOffer(b, storeId, offerId);
    if (status(o) != "pending"_L1)
        notPending(status(o));
    if (accept)
        toAccepted(b, offerId, now, false);
    else
        toRejected(b, offerId, now, false);
}

void counter(Backend& b, const QString& storeId, const QString& offerId, qint64 counterMinor) {
    const qint64 now = b.clock.nowMs();
    sweep(b, now);
    const Row o = ownOffer(b, storeId, offerId);
    if (status(o) != "pending"_L1)
        notPending(status(o));
    // A counteroffer needs a live on air, while accepting and rejecting do not.
    if (o.value(u"session_status"_s).toString() != "live"_L1)
        refuse(409, u"Tu vivo no está al aire: podés aceptar o rechazar, pero no contraofertar."_s,
               codes::conflict);
    // Both limits are strict and use the amounts stored with the offer: for an offer of 7000 on a
    // list price of 10000, a counter may go from 7001 to 9999.
    if (counterMinor <= o.value(u"offer_minor"_s).toLongLong())
        refuse(400, u"La contraoferta tiene que ser más alta que la oferta."_s,
               codes::invalidParameter);
    if (counterMinor >= o.value(u"listed_minor"_s).toLongLong())
        refuse(400, u"La contraoferta tiene que ser más baja que el precio de lista."_s,
               codes::invalidParameter);
    toCountered(b, offerId, counterMinor, now, false);
}

// The note can be set only while the offer is pending, so it has to be saved before answer or
// counter is called. An empty text removes an earlier note by storing null.
void setSellerNote(Backend& b, const QString& storeId, const QString& offerId,
                   const QString& note) {
    const qint64 now = b.clock.nowMs();
    sweep(b, now);
    const Row o = ownOffer(b, storeId, offerId);
    if (status(o) != "pending"_L1)
        notPending(status(o));
    const QString text = note.trimmed();
    if (text.size() > kNoteMax)
        refuse(400, u"El mensaje puede tener hasta 500 caracteres."_s, codes::invalidParameter);
    // Links are checked as well as contact data, since hasContact joins both chat filters.
    if (hasContact(text))
        refuse(400,
               u"El mensaje no puede llevar teléfonos, correos ni enlaces: Zolvo te protege "
               "dentro de la compra."_s,
               codes::invalidParameter);
    b.db.exec("UPDATE live_offers SET seller_note = ? WHERE id = ?", {textOrNull(text), offerId});
}

// Returns an empty string for the actions that only change the status, and the new order's id for
// pay.
QString buyerAct(Backend& b, const QString& offerId, BuyerAction action) {
    const qint64 now = b.clock.nowMs();
    sweep(b, now);
    // The LEFT JOIN keeps an offer whose buyer row is gone. The image is the listing's first one
    // by position that is not blocked, or null.
    const Row o = b.db.one("SELECT o.*, s.store_id AS store_id, l.title AS title, "
                           "(SELECT md.storage_path FROM listing_media md WHERE md.listing_id = "
                           " o.listing_id AND md.kind = 'image' AND md.blocked_at IS NULL ORDER "
                           " BY md.position LIMIT 1) AS image_path, bu.display_name AS buyer_name, "
                           "bu.city AS buyer_city FROM live_offers o "
                           "JOIN live_sessions s ON s.id = o.session_id "
                           "JOIN listings l ON l.id = o.listing_id "
                           "LEFT JOIN buyers bu ON bu.id = o.buyer_id WHERE o.id = ?",
                           {offerId});
    if (o.isEmpty())
        refuse(404, u"No existe esa oferta."_s, codes::notFound);
    const QString st = status(o);
    switch (action) {
    case BuyerAction::acceptCounter:
        if (st != "countered"_L1)
            refuse(409, u"No hay una contraoferta esperando tu respuesta."_s, codes::conflict);
        toAccepted(b, offerId, now, false);
        return {};
    case BuyerAction::declineCounter:
        // Declining a counteroffer cancels the offer; the rejected status is kept for the seller
        // side's refusals.
        if (st != "countered"_L1)
            refuse(409, u"No hay una contraoferta esperando tu respuesta."_s, codes::conflict);
        toCancelled(b, offerId, now);
        return {};
    case BuyerAction::withdraw:
        // Once the offer has been answered, withdrawing is no longer possible; a countered one
        // goes through declineCounter instead.
        if (st != "pending"_L1)
            refuse(409, u"La oferta ya fue respondida: no se puede retirar."_s, codes::conflict);
        toCancelled(b, offerId, now);
        return {};
    // Paying continues below the switch, where the order is built.
    case BuyerAction::pay:
        break;
    }
    // An accepted offer past its payment deadline was cancelled by the sweep above, so it is
    // refused here.
    if (st != "accepted"_L1)
        refuse(409, u"Sólo se paga una oferta aceptada que no venció."_s, codes::conflict);
    const QVariant counterMinor = o.value(u"counter_minor"_s);
    NewOrder order;
    order.storeId = o.value(u"store_id"_s).toString();
    order.buyerId = o.value(u"buyer_id"_s).toString();
    order.liveSessionId = o.value(u"session_id"_s).toString();
    order.offerId = offerId;
    order.currency = o.value(u"currency"_s).toString();
    order.recipient = o.value(u"buyer_name"_s).toString();
    order.city = o.value(u"buyer_city"_s).toString();
    order.status = u"paid"_s;
    order.payment = u"paid"_s;
    NewOrderItem item;
    item.listingId = o.value(u"listing_id"_s).toString();
    item.title = o.value(u"title"_s).toString();
    item.attributes =
        QJsonDocument::fromJson(o.value(u"attributes"_s).toString().toUtf8()).object();
    item.quantity = o.value(u"quantity"_s).toLongLong();
    // An accepted offer has a counter price only if the buyer took it, and then that is the price:
    // an offer of 7000 countered at 8000 is paid at 8000 per unit.
    item.unitMinor =
        counterMinor.isNull() ? o.value(u"offer_minor"_s).toLongLong() : counterMinor.toLongLong();
    item.imagePath = o.value(u"image_path"_s).toString();
    order.items.push_back(item);
    const QString orderId = createOrder(b.db, order, now);
    // Leaving the accepted status is what makes a second payment fail the check above and keeps
    // the sweep from cancelling a paid offer.
    b.db.exec("UPDATE live_offers SET status = 'converted', closed_at = ?, deadline_at = NULL "
              "WHERE id = ?",
              {now, offerId});
    return orderId;
}

QJsonObject board(Backend& b, const QString& storeId, const QString& sessionId) {
    const qint64 now = b.clock.nowMs();
    sweep(b, now);
    // The store's own session is fetched before any offer is read.
    const Row s = b.ownSession(storeId, sessionId);
    const bool live = s.value(u"status"_s).toString() == "live"_L1;
    // is_new is judged as of the offer: the buyer had no earlier order with the store and no
    // earlier offer in any of its lives. Offers made in the same millisecond are ordered by id, so
    // just one of them can be the first. recent asks for an offer, activity or message in this
    // live since the start of the watching window. The values are bound by position: the store
    // twice, the window start three times, then the session.
    const QList<Row> rows = b.db.select(
        "SELECT o.*, l.title, l.description, bu.display_name, bu.username, bu.avatar_url, "
        "(SELECT md.storage_path FROM listing_media md WHERE md.listing_id = o.listing_id AND "
        " md.kind = 'image' AND md.blocked_at IS NULL ORDER BY md.position LIMIT 1) AS image_path, "
        "(NOT EXISTS (SELECT 1 FROM orders od WHERE od.store_id = ? AND od.buyer_id = o.buyer_id "
        "  AND od.placed_at < o.created_at) AND NOT EXISTS (SELECT 1 FROM live_offers p JOIN "
        "  live_sessions ps ON ps.id = p.session_id WHERE ps.store_id = ? AND p.buyer_id = "
        "  o.buyer_id AND (p.created_at < o.created_at OR (p.created_at = o.created_at AND "
        "  p.id < o.id)))) AS is_new, "
        "(o.created_at >= ? OR EXISTS (SELECT 1 FROM live_activity a WHERE a.session_id = "
        "  o.session_id AND a.buyer_id = o.buyer_id AND a.created_at >= ?) OR EXISTS (SELECT 1 "
        "  FROM live_messages m WHERE m.session_id = o.session_id AND m.buyer_id = o.buyer_id "
        "  AND m.created_at >= ?)) AS recent "
        "FROM live_offers o JOIN listings l ON l.id = o.listing_id "
        "LEFT JOIN buyers bu ON bu.id = o.buyer_id WHERE o.session_id = ? "
        "ORDER BY o.created_at DESC, o.id",
        {storeId, storeId, now - kWatchingMs, now - kWatchingMs, now - kWatchingMs, sessionId});

    QJsonArray offers;
    QHash<QString, qint64> counts;
    qint64 offered = 0;
    qint64 agreed = 0;
    // This setting stands in the totals when the live has no offers.
    QString currency = b.settings.planeCurrency;
    for (const Row& r : rows) {
        const QString st = status(r);
        const qint64 listed = r.value(u"listed_minor"_s).toLongLong();
        const qint64 offer = r.value(u"offer_minor"_s).toLongLong();
        const qint64 quantity = r.value(u"quantity"_s).toLongLong();
        const QVariant counterMinor = r.value(u"counter_minor"_s);
        const bool automated = r.value(u"automated"_s).toLongLong() != 0;
        currency = r.value(u"currency"_s).toString();
        // Automatic answers are counted on top of their status, so the counts add up to more than
        // the total when there are any.
        counts[st] += 1;
        if (automated)
            counts[u"automated"_s] += 1;
        // Offers of every status enter this sum at the buyer's price. Only accepted and converted
        // ones enter the agreed sum, at the counter price if there is one: two units offered at
        // 7000 and agreed at 8000 add 14000 and 16000.
        offered += offer * quantity;
        if (st == "accepted"_L1 || st == "converted"_L1)
            agreed += (counterMinor.isNull() ? offer : counterMinor.toLongLong()) * quantity;
        const QJsonObject buyer{{u"name"_s, jsonFromVariant(r.value(u"display_name"_s))},
                                {u"username"_s, jsonFromVariant(r.value(u"username"_s))},
                                {u"avatar_url"_s, jsonFromVariant(r.value(u"avatar_url"_s))},
                                {u"is_new"_s, r.value(u"is_new"_s).toLongLong() != 0}};
        // expires_at is filled only for a countered offer; pending and accepted ones also have
        // deadlines but get null. Nobody is shown as watching once the live is off air, however
        // recent their activity.
        offers.append(
            QJsonObject{{u"id"_s, r.value(u"id"_s).toString()},
                        {u"listing_id"_s, r.value(u"listing_id"_s).toString()},
                        {u"status"_s, st},
                        {u"seller_note"_s, jsonFromVariant(r.value(u"seller_note"_s))},
                        {u"expires_at"_s,
                         st == "countered"_L1 ? isoTime(r.value(u"deadline_at"_s)) : QJsonValue()},
                        {u"automated"_s, automated},
                        {u"buyer"_s, buyer},
                        {u"watching"_s, live && r.value(u"recent"_s).toLongLong() != 0},
                        {u"title"_s, r.value(u"title"_s).toString()},
                        {u"description"_s, r.value(u"description"_s).toString()},
                        {u"attributes"_s, jsonFromText(r.value(u"attributes"_s))},
                        {u"image_path"_s, jsonFromVariant(r.value(u"image_path"_s))},
                        {u"listed_minor"_s, listed},
                        {u"offer_minor"_s, offer},
                        {u"counter_minor"_s, jsonFromVariant(counterMinor)},
                        {u"currency"_s, r.value(u"currency"_s).toString()},
                        {u"discount_percent"_s, discountPercent(listed, offer)},
                        {u"quantity"_s, quantity},
                        {u"attempt_no"_s, r.value(u"attempt_no"_s).toLongLong()},
                        {u"note"_s, jsonFromVariant(r.value(u"note"_s))},
                        {u"created_at"_s, isoTime(r.value(u"created_at"_s))}});
    }
    QJsonObject countsJson{{u"total"_s, qint64(rows.size())}};
    // A status without offers is missing from the hash and reads as 0, so the reply has the same
    // keys each time.
    for (const char* key : {"pending", "countered", "accepted", "converted", "rejected", "expired",
                            "cancelled", "automated"})
        countsJson.insert(QLatin1StringView(key), counts.value(QLatin1StringView(key)));
    return QJsonObject{{u"rules_active"_s, rulesOf(b, storeId).enabled},
                       {u"offers"_s, offers},
                       {u"counts"_s, countsJson},
                       {u"totals"_s, QJsonObject{{u"offered_minor"_s, offered},
                                                 {u"agreed_minor"_s, agreed},
                                                 {u"currency"_s, currency}}}};
}

QJsonObject buyerCard(Backend& b, const QString& storeId, const QString& offerId) {
    // Going through ownOffer means a store can open the card only of a buyer who made an offer in
    // one of its lives.
    const Row o = ownOffer(b, storeId, offerId);
    const QString buyerId = o.value(u"buyer_id"_s).toString();
    const Row who =
        b.db.one("SELECT display_name, username, avatar_url FROM buyers WHERE id = ?", {buyerId});
    // Binds the store first and the buyer second, so each query passed in must have its two
    // placeholders in that order.
    const auto count = [&](const char* sql) {
        return b.db.scalar(sql, {storeId, buyerId}).toLongLong();
    };
    // first_seen looks at the buyer's offers in all stores, while the figures after it are limited
    // to this one. For lives_watched the three tables are joined into one list and sessions are
    // counted once, so a live with ten messages and an offer adds 1.
    return QJsonObject{
        {u"name"_s, jsonFromVariant(who.value(u"display_name"_s))},
        {u"username"_s, jsonFromVariant(who.value(u"username"_s))},
        {u"avatar_url"_s, jsonFromVariant(who.value(u"avatar_url"_s))},
        {u"first_seen"_s,
         isoTime(
             b.db.scalar("SELECT MIN(created_at) FROM live_offers WHERE buyer_id = ?", {buyerId}))},
        {u"orders_with_you"_s,
         count("SELECT COUNT(*) FROM orders WHERE store_id = ? AND buyer_id = ?")},
        {u"offers_with_you"_s, count("SELECT COUNT(*) FROM live_offers o JOIN live_sessions s "
                                     "ON s.id = o.session_id WHERE s.store_id = ? AND "
                                     "o.buyer_id = ?")},
        {u"accepted_with_you"_s,
         count("SELECT COUNT(*) FROM live_offers o JOIN live_sessions s ON s.id = o.session_id "
               "WHERE s.store_id = ? AND o.buyer_id = ? AND o.status IN ('accepted', "
               "'converted')")},
        {u"lives_watched"_s,
         count("SELECT COUNT(DISTINCT x.session_id) FROM (SELECT session_id, buyer_id FROM "
               "live_activity UNION ALL SELECT session_id, buyer_id FROM live_messages UNION ALL "
               "SELECT session_id, buyer_id FROM live_offers) x JOIN live_sessions s ON s.id = "
               "x.session_id WHERE s.store_id = ? AND x.buyer_id = ?")}};
}

QJsonObject insights(Backend& b, const QString& storeId, qint64 days) {
    const qint64 now = b.clock.nowMs();
    sweep(b, now);
    // The period is a rolling one that ends now, not calendar days: 7 days reach back 604800000
    // ms.
    const QList<Row> rows =
        b.db.select("SELECT o.status, o.listed_minor, o.offer_minor, o.floor_minor FROM "
                    "live_offers o JOIN live_sessions s ON s.id = o.session_id WHERE "
                    "s.store_id = ? AND o.created_at >= ?",
                    {storeId, now - days * 86400000});
    qint64 accepted = 0, countered = 0, rejected = 0, expired = 0, aboveFloor = 0;
    // Discounts in tenths of a percent, truncated.
    std::vector<qint64> tenths;
    for (const Row& r : rows) {
        const QString st = status(r);
        const qint64 listed = r.value(u"listed_minor"_s).toLongLong();
        const qint64 offer = r.value(u"offer_minor"_s).toLongLong();
        // A converted offer was accepted before it was paid, so it counts here. Pending and
        // cancelled ones have no counter of their own and appear only in offers_received.
        if (st == "accepted"_L1 || st == "converted"_L1)
            ++accepted;
        else if (st == "countered"_L1)
            ++countered;
        else if (st == "rejected"_L1)
            ++rejected;
        else if (st == "expired"_L1)
            ++expired;
        // The floor is the one copied when the offer was made. With a floor of 8000, a rejected or
        // expired offer of 8200 counts as one the seller could have taken; offers without a floor
        // are left out.
        const QVariant floor = r.value(u"floor_minor"_s);
        if ((st == "rejected"_L1 || st == "expired"_L1) && !floor.isNull() &&
            offer >= floor.toLongLong())
            ++aboveFloor;
        // A list price of 300 and an offer of 200 give 100 × 1000 / 300 = 333, that is 33.3
        // percent. Rows without a positive list price are left out, which also avoids dividing by
        // zero.
        if (listed > 0)
            tenths.push_back(offer >= listed ? 0
                                             : qint64(Wide(listed - offer) * 1000 / Wide(listed)));
    }
    // has_any_floor looks at the store's listings as they are now, so it can be true while no
    // offer in the period carries a floor.
    QJsonObject out{{u"offers_received"_s, qint64(rows.size())},
                    {u"offers_accepted"_s, accepted},
                    {u"offers_countered"_s, countered},
                    {u"offers_rejected"_s, rejected},
                    {u"offers_expired"_s, expired},
                    {u"rejected_above_own_floor"_s, aboveFloor},
                    {u"has_any_floor"_s,
                     b.db.scalar("SELECT 1 FROM listings WHERE store_id = ? AND floor_minor IS "
                                 "NOT NULL LIMIT 1",
                                 {storeId})
                         .isValid()}};
    // Without a usable discount the median key is absent from the reply, not zero.
    if (!tenths.empty()) {
        std::sort(tenths.begin(), tenths.end());
        const size_t n = tenths.size();
        // An even count averages the two middle values and drops the remainder: 125 and 200 give
        // 162, reported as 16.2.
        const qint64 median = n % 2 ? tenths[n / 2] : (tenths[n / 2 - 1] + tenths[n / 2]) / 2;
        out.insert(u"median_discount_asked"_s, double(median) / 10.0);
    }
    return out;
}

} // namespace devserver::offers
