/*
 * Builds the typed records of a live session from JSON objects. Each conversion wraps its object
 * in a RowReader labelled with the record's name and chooses for each key how absence is treated:
 * a required key fails the read, an optional one stays empty, and some take a default. Amounts are
 * parsed with the currency that currencyOf picks. LiveRules builds its nested sections through
 * RulesSection, and FrameVerdict also interprets its own codes for the screen.
 */
#include "live/live_records.h"

#include "core/json_read.h"
#include "core/reply_failures.h"

namespace zo {

namespace {

// The row's own currency when it has one, otherwise the plane's.
QString currencyOf(const RowReader& r, const QString& planeCurrency) {
    // With a plane in EUR, a row marked USD is read as USD and a row without a currency as EUR.
    return r.optText(QStringLiteral("currency")).value_or(planeCurrency);
}

} // namespace

LiveState LiveState::fromRow(const QJsonObject& row) {
    const RowReader r(row, QStringLiteral("LiveState"));
    LiveState s;
    // Status and accept_offers stay empty when the row lacks them, so a missing value is not
    // mistaken for a real state or a "no".
    s.status = r.optText(QStringLiteral("status"));
    s.viewerCount = r.integer(QStringLiteral("viewer_count"));
    s.acceptOffers = r.optFlag(QStringLiteral("accept_offers"));
    s.startedAt = r.optTimestamp(QStringLiteral("started_at"));
    return s;
}

LiveProduct LiveProduct::fromRow(const QJsonObject& row, const QString& planeCurrency) {
    const RowReader r(row, QStringLiteral("LiveProduct"));
    LiveProduct p;
    // Required because LiveApi::products removes duplicates by this id; rows without one would
    // collapse into a single product.
    p.listingId = r.requiredText(QStringLiteral("listing_id"));
    p.title = r.text(QStringLiteral("title"));
    p.price = Money::parse(r.value(QStringLiteral("price_text")), currencyOf(r, planeCurrency));
    p.available = r.integer(QStringLiteral("available"));
    p.pinned = r.flag(QStringLiteral("pinned"));
    return p;
}

LiveOffer LiveOffer::fromRow(const QJsonObject& row, const QString& planeCurrency) {
    const RowReader r(row, QStringLiteral("LiveOffer"));
    // Resolved once, so that the listed price, the offer and the counter-offer share one currency
    // and can be compared.
    const QString currency = currencyOf(r, planeCurrency);
    LiveOffer o;
    o.offerId = r.requiredText(QStringLiteral("offer_id"));
    o.title = r.optText(QStringLiteral("title"));
    o.listed = Money::parse(r.value(QStringLiteral("listed_text")), currency);
    o.offer = Money::parse(r.value(QStringLiteral("offer_text")), currency);
    // Without the key the counter stays empty, which keeps "no counter-offer" distinct from an
    // amount of zero.
    if (r.has(QStringLiteral("counter_text"))) {
        o.counter = Money::parse(r.value(QStringLiteral("counter_text")), currency);
    }
    o.quantity = r.optInteger(QStringLiteral("quantity"));
    // The field holds whole percent, so this key is read with rounding while the counts around it
    // are read as integers.
    o.discountPercent = r.optRounded(QStringLiteral("discount_percent"));
    o.attemptNo = r.optInteger(QStringLiteral("attempt_no"));
    o.clearsFloor = r.optFlag(QStringLiteral("clears_floor"));
    o.waitingSeconds = r.optInteger(QStringLiteral("waiting_seconds"));
    // An offer without a status counts as pending, so isPending() is true for it.
    o.status = r.text(QStringLiteral("status"), QStringLiteral("pending"));
    return o;
}

LiveMessage LiveMessage::fromRow(const QJsonObject& row) {
    const RowReader r(row, QStringLiteral("LiveMessage"));
    LiveMessage m;
    // Unlike ShowableListing, no check for an empty id follows.
    m.id = r.idText(QStringLiteral("id"));
    m.authorName = r.text(QStringLiteral("author_name"));
    m.isSeller = r.flag(QStringLiteral("is_seller"));
    m.body = r.text(QStringLiteral("body"));
    return m;
}

ShowableListing ShowableListing::fromRow(const QJsonObject& row, const QString& planeCurrency) {
    const RowReader r(row, QStringLiteral("ShowableListing"));
    ShowableListing l;
    l.id = r.idText(QStringLiteral("id"));
    // idText can give an empty id, so presence is enforced here; scheduleNow refers to listings by
    // id.
    if (l.id.isEmpty()) {
        throwMalformedReply(QStringLiteral("ShowableListing: \"id\" is missing"));
    }
    l.title = r.text(QStringLiteral("title"));
    // A listing without this key has no price, not a price of zero.
    if (r.has(QStringLiteral("price_minor"))) {
        l.price =
            Money::parse(r.value(QStringLiteral("price_minor")), currencyOf(r, planeCurrency));
    }
    return l;
}

// Both actions count as a warning; "none", "paused" and any unknown action do not.
bool FrameVerdict::isWarning() const {
    return action == QLatin1String("warned") || action == QLatin1String("grace");
}

// An empty optional equals no string, so this and isSexual() are false when there is no contact
// type. They test different values of one field and cannot both be true.
bool FrameVerdict::isAttire() const {
    return contactType == QLatin1String("suggestive");
}

bool FrameVerdict::isSexual() const {
    return contactType == QLatin1String("nudity") ||
           contactType == QLatin1String("sexual_explicit");
}

// Uses QObject::tr because this is a plain struct without its own tr(); the translations are
// therefore looked up in the QObject context.
QString FrameVerdict::what() const {
    const QString type = contactType.value_or(QString());
    if (type == QLatin1String("phone")) {
        return QObject::tr("un número de teléfono");
    }
    if (type == QLatin1String("email")) {
        return QObject::tr("un correo");
    }
    if (type == QLatin1String("url")) {
        return QObject::tr("una página web");
    }
    if (type == QLatin1String("social_handle")) {
        return QObject::tr("un usuario de redes");
    }
    if (type == QLatin1String("messaging_app")) {
        return QObject::tr("WhatsApp u otra app de mensajes");
    }
    if (type == QLatin1String("suggestive")) {
        return QObject::tr("ropa interior o traje de baño puestos");
    }
    if (type == QLatin1String("nudity")) {
        return QObject::tr("desnudez");
    }
    if (type == QLatin1String("sexual_explicit")) {
        return QObject::tr("contenido sexual");
    }
    // Reached when the type is missing or not listed above, so an unfamiliar code still yields a
    // readable phrase.
    return QObject::tr("un dato de contacto");
}

FrameVerdict FrameVerdict::fromJson(const QJsonObject& o) {
    const RowReader r(o, QStringLiteral("FrameVerdict"));
    FrameVerdict v;
    // A missing action reads as "none", which raises no warning.
    v.action = r.text(QStringLiteral("action"), QStringLiteral("none"));
    v.contactType = r.optText(QStringLiteral("contact_type"));
    v.graceSeconds = r.integer(QStringLiteral("grace_seconds"));
    return v;
}

// Made locally when the frame check answers 503. The contact type stays empty, so none of the
// is...() tests is true.
FrameVerdict FrameVerdict::paused() {
    FrameVerdict v;
    v.action = QStringLiteral("paused");
    v.graceSeconds = 0;
    return v;
}

RulesSection RulesSection::fromJson(const QJsonObject& o) {
    const RowReader r(o, QStringLiteral("RulesSection"));
    RulesSection s;
    s.title = r.text(QStringLiteral("title"));
    // A section without a tone is shown as plain information.
    s.tone = r.text(QStringLiteral("tone"), QStringLiteral("info"));
    s.items = r.texts(QStringLiteral("items"));
    return s;
}

LiveRules LiveRules::fromRow(const QJsonObject& row) {
    const RowReader r(row, QStringLiteral("LiveRules"));
    LiveRules rules;
    // The version is what acceptRules sends back, so rules without one could not be accepted.
    rules.version = r.requiredText(QStringLiteral("version"));
    rules.title = r.requiredText(QStringLiteral("title"));
    const QJsonValue sections = r.value(QStringLiteral("sections"));
    // Missing or null sections mean an empty list; any other value that is not an array fails.
    if (!sections.isNull() && !sections.isUndefined()) {
        if (!sections.isArray()) {
            throwMalformedReply(QStringLiteral("LiveRules: \"sections\" is not a list"));
        }
        for (const QJsonValue& s : sections.toArray()) {
            // One bad entry fails the whole read, so the seller is not asked to accept rules with
            // a part silently left out.
            if (!s.isObject()) {
                throwMalformedReply(QStringLiteral("LiveRules: a section is not an object"));
            }
            rules.sections.append(RulesSection::fromJson(s.toObject()));
        }
    }
    rules.accepted = r.flag(QStringLiteral("accepted"));
    return rules;
}

} // namespace zo
