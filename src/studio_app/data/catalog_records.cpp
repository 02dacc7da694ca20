/*
 * Builds the catalogue's records from JSON rows and turns a bulk price or stock change back into
 * JSON. The rows of the whole store go through variantsOfListing, which picks one listing's rows
 * and hands each to Variant::fromRow along with their count. The field texts are derived from the
 * parsed amounts, so currency and price have to be read first. Nothing here keeps state between
 * calls.
 */
#include "data/catalog_records.h"

#include "core/json_read.h"
#include "core/money.h"
#include "core/reply_failures.h"

#include <QJsonValue>
#include <QStringList>

namespace zo {

namespace {

// A whole number of minor units written as text ("12990", "12990.00"); none otherwise.
std::optional<qint64> minorText(const QJsonValue& value) {
    // A JSON number is taken as minor units directly, while text is parsed below.
    if (value.isDouble()) {
        return saturatedInteger(value.toDouble());
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    QString text = value.toString().trimmed();
    // Decimals are cut off, not rounded: "12990.75" gives 12990. Only a dot is handled, so
    // "129,90" fails the conversion and gives none, as does ".50", which leaves no digits.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        text.truncate(dot);
    }
    bool ok = false;
    const qint64 minor = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(minor) : std::nullopt;
}

// Joins the attribute values and leaves out the keys. QJsonObject iterates in key order, so
// {"talle": "M", "color": "Rojo"} gives "Rojo - M" whatever order the server wrote. An empty
// result tells Variant::fromRow to find another label.
QString attributesLabel(const QJsonValue& attributes) {
    QStringList parts;
    if (attributes.isObject()) {
        const QJsonObject o = attributes.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString text = jsonText(it.value()).trimmed();
            if (!text.isEmpty()) {
                parts << text;
            }
        }
    }
    return parts.join(QStringLiteral(" - "));
}

} // namespace

// Splits the amount with integer arithmetic, so no rounding can creep in. For 12305 with two
// decimals the scale is 100, whole is 123 and fraction is 5, which is padded to give "123,05".
QString minorToInput(qint64 minor, const QString& currency) {
    const int e = currencyExponent(currency);
    if (e <= 0) {
        return QString::number(minor);
    }
    qint64 scale = 1;
    for (int i = 0; i < e; ++i) {
        scale *= 10;
    }
    const qint64 whole = minor / scale;
    const qint64 fraction = minor % scale;
    QString text = QString::number(whole);
    // Integer division drops the sign when the whole part is zero: -45 / 100 is 0. The minus is
    // put back here, so the result is "-0,45".
    if (minor < 0 && whole == 0) {
        text.prepend(QLatin1Char('-'));
    }
    if (fraction == 0) {
        return text;
    }
    // The remainder of a negative amount is negative too, so its sign is removed; otherwise a
    // second minus would follow the comma. The padding to e digits keeps 5 from reading as 50.
    return text + QLatin1Char(',') +
           QStringLiteral("%1").arg(fraction < 0 ? -fraction : fraction, e, 10, QLatin1Char('0'));
}

QString CatalogCategory::fullLabel() const {
    if (parentLabel) {
        return *parentLabel + QStringLiteral(" › ") + label;
    }
    return label;
}

ListingPhoto ListingPhoto::fromRow(const QJsonObject& row) {
    const RowReader r(row, QStringLiteral("ListingPhoto"));
    ListingPhoto p;
    p.mediaId = r.idText(QStringLiteral("media_id"));
    p.storagePath = r.text(QStringLiteral("storage_path"));
    // Only the presence of the blocking time matters; the time itself is not kept.
    p.blocked = r.has(QStringLiteral("blocked_at"));
    return p;
}

