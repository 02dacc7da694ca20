/*
 * Reads the offers of a live, the card of a buyer and the seller's offer rules from the backend's
 * replies. A raw offers reply enters through readOffersReply, which decodes it and builds the
 * board with the help of a cache, so that rows unchanged since the last read are not parsed again.
 * The updated cache returns beside the board and is meant to be passed to the next call. Errors
 * are thrown by the parsers, and only readOffersReply turns them into a stored failure.
 */
#include "data/offer_records.h"

#include "core/json_read.h"
#include "hosted/errors.h"
#include "hosted/rest_client.h"

#include <QStringList>

namespace zo {

namespace {

// The text form of an attribute value; "" for null, objects and lists.
QString valueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers are printed as integers because QString::number(double) keeps six
        // significant digits: 1234567 would come out as "1.23457e+06". For 1.5 the integer differs
        // from d, so the double form "1.5" is used.
        const qint64 whole = saturatedInteger(d);
        return double(whole) == d ? QString::number(whole) : QString::number(d);
    }
    default:
        return {};
    }
}

} // namespace

// Values are joined in key order, which QJsonObject keeps sorted: {"color": "Rojo", "talle": 42,
// "tela": null} gives "Rojo - 42". Blank values are skipped so that no separator is left dangling,
// but the kept ones are not trimmed.
QString describeAttributes(const QJsonValue& attributes) {
    if (!attributes.isObject())
        return {};
    QStringList parts;
    const QJsonObject o = attributes.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString text = valueText(it.value());
        if (!text.trimmed().isEmpty())
            parts.append(text);
    }
    return parts.join(QStringLiteral(" - "));
}

StudioOffer StudioOffer::fromJson(const QJsonObject& row, const QString& planeCurrency,
                                  const QDateTime& now) {
    const RowReader r(row, QStringLiteral("StudioOffer"));
    StudioOffer o;
    o.id = r.idText(QStringLiteral("id"));
    if (o.id.isEmpty())
        throw hosted::ReplyError(QStringLiteral("StudioOffer: \"id\" is missing"));
    o.status = r.text(QStringLiteral("status"), QStringLiteral("pending"));
    o.sellerNote = r.optText(QStringLiteral("seller_note"));
    o.expiresAt = r.optTimestamp(QStringLiteral("expires_at"));
    if (o.expiresAt)
        o.expiresAt = o.expiresAt->toLocalTime();
    o.automated = r.flag(QStringLiteral("automated"));
    const QJsonValue buyer = row.value(QStringLiteral("buyer"));
    o.buyer = StudioPerson::from(buyer);
    // Lenient at both steps: a buyer that is not an object becomes an empty one, and a value that
    // is not a boolean reads as false.
    o.buyerIsNew = buyer.toObject().value(QStringLiteral("is_new")).toBool(false);
    o.watching = r.flag(QStringLiteral("watching"));
    o.title = r.text(QStringLiteral("title"));
    o.description = r.text(QStringLiteral("description"));
    const QJsonValue attributes = row.value(QStringLiteral("attributes"));
    o.attributes = attributes.toObject();
    o.attributesText = describeAttributes(attributes);
    o.imagePath = r.optText(QStringLiteral("image_path"));
    // Must be read before the amounts, since all three are parsed in this currency.
    const QString currency = r.text(QStringLiteral("currency"), planeCurrency);
    o.listed = Money::parse(row.value(QStringLiteral("listed_minor")), currency);
    o.offer = Money::parse(row.value(QStringLiteral("offer_minor")), currency);
    // The check keeps "no counter-offer" distinct from a counter-offer of zero. The listed and
    // offered amounts have no such empty state.
    if (r.has(QStringLiteral("counter_minor")))
        o.counter = Money::parse(row.value(QStringLiteral("counter_minor")), currency);
    o.discountPercent = r.integer(QStringLiteral("discount_percent"));
    // Quantity and attempt number start from 1 when missing, not from 0.
    o.quantity = r.integer(QStringLiteral("quantity"), 1);
    o.attemptNo = r.integer(QStringLiteral("attempt_no"), 1);
    o.note = r.optText(QStringLiteral("note"));
    // The fallback is applied before the conversion, so the result is in local time whichever
    // source it came from.
    o.createdAt = r.optTimestamp(QStringLiteral("created_at")).value_or(now).toLocalTime();
    return o;
}

