// Buyer price offers: a state machine kept in the database and enforced here, whatever a
// client says. Callers hold the transaction; nothing here opens one.
//
//   pending   → accepted / rejected / countered   (the seller, or the store's offer rules)
//   pending   → expired                           (nobody answered within the answer time)
//   pending   → cancelled                         (the buyer withdrew)
//   countered → accepted                          (the buyer took the counter-offer)
//   countered → cancelled                         (the buyer declined it)
//   countered → expired                           (10 minutes without an answer)
//   accepted  → converted                         (the buyer paid within 30 minutes: an order)
//   accepted  → cancelled                         (the agreed price lapsed unpaid)
#pragma once

#include "app/backend.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace devserver::offers {

inline constexpr int kMaxAttempts = 3;
inline constexpr qint64 kCounterMs = 10 * 60 * 1000;
inline constexpr qint64 kPaymentMs = 30 * 60 * 1000;

// The store's automatic offer rules: whole-number discount percentages.
struct Rules {
    bool enabled = false;
    std::optional<qint64> acceptUpTo;
    std::optional<qint64> rejectFrom;
    std::optional<qint64> counterAt;
};

Rules rulesOf(Backend& b, const QString& storeId);
// The reason the rules cannot be saved switched on; "" when they can.
QString rulesProblem(const Rules& rules);

// What the rules do with an offer on arrival.
struct RuleAnswer {
    enum Kind { none, accept, reject, counter } kind = none;
    qint64 counterMinor = 0;
};
// Compares the exact discount (listed − offer) ÷ listed against the percentages, in integers:
// accept when it is at most acceptUpTo, reject when at least rejectFrom, and otherwise a counter
// at listed × (100 − counterAt) ÷ 100 truncated, only when strictly between offer and listed.
RuleAnswer applyRules(const Rules& rules, qint64 listedMinor, qint64 offerMinor);

// Whole-number discount of the offer against the list price, halves away from zero; 0 when the
// list price is not positive or the offer is above it.
qint64 discountPercent(qint64 listedMinor, qint64 offerMinor);

// Moves every offer whose time ran out at `nowMs`: pending and countered ones expire, accepted
// ones that were not paid are cancelled. Reads run it first, so the clock alone drives expiry.
void sweep(Backend& b, qint64 nowMs);

struct NewOffer {
    QString sessionId;
    QString buyerId;
    QString listingId;
    qint64 offerMinor = 0;
    qint64 quantity = 1;
    QString note;
    QJsonObject attributes;
};
// A buyer's offer in a live on air, refused (ApiError) when the live is not on air or takes no
// offers, the product is not in it, the buyer is blocked in the store's chat, the buyer used
// the three attempts of this live, or the amount is not between 0 and the list price. The
// store's rules answer it at once. Answers the new offer's id.
QString make(Backend& b, const NewOffer& offer);

// The seller's side. `storeId` is the caller's store; another store's offer is refused exactly
// like a missing one.
void answer(Backend& b, const QString& storeId, const QString& offerId, bool accept);
void counter(Backend& b, const QString& storeId, const QString& offerId, qint64 counterMinor);
void setSellerNote(Backend& b, const QString& storeId, const QString& offerId, const QString& note);

// The buyer's side (the simulated buyers and the admin interface).
enum class BuyerAction { acceptCounter, declineCounter, withdraw, pay };
// Refused (ApiError) when the offer's status does not allow the action. Paying creates the
// order at the agreed price (the counter when there is one) and answers its id.
QString buyerAct(Backend& b, const QString& offerId, BuyerAction action);

// The rows of a live's offers for the studio, newest first, with counts and totals.
QJsonObject board(Backend& b, const QString& storeId, const QString& sessionId);
// What the seller may see of the buyer of one of the store's offers.
QJsonObject buyerCard(Backend& b, const QString& storeId, const QString& offerId);
// The store's offer figures over the last `days` days.
QJsonObject insights(Backend& b, const QString& storeId, qint64 days);

} // namespace devserver::offers