Variant Variant::fromRow(const QJsonObject& row, const QString& planeCurrency,
                         qsizetype variantsOfListing) {
    const RowReader r(row, QString::fromLatin1("Variant"));
    Variant v;
    v.variantId = r.idText(QStringLiteral("variant_id"));
    // An empty id fails the read, because a VariantChange names its variant by this id alone.
    if (v.variantId.isEmpty()) {
        throwMalformedReply(QStringLiteral("Variant: \"variant_id\" is missing"));
    }
    v.listingId = r.idText(QStringLiteral("listing_id"));
    v.currency = r.optText(QStringLiteral("currency")).value_or(planeCurrency);
    // A missing or unreadable price becomes 0, whereas compareAt below stays empty, so "no earlier
    // price" remains distinct from a price of zero.
    v.price = minorText(r.value(QStringLiteral("price_text"))).value_or(0);
    v.compareAt = minorText(r.value(QStringLiteral("compare_at_text")));
    v.onHand = r.integer(QStringLiteral("on_hand"));
    v.reserved = r.integer(QStringLiteral("reserved"));
    v.label = attributesLabel(r.value(QStringLiteral("attributes")));
    // The label falls back in steps: attributes, then the fixed text for a lone variant, then the
    // SKU, then a generic word. With several variants the SKU comes first because one fixed text
    // could not tell them apart.
    if (v.label.isEmpty()) {
        if (variantsOfListing <= 1) {
            v.label = QObject::tr("Precio y stock");
        } else {
            const QString sku = r.text(QStringLiteral("sku")).trimmed();
            v.label = sku.isEmpty() ? QObject::tr("Variante") : sku;
        }
    }
    v.priceInput = minorToInput(v.price, v.currency);
    v.stockInput = QString::number(v.onHand);
    return v;
}

// Works in two passes because Variant::fromRow needs the number of variants in the listing before
// the first one is built. No matching row gives an empty list, and one malformed matching row
// fails the whole call.
QList<Variant> variantsOfListing(const QList<QJsonObject>& rows, const QString& listingId,
                                 const QString& planeCurrency) {
    QList<QJsonObject> mine;
    for (const QJsonObject& row : rows) {
        if (jsonText(row.value(QStringLiteral("listing_id"))) == listingId) {
            mine << row;
        }
    }
    QList<Variant> variants;
    for (const QJsonObject& row : mine) {
        variants << Variant::fromRow(row, planeCurrency, mine.size());
    }
    return variants;
}

VariantChange VariantChange::price(QString variantId, qint64 minor) {
    return {std::move(variantId), Field::price, minor};
}

VariantChange VariantChange::clearCompareAt(QString variantId) {
    return {std::move(variantId), Field::clearCompareAt, 0};
}

VariantChange VariantChange::stock(QString variantId, qint64 onHand) {
    return {std::move(variantId), Field::stock, onHand};
}

QJsonObject VariantChange::toJson() const {
    QJsonObject o{{QStringLiteral("variant_id"), variantId}};
    switch (field) {
    case Field::price:
        o.insert(QStringLiteral("price_minor"), value);
        break;
    case Field::clearCompareAt:
        o.insert(QStringLiteral("compare_at_minor"), QString());
        break;
    case Field::stock:
        o.insert(QStringLiteral("on_hand"), value);
        break;
    }
    return o;
}

// The refusal is recognised by how its text begins, so this depends on the backend's exact wording
// and letter case. With any other beginning it counts as an ordinary refusal.
bool BulkOutcome::largePriceMove() const {
    return refused() && field == QLatin1String("price") &&
           refusedBecause.startsWith(QLatin1String("el precio cambia"));
}

BulkOutcome BulkOutcome::fromRow(const QJsonObject& row) {
    const RowReader r(row, QStringLiteral("BulkOutcome"));
    BulkOutcome o;
    o.variantId = r.idText(QStringLiteral("variant_id"));
    o.field = r.text(QStringLiteral("field"));
    o.outcome = r.text(QStringLiteral("outcome"));
    o.refusedBecause = r.text(QStringLiteral("refused_because"));
    return o;
}

} // namespace zo
