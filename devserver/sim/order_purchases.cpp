/*
 * Builds orders for simulated buyers and moves existing ones along. livePurchase and seedOrder
 * share deliveryFor for the recipient and delivery and lineFor for each product line, then hand
 * the draft to createOrder. A live purchase stops there, while a seeded order is walked through
 * the statuses up to the one wanted, with made-up times. advanceMarketplace is separate: it looks
 * for orders that have waited long enough and takes the marketplace's next step. Draws come from
 * the caller's generator in a fixed order, so an added draw shifts the later ones.
 */
#include "sim/order_purchases.h"

#include "data/order_rows.h"
#include "data/orders_store.h"
#include "seed/demo_data.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace devserver::orders {

namespace {

constexpr qint64 kMinuteMs = 60000;

// Names for orders sent to someone other than the buyer.
const QStringList& recipients() {
    static const QStringList names{u"María Quispe"_s,    u"Jorge Mamani"_s, u"Carla Rojas"_s,
                                   u"Luis Fernández"_s,  u"Ana Choque"_s,   u"Diego Vargas"_s,
                                   u"Sofía Gutiérrez"_s, u"Raúl Flores"_s};
    return names;
}

// City and zone are drawn as one pair, so a zone is not put in another city.
struct Place {
    const char16_t* city;
    const char16_t* zone;
};
const Place kPlaces[] = {{u"La Paz", u"Sopocachi"},
                         {u"La Paz", u"Miraflores"},
                         {u"El Alto", u"Ciudad Satélite"},
                         {u"Cochabamba", u"Queru Queru"},
                         {u"Santa Cruz", u"Equipetrol"},
                         {u"Sucre", u"Centro"},
                         {u"Oruro", u"Norte"},
                         {u"Tarija", u"San Roque"}};

const QStringList& streets() {
    static const QStringList s{u"Av. 6 de Agosto"_s, u"Calle Jaén"_s,  u"Av. Arce"_s,
                               u"Calle Sucre"_s,     u"Av. América"_s, u"Calle Bolívar"_s,
                               u"Av. Banzer"_s,      u"Calle Potosí"_s};
    return s;
}

const QStringList& references() {
    static const QStringList r{
        u"Portón verde, al lado de la farmacia"_s, u"Edificio Illimani, piso 3"_s,
        u"Frente a la plaza, tocar timbre 2"_s, u"Casa esquina con rejas negras"_s};
    return r;
}

const QStringList& notes() {
    static const QStringList n{
        u"Es para regalo, ¿lo pueden envolver?"_s, u"Llamar antes de llegar, por favor"_s,
        u"Entregar después de las 18:00"_s, u"Si no estoy, dejarlo con el portero"_s};
    return n;
}

const QStringList& colours() {
    static const QStringList c{u"Rojo"_s, u"Negro"_s, u"Azul"_s, u"Beige"_s, u"Verde"_s};
    return c;
}

// Works on plain arrays and Qt lists alike and returns a reference into the list, so the list must
// outlive the result and must not be empty. A draw of 0.5 over 8 entries gives index 4, and qMin
// keeps a draw of 1 on the last.
template <typename List>
const auto& pick(const List& list, const Uniform& uniform) {
    return list[qMin(qsizetype(uniform() * double(std::size(list))),
                     qsizetype(std::size(list)) - 1)];
}

// One line for a product: its price, a size when it has variants, a colour now and then.
NewOrderItem lineFor(Backend& b, const Uniform& uniform, const Row& listing) {
    NewOrderItem item;
    item.listingId = listing.value(u"id"_s).toString();
    item.title = listing.value(u"title"_s).toString();
    item.unitMinor = listing.value(u"price_minor"_s).toLongLong();
    item.quantity = uniform() < 0.2 ? 2 : 1;
    // The first image by position that is not blocked; the path is empty when there is none.
    item.imagePath = b.db.scalar("SELECT storage_path FROM listing_media WHERE listing_id = ? AND "
                                 "kind = 'image' AND blocked_at IS NULL ORDER BY position LIMIT 1",
                                 {item.listingId})
                         .toString();
    const QList<Row> variants = b.db.select(
        "SELECT id, name, price_minor FROM listing_variants WHERE listing_id = ? ORDER BY name",
        {item.listingId});
    if (!variants.isEmpty()) {
        const Row& v = pick(variants, uniform);
        item.variantId = v.value(u"id"_s).toString();
        // The size is the last word of the variant's name: "Polera M" gives "M", and a name
        // without spaces is used whole.
        item.attributes.insert(u"talla"_s, v.value(u"name"_s).toString().section(u' ', -1));
        // A variant without its own price keeps the listing's price set above.
        if (!v.value(u"price_minor"_s).isNull())
            item.unitMinor = v.value(u"price_minor"_s).toLongLong();
    }
    if (uniform() < 0.4)
        item.attributes.insert(u"color"_s, pick(colours(), uniform));
    return item;
}

// `mode` empty: the buyer's choice, most of them home delivery.
NewOrder deliveryFor(Backend& b, const Uniform& uniform, const QString& storeId,
                     const QString& buyerId, const QString& mode = {}) {
    NewOrder o;
    o.storeId = storeId;
    o.buyerId = buyerId;
    o.currency = b.settings.planeCurrency;
    o.country = b.settings.planeCode;
    const Place& place = pick(kPlaces, uniform);
    o.city = QString::fromUtf16(place.city);
    o.zone = QString::fromUtf16(place.zone);
    // The number drawn has seven digits, 1000000 to 9999998, so with the leading 7 the local
    // number always has eight.
    o.phone = u"+591 7"_s + QString::number(1000000 + qint64(uniform() * 8999999));
    // Seven in ten orders go to the buyer under their display name, the rest to someone else.
    o.recipient =
        uniform() < 0.7
            ? b.db.scalar("SELECT display_name FROM buyers WHERE id = ?", {buyerId}).toString()
            : pick(recipients(), uniform);
    // A given mode takes no draw here, and any value other than pickup_point means home delivery.
    const bool pickup = mode.isEmpty() ? uniform() < 0.3 : mode == "pickup_point"_L1;
    if (pickup) {
        o.deliveryMode = u"pickup_point"_s;
    } else {
        o.deliveryMode = u"home_delivery"_s;
        // Only home delivery gets an address, a reference or a shipping cost. House numbers run
        // from 100 to 2999.
        o.address =
            pick(streets(), uniform) + u" "_s + QString::number(100 + int(uniform() * 2900));
        if (uniform() < 0.6)
            o.reference = pick(references(), uniform);
        // One of four costs: 1500, 2000, 2500 or 3000 in minor units.
        o.shippingMinor = 1500 + qint64(uniform() * 4) * 500;
    }
    if (uniform() < 0.35)
        o.note = pick(notes(), uniform);
    return o;
}

} // namespace

