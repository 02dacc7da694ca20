#include "live_catalog.h"

#include "data/studio_api.h"

#include <QPointer>

namespace zo {

LiveCatalog::LiveCatalog(StudioApi& api, QObject* parent)
    : QObject(parent)
    , api_(&api) {}

std::optional<StudioProduct> LiveCatalog::product(const QString& listingId) const {
    const auto it = products_.constFind(listingId);
    if (it == products_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> LiveCatalog::image(const QString& listingId) const {
    const auto it = products_.constFind(listingId);
    if (it == products_.constEnd())
        return std::nullopt;
    return api_->listingImage(it->cover());
}

QCoro::Task<> LiveCatalog::load() {
    QPointer<LiveCatalog> self(this);
    QList<StudioProduct> loaded;
    try {
        auto request = api_->products();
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
    products_ = std::move(next);
    Q_EMIT changed();
}

} // namespace zo
