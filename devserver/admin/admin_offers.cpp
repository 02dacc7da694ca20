/*
 * Lets tests play the buyer's side of offers in a live session: make an offer, answer a
 * counter-offer, withdraw or pay, and set the rate of simulated offers. handleAdminOffers picks
 * the action by path and hands the parsed body to inject or buyerAnswer. These turn JSON into the
 * types of the offers module, call it within a transaction, and read the resulting status back
 * before committing. Bad input is thrown through refuse and does not come back as a response.
 */
#include "admin/admin_offers.h"

#include "data/offers.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// For malformed requests, so the status is fixed at 400; the unknown buyer below calls refuse
// itself because it needs 404.
[[noreturn]] void bad(const QString& message) {
    refuse(400, message, codes::invalidParameter);
}

// A blank body becomes an empty object, so the complaint is then about the first required field
// and not about the JSON.
QJsonObject bodyOf(const HttpRequest& req) {
    if (req.body.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(req.body, &error);
    if (error.error != QJsonParseError::NoError || !d.isObject())
        bad(u"The body must be a JSON object"_s);
    return d.object();
}

// Blank text counts as missing, but accepted text is returned untrimmed.
QString textOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (!v.isString() || v.toString().trimmed().isEmpty())
        bad(QLatin1StringView(key) + u" is required"_s);
    return v.toString();
}

// A buyer named by "buyer_id" or "buyer_name".
QString buyerOf(Backend& b, const QJsonObject& o) {
    // A string "buyer_id" decides alone, with no fallback to the name. Among buyers sharing a
    // name, the lowest id is taken, so repeated calls pick the same one.
    const QVariant id =
        o.value("buyer_id"_L1).isString()
            ? b.db.scalar("SELECT id FROM buyers WHERE id = ?", {o.value("buyer_id"_L1).toString()})
            : b.db.scalar("SELECT id FROM buyers WHERE display_name = ? ORDER BY id LIMIT 1",
                          {o.value("buyer_name"_L1).toString()});
    if (id.isNull())
        refuse(404, u"No such buyer (give buyer_id or buyer_name)"_s, codes::notFound);
    return id.toString();
}

// An offer as the buyer makes it: on "listing_id" (else the live's first product), at
// "offer_minor" or at "percent" of the list price.
HttpResponse inject(Backend& b, const QJsonObject& o) {
    offers::NewOffer in;
    in.sessionId = textOf(o, "session_id");
    in.buyerId = buyerOf(b, o);
    in.listingId = o.value("listing_id"_L1).toString();
    // The first product is the one with the lowest position in the session.
    if (in.listingId.isEmpty())
        in.listingId = b.db.scalar("SELECT listing_id FROM live_session_products WHERE "
                                   "session_id = ? ORDER BY position LIMIT 1",
                                   {in.sessionId})
                           .toString();
    // "offer_minor" takes precedence, and "percent" is not even read when both are given.
    if (o.contains("offer_minor"_L1)) {
        in.offerMinor = o.value("offer_minor"_L1).toInteger(-1);
    } else {
        const qint64 percent = o.value("percent"_L1).toInteger(-1);
        if (percent < 1 || percent > 99)
            bad(u"give offer_minor or a percent from 1 to 99"_s);
        const qint64 listed =
            b.db.scalar("SELECT price_minor FROM listings WHERE id = ?", {in.listingId})
                .toLongLong();
        // Multiplying first matters in whole numbers, since percent / 100 alone would be 0. The
        // result is rounded down: 15 percent of 1999 is 29985 / 100, so 299.
        in.offerMinor = listed * percent / 100;
    }
    in.quantity = o.value("quantity"_L1).toInteger(1);
    in.note = o.value("note"_L1).toString();
    in.attributes = o.value("attributes"_L1).toObject();
    Transaction t(b.db);
    const QString id = offers::make(b, in);
    // Read from the row after make has run and not assumed, so the reply carries whatever status
    // the offer ended up with.
    const QString status =
        b.db.scalar("SELECT status FROM live_offers WHERE id = ?", {id}).toString();
    t.commit();
    return HttpResponse::json(201, QJsonObject{{u"offer_id"_s, id},
                                               {u"status"_s, status},
                                               {u"buyer_id"_s, in.buyerId},
                                               {u"listing_id"_s, in.listingId}});
}

// Carries out the buyer's next move on an existing offer and reports the status that follows. An
// order id is included when the move produced one, otherwise null.
HttpResponse buyerAnswer(Backend& b, const QJsonObject& o) {
    const QString action = textOf(o, "action");
    // Starts at pay, so the chain below needs no branch to set it; its last test only turns away
    // words that are none of the four.
    offers::BuyerAction a = offers::BuyerAction::pay;
    if (action == "accept"_L1)
        a = offers::BuyerAction::acceptCounter;
    else if (action == "decline"_L1)
        a = offers::BuyerAction::declineCounter;
    else if (action == "withdraw"_L1)
        a = offers::BuyerAction::withdraw;
    else if (action != "pay"_L1)
        bad(u"action must be accept, decline, withdraw or pay"_s);
    const QString offerId = textOf(o, "offer_id");
    Transaction t(b.db);
    const QString orderId = offers::buyerAct(b, offerId, a);
    const QString status =
        b.db.scalar("SELECT status FROM live_offers WHERE id = ?", {offerId}).toString();
    t.commit();
    return HttpResponse::json(
        200, QJsonObject{{u"status"_s, status},
                         {u"order_id"_s, orderId.isEmpty() ? QJsonValue() : QJsonValue(orderId)}});
}

} // namespace

// Returns nothing for other methods and paths, which tells route to try its next handler. The
// method is tested first, so a GET on these paths is passed over too.
std::optional<HttpResponse> handleAdminOffers(Backend& b, const HttpRequest& req) {
    if (req.method != "POST")
        return std::nullopt;
    if (req.path == "/admin/offers"_L1)
        return inject(b, bodyOf(req));
    if (req.path == "/admin/offers/buyer"_L1)
        return buyerAnswer(b, bodyOf(req));
    if (req.path == "/admin/offers/rate"_L1) {
        // A missing or non-numeric rate becomes -1 and is refused, while 0 is allowed. The new
        // value is written to the settings in memory, not to the database.
        const double rate = bodyOf(req).value("per_minute"_L1).toDouble(-1);
        if (rate < 0 || rate > 6000)
            bad(u"per_minute must be a number from 0 to 6000"_s);
        b.settings.simOffersPerMinute = rate;
        return HttpResponse::json(200, QJsonObject{{u"per_minute"_s, rate}});
    }
    return std::nullopt;
}

} // namespace devserver