QString livePurchase(Backend& b, const Uniform& uniform, const QString& sessionId,
                     const QString& storeId, const QString& buyerId, const QString& listingId) {
    NewOrder o = deliveryFor(b, uniform, storeId, buyerId);
    o.liveSessionId = sessionId;
    const Row first =
        b.db.one("SELECT id, title, price_minor FROM listings WHERE id = ?", {listingId});
    // An unknown listing gives an empty id and no order, though the delivery draws have been used
    // by then.
    if (first.isEmpty())
        return {};
    o.items.push_back(lineFor(b, uniform, first));
    // Three in ten purchases try for a second line. The query leaves out the first listing, so the
    // two lines differ, and products without a price are not offered.
    if (uniform() < 0.3) {
        const QList<Row> others = b.db.select(
            "SELECT l.id, l.title, l.price_minor FROM live_session_products p JOIN listings l ON "
            "l.id = p.listing_id WHERE p.session_id = ? AND l.id <> ? AND l.price_minor IS NOT "
            "NULL ORDER BY p.position",
            {sessionId, listingId});
        if (!others.isEmpty())
            o.items.push_back(lineFor(b, uniform, pick(others, uniform)));
    }
    return createOrder(b.db, o, b.clock.nowMs());
}

// Creates the order at placedAtMs, then brings it to the chosen status step by step, and last
// settles the payment field. Returns an empty id when the store has no active priced listing or
// there are no buyers.
QString seedOrder(Backend& b, const Uniform& uniform, const QString& storeId,
                  const SeedChoice& choice, qint64 placedAtMs) {
    const QList<Row> listings = b.db.select(
        "SELECT id, title, price_minor FROM listings WHERE store_id = ? AND price_minor IS NOT "
        "NULL AND status = 'active' ORDER BY title, id",
        {storeId});
    const QList<Row> buyers = b.db.select("SELECT id FROM buyers ORDER BY id");
    if (listings.isEmpty() || buyers.isEmpty())
        return {};
    // Statuses that belong to one way of delivery choose it.
    QString mode = choice.deliveryMode;
    if (mode.isEmpty() && (choice.status == "shipped"_L1 || choice.status == "in_transit"_L1))
        mode = u"home_delivery"_s;
    if (mode.isEmpty() && choice.status == "ready_for_pickup"_L1)
        mode = u"pickup_point"_s;
    NewOrder o =
        deliveryFor(b, uniform, storeId, pick(buyers, uniform).value(u"id"_s).toString(), mode);
    o.liveSessionId = choice.liveSessionId;
    o.shared = choice.shared;
    // A quarter of the orders get two or three lines. Each is drawn on its own, so a product can
    // appear twice.
    const int lines = uniform() < 0.25 ? 2 + int(uniform() * 2) : 1;
    for (int i = 0; i < lines; ++i)
        o.items.push_back(lineFor(b, uniform, pick(listings, uniform)));
    const QString id = createOrder(b.db, o, placedAtMs);
    // The way there, step by step, minutes to hours apart.
    const bool pickup = o.deliveryMode == "pickup_point"_L1;
    const QStringList road = pickup ? QStringList{u"paid"_s, u"preparing"_s, u"ready_for_pickup"_s,
                                                  u"delivered"_s, u"completed"_s}
                                    : QStringList{u"paid"_s,       u"preparing"_s, u"shipped"_s,
                                                  u"in_transit"_s, u"delivered"_s, u"completed"_s};
    // A delivery mode given by the caller can clash with the status. The target then becomes the
    // matching step of the other way; otherwise it would not be on the road and the order would
    // jump to it in one move.
    QString target = choice.status;
    if (pickup && (target == "shipped"_L1 || target == "in_transit"_L1))
        target = u"ready_for_pickup"_s;
    if (!pickup && target == "ready_for_pickup"_L1)
        target = u"shipped"_s;
    qint64 at = placedAtMs;
    if (road.contains(target)) {
        for (const QString& step : road) {
            // Each step comes 20 to 319 minutes after the one before. For "preparing" with draws 0
            // and 0.5, paid is at 20 minutes and preparing at 190.
            at += qint64(20 + uniform() * 300) * kMinuteMs;
            moveOrder(b.db, id, step, at);
            if (step == target)
                break;
        }
        b.db.exec("UPDATE orders SET payment = 'paid' WHERE id = ?", {id});
    } else if (target != "pending_payment"_L1) {
        // Statuses off the road, such as cancelled, are reached in a single move 30 to 629 minutes
        // after placing.
        moveOrder(b.db, id, target, at + qint64(30 + uniform() * 600) * kMinuteMs);
    }
    // Runs after the road so that payment shows the same end as the status.
    if (target == "cancelled"_L1 || target == "refunded"_L1)
        b.db.exec("UPDATE orders SET payment = ? WHERE id = ?", {target, id});
    // Written last so that an explicit payment wins over those set above. The default "unpaid"
    // counts as no choice and leaves them alone.
    if (choice.payment != "unpaid"_L1)
        b.db.exec("UPDATE orders SET payment = ? WHERE id = ?", {choice.payment, id});
    // Orders seeded in the past keep their time as the last change.
    b.db.exec("UPDATE orders SET updated_at = placed_at WHERE id = ?", {id});
    return id;
}

