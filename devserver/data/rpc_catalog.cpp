// The catalogue's procedures: variants with their prices and stock, listing changes, a
// listing's media. Every one works on the caller's own store only; another store's listing,
// variant or photo reads as "not yours".
#include "listing_rules.h"
#include "rpc.h"

#include <QJsonDocument>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The refusal in sellerBulkUpdate spells this number out, so the two change together.
constexpr int kMaxChanges = 1000;
// Photos and videos count together; the refusal in sellerAddMedia repeats the number.
constexpr int kMaxMediaPerListing = 24;

QString storeIdOf(const Row& store) {
    return store.value(u"id"_s).toString();
}

// A stored JSON object wins, even an empty one. Null, unreadable text or an array falls back to
// the variant's name under `variante`, and a variant without a name gets an empty object.
QJsonValue attributesOf(const Row& v) {
    const QVariant stored = v.value(u"attributes"_s);
    if (!stored.isNull()) {
        const QJsonDocument d = QJsonDocument::fromJson(stored.toString().toUtf8());
        if (d.isObject())
            return d.object();
    }
    const QString name = v.value(u"name"_s).toString();
    if (name.isEmpty())
        return QJsonObject();
    return QJsonObject{{u"variante"_s, name}};
}

// ensureVariants has to run before the select, because the inner join shows a listing only through
// its variant rows. Status and listing are filtered in SQL, stock problems and search text in the
// loop.
QJsonValue sellerVariants(RpcCall& c) {
    const Row store = listings::sellerStore(c.b, c.caller.userId);
    listings::ensureVariants(c.b, storeIdOf(store));
    // Folded once here and compared with folded titles and SKUs below. This matches Ñ with ñ,
    // which SQLite's built-in LIKE would not.
    const QString query = c.optionalText(u"p_query"_s).trimmed().toCaseFolded();
    const QString status = c.optionalText(u"p_status"_s);
    const bool onlyProblems = !c.isNull(u"p_only_problems"_s) && c.boolean(u"p_only_problems"_s);
    const QString listingId = c.optionalText(u"p_listing_id"_s);
    // Each optional filter is bound twice: once to see whether it is empty, which lets every row
    // through, and once to compare. Sorting by l.id after the date keeps a listing's variants
    // together when two listings share a creation time.
    const QList<Row> rows = c.b.db.select(
        "SELECT v.*, l.title AS listing_title, l.status AS listing_status, l.currency "
        "FROM listing_variants v JOIN listings l ON l.id = v.listing_id "
        "WHERE l.store_id = ? AND l.archived_at IS NULL AND (? = '' OR l.status = ?) "
        "AND (? = '' OR l.id = ?) "
        "ORDER BY l.created_at DESC, l.id, v.position, v.id",
        {storeIdOf(store), status, status, listingId, listingId});
    QJsonArray out;
    for (const Row& v : rows) {
        const qint64 onHand = v.value(u"stock"_s).toLongLong();
        const qint64 reserved = v.value(u"reserved"_s).toLongLong();
        // A problem is a variant with nothing left to sell: 5 on hand with 5 reserved stays in the
        // list, 6 with 5 is skipped.
        if (onlyProblems && onHand > reserved)
            continue;
        if (!query.isEmpty() &&
            !v.value(u"listing_title"_s).toString().toCaseFolded().contains(query) &&
            !v.value(u"sku"_s).toString().toCaseFolded().contains(query))
            continue;
        const QVariant compareAt = v.value(u"compare_at_minor"_s);
        // The price texts are the minor units as plain digits, without currency or separators:
        // 1999 goes out as "1999". available stops at 0, so 3 on hand with 5 reserved doesn't show
        // -2.
        out.append(
            QJsonObject{{u"variant_id"_s, v.value(u"id"_s).toString()},
                        {u"listing_id"_s, v.value(u"listing_id"_s).toString()},
                        {u"listing_title"_s, v.value(u"listing_title"_s).toString()},
                        {u"listing_status"_s, v.value(u"listing_status"_s).toString()},
                        {u"sku"_s, v.value(u"sku"_s).toString()},
                        {u"attributes"_s, attributesOf(v)},
                        {u"currency"_s, v.value(u"currency"_s).toString()},
                        {u"price_text"_s, QString::number(v.value(u"price_minor"_s).toLongLong())},
                        {u"compare_at_text"_s,
                         compareAt.isNull() ? QJsonValue()
                                            : QJsonValue(QString::number(compareAt.toLongLong()))},
                        {u"on_hand"_s, onHand},
                        {u"reserved"_s, reserved},
                        {u"available"_s, qMax<qint64>(0, onHand - reserved)}});
    }
    return out;
}

