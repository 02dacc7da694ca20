// The studio's calls on buyer price offers, the offer rules and timed price offers. The rules of
// the offers themselves are in offers.cpp.
#include "offers.h"
#include "rpc.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Upper bound for p_days in insights. The refusal text there spells out 365, so the two have to
// change together.
constexpr qint64 kMaxDays = 365;
// Twenty-four hours in minutes, the longest a timed price offer may run.
constexpr qint64 kMaxPriceMinutes = 1440;

// Takes the store from the call's own context and not from an argument, so the handlers below act
// on the caller's store.
QString storeIdOf(RpcCall& c) {
    return c.store().value(u"id"_s).toString();
}

// A whole-number percentage or none.
std::optional<qint64> optionalPercent(RpcCall& c, const QString& name) {
    // A null argument means "no value" and is told apart from 0, which is a real percentage. The
    // range is not checked here but in setOfferRules.
    if (c.isNull(name))
        return std::nullopt;
    return c.integer(name);
}

// Gives JSON null for an absent value, so the studio can tell a rule that is not set from one set
// to 0.
QJsonValue jsonOptional(const std::optional<qint64>& value) {
    return value ? QJsonValue(value.value()) : QJsonValue();
}

// An absent value becomes an invalid QVariant, which goes into the database as NULL.
QVariant variantOptional(const std::optional<qint64>& value) {
    return value ? QVariant(value.value()) : QVariant();
}

QJsonValue liveOffers(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    // The commit comes only after the board is built. If building it throws, the destructor rolls
    // back whatever was written on the way.
    Transaction t(c.b.db);
    QJsonObject out = offers::board(c.b, storeId, c.text(u"p_session_id"_s));
    t.commit();
    return out;
}

QJsonValue answerOffer(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    Transaction t(c.b.db);
    // The ownership and state rules are applied inside offers::answer, which gets the store id for
    // that. A refusal there skips the commit below.
    offers::answer(c.b, storeId, c.text(u"p_offer_id"_s), c.boolean(u"p_accept"_s));
    t.commit();
    return QJsonValue();
}

QJsonValue counterOffer(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    Transaction t(c.b.db);
    offers::counter(c.b, storeId, c.text(u"p_offer_id"_s), c.integer(u"p_counter_minor"_s));
    t.commit();
    return QJsonValue();
}

QJsonValue setSellerNote(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    Transaction t(c.b.db);
    offers::setSellerNote(c.b, storeId, c.text(u"p_offer_id"_s), c.optionalText(u"p_note"_s));
    t.commit();
    return QJsonValue();
}

QJsonValue buyerCard(RpcCall& c) {
    return offers::buyerCard(c.b, storeIdOf(c), c.text(u"p_offer_id"_s));
}

QJsonValue insights(RpcCall& c) {
    const qint64 days = c.integer(u"p_days"_s);
    // Checked before the store is looked up or a transaction opened, so 0 or 366 costs no database
    // work.
    if (days < 1 || days > kMaxDays)
        refuse(400, u"El período tiene que ser de 1 a 365 días."_s, codes::invalidParameter);
    const QString storeId = storeIdOf(c);
    Transaction t(c.b.db);
    const QJsonObject figures = offers::insights(c.b, storeId, days);
    t.commit();
    // The figures are a single object, yet they go out wrapped in an array, as one row. Removing
    // the wrapper changes the shape the studio receives.
    return QJsonArray{figures};
}

QJsonValue offerRules(RpcCall& c) {
    const offers::Rules r = offers::rulesOf(c.b, storeIdOf(c));
    return QJsonObject{{u"enabled"_s, r.enabled},
                       {u"accept_up_to"_s, jsonOptional(r.acceptUpTo)},
                       {u"reject_from"_s, jsonOptional(r.rejectFrom)},
                       {u"counter_at"_s, jsonOptional(r.counterAt)}};
}

