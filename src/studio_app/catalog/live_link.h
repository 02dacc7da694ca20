// A product's link to the live: whether it is in the next live's selection (off air) or in
// the live on air, and putting it in or taking it out. The screens toast `text` (as an error
// when `ok` is false) while they are still shown.
#pragma once

#include "data/studio_product.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace zo {

class StudioController;

struct LiveLinkResult {
    bool ok = false;
    QString text; // the toast: a confirmation, or the error
};

// Off air: in the selection for the next live; on air: among the live's products.
bool isInLive(const StudioController& controller, const QString& listingId);
// Refuses a product that cannot be shown; off air, a product missing from the controller's
// showable listings reloads them once before it is refused.
QCoro::Task<LiveLinkResult> addToLive(StudioController& controller, StudioProduct product,
                                      QString site);
QCoro::Task<LiveLinkResult> removeFromLive(StudioController& controller, QString listingId,
                                           QString title);
// After an archive: out of the next live's selection, and the showable listings reloaded.
QCoro::Task<> forgetArchived(StudioController& controller, QString listingId);

} // namespace zo