// Expects trimmed text, otherwise spaces would count towards the minimum. size() counts UTF-16
// units, so an emoji outside the basic plane takes two. refuse doesn't return, so coming back from
// here means the title passed.
void checkTitle(const QString& title) {
    if (title.size() < 3 || title.size() > 180)
        refuse(400, u"The title needs between 3 and 180 characters"_s, codes::invalidParameter);
    if (listings::hasContactDetails(title))
        refuse(400, u"Listings cannot include contact details"_s, codes::invalidParameter);
}

// There is no minimum: an empty description passes and clears the stored one.
void checkDescription(const QString& description) {
    if (description.size() > 5000)
        refuse(400, u"The description can have up to 5000 characters"_s, codes::invalidParameter);
    if (listings::hasContactDetails(description))
        refuse(400, u"Listings cannot include contact details"_s, codes::invalidParameter);
}

// Both texts are checked before anything is written, so a bad description also keeps a good title
// from being saved. A parameter left null leaves its column alone.
QJsonValue sellerUpdateListing(RpcCall& c) {
    const Row store = listings::sellerStore(c.b, c.caller.userId);
    const Row l = listings::ownListing(c.b, store, c.text(u"p_listing_id"_s));
    const QString id = l.value(u"id"_s).toString();
    const bool hasTitle = !c.isNull(u"p_title"_s);
    const bool hasDescription = !c.isNull(u"p_description"_s);
    const QString title = hasTitle ? c.text(u"p_title"_s).trimmed() : QString();
    const QString description = hasDescription ? c.text(u"p_description"_s).trimmed() : QString();
    if (hasTitle)
        checkTitle(title);
    if (hasDescription)
        checkDescription(description);
    // Follows the row through the changes below, so the answer carries the status the listing ends
    // up with.
    QString status = l.value(u"status"_s).toString();
    const qint64 now = c.b.clock.nowMs();
    // The title, the removal from lives and the description are committed together.
    Transaction t(c.b.db);
    // Compared after trimming, so sending the current title again, even with spaces around it,
    // neither writes nor starts a review.
    if (hasTitle && title != l.value(u"title"_s).toString()) {
        // A new title is a new product for the review: an active one goes back to it.
        if (status == "active"_L1) {
            status = u"pending_review"_s;
            c.b.db.exec("UPDATE listings SET title = ?, status = 'pending_review', "
                        "moderation_passed_at = NULL, updated_at = ? WHERE id = ?",
                        {title, now, id});
            // A listing under review can't stay on offer in a live on air or scheduled. Lives in
            // any other status keep their product rows.
            c.b.db.exec("DELETE FROM live_session_products WHERE listing_id = ? AND session_id "
                        "IN (SELECT id FROM live_sessions WHERE status IN ('scheduled', 'live'))",
                        {id});
        } else {
            // A listing that isn't active keeps its status; only the text changes.
            c.b.db.exec("UPDATE listings SET title = ?, updated_at = ? WHERE id = ?",
                        {title, now, id});
        }
    }
    if (hasDescription)
        c.b.db.exec("UPDATE listings SET description = ?, updated_at = ? WHERE id = ?",
                    {description, now, id});
    t.commit();
    return QJsonArray{QJsonObject{{u"listing_id"_s, id}, {u"status"_s, status}}};
}

// The answer to one change. The two values start as JSON null and stay so when the change is
// refused before its variant is found.
struct Outcome {
    QString variantId;
    QString field;
    QString outcome;
    QString because;
    QJsonValue oldValue;
    QJsonValue newValue;

    // An empty reason is sent as null, so refused_because has text only on a refusal.
    QJsonObject toJson() const {
        return {{u"variant_id"_s, variantId},
                {u"field"_s, field},
                {u"outcome"_s, outcome},
                {u"refused_because"_s, because.isEmpty() ? QJsonValue() : QJsonValue(because)},
                {u"old_value"_s, oldValue},
                {u"new_value"_s, newValue}};
    }
};