// Each query's rows are read into a list before any order is moved, so the moves do not disturb
// the loop. Completing a delivered order is not done here.
int advanceMarketplace(Backend& b) {
    const qint64 now = b.clock.nowMs();
    int moved = 0;
    const auto stepsSince = [&](const char* sql, qint64 ageMs) {
        return b.db.select(sql, {now - ageMs});
    };
    // A payment must have been claimed first; an unpaid order stays pending however old it is. The
    // two minutes count from updated_at.
    for (const Row& r :
         stepsSince("SELECT id FROM orders WHERE status = 'pending_payment' AND payment = "
                    "'claimed' AND updated_at <= ?",
                    2 * kMinuteMs)) {
        confirmPayment(b, r.value(u"id"_s).toString());
        ++moved;
    }
    // Age counts from the newest history entry, not from updated_at. An order without history
    // gives NULL in the comparison and is not chosen.
    const auto lastStepBefore = [&](const char* status, qint64 ageMs) {
        return b.db.select("SELECT o.id FROM orders o WHERE o.status = ? AND (SELECT MAX(h.at) "
                           "FROM order_history h WHERE h.order_id = o.id) <= ?",
                           {QString::fromLatin1(status), now - ageMs});
    };
    for (const Row& r : lastStepBefore("shipped", 30 * kMinuteMs)) {
        marketplaceMove(b, r.value(u"id"_s).toString(), u"in_transit"_s);
        ++moved;
    }
    // Both ways of delivery wait three hours and end in the same status.
    for (const char* status : {"in_transit", "ready_for_pickup"})
        for (const Row& r : lastStepBefore(status, 180 * kMinuteMs)) {
            marketplaceMove(b, r.value(u"id"_s).toString(), u"delivered"_s);
            ++moved;
        }
    return moved;
}

} // namespace devserver::orders
