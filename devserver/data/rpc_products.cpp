/*
 * Answers the seller's product calls: listing the catalogue, publishing, archiving, featuring and
 * tagging. Each handler first resolves the store from the calling user, and those that change an
 * existing product then resolve the listing through that store, because their UPDATE statements
 * filter by listing id alone. Arguments are checked before the first write, so a refused call
 * leaves the listing as it was. Archiving keeps the row and only sets a time, which the product
 * list filters on.
 */
#include "listing_rules.h"
#include "rpc.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Product refusals are in English: the studio translates the ones it knows.
Row sellerStore(RpcCall& c) {
    // The store follows from the caller's user id, never from an argument.
    return listings::sellerStore(c.b, c.caller.userId);
}

// Has to be called before a write to a listing: it ties the id sent by the studio to the store
// passed in.
Row ownListing(RpcCall& c, const Row& store) {
    return listings::ownListing(c.b, store, c.text(u"p_listing_id"_s));
}

bool hasContactDetails(const QString& text) {
    return listings::hasContactDetails(text);
}

QJsonValue studioProducts(RpcCall& c) {
    const Row store = sellerStore(c);
    // The store id is bound once and used twice as ?1. Both category labels get aliases because
    // Row is a map keyed by column name, and two columns called label_key would overwrite each
    // other. The variant count is a LEFT JOIN with COALESCE, so a product without variants stays
    // in the list with 0. The id at the end of the ordering keeps products with equal creation
    // times in a fixed order.
    const QList<Row> rows = c.b.db.select(
        "SELECT l.*, c.label_key AS category_key, p.label_key AS parent_category_key, "
        "COALESCE(vc.n, 0) AS variant_count "
        "FROM listings l LEFT JOIN categories c ON c.slug = l.category_slug "
        "LEFT JOIN (SELECT v.listing_id, COUNT(*) AS n FROM listing_variants v JOIN listings x ON "
        "x.id = v.listing_id WHERE x.store_id = ?1 GROUP BY v.listing_id) vc ON vc.listing_id = "
        "l.id "
        "LEFT JOIN categories p ON p.id = c.parent_id "
        "WHERE l.store_id = ?1 AND l.archived_at IS NULL ORDER BY l.created_at DESC, l.id",
        {store.value(u"id"_s)});
    // Read once, so that each product's offer is judged against the same moment.
    const qint64 now = c.b.clock.nowMs();
    // The photos of every listing in one read: a store may have tens of thousands.
    QHash<QString, QJsonArray> imagesOf;
    // The rows come ordered by position within each listing, so appending them keeps the photo
    // order. Videos and blocked photos are filtered out in the query.
    for (const Row& m : c.b.db.select(
             "SELECT m.listing_id, m.storage_path FROM listing_media m JOIN listings l ON l.id = "
             "m.listing_id WHERE l.store_id = ? AND l.archived_at IS NULL AND m.kind = 'image' AND "
             "m.blocked_at IS NULL ORDER BY m.listing_id, m.position",
             {store.value(u"id"_s)}))
        imagesOf[m.value(u"listing_id"_s).toString()].append(m.value(u"storage_path"_s).toString());
    QJsonArray out;
    for (const Row& r : rows) {
        // A listing without photos has no entry in the hash, and value() then gives an empty
        // array.
        const QJsonArray images = imagesOf.value(r.value(u"id"_s).toString());
        // Columns that may be NULL, such as the price and the category, go through
        // jsonFromVariant. Those the schema declares NOT NULL are converted directly.
        QJsonObject o{
            {u"id"_s, r.value(u"id"_s).toString()},
            {u"slug"_s, r.value(u"slug"_s).toString()},
            {u"title"_s, r.value(u"title"_s).toString()},
            {u"description"_s, r.value(u"description"_s).toString()},
            {u"status"_s, r.value(u"status"_s).toString()},
            {u"moderated"_s, !r.value(u"moderation_passed_at"_s).isNull()},
            {u"category_slug"_s, jsonFromVariant(r.value(u"category_slug"_s))},
            {u"category_key"_s, jsonFromVariant(r.value(u"category_key"_s))},
            {u"parent_category_key"_s, jsonFromVariant(r.value(u"parent_category_key"_s))},
            {u"featured"_s, r.value(u"featured"_s).toLongLong() != 0},
            {u"tags"_s, jsonFromText(r.value(u"tags"_s))},
            {u"price_minor"_s, jsonFromVariant(r.value(u"price_minor"_s))},
            {u"compare_at_minor"_s, jsonFromVariant(r.value(u"compare_at_minor"_s))},
            {u"currency"_s, r.value(u"currency"_s).toString()},
            {u"stock"_s, r.value(u"stock"_s).toLongLong()},
            {u"variant_count"_s, r.value(u"variant_count"_s).toLongLong()},
            {u"images"_s, images},
            {u"live_views"_s, r.value(u"live_views"_s).toLongLong()},
            {u"live_views_week"_s, r.value(u"live_views_week"_s).toLongLong()},
            {u"live_views_prev_week"_s, r.value(u"live_views_prev_week"_s).toLongLong()},
            {u"live_sales"_s, r.value(u"live_sales"_s).toLongLong()},
            {u"created_at"_s, isoTime(r.value(u"created_at"_s))}};
        const QVariant offerEnds = r.value(u"offer_ends_at"_s);
        // An offer counts while it has a price and its end is either unset or still ahead. One
        // created for 10 minutes at time T is shown at T + 599,999 ms and gone at T + 600,000. The
        // expired values stay in the row, so any other reader has to make the same test.
        if (!r.value(u"offer_price_minor"_s).isNull() &&
            (offerEnds.isNull() || offerEnds.toLongLong() > now))
            o.insert(u"offer"_s,
                     QJsonObject{{u"price_minor"_s, r.value(u"offer_price_minor"_s).toLongLong()},
                                 {u"ends_at"_s, isoTime(offerEnds)}});
        out.append(o);
    }
    return out;
}

