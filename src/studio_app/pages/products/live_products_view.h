// What the live page's products tab shows, without widgets: its items (the live's products on
// air, the chosen listings before), the featured one, the rows a search leaves, the picker's
// candidates, when the catalogue is read again, and the texts that count.
#pragma once

#include "data/studio_product.h"

#include "live/live_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zo::liveproducts {

struct Item {
    QString id;
    QString title;
    std::optional<Money> price;
    std::optional<qint64> stock;
    bool pinned = false;
    friend bool operator==(const Item&, const Item&) = default;
};

using Catalogue = QHash<QString, StudioProduct>;

// On air one item per live product; before, one per chosen listing in the listings' order,
// its stock from the catalogue.
QList<Item> items(bool onAir, const QList<LiveProduct>& live,
                  const QList<ShowableListing>& listings, const QStringList& chosen,
                  const Catalogue& catalogue);
// The first pinned item; else the queued one; else the first; none without items.
std::optional<Item> featured(const QList<Item>& items, const std::optional<QString>& queuedPin);
// The items whose normalised title holds the normalised search, the featured one moved last.
QList<Item> visibleRows(const QList<Item>& items, const QString& search,
                        const std::optional<QString>& featuredId);
// Whether the catalogue should be read again: no load runs, an item is missing from it, and
// the last load ended 30 s ago or more (or never).
bool catalogueStale(const QList<Item>& items, const Catalogue& catalogue, bool loading,
                    const std::optional<QDateTime>& lastLoad, const QDateTime& now);
// Listings not in the tab whose normalised title holds the normalised search.
QList<ShowableListing> candidates(const QList<ShowableListing>& listings,
                                  const QSet<QString>& inTab, const QString& search);
// "Producto agregado al vivo.", "2 productos listos para tu próximo vivo.", ...
QString addedText(int count, bool onAir);
// "Stock: n": grey above 5, amber 1 to 5, red at 0 or below.
enum class StockTone { normal, low, out };
StockTone stockTone(qint64 stock);

} // namespace zo::liveproducts