// A whole number in a change object; none for anything else.
std::optional<qint64> wholeIn(const QJsonValue& v) {
    const double d = v.toDouble();
    if (!v.isDouble() || std::floor(d) != d || std::fabs(d) > 9e15)
        return std::nullopt;
    return qint64(d);
}

// Answers with one outcome per change, in the order received. A refused change doesn't stop the
// others; the call as a whole is refused only for a value that isn't a list or a list that is too
// long.
QJsonValue sellerBulkUpdate(RpcCall& c) {
    const Row store = listings::sellerStore(c.b, c.caller.userId);
    const QString storeId = storeIdOf(store);
    const QJsonValue changesValue = c.params.value(u"p_changes"_s);
    if (!changesValue.isArray())
        refuse(400, u"p_changes must be a list of changes"_s, codes::invalidParameter);
    const QJsonArray changes = changesValue.toArray();
    if (changes.size() > kMaxChanges)
        refuse(400, u"At most 1000 changes at once"_s, codes::invalidParameter);
    // A long reason is cut, not refused.
    const QString reason = c.optionalText(u"p_reason"_s).left(200);
    const bool dryRun = !c.isNull(u"p_dry_run"_s) && c.boolean(u"p_dry_run"_s);
    const bool allowLarge =
        !c.isNull(u"p_allow_large_moves"_s) && c.boolean(u"p_allow_large_moves"_s);
    listings::ensureVariants(c.b, storeId);

    const qint64 now = c.b.clock.nowMs();
    Transaction t(c.b.db);
    QJsonArray out;
    // A set, so a listing with several changed variants is refreshed once, after the last change.
    QSet<QString> touched;
    // The variant is read again for each change, so a later one sees what an earlier one wrote.
    // Order matters: to raise a price above the current compare-at price, the change that raises
    // or clears compare_at must come first.
    for (const QJsonValue& item : changes) {
        const QJsonObject o = item.toObject();
        Outcome r;
        r.variantId = o.value(u"variant_id"_s).toString();
        const bool hasPrice = o.contains(u"price_minor"_s);
        const bool hasCompare = o.contains(u"compare_at_minor"_s);
        const bool hasStock = o.contains(u"on_hand"_s);
        // With several fields present the label is the first of them in this order; such a change
        // is refused just below.
        r.field = hasPrice     ? u"price"_s
                  : hasCompare ? u"compare_at"_s
                  : hasStock   ? u"stock"_s
                               : QString();
        // Refused is the starting point: a branch that only sets `because` leaves it so, and
        // success or no change has to overwrite it.
        r.outcome = u"refused"_s;
        // The flags add up as 0 or 1 each, so price and stock in one change make 2 and are
        // refused. An item that isn't an object has become an empty one and is caught here too.
        if (!item.isObject() || r.variantId.isEmpty() ||
            int(hasPrice) + hasCompare + hasStock != 1) {
            r.because = u"each change needs a variant_id and one of price_minor, compare_at_minor "
                        "or on_hand"_s;
            out.append(r.toJson());
            continue;
        }
        // The store is part of the search, so another store's variant comes back as empty as one
        // that doesn't exist.
        const Row v = c.b.db.one(
            "SELECT v.*, l.currency FROM listing_variants v JOIN listings l ON l.id = v.listing_id "
            "WHERE v.id = ? AND l.store_id = ? AND l.archived_at IS NULL",
            {r.variantId, storeId});
        if (v.isEmpty()) {
            r.because = u"that variant is not yours or does not exist"_s;
            out.append(r.toJson());
            continue;
        }
        const QString currency = v.value(u"currency"_s).toString();
        const qint64 price = v.value(u"price_minor"_s).toLongLong();
        const QVariant compareAt = v.value(u"compare_at_minor"_s);
        const qint64 onHand = v.value(u"stock"_s).toLongLong();
        const qint64 reserved = v.value(u"reserved"_s).toLongLong();
        // Stays null unless a branch accepts the change. The statements assigned to it take the
        // same three values in the same order (value, time, variant), so a single exec below
        // serves them all.
        const char* update = nullptr;
        QVariant value;
        if (hasPrice) {
            r.oldValue = price;
            const auto asked = wholeIn(o.value(u"price_minor"_s));
            // Echoes what was sent when it isn't a whole number, so the caller sees the rejected
            // value.
            r.newValue = asked ? QJsonValue(*asked) : o.value(u"price_minor"_s);
            // The tests run from the cheapest mistake to the comparison with the older price.
            // Doubling avoids fractions: from 1000, 1500 passes (3000 is not above 3000) and 1501
            // is refused; 500 passes and 499 is refused. A price of 0 has no proportion to
            // measure, so the limit on large moves doesn't apply to it.
            if (!asked || *asked <= 0) {
                r.because = u"A price is a positive amount"_s;
            } else if (*asked == price) {
                r.outcome = u"unchanged"_s;
            } else if (!allowLarge && price > 0 && (*asked * 2 > price * 3 || *asked * 2 < price)) {
                r.because = u"el precio cambia de "_s + listings::money(price, currency) +
                            u" a "_s + listings::money(*asked, currency) +
                            (*asked > price ? u": más de la mitad hacia arriba"_s
                                            : u": más de la mitad hacia abajo"_s);
            } else if (!compareAt.isNull() && *asked >= compareAt.toLongLong()) {
                // An equal price is refused too, which keeps compare_at strictly above the price
                // from this side; the branch below keeps it from the other.
                r.because = u"el precio tiene que quedar por debajo del precio anterior ("_s +
                            listings::money(compareAt.toLongLong(), currency) + u")"_s;
            } else {
                update = "UPDATE listing_variants SET price_minor = ?, updated_at = ? WHERE id = ?";
                value = *asked;
            }
        } else if (hasCompare) {
            const QJsonValue asked = o.value(u"compare_at_minor"_s);
            r.oldValue = jsonFromVariant(compareAt);
            r.newValue = asked;
            // Null or empty text means "remove it". The number 0 doesn't: it goes on to the
            // comparison with the price.
            const bool clear = asked.isNull() || (asked.isString() && asked.toString().isEmpty());
            const auto amount = wholeIn(asked);
            if (clear) {
                if (compareAt.isNull()) {
                    r.outcome = u"unchanged"_s;
                } else {
                    update = "UPDATE listing_variants SET compare_at_minor = ?, updated_at = ? "
                             "WHERE id = ?";
                    // A null value is bound, so the column becomes NULL rather than 0 and the
                    // variant has no compare-at price.
                    value = QVariant();
                }
            } else if (!amount || *amount <= price) {
                // With a price of 1000, 1000 is refused and 1001 accepted.
                r.because = u"el precio anterior tiene que ser mayor que el precio ("_s +
                            listings::money(price, currency) + u")"_s;
            } else if (!compareAt.isNull() && compareAt.toLongLong() == *amount) {
                r.outcome = u"unchanged"_s;
            } else {
                update = "UPDATE listing_variants SET compare_at_minor = ?, updated_at = ? WHERE "
                         "id = ?";
                value = *amount;
            }
        } else {
            r.oldValue = onHand;
            const auto asked = wholeIn(o.value(u"on_hand"_s));
            r.newValue = asked ? QJsonValue(*asked) : o.value(u"on_hand"_s);
            if (!asked || *asked < 0) {
                r.because = u"Stock cannot be negative"_s;
            } else if (*asked < reserved) {
                // Reserved units are already promised. With 4 reserved, 3 is refused and 4 is
                // accepted, which leaves 0 available.
                r.because = u"el stock no puede bajar de las "_s + QString::number(reserved) +
                            u" unidades reservadas en pedidos o carritos"_s;
            } else if (*asked == onHand) {
                r.outcome = u"unchanged"_s;
            } else {
                update = "UPDATE listing_variants SET stock = ?, updated_at = ? WHERE id = ?";
                value = *asked;
            }
        }
        if (update) {
            // A dry run goes through the same checks and stops before writing, so its changes are
            // each judged against the stored values, not against the earlier ones in the list.
            r.outcome = dryRun ? u"would_apply"_s : u"applied"_s;
            if (!dryRun) {
                c.b.db.exec(update, {value, now, r.variantId});
                // Each applied change leaves a history row with both values; refused, unchanged
                // and dry-run ones leave none.
                c.b.db.exec("INSERT INTO listing_changes (listing_id, variant_id, field, "
                            "old_value, new_value, reason, user_id, created_at) VALUES (?, ?, ?, "
                            "?, ?, ?, ?, ?)",
                            {v.value(u"listing_id"_s), r.variantId, r.field, r.oldValue.toVariant(),
                             r.newValue.toVariant(), reason, c.caller.userId, now});
                touched.insert(v.value(u"listing_id"_s).toString());
            }
        }
        out.append(r.toJson());
    }
    // Runs before the commit, so the listings and their variants change together. After a dry run
    // the set is empty.
    for (const QString& listingId : touched)
        listings::refreshFromVariants(c.b, listingId);
    t.commit();
    return out;
}