QJsonValue setOfferRules(RpcCall& c) {
    offers::Rules r;
    r.enabled = c.boolean(u"p_enabled"_s);
    r.acceptUpTo = optionalPercent(c, u"p_accept_up_to"_s);
    r.rejectFrom = optionalPercent(c, u"p_reject_from"_s);
    r.counterAt = optionalPercent(c, u"p_counter_at"_s);
    // The rules are judged together, as one set, before anything is written. An empty string means
    // that no problem was found.
    if (const QString problem = offers::rulesProblem(r); !problem.isEmpty())
        refuse(400, problem, codes::invalidParameter);
    // Switched off, the values are kept only where they could be used later.
    const auto kept = [](const std::optional<qint64>& v) {
        // Anything outside 0 to 99 is stored as NULL: 15 stays 15, while 120 or -1 becomes no
        // value.
        return v && *v >= 0 && *v <= 99 ? v : std::nullopt;
    };
    // One row per store: the first save inserts it and later ones overwrite each column, so a
    // percentage left out of the call clears the old one.
    c.b.db.exec("INSERT INTO offer_rules (store_id, enabled, accept_up_to, reject_from, "
                "counter_at, updated_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (store_id) DO "
                "UPDATE SET enabled = excluded.enabled, accept_up_to = excluded.accept_up_to, "
                "reject_from = excluded.reject_from, counter_at = excluded.counter_at, "
                "updated_at = excluded.updated_at",
                {storeIdOf(c), r.enabled ? 1 : 0, variantOptional(kept(r.acceptUpTo)),
                 variantOptional(kept(r.rejectFrom)), variantOptional(kept(r.counterAt)),
                 c.b.clock.nowMs()});
    return QJsonValue();
}

QJsonValue createPriceOffer(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    // Resolving the listing through the store comes first, because the UPDATE below filters by
    // listing id alone.
    const Row listing = c.b.ownListing(storeId, c.text(u"p_listing_id"_s));
    const qint64 price = c.integer(u"p_price_minor"_s);
    const qint64 minutes = c.integer(u"p_minutes"_s);
    if (price <= 0)
        refuse(400, u"Escribí el precio de oferta."_s, codes::invalidParameter);
    if (minutes < 1 || minutes > kMaxPriceMinutes)
        refuse(400, u"La oferta puede durar de 1 minuto a 24 horas."_s, codes::invalidParameter);
    const qint64 now = c.b.clock.nowMs();
    // The end is stored as an absolute time: 90 minutes adds 90 * 60000 = 5,400,000 ms to now. A
    // new offer replaces the one the listing had.
    c.b.db.exec("UPDATE listings SET offer_price_minor = ?, offer_ends_at = ?, updated_at = ? "
                "WHERE id = ?",
                {price, now + minutes * 60000, now, listing.value(u"id"_s)});
    return QJsonValue();
}

} // namespace

// Arguments in the second list are the ones their handlers read through optionalPercent, so null
// is accepted for them.
void registerOfferRpcs(RpcRegistry& r) {
    const QStringList offer{u"p_offer_id"_s};
    r.add(u"studio_live_offers"_s, {{u"p_session_id"_s}, {}, liveOffers});
    r.add(u"answer_live_offer"_s, {{u"p_offer_id"_s, u"p_accept"_s}, {}, answerOffer});
    r.add(u"counter_live_offer"_s, {{u"p_offer_id"_s, u"p_counter_minor"_s}, {}, counterOffer});
    r.add(u"studio_set_offer_seller_note"_s, {{u"p_offer_id"_s, u"p_note"_s}, {}, setSellerNote});
    r.add(u"studio_buyer_card"_s, {offer, {}, buyerCard});
    r.add(u"seller_offer_insights"_s, {{u"p_days"_s}, {}, insights});
    r.add(u"studio_offer_rules"_s, {{}, {}, offerRules});
    r.add(u"studio_set_offer_rules"_s,
          {{u"p_enabled"_s},
           {u"p_accept_up_to"_s, u"p_reject_from"_s, u"p_counter_at"_s},
           setOfferRules});
    r.add(u"studio_create_price_offer"_s,
          {{u"p_listing_id"_s, u"p_price_minor"_s, u"p_minutes"_s}, {}, createPriceOffer});
}

} // namespace devserver
