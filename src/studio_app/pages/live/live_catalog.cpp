/*
 * Keeps the products in a map by listing id and answers lookups from it. load() fetches a list and
 * hands it to setProducts(), which replaces the whole map before emitting changed(), so listeners
 * read the new content.
 */
#include "live_catalog.h"

#include "data/studio_api.h"

#include <QPointer>

namespace zo {

LiveCatalog::LiveCatalog(StudioApi& api, QObject* parent)
    : QObject(parent)
    , m_api(&api) {}

std::optional<StudioProduct> LiveCatalog::product(const QString& listingId) const {
    const auto it = m_products.constFind(listingId);
    if (it == m_products.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> LiveCatalog::image(const QString& listingId) const {
    const auto it = m_products.constFind(listingId);
    if (it == m_products.constEnd())
        return std::nullopt;
    return m_api->listingImage(it->cover());
}

QCoro::Task<> LiveCatalog::load() {
    // The catalogue may be destroyed while the request is pending, so this is checked before any
    // member is touched again.
    QPointer<LiveCatalog> self(this);
    QList<StudioProduct> loaded;
    try {
        auto request = m_api->products();
        loaded = co_await std::move(request);
    } catch (...) {
        // The page keeps what it had; a later load may fix it.
        co_return;
    }
    if (!self)
        co_return;
    setProducts(loaded);
}

void LiveCatalog::setProducts(const QList<StudioProduct>& products) {
    QMap<QString, StudioProduct> next;
    for (const StudioProduct& p : products)
        next.insert(p.id, p);
    m_products = std::move(next);
    Q_EMIT changed();
}

} // namespace zo