QJsonValue publishListing(RpcCall& c) {
    const Row store = sellerStore(c);
    const QString title = c.text(u"p_title"_s).trimmed();
    const QString description = c.optionalText(u"p_description"_s).trimmed();
    // The size is in UTF-16 units after trimming, so a character outside the basic plane, such as
    // most emoji, counts as two.
    if (title.size() < 3 || title.size() > 180)
        refuse(400, u"The title needs between 3 and 180 characters"_s, codes::invalidParameter);
    if (description.size() > 5000)
        refuse(400, u"The description can have up to 5000 characters"_s, codes::invalidParameter);
    if (hasContactDetails(title) || hasContactDetails(description))
        refuse(400, u"Listings cannot include contact details"_s, codes::invalidParameter);
    const QString category = c.text(u"p_category_slug"_s);
    // The query gives 1 for a known slug. Without a row, scalar returns an invalid QVariant, for
    // which isNull() is true.
    if (c.b.db.scalar("SELECT 1 FROM categories WHERE slug = ?", {category}).isNull())
        refuse(400, u"The category "_s + category.left(60) + u" does not exist"_s,
               codes::invalidParameter);
    // Tested before reading the number, so a missing price gets its own message and is not mixed
    // up with zero.
    if (c.isNull(u"p_price_minor"_s))
        refuse(400, u"A price is required"_s, codes::invalidParameter);
    const qint64 price = c.integer(u"p_price_minor"_s);
    if (price <= 0)
        refuse(400, u"A price is a positive amount"_s, codes::invalidParameter);
    const qint64 stock = c.integer(u"p_stock"_s);
    if (stock < 0)
        refuse(400, u"Stock cannot be negative"_s, codes::invalidParameter);
    // A missing condition means new, the same default the column has.
    const QString condition = c.isNull(u"p_condition"_s) ? u"new"_s : c.text(u"p_condition"_s);
    if (condition != "new"_L1 && condition != "used"_L1)
        refuse(400, u"The condition must be new or used"_s, codes::invalidParameter);
    // Left out, the value is stored as NULL, meaning no compare-at price, and not as 0.
    const QVariant compareAt = c.isNull(u"p_compare_at_minor"_s)
                                   ? QVariant()
                                   : QVariant(c.integer(u"p_compare_at_minor"_s));
    const QVariant maxPerBuyer =
        c.isNull(u"p_max_per_buyer"_s) ? QVariant() : QVariant(c.integer(u"p_max_per_buyer"_s));
    // The two flags have opposite defaults: left out, free shipping is off and pickup is on, as in
    // the schema. The null test comes first, so boolean() is called only when there is a value.
    const bool freeShipping = !c.isNull(u"p_free_shipping"_s) && c.boolean(u"p_free_shipping"_s);
    const bool pickup = c.isNull(u"p_pickup_available"_s) || c.boolean(u"p_pickup_available"_s);

    const QString id = newUuid();
    const qint64 now = c.b.clock.nowMs();
    QString slug;
    // Form D splits an accented letter into its base letter and a combining mark, and the mark is
    // then dropped as non-ASCII. "Café Ñandú 2" becomes "cafe-nandu-2". Without the normalization
    // the accented letters would vanish whole.
    for (QChar ch : title.normalized(QString::NormalizationForm_D).toLower())
        if ((ch.isLetterOrNumber() && ch.unicode() < 128) || ch == u' ')
            slug += ch == u' ' ? u'-' : ch;
    // New listings wait for the marketplace's review before they can be shown in a live.
    c.b.db.exec("INSERT INTO listings (id, store_id, slug, title, description, status, "
                "category_slug, condition, price_minor, compare_at_minor, currency, stock, "
                "free_shipping, pickup_available, max_per_buyer, created_at, updated_at) VALUES "
                "(?, ?, ?, ?, ?, 'pending_review', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, store.value(u"id"_s), QString(slug.left(60) + u'-' + id.left(4)), title,
                 description, category, condition, price, compareAt, c.b.settings.planeCurrency,
                 stock, freeShipping, pickup, maxPerBuyer, now, now});
    // The status repeats the literal in the INSERT above, and the two must stay the same. The
    // result is an array with one object, as for a single row.
    return QJsonArray{QJsonObject{{u"listing_id"_s, id}, {u"status"_s, u"pending_review"_s}}};
}