QJsonObject mediaJson(const Row& m) {
    return {{u"media_id"_s, m.value(u"id"_s).toString()},
            {u"listing_id"_s, m.value(u"listing_id"_s).toString()},
            {u"storage_path"_s, m.value(u"storage_path"_s).toString()},
            {u"kind"_s, m.value(u"kind"_s).toString()},
            {u"mime_type"_s, jsonFromVariant(m.value(u"mime_type"_s))},
            {u"alt"_s, m.value(u"alt"_s).toString()},
            {u"position"_s, m.value(u"position"_s).toLongLong()},
            {u"duration_seconds"_s, jsonFromVariant(m.value(u"duration_seconds"_s))},
            {u"poster_path"_s, jsonFromVariant(m.value(u"poster_path"_s))},
            {u"blocked_at"_s, isoTime(m.value(u"blocked_at"_s))},
            {u"created_at"_s, isoTime(m.value(u"created_at"_s))}};
}

// Blocked items are listed as well, recognisable by blocked_at. The creation time settles equal
// positions.
QJsonValue sellerListingMedia(RpcCall& c) {
    const Row store = listings::sellerStore(c.b, c.caller.userId);
    const Row l = listings::ownListing(c.b, store, c.text(u"p_listing_id"_s));
    QJsonArray out;
    for (const Row& m : c.b.db.select(
             "SELECT * FROM listing_media WHERE listing_id = ? ORDER BY position, created_at",
             {l.value(u"id"_s)}))
        out.append(mediaJson(m));
    return out;
}

