#pragma once

#include "app/backend.h"

#include <QString>

namespace devserver {

// The rules that publishing and changing listings share.
namespace listings {

// A phone number, an e-mail address or a web address.
bool hasContactDetails(const QString& text);
// The caller's approved store; refused in the words the studio translates.
Row sellerStore(Backend& b, const QString& userId);
// A listing of the store that is not archived; another store's is "not yours".
Row ownListing(Backend& b, const Row& store, const QString& listingId);
// "Bs. 1.225,50" / "Bs. 100": amounts in refusals.
QString money(qint64 minor, const QString& currency);
// Every listing of the store without variants gets its one default variant, with the
// listing's price and stock.
void ensureVariants(Backend& b, const QString& storeId);
// The listing's price (its cheapest variant's, with that variant's compare-at price) and stock
// (the sum of its variants') after a change of its variants.
void refreshFromVariants(Backend& b, const QString& listingId);

} // namespace listings

} // namespace devserver
