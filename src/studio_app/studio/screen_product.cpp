/*
 * Builds one displayable product by merging three sources: the live's pinned product, the
 * catalogue and the studio's listings. The pinned or queued id is settled first, then each field
 * takes the best source that has it. The result is a snapshot, so it must be built again after the
 * studio changes.
 */
#include "screen_product.h"

#include "studio_controller.h"

#include <QCoreApplication>

namespace zo {

std::optional<ScreenProduct> ScreenProduct::of(const StudioController& studio,
                                               const ProductCatalogue& catalogue) {
    const std::optional<LiveProduct> pinned = studio.pinned();
    QString id;
    if (pinned)
        id = pinned->listingId;
    else if (studio.queuedPin())
        id = *studio.queuedPin();
    else
        return std::nullopt;

    const std::optional<StudioProduct> product =
        catalogue.product ? catalogue.product(id) : std::nullopt;
    // Points into the controller's own list, so it is valid only while that list stays unchanged,
    // as it does during this call.
    const ShowableListing* listing = nullptr;
    for (const ShowableListing& l : studio.listings()) {
        if (l.id == id) {
            listing = &l;
            break;
        }
    }

    ScreenProduct screen;
    screen.listingId = id;
    // An empty title counts as missing and passes the choice on to the next source.
    if (pinned && !pinned->title.isEmpty())
        screen.title = pinned->title;
    else if (product && !product->title.isEmpty())
        screen.title = product->title;
    else if (listing && !listing->title.isEmpty())
        screen.title = listing->title;
    else
        screen.title = QObject::tr("Producto");
    screen.description = product ? product->description.trimmed() : QString();
    // While pinned, the live's price is final: the catalogue is not asked even when the two
    // differ.
    if (pinned)
        screen.price = pinned->price;
    else if (product && product->price)
        screen.price = product->price;
    else if (listing)
        screen.price = listing->price;
    // Listings give no stock, so a queued product unknown to the catalogue leaves it absent.
    if (pinned)
        screen.stock = pinned->available;
    else if (product)
        screen.stock = product->stock;
    screen.imageUrl = catalogue.image ? catalogue.image(id) : std::nullopt;
    screen.isPinned = pinned.has_value();
    return screen;
}

} // namespace zo
