/*
 * Makes offers for simulated buyers and later plays their answers, both through the offer
 * functions real calls would use, with refusals arriving as ApiError. simulatedOffer draws from
 * the caller's generator, while simulateBuyerAnswers works out each offer's outcome and delay
 * again from its id on every call, so it can be called repeatedly without remembering anything.
 */
#include "sim/offer_buyers.h"

#include "data/offers.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace devserver::offers {

namespace {

const QStringList& offerNotes() {
    static const QStringList notes = {
        u"¿Me lo dejás en este precio? Lo pago ahora."_s,
        u"Llevo dos si me hacés precio."_s,
        u"Es para regalo, ¿se puede?"_s,
        u"Te sigo hace tiempo, ¿me hacés una rebaja?"_s,
    };
    return notes;
}

// A number from 0 to 99 that only the offer id, a purpose and the seed decide.
int fate(Backend& b, const QString& offerId, char purpose) {
    // The purpose letter gives one offer separate rolls for its outcome and its delay, and
    // repeated calls agree.
    return int(qHash(offerId + QLatin1Char(purpose), size_t(b.settings.simSeed)) % 100);
}

} // namespace

QString simulatedOffer(Backend& b, const QString& sessionId, const QString& buyerId,
                       const QString& listingId, qint64 listedMinor, int percent,
                       const std::function<double()>& uniform) {
    NewOffer offer;
    offer.sessionId = sessionId;
    offer.buyerId = buyerId;
    offer.listingId = listingId;
    offer.offerMinor = listedMinor * percent / 100;
    // 15990 at 85 percent is 13591 after integer division, then 13500 here. Amounts under 10000
    // keep their last two digits.
    if (offer.offerMinor >= 10000)
        offer.offerMinor = offer.offerMinor / 100 * 100;
    offer.quantity = uniform() < 0.15 ? 2 : 1;
    if (uniform() < 0.4)
        offer.note =
            offerNotes()[int(uniform() * double(offerNotes().size())) % offerNotes().size()];
    // Only ApiError becomes an empty id; other exceptions reach the caller.
    try {
        return make(b, offer);
    } catch (const ApiError&) {
        return {};
    }
}

void simulateBuyerAnswers(Backend& b, const QString& sessionId) {
    const qint64 now = b.clock.nowMs();
    sweep(b, now);
    const QList<Row> open = b.db.select(
        "SELECT id, status, answered_at, deadline_at FROM live_offers WHERE session_id = ? AND "
        "status IN ('countered', 'accepted')",
        {sessionId});
    for (const Row& o : open) {
        const QString id = o.value(u"id"_s).toString();
        const bool countered = o.value(u"status"_s).toString() == "countered"_L1;
        const qint64 since = now - o.value(u"answered_at"_s).toLongLong();
        // Counters: 45 accepted, 25 declined, 30 left to expire; payments: 60 paid.
        const int roll = fate(b, id, countered ? 'c' : 'p');
        // The wait is 5 to 104 seconds from answered_at. An offer skipped here comes up again on a
        // later call with the same delay.
        const qint64 delayMs = qint64(5 + fate(b, id, 'd')) * 1000;
        if (since < delayMs)
            continue;
        // Rolls of 70 and up for counters, or 60 and up for payments, match no branch, so the
        // offer stays open. A refusal is swallowed per offer, so the others still get their turn.
        try {
            if (countered && roll < 45)
                buyerAct(b, id, BuyerAction::acceptCounter);
            else if (countered && roll < 70)
                buyerAct(b, id, BuyerAction::declineCounter);
            else if (!countered && roll < 60)
                buyerAct(b, id, BuyerAction::pay);
        } catch (const ApiError&) {
        }
    }
}

} // namespace devserver::offers
