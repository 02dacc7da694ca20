/*
 * Fills a store with catalogue data in two independent ways: one function reworks the listings the
 * store already has, the other appends new ones in bulk. Both write straight to the listing tables
 * through the shared backend and take the time from its clock. Variety comes from remainders of a
 * running counter rather than from random draws, so the pattern of statuses, prices and stock
 * follows from row order; only the generated ids differ between runs. Bulk pictures are drawn in
 * memory and go through the storage backend.
 */
#include "demo_catalog.h"

#include "data/listing_rules.h"
#include "storage/storage.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace devserver::catalog {

namespace {

// Draws a disc in the opposite hue on a plain square, so hue 23 gets a disc of hue 203. The
// remainders keep both hues below 360 for any non-negative input.
QByteArray swatch(int hue) {
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue % 360, 120, 220));
    QPainter p(&image);
    p.setBrush(QColor::fromHsv((hue + 180) % 360, 160, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(60, 60, 120, 120));
    // The painter has to let go of the image before it is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QString attributes(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// Works in steps that build on each other: variants must exist before they can be given sizes,
// reservations and compare-at prices, and one listing then has its variants replaced altogether.
// Its queries are limited to the given store.
void dressDemoStore(Backend& b, const QString& storeId) {
    listings::ensureVariants(b, storeId);
    // Sized variants get their size as an attribute; some units are held by orders and carts.
    const QList<Row> variants = b.db.select(
        "SELECT v.id, v.name, v.stock, v.listing_id FROM listing_variants v JOIN listings l ON "
        "l.id = v.listing_id WHERE l.store_id = ? ORDER BY l.created_at DESC, v.id",
        {storeId});
    int n = 0;
    for (const Row& v : variants) {
        const QString name = v.value(u"name"_s).toString();
        // The prefix is six characters long with its space, so "Talle M" yields "M". Variants with
        // other names keep the attributes they have.
        if (name.startsWith("Talle "_L1))
            b.db.exec("UPDATE listing_variants SET attributes = ? WHERE id = ?",
                      {attributes({{u"talle"_s, name.mid(6)}}), v.value(u"id"_s)});
        const qint64 stock = v.value(u"stock"_s).toLongLong();
        // Every fourth variant, starting with the second, gets 1 to 3 reserved units: n = 1 gives
        // 2, n = 5 gives 3, n = 9 gives 1. Taking the smaller of that and the stock keeps
        // reservations from exceeding what is there.
        if (n % 4 == 1 && stock > 0)
            b.db.exec("UPDATE listing_variants SET reserved = ? WHERE id = ?",
                      {qMin<qint64>(stock, 1 + n % 3), v.value(u"id"_s)});
        ++n;
    }
    // Listings with a compare-at price carry it on their variants too.
    b.db.exec("UPDATE listing_variants SET compare_at_minor = (SELECT l.compare_at_minor FROM "
              "listings l WHERE l.id = listing_variants.listing_id) WHERE listing_id IN (SELECT id "
              "FROM listings WHERE store_id = ? AND compare_at_minor IS NOT NULL)",
              {storeId});
    // One product in two colours and three sizes.
    const Row listing = b.db.one("SELECT id, price_minor FROM listings WHERE store_id = ? AND "
                                 "status = 'active' AND moderation_passed_at IS NOT NULL AND "
                                 "category_slug = 'remeras' ORDER BY created_at DESC LIMIT 1",
                                 {storeId});
    // A store with no active, moderated listing in this category skips the step.
    if (!listing.isEmpty()) {
        const QString id = listing.value(u"id"_s).toString();
        const qint64 price = listing.value(u"price_minor"_s).toLongLong();
        // Clearing the old variants leaves exactly the six combinations below, also when this runs
        // again on the same listing.
        b.db.exec("DELETE FROM listing_variants WHERE listing_id = ?", {id});
        int position = 0;
        for (const QString& color : {u"Azul"_s, u"Rojo"_s})
            for (const QString& size : {u"S"_s, u"M"_s, u"L"_s}) {
                // Position runs from 0 to 5 across both colours and also sets the stock, from 3 to
                // 8. Azul M, at position 1, has 2 of its 4 units reserved and the SKU REM-AZU-M;
                // size L costs 1000 minor units more.
                b.db.exec("INSERT INTO listing_variants (id, listing_id, name, sku, price_minor, "
                          "stock, attributes, reserved, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                          "?)",
                          {newUuid(), id, QString(color + u' ' + size),
                           QString(u"REM-"_s + color.left(3).toUpper() + u'-' + size),
                           price + (size == "L"_L1 ? 1000 : 0), 3 + position,
                           attributes({{u"color"_s, color}, {u"talle"_s, size}}),
                           position == 1 ? 2 : 0, position});
                ++position;
            }
        // Called once the whole set is inserted, so it never sees a partial one.
        listings::refreshFromVariants(b, id);
    }
    // A photo hidden from buyers: it showed a phone number.
    const Row media = b.db.one("SELECT m.id FROM listing_media m JOIN listings l ON l.id = "
                               "m.listing_id WHERE l.store_id = ? AND m.position = 1 ORDER BY "
                               "l.created_at DESC LIMIT 1",
                               {storeId});
    // Listings added by seedProducts have a picture at position 0 only, so they are never picked
    // here.
    if (!media.isEmpty())
        b.db.exec("UPDATE listing_media SET blocked_at = ? WHERE id = ?",
                  {b.clock.nowMs(), media.value(u"id"_s)});
}

