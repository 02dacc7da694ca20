// The store's orders as `studio_orders` answers them, and the rules of the order workflow
// that the RPCs, the admin hooks and the simulation share.
#pragma once

#include "app/backend.h"

#include <QJsonArray>
#include <QString>

namespace devserver::orders {

// Contact data (phone, address, reference) is withheld from closed orders and from orders
// placed more than 90 days ago.
inline constexpr qint64 kContactDays = 90;
inline constexpr qint64 kMaxDays = 180;

// Cancelled, refunded, disputed or any status the workflow does not know.
bool isClosed(const QString& status);

// The store's orders placed since `sinceMs`, newest first; a shared order carries only this
// store's lines and totals and no shipping amount.
QJsonArray rows(Backend& b, const QString& storeId, qint64 sinceMs);

// The store's order; another store's id answers like a missing one (refused, 404).
Row own(Backend& b, const QString& storeId, const QString& orderId);

// The marketplace's steps: the payment confirmed (pending_payment → paid), on its way
// (shipped → in_transit), delivered (shipped, in_transit, ready_for_pickup → delivered).
// Refused with the reason when the order is not where the step starts.
void confirmPayment(Backend& b, const QString& orderId);
void marketplaceMove(Backend& b, const QString& orderId, const QString& to);

} // namespace devserver::orders