// Attaches a file that is already in storage; nothing is uploaded here. The kind and the text are
// checked first, then the file's path, owner and type, and last whether the listing has room.
QJsonValue sellerAddMedia(RpcCall& c) {
    const Row store = listings::sellerStore(c.b, c.caller.userId);
    const Row l = listings::ownListing(c.b, store, c.text(u"p_listing_id"_s));
    const QString listingId = l.value(u"id"_s).toString();
    const QString path = c.text(u"p_storage_path"_s);
    const QString kind = c.text(u"p_kind"_s);
    const QString alt = c.optionalText(u"p_alt"_s).trimmed();
    const QString mime = c.optionalText(u"p_mime_type"_s).toLower();
    if (kind != "image"_L1 && kind != "video"_L1)
        refuse(400, u"The kind must be image or video"_s, codes::invalidParameter);
    if (alt.size() > 300)
        refuse(400, u"The alternative text can have up to 300 characters"_s,
               codes::invalidParameter);
    if (listings::hasContactDetails(alt))
        refuse(400, u"Listings cannot include contact details"_s, codes::invalidParameter);
    // The object must be the caller's, stored for this listing.
    if (!path.startsWith(c.caller.userId + u'/' + listingId + u'/'))
        refuse(403, u"That file is not yours or not stored for this listing"_s, codes::forbidden);
    // The path's prefix only shows how it is spelled; this row shows that the object exists and
    // who owns it.
    const Row object = c.b.db.one("SELECT mime_type, owner_id FROM storage_objects WHERE bucket = "
                                  "'listing-media-public' AND path = ?",
                                  {path});
    if (object.isEmpty() || object.value(u"owner_id"_s).toString() != c.caller.userId)
        refuse(404, u"That file is not yours or was not uploaded"_s, codes::notFound);
    // The type recorded with the object decides and is the one saved. A type sent by the caller is
    // optional and must match it exactly once lowercased.
    const QString stored = object.value(u"mime_type"_s).toString();
    if (kind == "image"_L1 && !stored.startsWith("image/"_L1))
        refuse(400, u"invalid_mime: the file is not an image"_s, codes::invalidParameter);
    if (!mime.isEmpty() && mime != stored)
        refuse(400,
               u"invalid_mime: the mime type does not match the stored file ("_s + stored + u")"_s,
               codes::invalidParameter);
    // Looks across all listings, so one file can't hang from two of them.
    if (!c.b.db.scalar("SELECT 1 FROM listing_media WHERE storage_path = ?", {path}).isNull())
        refuse(409, u"That file is already attached"_s, codes::conflict);
    // Also serves as the position in the answer: with positions 0 to 2 taken the count is 3, the
    // same value the insert computes as the highest position plus one.
    const qint64 count =
        c.b.db.scalar("SELECT COUNT(*) FROM listing_media WHERE listing_id = ?", {listingId})
            .toLongLong();
    if (count >= kMaxMediaPerListing)
        refuse(400, u"A listing can have up to 24 photos and videos"_s, codes::invalidParameter);
    const QString id = newUuid();
    const qint64 now = c.b.clock.nowMs();
    // COALESCE gives -1 for a listing without media, so the first item lands at 0. listingId is
    // bound twice, for the column and for the subquery.
    c.b.db.exec("INSERT INTO listing_media (id, listing_id, storage_path, kind, mime_type, "
                "position, created_at, alt, duration_seconds, poster_path) VALUES (?, ?, ?, ?, "
                "?, (SELECT COALESCE(MAX(position), -1) + 1 FROM listing_media WHERE listing_id "
                "= ?), ?, ?, ?, ?)",
                {id, listingId, path, kind, stored, listingId, now, alt,
                 c.isNull(u"p_duration_seconds"_s) ? QVariant()
                                                   : QVariant(c.number(u"p_duration_seconds"_s)),
                 c.isNull(u"p_poster_path"_s) ? QVariant() : QVariant(c.text(u"p_poster_path"_s))});
    c.b.db.exec("UPDATE listings SET updated_at = ? WHERE id = ?", {now, listingId});
    return QJsonArray{QJsonObject{{u"media_id"_s, id}, {u"position"_s, count}}};
}