OffersBoard OffersBoard::fromJson(const QJsonValue& reply, const QString& planeCurrency,
                                  const QDateTime& now) {
    OffersBoard board;
    if (!reply.isObject())
        return board;
    const QJsonObject o = reply.toObject();
    const RowReader r(o, QStringLiteral("OffersBoard"));
    board.rulesActive = r.flag(QStringLiteral("rules_active"));
    for (const QJsonObject& row : jsonList(o.value(QStringLiteral("offers"))))
        board.offers.append(StudioOffer::fromJson(row, planeCurrency, now));
    return board;
}

// Gives the same kind of board as the other overload but reuses an offer when its id is known and
// its whole row is equal. The comparison does not cover planeCurrency, so a cache belongs with one
// currency. A reply that is not an object also empties the cache.
OffersBoard OffersBoard::fromJson(const QJsonValue& reply, const QString& planeCurrency,
                                  const QDateTime& now, OfferCache& cache) {
    OffersBoard board;
    if (!reply.isObject()) {
        cache.byId.clear();
        return board;
    }
    const QJsonObject o = reply.toObject();
    const RowReader r(o, QStringLiteral("OffersBoard"));
    board.rulesActive = r.flag(QStringLiteral("rules_active"));
    // Collects only the offers of this reply, so those that have gone leave the cache. Being
    // separate from the cache, it also lets entries be added without disturbing the iterator into
    // the old map.
    QHash<QString, OfferCache::Entry> kept;
    for (const QJsonObject& row : jsonList(o.value(QStringLiteral("offers")))) {
        // An id sent as a number gives an empty text here, so such a row is parsed every time.
        const QString id = row.value(QStringLiteral("id")).toString();
        const auto known = cache.byId.constFind(id);
        // A row without a created_at reads "now" each time: never taken from the cache.
        if (!id.isEmpty() && known != cache.byId.constEnd() && known->row == row &&
            row.contains(QStringLiteral("created_at"))) {
            board.offers.append(known->offer);
            kept.insert(id, *known);
            continue;
        }
        StudioOffer offer = StudioOffer::fromJson(row, planeCurrency, now);
        // The offer is copied into the cache first, because the next line moves it away.
        kept.insert(offer.id, {row, offer});
        board.offers.append(std::move(offer));
    }
    // Replaced only after all rows have been read, so a row that throws leaves the caller's cache
    // as it was.
    cache.byId = std::move(kept);
    return board;
}

// Takes everything by value and works on its own copy of the cache. Callers must check `failure`
// before using the rest: after an error the board and cache are still in their initial state, not
// those of the previous read.
OffersRead readOffersReply(QByteArray body, QString planeCurrency, QDateTime now,
                           OfferCache known) {
    OffersRead read;
    try {
        const QJsonValue reply =
            hosted::RestClient::decodeRpc(QStringLiteral("studio_live_offers"), body);
        read.board = OffersBoard::fromJson(reply, planeCurrency, now, known);
        // Moved only now, because the call above reads the cache and then rewrites it for this
        // reply.
        read.cache = std::move(known);
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

BuyerCard BuyerCard::fromJson(const QJsonValue& reply) {
    BuyerCard card;
    // The person and the counts come from the same object, so it is read twice: once by
    // StudioPerson and once by the reader below.
    card.person = StudioPerson::from(reply);
    const RowReader r(reply.toObject(), QStringLiteral("BuyerCard"));
    card.firstSeen = r.optTimestamp(QStringLiteral("first_seen"));
    if (card.firstSeen)
        card.firstSeen = card.firstSeen->toLocalTime();
    card.ordersWithYou = r.integer(QStringLiteral("orders_with_you"));
    card.offersWithYou = r.integer(QStringLiteral("offers_with_you"));
    card.acceptedWithYou = r.integer(QStringLiteral("accepted_with_you"));
    card.livesWatched = r.integer(QStringLiteral("lives_watched"));
    return card;
}

OfferRules OfferRules::fromJson(const QJsonValue& reply) {
    OfferRules rules;
    const RowReader r(reply.toObject(), QStringLiteral("OfferRules"));
    rules.enabled = r.flag(QStringLiteral("enabled"));
    // The three limits stay empty when missing, so an unset limit is not confused with a limit of
    // 0.
    rules.acceptUpTo = r.optInteger(QStringLiteral("accept_up_to"));
    rules.rejectFrom = r.optInteger(QStringLiteral("reject_from"));
    rules.counterAt = r.optInteger(QStringLiteral("counter_at"));
    return rules;
}

} // namespace zo
