// The admin interface's catalogue hooks: the marketplace's review of new listings, big
// catalogues for benchmarks, variants and blocked photos for tests, and what storage holds.
#include "admin_catalog.h"

#include "data/listing_rules.h"
#include "seed/demo_catalog.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Ends the request by throwing ApiError through refuse. Being noreturn, it lets the functions
// below go on after a check as if the value were good, without an else branch or a dummy return.
[[noreturn]] void bad(int status, const QString& message) {
    refuse(status, message, codes::invalidParameter);
}

// A blank body gives an empty object, and each endpoint then decides which fields it misses. No
// parse error is asked for, because fromJson returns a null document on bad syntax and isObject()
// is false for that too.
QJsonObject bodyOf(const HttpRequest& req) {
    if (req.body.trimmed().isEmpty())
        return {};
    const QJsonDocument d = QJsonDocument::fromJson(req.body);
    if (!d.isObject())
        bad(400, u"The body must be a JSON object"_s);
    return d.object();
}

// "email" is used only when "user_id" is missing, empty or not a string. The id must also have a
// row in users, however it was found, so callers need not check again.
QString userOf(Backend& b, const QJsonObject& o) {
    QString id = o.value("user_id"_L1).toString();
    if (id.isEmpty() && o.value("email"_L1).isString())
        id = b.auth.userIdByEmail(o.value("email"_L1).toString());
    if (id.isEmpty() || b.db.scalar("SELECT 1 FROM users WHERE id = ?", {id}).isNull())
        bad(404, u"No such user (give user_id or email)"_s);
    return id;
}

// Returns the whole row and not just the id, since variants also needs the listing's price.
// Callers can count on it being non-empty.
Row listingOf(Backend& b, const QJsonObject& o) {
    const Row l =
        b.db.one("SELECT * FROM listings WHERE id = ?", {o.value("listing_id"_L1).toString()});
    if (l.isEmpty())
        bad(404, u"No such listing"_s);
    return l;
}

// Plays the marketplace's decision on a listing, whatever status it has now. Each outcome clears
// the other's trace: approval removes the review note, and rejection removes the time moderation
// was passed.
HttpResponse review(Backend& b, const QJsonObject& o) {
    const Row l = listingOf(b, o);
    const QString decision = o.value("decision"_L1).toString();
    // Longer notes are cut to 500 characters, not refused. The note is used only by a rejection,
    // where an empty one is stored as NULL.
    const QString note = o.value("note"_L1).toString().left(500);
    // Read once, so that an approval stores the same moment as both moderation_passed_at and
    // updated_at.
    const qint64 now = b.clock.nowMs();
    if (decision == "approve"_L1)
        b.db.exec("UPDATE listings SET status = 'active', moderation_passed_at = ?, review_note = "
                  "NULL, updated_at = ? WHERE id = ?",
                  {now, now, l.value(u"id"_s)});
    else if (decision == "reject"_L1)
        b.db.exec("UPDATE listings SET status = 'rejected', moderation_passed_at = NULL, "
                  "review_note = ?, updated_at = ? WHERE id = ?",
                  {note.isEmpty() ? QVariant() : QVariant(note), now, l.value(u"id"_s)});
    else
        bad(400, u"decision must be approve or reject"_s);
    // Read back from the table, so the reply shows what is stored and not what was asked for.
    const Row after = b.db.one("SELECT status FROM listings WHERE id = ?", {l.value(u"id"_s)});
    return HttpResponse::json(200, QJsonObject{{u"listing_id"_s, l.value(u"id"_s).toString()},
                                               {u"status"_s, after.value(u"status"_s).toString()}});
}

// Fills an approved store with many products in a single transaction, so a failure halfway does
// not leave part of the catalogue behind.
HttpResponse seed(Backend& b, const QJsonObject& o) {
    const QString userId = userOf(b, o);
    const QString storeId = b.storeIdOfUser(userId);
    if (storeId.isEmpty())
        bad(409, u"That user has no approved store"_s);
    // toInt falls back to -1 for a missing value, for text and for numbers that are not whole, so
    // 2.5 is refused like 0 is.
    const int count = o.value("count"_L1).toInt(-1);
    if (count < 1 || count > 50000)
        bad(400, u"count must be a whole number from 1 to 50000"_s);
    Transaction t(b.db);
    // The reply reports the count that seedProducts returns, not the one requested.
    const int made = catalog::seedProducts(b, storeId, userId, count);
    t.commit();
    return HttpResponse::json(201, QJsonObject{{u"created"_s, made}, {u"store_id"_s, storeId}});
}

