/*
 * Works out what the products tab shows from the lists it is given, and keeps no state between
 * calls. The list that items() builds is the input for featured(), visibleRows() and
 * catalogueStale(), while candidates() starts from the listings and skips ids already in the tab.
 * Searches compare normalised text on both sides, and a search that normalises to nothing filters
 * nothing out.
 */
#include "live_products_view.h"

#include "catalog/catalog_text.h"

#include <QObject>

namespace zo::liveproducts {

QList<Item> items(bool onAir, const QList<LiveProduct>& live,
                  const QList<ShowableListing>& listings, const QStringList& chosen,
                  const Catalogue& catalogue) {
    QList<Item> out;
    if (onAir) {
        for (const LiveProduct& p : live)
            out.append({p.listingId, p.title, p.price, p.available, p.pinned});
        return out;
    }
    // Walking the listings, not the chosen ids, sets the order; a chosen id without a listing
    // gives no item.
    for (const ShowableListing& l : listings) {
        if (!chosen.contains(l.id))
            continue;
        // Stock stays empty for an id the catalogue lacks, which is not the same as a known stock
        // of 0.
        const auto known = catalogue.constFind(l.id);
        out.append({l.id, l.title, l.price,
                    known != catalogue.cend() ? std::optional<qint64>(known->stock) : std::nullopt,
                    false});
    }
    return out;
}

std::optional<Item> featured(const QList<Item>& items, const std::optional<QString>& queuedPin) {
    for (const Item& i : items) {
        if (i.pinned)
            return i;
    }
    // A queued id that matches no item falls through to the first item.
    if (queuedPin) {
        for (const Item& i : items) {
            if (i.id == *queuedPin)
                return i;
        }
    }
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

QList<Item> visibleRows(const QList<Item>& items, const QString& search,
                        const std::optional<QString>& featuredId) {
    const QString q = normalize(search);
    QList<Item> out;
    std::optional<Item> last;
    for (const Item& i : items) {
        if (!q.isEmpty() && !normalize(i.title).contains(q))
            continue;
        // Reached only by items that pass the search, so the featured one can be filtered out too.
        if (featuredId && i.id == *featuredId)
            last = i;
        else
            out.append(i);
    }
    if (last)
        out.append(*last);
    return out;
}

bool catalogueStale(const QList<Item>& items, const Catalogue& catalogue, bool loading,
                    const std::optional<QDateTime>& lastLoad, const QDateTime& now) {
    if (loading)
        return false;
    const bool missing = std::any_of(items.begin(), items.end(), [&catalogue](const Item& i) {
        return !catalogue.contains(i.id);
    });
    if (!missing)
        return false;
    // The wait stops an id that the catalogue never returns from asking for a load at each check:
    // 29 s gives false, 30 s true.
    return !lastLoad || lastLoad->secsTo(now) >= 30;
}

QList<ShowableListing> candidates(const QList<ShowableListing>& listings,
                                  const QSet<QString>& inTab, const QString& search) {
    const QString q = normalize(search);
    QList<ShowableListing> out;
    for (const ShowableListing& l : listings) {
        if (inTab.contains(l.id))
            continue;
        if (!q.isEmpty() && !normalize(l.title).contains(q))
            continue;
        out.append(l);
    }
    return out;
}

QString addedText(int count, bool onAir) {
    if (count == 1)
        return onAir ? QObject::tr("Producto agregado al vivo.")
                     : QObject::tr("Producto listo para tu próximo vivo.");
    return QString::number(count) + (onAir
                                         ? QObject::tr(" productos agregados al vivo.")
                                         : QObject::tr(" productos listos para tu próximo vivo."));
}

StockTone stockTone(qint64 stock) {
    if (stock <= 0)
        return StockTone::out;
    return stock <= 5 ? StockTone::low : StockTone::normal;
}

} // namespace zo::liveproducts
