// Orders made by simulated buyers: a purchase in a live becomes an order with a recipient,
// an address, a note now and then, variants and sometimes several lines; the marketplace's
// own steps (payment confirmed, on its way, delivered) follow on their own in the demo.
#pragma once

#include "app/backend.h"

#include <functional>

namespace devserver::orders {

// What a simulated purchase draws its choices from: uniform numbers in [0, 1).
using Uniform = std::function<double()>;

// The order of one purchase in a live: `listingId` first, then now and then another of the
// live's products. Answers the order's id.
QString livePurchase(Backend& b, const Uniform& uniform, const QString& sessionId,
                     const QString& storeId, const QString& buyerId, const QString& listingId);

// An order for any of the store's buyers and products placed at `placedAtMs`, for seeds.
struct SeedChoice {
    QString status = QStringLiteral("pending_payment");
    QString payment = QStringLiteral("unpaid");
    QString liveSessionId;
    bool shared = false;
    QString deliveryMode; // empty: any
};
QString seedOrder(Backend& b, const Uniform& uniform, const QString& storeId,
                  const SeedChoice& choice, qint64 placedAtMs);

// The demo's marketplace: payments reported two minutes ago are confirmed, orders shipped
// half an hour ago are on their way, and those on their way or ready for three hours are
// delivered. Answers how many orders moved.
int advanceMarketplace(Backend& b);

} // namespace devserver::orders