// Appends `count` listings on each call, each with one variant and one picture, and returns
// `count` unchanged. Calling it again adds more rather than replacing the earlier ones.
int seedProducts(Backend& b, const QString& storeId, const QString& ownerId, int count) {
    static const QStringList nouns = {u"Remera"_s,  u"Campera"_s, u"Zapatillas"_s, u"Mochila"_s,
                                      u"Aguayo"_s,  u"Crema"_s,   u"Parlante"_s,   u"Gorro"_s,
                                      u"Bufanda"_s, u"Taza"_s};
    static const QStringList colors = {u"azul"_s,   u"roja"_s, u"negra"_s,  u"verde"_s,
                                       u"blanca"_s, u"gris"_s, u"violeta"_s};
    static const QStringList slugs = {u"remeras"_s,  u"camperas"_s, u"zapatillas"_s, u"bolsos"_s,
                                      u"textiles"_s, u"cuidado"_s,  u"audio"_s};
    const int pictures = 16;
    QStringList paths;
    // The listings share these 16 pictures, so storage does not grow with `count`. A picture
    // already recorded under its path is not stored again, and hues 23 apart, from 0 to 345, keep
    // them distinct.
    for (int i = 0; i < pictures; ++i) {
        const QString path = ownerId + u"/bulk/"_s + QString::number(i) + u".jpg"_s;
        if (b.db.scalar("SELECT 1 FROM storage_objects WHERE bucket = 'listing-media-public' AND "
                        "path = ?",
                        {path})
                .isNull())
            b.storage->put(u"listing-media-public"_s, path, ownerId, u"image/jpeg"_s,
                           swatch(i * 23));
        paths << path;
    }
    const qint64 now = b.clock.nowMs();
    const QString currency = b.settings.planeCurrency;
    // Numbering continues from the listings already there: with 12 present, the first new one has
    // k = 12 and is titled "Zapatillas roja n.º 13".
    const int start =
        b.db.scalar("SELECT COUNT(*) FROM listings WHERE store_id = ?", {storeId}).toInt();
    for (int i = 0; i < count; ++i) {
        const int k = start + i;
        const QString id = newUuid();
        const QString title = nouns[k % nouns.size()] + u' ' + colors[(k / 10) % colors.size()] +
                              u" n.º "_s + QString::number(k + 1);
        // Review wins when both remainders match, as at k = 260, and such a listing gets no
        // moderation time.
        const bool review = k % 17 == 5;
        const QString status = review        ? u"pending_review"_s
                               : k % 23 == 7 ? u"paused"_s
                                             : u"active"_s;
        // Prices run from 1000 to 34600 minor units, repeating after 97 listings.
        const qint64 price = 1000 + qint64(k % 97) * 350;
        const qint64 stock = k % 11 == 3 ? 0 : k % 40;
        // Each listing is dated one hour before the previous one, wrapping after 400, so a higher
        // number usually means an older listing.
        const qint64 created = now - qint64(k % 400) * 3600000;
        b.db.exec("INSERT INTO listings (id, store_id, slug, title, description, status, "
                  "moderation_passed_at, category_slug, featured, tags, price_minor, currency, "
                  "stock, live_views, live_views_week, live_views_prev_week, live_sales, "
                  "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?)",
                  {id, storeId,
                   QString(u"producto-"_s + QString::number(k + 1) + u'-' + id.left(4)), title,
                   QString(title + u". Producto de catálogo grande."_s), status,
                   review ? QVariant() : QVariant(created), slugs[k % slugs.size()], k % 31 == 0,
                   QString(u"[\""_s + colors[k % colors.size()] + u"\"]"_s), price, currency, stock,
                   k % 500, k % 60, k % 45, k % 13, created, created});
        // The variant repeats the listing's price and stock so that the two agree, and its id is
        // the listing's id with a suffix.
        b.db.exec("INSERT INTO listing_variants (id, listing_id, name, sku, price_minor, stock, "
                  "position) VALUES (?, ?, '', '', ?, ?, 0)",
                  {QString(id + u"-v"_s), id, price, stock});
        b.db.exec("INSERT INTO listing_media (id, listing_id, storage_path, kind, mime_type, "
                  "position, created_at) VALUES (?, ?, ?, 'image', 'image/jpeg', 0, ?)",
                  {newUuid(), id, paths[k % pictures], created});
    }
    return count;
}

} // namespace devserver::catalog