QJsonValue archiveListing(RpcCall& c) {
    const Row store = sellerStore(c);
    const Row l = ownListing(c, store);
    const qint64 now = c.b.clock.nowMs();
    // The archive mark and the removal from lives belong together: with only the first, a live
    // could still hold a product that has left the catalogue.
    Transaction t(c.b.db);
    // The row is not deleted, since order lines, offers and past lives may still carry its id. The
    // product list hides it through archived_at.
    c.b.db.exec("UPDATE listings SET archived_at = ?, updated_at = ? WHERE id = ?",
                {now, now, l.value(u"id"_s)});
    // An archived product leaves every scheduled or running live.
    c.b.db.exec("DELETE FROM live_session_products WHERE listing_id = ? AND session_id IN (SELECT "
                "id FROM live_sessions WHERE status IN ('scheduled', 'live'))",
                {l.value(u"id"_s)});
    // Lives that are neither scheduled nor running keep their product rows, and with them the
    // recorded views, carts and purchases.
    t.commit();
    return QJsonValue();
}

QJsonValue setFeatured(RpcCall& c) {
    const Row store = sellerStore(c);
    const Row l = ownListing(c, store);
    c.b.db.exec("UPDATE listings SET featured = ?, updated_at = ? WHERE id = ?",
                {c.boolean(u"p_featured"_s), c.b.clock.nowMs(), l.value(u"id"_s)});
    return QJsonValue();
}

// Tags as sent may repeat (they are merged), but not without bound.
constexpr qsizetype kMaxTagsAsked = 200;

QJsonValue setTags(RpcCall& c) {
    const Row store = sellerStore(c);
    const Row l = ownListing(c, store);
    // The length is refused before any work on the elements; duplicates are found through a
    // set, so that a long list costs no more than its length.
    const QStringList asked = c.textList(u"p_tags"_s);
    // This bounds the raw list, duplicates included. The limit of 20 applies further down, to what
    // is left after merging.
    if (asked.size() > kMaxTagsAsked)
        refuse(400, u"A listing can have up to 20 tags"_s, codes::invalidParameter);
    QStringList tags;
    QSet<QString> seen;
    for (const QString& raw : asked) {
        const QString tag = raw.trimmed();
        // Tags are compared trimmed and case-folded, and the first spelling wins: "Rojo", " rojo "
        // and "" leave just "Rojo".
        if (tag.isEmpty() || seen.contains(tag.toCaseFolded()))
            continue;
        seen.insert(tag.toCaseFolded());
        if (tag.size() > 40)
            refuse(400, u"A tag can have up to 40 characters"_s, codes::invalidParameter);
        if (hasContactDetails(tag))
            refuse(400, u"Tags cannot include contact details"_s, codes::invalidParameter);
        tags.append(tag);
    }
    // Counted after merging, so 60 entries that repeat 20 different tags are accepted.
    if (tags.size() > 20)
        refuse(400, u"A listing can have up to 20 tags"_s, codes::invalidParameter);
    // The whole list is replaced, as compact JSON text. An empty list is stored as "[]", the
    // column's default, and clears the tags.
    c.b.db.exec(
        "UPDATE listings SET tags = ?, updated_at = ? WHERE id = ?",
        {QString::fromUtf8(
             QJsonDocument(QJsonArray::fromStringList(tags)).toJson(QJsonDocument::Compact)),
         c.b.clock.nowMs(), l.value(u"id"_s)});
    return QJsonValue();
}

} // namespace

// Arguments in the second list are the ones publishListing reads with optionalText or behind an
// isNull test, each with its own fallback.
void registerProductRpcs(RpcRegistry& r) {
    r.add(u"studio_products"_s, {{}, {}, studioProducts});
    r.add(u"publish_listing"_s,
          {{u"p_title"_s, u"p_category_slug"_s, u"p_price_minor"_s, u"p_stock"_s},
           {u"p_description"_s, u"p_condition"_s, u"p_compare_at_minor"_s, u"p_free_shipping"_s,
            u"p_pickup_available"_s, u"p_max_per_buyer"_s},
           publishListing});
    r.add(u"studio_archive_listing"_s, {{u"p_listing_id"_s}, {}, archiveListing});
    r.add(u"studio_set_featured"_s, {{u"p_listing_id"_s, u"p_featured"_s}, {}, setFeatured});
    r.add(u"studio_set_tags"_s, {{u"p_listing_id"_s, u"p_tags"_s}, {}, setTags});
    // The catalogue calls go into the same registry here, so whoever registers the product calls
    // gets both.
    registerCatalogRpcs(r);
}

} // namespace devserver
