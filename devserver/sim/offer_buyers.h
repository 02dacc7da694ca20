#pragma once

#include "app/backend.h"

#include <QString>

#include <functional>

namespace devserver::offers {

// A simulated buyer's offer on a product of the live at `percent` of its list price (whole
// units of the currency when the price allows), through the same rules as any offer. Its id, or
// "" when the backend refused it (blocked buyer, attempts used up...).
QString simulatedOffer(Backend& b, const QString& sessionId, const QString& buyerId,
                       const QString& listingId, qint64 listedMinor, int percent,
                       const std::function<double()>& uniform);

// The simulated buyers' answers in one live: each countered offer is accepted, declined or left
// to expire, and each accepted one paid or left to lapse. Every offer's fate and delay come from
// its id and the simulation seed, so a run repeats itself and nothing is kept between steps.
void simulateBuyerAnswers(Backend& b, const QString& sessionId);

} // namespace devserver::offers