// Removes the attachment only; the stored file stays, and its path goes back to the caller. The
// join with the caller's store makes someone else's item look missing.
QJsonValue sellerRemoveMedia(RpcCall& c) {
    const Row store = listings::sellerStore(c.b, c.caller.userId);
    const Row m = c.b.db.one(
        "SELECT m.* FROM listing_media m JOIN listings l ON l.id = m.listing_id WHERE m.id = ? "
        "AND l.store_id = ? AND l.archived_at IS NULL",
        {c.text(u"p_media_id"_s), storeIdOf(store)});
    if (m.isEmpty())
        refuse(404, u"That photo is not yours or does not exist"_s, codes::notFound);
    // The delete and the shift belong together: they close the gap that would break the match
    // between count and position in sellerAddMedia. Removing position 1 from 0, 1, 2, 3 turns 2
    // and 3 into 1 and 2.
    Transaction t(c.b.db);
    c.b.db.exec("DELETE FROM listing_media WHERE id = ?", {m.value(u"id"_s)});
    c.b.db.exec("UPDATE listing_media SET position = position - 1 WHERE listing_id = ? AND "
                "position > ?",
                {m.value(u"listing_id"_s), m.value(u"position"_s)});
    t.commit();
    return QJsonArray{QJsonObject{{u"media_id"_s, m.value(u"id"_s).toString()},
                                  {u"storage_path"_s, m.value(u"storage_path"_s).toString()}}};
}

} // namespace

// In each entry the first list holds the parameters the handler reads unconditionally, the second
// those it can do without. A handler that starts reading a new parameter needs it named here.
void registerCatalogRpcs(RpcRegistry& r) {
    r.add(u"seller_variants"_s,
          {{},
           {u"p_query"_s, u"p_status"_s, u"p_only_problems"_s, u"p_listing_id"_s},
           sellerVariants});
    r.add(u"seller_update_listing"_s,
          {{u"p_listing_id"_s}, {u"p_title"_s, u"p_description"_s}, sellerUpdateListing});
    r.add(u"seller_bulk_update"_s, {{u"p_changes"_s},
                                    {u"p_reason"_s, u"p_dry_run"_s, u"p_allow_large_moves"_s},
                                    sellerBulkUpdate});
    r.add(u"seller_listing_media"_s, {{u"p_listing_id"_s}, {}, sellerListingMedia});
    r.add(u"seller_add_media"_s,
          {{u"p_listing_id"_s, u"p_storage_path"_s, u"p_kind"_s},
           {u"p_alt"_s, u"p_duration_seconds"_s, u"p_poster_path"_s, u"p_mime_type"_s},
           sellerAddMedia});
    r.add(u"seller_remove_media"_s, {{u"p_media_id"_s}, {}, sellerRemoveMedia});
}

} // namespace devserver