// Replaces the listing's whole set of variants; it does not merge. Every variant gets a new id, so
// ids from an earlier call no longer match a row. An empty list is refused, which means this
// cannot be used to remove all variants.
HttpResponse variants(Backend& b, const QJsonObject& o) {
    const Row l = listingOf(b, o);
    const QString id = l.value(u"id"_s).toString();
    const QJsonArray list = o.value("variants"_L1).toArray();
    if (list.isEmpty() || list.size() > 100)
        bad(400, u"variants must be a list of 1 to 100 variants"_s);
    // The delete, the inserts and the refresh share one transaction. An exception on the way skips
    // the commit, so the old variants are not lost to a half-finished replacement.
    Transaction t(b.db);
    b.db.exec("DELETE FROM listing_variants WHERE listing_id = ?", {id});
    QJsonArray ids;
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject v = list[i].toObject();
        const QString variantId = newUuid();
        const QJsonValue compareAt = v.value("compare_at_minor"_L1);
        // Missing fields get defaults: the listing's own price, nothing on hand and nothing
        // reserved. Attributes and the compare-at price are stored as NULL when absent, which
        // keeps "not given" apart from zero. The position is the index in the request, so the
        // first variant gets 0.
        b.db.exec(
            "INSERT INTO listing_variants (id, listing_id, name, sku, price_minor, stock, "
            "attributes, compare_at_minor, reserved, position) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?)",
            {variantId, id, v.value("name"_L1).toString(), v.value("sku"_L1).toString(),
             v.value("price_minor"_L1).toInteger(l.value(u"price_minor"_s).toLongLong()),
             v.value("on_hand"_L1).toInteger(0),
             v.value("attributes"_L1).isObject()
                 ? QVariant(QString::fromUtf8(QJsonDocument(v.value("attributes"_L1).toObject())
                                                  .toJson(QJsonDocument::Compact)))
                 : QVariant(),
             compareAt.isDouble() ? QVariant(compareAt.toInteger()) : QVariant(),
             v.value("reserved"_L1).toInteger(0), i});
        // Collected in request order, so a caller can pair the third id in the reply with the
        // third variant it sent.
        ids.append(variantId);
    }
    // Has to follow the inserts and precede the commit: it works from the new variants, and the
    // listing then changes together with them.
    listings::refreshFromVariants(b, id);
    t.commit();
    return HttpResponse::json(200, QJsonObject{{u"listing_id"_s, id}, {u"variant_ids"_s, ids}});
}

// Blocks a photo by stamping the current time and unblocks it by writing NULL. Leaving out
// "blocked" means block.
HttpResponse blockMedia(Backend& b, const QJsonObject& o) {
    const QString id = o.value("media_id"_L1).toString();
    const bool blocked = o.value("blocked"_L1).toBool(true);
    // The row count doubles as the existence check: no row updated means the id is unknown, so no
    // separate query is needed.
    if (b.db.exec("UPDATE listing_media SET blocked_at = ? WHERE id = ?",
                  {blocked ? QVariant(b.clock.nowMs()) : QVariant(), id}) == 0)
        bad(404, u"No such media"_s);
    return HttpResponse::json(200, QJsonObject{{u"media_id"_s, id}, {u"blocked"_s, blocked}});
}

// Lists stored objects in all buckets whose path begins with the prefix, with owner, type and
// size.
HttpResponse objects(Backend& b, const HttpRequest& req) {
    const QString prefix = req.queryValue(u"prefix"_s);
    QJsonArray list;
    // Comparing the first length(prefix) characters takes the prefix literally. With LIKE, a "%"
    // or "_" in a path would act as a wildcard. For "ab/" the first three characters must be
    // exactly that.
    for (const Row& r :
         b.db.select("SELECT bucket, path, owner_id, mime_type, size FROM storage_objects WHERE "
                     "substr(path, 1, length(?)) = ? ORDER BY bucket, path",
                     {prefix, prefix}))
        list.append(QJsonObject{{u"bucket"_s, r.value(u"bucket"_s).toString()},
                                {u"path"_s, r.value(u"path"_s).toString()},
                                {u"owner_id"_s, r.value(u"owner_id"_s).toString()},
                                {u"mime_type"_s, r.value(u"mime_type"_s).toString()},
                                {u"size"_s, r.value(u"size"_s).toLongLong()}});
    return HttpResponse::json(200, QJsonObject{{u"objects"_s, list}});
}

} // namespace

// Matches path and method together, and the body is parsed only after a match. A request for
// another handler is therefore passed over with its body unread.
std::optional<HttpResponse> catalogAdmin(Backend& b, const HttpRequest& req) {
    const QString& path = req.path;
    const bool post = req.method == "POST";
    if (path == "/admin/listings/review"_L1 && post)
        return review(b, bodyOf(req));
    if (path == "/admin/listings/seed"_L1 && post)
        return seed(b, bodyOf(req));
    if (path == "/admin/listings/variants"_L1 && post)
        return variants(b, bodyOf(req));
    if (path == "/admin/media/block"_L1 && post)
        return blockMedia(b, bodyOf(req));
    if (path == "/admin/storage/objects"_L1 && req.method == "GET")
        return objects(b, req);
    return std::nullopt;
}

} // namespace devserver
