/*
 * Puts a product into the live or takes it out through the controller's setInLive, and turns the
 * outcome into a text for the seller. Whether the studio is on air decides which list is consulted
 * and how the text reads. The controller can be destroyed while a coroutine waits, so a QPointer
 * is tested after a wait before the controller is used again.
 */
#include "catalog/live_link.h"

#include "catalog/catalog_text.h"
#include "studio/studio_controller.h"

#include <QObject>
#include <QPointer>

namespace zo {

namespace {

bool onAir(const StudioController& controller) {
    return controller.phase() == StudioPhase::onAir;
}

bool amongListings(const StudioController& controller, const QString& id) {
    const QList<ShowableListing>& listings = controller.listings();
    return std::any_of(listings.begin(), listings.end(),
                       [&id](const ShowableListing& l) { return l.id == id; });
}

} // namespace

bool isInLive(const StudioController& controller, const QString& listingId) {
    // Off air there are no live products to search, so the selection for the next live answers
    // instead.
    if (!onAir(controller)) {
        return controller.isChosen(listingId);
    }
    const QList<LiveProduct>& products = controller.liveProducts();
    return std::any_of(products.begin(), products.end(),
                       [&listingId](const LiveProduct& p) { return p.listingId == listingId; });
}

QCoro::Task<LiveLinkResult> addToLive(StudioController& controller, StudioProduct product,
                                      QString site) {
    // Asked first, so a product that can't be shown costs no request.
    if (const auto reason = notShowableReason(product, site)) {
        co_return LiveLinkResult{false, *reason};
    }
    QPointer<StudioController> guard(&controller);
    // Off air the product must be among the controller's listings. One missing there may just be
    // newer than the last load, so the list is read once more before giving up. On air this step
    // is skipped.
    if (!onAir(controller) && !amongListings(controller, product.id)) {
        co_await controller.loadListings();
        if (!guard) {
            co_return LiveLinkResult{};
        }
        if (!amongListings(controller, product.id)) {
            co_return LiveLinkResult{
                false, QObject::tr("Todavía no aparece entre tus productos aprobados. Probá en "
                                   "un momento.")};
        }
    }
    const StudioController::Outcome error = co_await controller.setInLive(product.id, true);
    if (!guard) {
        // The outcome is a local value and can still be reported; only the closing text is left
        // out, as it needs the controller's phase. An empty outcome means success.
        co_return LiveLinkResult{!error, error.value_or(QString())};
    }
    if (error) {
        co_return LiveLinkResult{false, *error};
    }
    const QString text =
        onAir(controller)
            ? QObject::tr("«") + product.title + QObject::tr("» ya está en el vivo.")
            : QObject::tr("«") + product.title + QObject::tr("» queda listo para tu próximo vivo.");
    co_return LiveLinkResult{true, text};
}

QCoro::Task<LiveLinkResult> removeFromLive(StudioController& controller, QString listingId,
                                           QString title) {
    QPointer<StudioController> guard(&controller);
    const StudioController::Outcome error = co_await controller.setInLive(listingId, false);
    // As in addToLive, the outcome is passed on without a text when the controller is gone.
    if (!guard) {
        co_return LiveLinkResult{!error, error.value_or(QString())};
    }
    if (error) {
        co_return LiveLinkResult{false, *error};
    }
    const QString text =
        onAir(controller)
            ? QObject::tr("«") + title + QObject::tr("» salió del vivo.")
            : QObject::tr("«") + title + QObject::tr("» ya no está en la selección del vivo.");
    co_return LiveLinkResult{true, text};
}

QCoro::Task<> forgetArchived(StudioController& controller, QString listingId) {
    QPointer<StudioController> guard(&controller);
    // Only a selection made off air is cleaned up; on air the product is left in the live and just
    // the listings are reloaded.
    if (!onAir(controller) && controller.isChosen(listingId)) {
        // The outcome is not looked at: the reload below follows whether or not the product could
        // be deselected.
        co_await controller.setInLive(listingId, false);
        if (!guard) {
            co_return;
        }
    }
    co_await controller.loadListings();
}

} // namespace zo
