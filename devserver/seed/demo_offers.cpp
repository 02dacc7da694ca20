/*
 * Adjusts listings and live offers that already exist, so it must run after the store's products
 * and past lives are seeded. Sorting by creation time and then id keeps the choice of every third
 * product stable.
 */
#include "seed/demo_offers.h"

using namespace Qt::StringLiterals;

namespace devserver::demo {

void seedOffers(Backend& b, const QString& storeId) {
    const QList<Row> listings = b.db.select(
        "SELECT id, price_minor FROM listings WHERE store_id = ? AND price_minor IS NOT NULL "
        "ORDER BY created_at, id",
        {storeId});
    for (int i = 0; i < listings.size(); ++i) {
        if (i % 3 != 0)
            continue;
        const qint64 price = listings[i].value(u"price_minor"_s).toLongLong();
        // Integer steps round down to a whole currency unit: 12990 gives 10392, then 103, then
        // 10300.
        b.db.exec("UPDATE listings SET floor_minor = ? WHERE id = ?",
                  {price * 80 / 100 / 100 * 100, listings[i].value(u"id"_s)});
    }
    // Replaces the floor stored with each offer; it becomes NULL where the product has none.
    b.db.exec("UPDATE live_offers SET floor_minor = (SELECT l.floor_minor FROM listings l WHERE "
              "l.id = live_offers.listing_id) WHERE session_id IN (SELECT id FROM live_sessions "
              "WHERE store_id = ?)",
              {storeId});
    b.db.exec("UPDATE live_offers SET note = '¿Me lo dejás en este precio? Lo pago ahora.' "
              "WHERE rowid IN (SELECT o.rowid FROM live_offers o JOIN live_sessions s ON s.id = "
              "o.session_id WHERE s.store_id = ? AND o.rowid % 2 = 0)",
              {storeId});
}

} // namespace devserver::demo
