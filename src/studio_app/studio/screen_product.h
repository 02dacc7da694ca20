// The product on screen, for the stage and the viewer overlay: the pinned live product, or
// else the one queued for going live.
#pragma once

#include "core/money.h"
#include "data/studio_product.h"

#include <QString>

#include <functional>
#include <optional>

namespace zo {

class StudioController;

// Where the catalogue's view of a product comes from (the chat feed's catalogue). Either may
// be empty.
struct ProductCatalogue {
    std::function<std::optional<StudioProduct>(const QString& listingId)> product;
    // The public address of the product's first photo.
    std::function<std::optional<QString>(const QString& listingId)> image;
};

struct ScreenProduct {
    QString listingId;
    QString title;
    QString description;
    std::optional<Money> price;
    std::optional<qint64> stock;
    std::optional<QString> imageUrl;
    bool isPinned = false; // false for a queued product

    // None when nothing is pinned or queued.
    static std::optional<ScreenProduct> of(const StudioController& studio,
                                           const ProductCatalogue& catalogue = {});
};

} // namespace zo
