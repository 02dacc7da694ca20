// The catalogue's records beyond the product itself: a category of the market, a photo of a
// listing, a photo file the seller picked, a variant with its price and stock, one change of a
// bulk update and its outcome. Plain values built from one JSON row; a key of the wrong JSON
// type fails the read (hosted::ReplyError).
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zo {

// The text of an amount field: 12345 in a 2-decimal currency gives "123,45", 12300 gives
// "123"; a currency without decimals gives the digits.
QString minorToInput(qint64 minor, const QString& currency);

// One category of the market.
struct CatalogCategory {
    QString id;
    QString slug;
    std::optional<QString> parentId; // none for a top-level category
    QString label;                   // already translated
    std::optional<QString> parentLabel;

    // "Moda › Remeras" for a child, else the label.
    QString fullLabel() const;

    friend bool operator==(const CatalogCategory&, const CatalogCategory&) = default;
};

// One photo attached to a listing (a row of seller_listing_media whose kind is "image").
struct ListingPhoto {
    QString mediaId;
    QString storagePath;  // in listing-media-public
    bool blocked = false; // hidden from buyers by the backend

    static ListingPhoto fromRow(const QJsonObject& row);
    friend bool operator==(const ListingPhoto&, const ListingPhoto&) = default;
};

// A photo file chosen on disk and accepted.
struct PickedPhoto {
    QString name; // without folders
    QByteArray bytes;
    QString mime; // image/jpeg, image/png, image/webp or image/avif

    friend bool operator==(const PickedPhoto&, const PickedPhoto&) = default;
};

// One variant of a listing (a row of seller_variants).
struct Variant {
    QString variantId;
    QString listingId;
    QString label;
    QString currency;
    qint64 price = 0; // minor units
    std::optional<qint64> compareAt;
    qint64 onHand = 0;
    qint64 reserved = 0;
    QString priceInput; // minorToInput(price, currency)
    QString stockInput; // onHand in decimal digits

    // `variantsOfListing` is how many variants the listing has: a lone variant without
    // attributes is labelled "Precio y stock".
    static Variant fromRow(const QJsonObject& row, const QString& planeCurrency,
                           qsizetype variantsOfListing);
    friend bool operator==(const Variant&, const Variant&) = default;
};

// The rows of one listing among seller_variants' rows of the whole store, in order.
QList<Variant> variantsOfListing(const QList<QJsonObject>& rows, const QString& listingId,
                                 const QString& planeCurrency);

// One change of seller_bulk_update: exactly one of the three fields.
struct VariantChange {
    enum class Field { price, clearCompareAt, stock };
    QString variantId;
    Field field = Field::price;
    qint64 value = 0; // minor units or units; unused for clearCompareAt

    static VariantChange price(QString variantId, qint64 minor);
    static VariantChange clearCompareAt(QString variantId);
    static VariantChange stock(QString variantId, qint64 onHand);
    // {variant_id, price_minor} / {variant_id, compare_at_minor: ""} / {variant_id, on_hand}
    QJsonObject toJson() const;
    friend bool operator==(const VariantChange&, const VariantChange&) = default;
};

// One row of seller_bulk_update's answer.
struct BulkOutcome {
    QString variantId;
    QString field;   // "price", "compare_at", "stock"
    QString outcome; // "applied", "refused", "unchanged", "would_apply" (dry run)
    QString refusedBecause;

    bool refused() const { return outcome == QLatin1String("refused"); }
    // A price move over half up or down that the backend wants confirmed.
    bool largePriceMove() const;
    static BulkOutcome fromRow(const QJsonObject& row);
    friend bool operator==(const BulkOutcome&, const BulkOutcome&) = default;
};

} // namespace zo
