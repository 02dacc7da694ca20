// The store's products as the live page knows them: created the first time the page is
// shown and kept while it lives, read again with load(). The stage, the scenes panel and
// the bottom bar take titles, prices and pictures from it.
#pragma once

#include "data/studio_product.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zo {

class StudioApi;

class LiveCatalog : public QObject {
    Q_OBJECT
public:
    // The API stays the caller's and must outlive the catalogue.
    explicit LiveCatalog(StudioApi& api, QObject* parent = nullptr);

    // Listing id → product; empty until the first load.
    const QMap<QString, StudioProduct>& products() const { return m_products; }
    std::optional<StudioProduct> product(const QString& listingId) const;
    // The public address of the product's first photo; none for an unknown product or one
    // without photos.
    std::optional<QString> image(const QString& listingId) const;

    // Replaces the products and notifies; a failure keeps what was there, silently.
    QCoro::Task<> load();
    // For screens that already hold the products (and tests).
    void setProducts(const QList<StudioProduct>& products);

Q_SIGNALS:
    void changed();

private:
    StudioApi* m_api;
    QMap<QString, StudioProduct> m_products;
};

} // namespace zo
