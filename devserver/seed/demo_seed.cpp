/*
 * Fills an empty development database with a complete demo: accounts, stores, categories, buyers,
 * rules, products, past lives, orders and notifications. seedDemo runs it all in one transaction
 * and writes a marker row last, so a later start finds the marker and leaves the data alone. A
 * single Dice with a fixed seed is passed through the steps, so adding or removing a draw shifts
 * every later choice. Order matters: stores need their owners, lives need products and buyers, and
 * offers and orders build on the seeded lives. The accounts functions create or update single
 * records and use no Dice, so they can also be called on their own.
 */
#include "demo_seed.h"

#include "demo_analytics.h"
#include "seed/demo_offers.h"

#include "auth/passwords.h"
#include "demo_catalog.h"
#include "demo_data.h"
#include "demo_orders.h"
#include "storage/storage.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Decomposition splits an accented letter into its base letter and a combining mark, and the ASCII
// test then drops the mark: "Jabón artesanal" becomes "jabon-artesanal". Characters without an
// ASCII base vanish, so the result can be empty; the store and listing slugs add part of the id to
// tell equal names apart.
QString slugify(const QString& text) {
    QString out;
    const QString plain = text.normalized(QString::NormalizationForm_D).toLower();
    for (QChar c : plain) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
        else if (c.isSpace() || c == u'-')
            out += u'-';
    }
    // One replace pass only halves a run of hyphens, so it repeats: "a - b" goes from "a---b" to
    // "a--b" to "a-b".
    while (out.contains("--"_L1))
        out.replace("--"_L1, "-"_L1);
    return out;
}

// Deterministic ids and choices for the demo.
class Dice {
public:
    explicit Dice(quint64 seed)
        : m_gen(seed) {}
    // Returns 0 to n - 1 from exactly one draw. n must be positive, because zero would be a
    // division by zero.
    int upTo(int n) { return int(m_gen() % quint64(n)); }
    // Both ends are included: between(1, 5) is 1 plus a value from 0 to 4.
    int between(int lo, int hi) { return lo + upTo(hi - lo + 1); }
    template <typename T>
    const T& pick(const QList<T>& list) {
        // The list must not be empty, and the returned reference is valid only as long as the list
        // is.
        return list[upTo(int(list.size()))];
    }
    // Two draws fill the 16 bytes by shifting, low byte first, so the text does not depend on the
    // machine's byte order.
    QString uuid() {
        const quint64 a = m_gen();
        const quint64 b = m_gen();
        QByteArray bytes(16, Qt::Uninitialized);
        for (int i = 0; i < 8; ++i) {
            bytes[i] = char(a >> (i * 8));
            bytes[8 + i] = char(b >> (i * 8));
        }
        // These two lines set the version 4 and variant bits that a random UUID carries; the other
        // 122 bits stay as drawn.
        bytes[6] = char((bytes[6] & 0x0f) | 0x40);
        bytes[8] = char((bytes[8] & 0x3f) | 0x80);
        const QString hex = QString::fromLatin1(bytes.toHex());
        return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' +
               hex.mid(16, 4) + u'-' + hex.mid(20);
    }

private:
    std::mt19937_64 m_gen;
};

// A product photo: a soft two-colour gradient with a simple shape in the middle.
QByteArray productPhoto(Dice& dice, int size) {
    // RGB32 stores one QRgb per pixel, which is what lets the loop below write whole pixels
    // through a cast scan line.
    QImage img(size, size, QImage::Format_RGB32);
    const QRgb top = qRgb(dice.between(150, 250), dice.between(150, 250), dice.between(150, 250));
    const QRgb bottom = qRgb(dice.between(60, 200), dice.between(60, 200), dice.between(60, 200));
    const QRgb shape = qRgb(dice.between(20, 120), dice.between(20, 120), dice.between(20, 120));
    const int kind = dice.upTo(3);
    // The half-width is 22 to 34 percent of the side, 79 to 122 pixels for a 360 pixel photo, so
    // the shape fits around the centre without touching the edges.
    const int r = size * dice.between(22, 34) / 100;
    const int c = size / 2;
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // t runs from 0 in the top row to at most 255. The two weights add up to 256, so shifting
        // by 8 brings each channel back into 0 to 255 without floating point.
        const int t = y * 256 / size;
        const QRgb bg = qRgb((qRed(top) * (256 - t) + qRed(bottom) * t) >> 8,
                             (qGreen(top) * (256 - t) + qGreen(bottom) * t) >> 8,
                             (qBlue(top) * (256 - t) + qBlue(bottom) * t) >> 8);
        for (int x = 0; x < size; ++x) {
            const int dx = x - c;
            const int dy = y - c;
            bool inside = false;
            // Kind 0 is a circle, compared by squares to avoid a root; kind 1 is a square; the
            // remaining kind is a diamond, where the two distances add up to at most r.
            if (kind == 0)
                inside = dx * dx + dy * dy <= r * r;
            else if (kind == 1)
                inside = qAbs(dx) <= r && qAbs(dy) <= r;
            else
                inside = qAbs(dx) + qAbs(dy) <= r;
            line[x] = inside ? shape : bg;
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 80);
    return out;
}

// One leaf category together with what is needed to invent products for it. Several entries may
// name the same parent, as the two under "moda" do.
struct CategorySeed {
    const char* parent;
    const char* slug;
    // Translation key stored as the category's label, not a text to show.
    const char* key;
    QStringList nouns;
    int minPrice; // whole currency units
    int maxPrice;
    // Products of a sized category also get S, M and L variants.
    bool sized;
};

// The order counts: seedStore gives product i the entry i % 7, and seedDemo derives the
// categories' positions from it.
const QList<CategorySeed>& categorySeeds() {
    static const QList<CategorySeed> list = {
        {"moda",
         "remeras",
         "categories.moda.remeras",
         {u"Remera"_s, u"Polera"_s, u"Blusa"_s},
         60,
         180,
         true},
        {"moda",
         "camperas",
         "categories.moda.camperas",
         {u"Campera"_s, u"Chamarra"_s, u"Chaleco"_s},
         180,
         650,
         true},
        {"calzado",
         "zapatillas",
         "categories.calzado.zapatillas",
         {u"Zapatillas"_s, u"Botines"_s, u"Sandalias"_s},
         150,
         720,
         true},
        {"accesorios",
         "bolsos",
         "categories.accesorios.bolsos",
         {u"Bolso"_s, u"Mochila"_s, u"Billetera"_s},
         80,
         420,
         false},
        {"hogar",
         "textiles",
         "categories.hogar.textiles",
         {u"Aguayo"_s, u"Manta"_s, u"Cojín"_s},
         70,
         380,
         false},
        {"belleza",
         "cuidado",
         "categories.belleza.cuidado",
         {u"Crema"_s, u"Jabón artesanal"_s, u"Aceite"_s},
         25,
         160,
         false},
        {"electronica",
         "audio",
         "categories.electronica.audio",
         {u"Auriculares"_s, u"Parlante"_s, u"Micrófono"_s},
         90,
         900,
         false},
    };
    return list;
}

const QStringList kAdjectives = {u"de alpaca"_s, u"de algodón"_s,   u"andino"_s,
                                 u"clásico"_s,   u"urbano"_s,       u"tejido a mano"_s,
                                 u"liviano"_s,   u"edición vivo"_s, u"premium"_s};
const QStringList kColors = {u"azul"_s,   u"rojo"_s,    u"negro"_s, u"verde"_s,
                             u"blanco"_s, u"mostaza"_s, u"gris"_s,  u"violeta"_s};

// Each section becomes an object with title, tone and items; publishRules stores the array as
// compact JSON.
QJsonArray demoRulesSections() {
    auto section = [](const QString& title, const QString& tone, const QStringList& items) {
        return QJsonObject{{u"title"_s, title},
                           {u"tone"_s, tone},
                           {u"items"_s, QJsonArray::fromStringList(items)}};
    };
    return QJsonArray{
        section(u"Lo que sí"_s, u"ok"_s,
                {u"Mostrá tus productos de cerca y con buena luz."_s,
                 u"Respondé las preguntas del chat en voz alta."_s,
                 u"Aceptá ofertas sólo si tenés el stock para cumplirlas."_s}),
        section(u"Cuidado con"_s, u"warn"_s,
                {u"No muestres teléfonos, correos, páginas web ni usuarios de redes."_s,
                 u"No pidas pagos por fuera de Zolvo."_s}),
        section(u"Corta el vivo"_s, u"stop"_s,
                {u"Desnudez o contenido sexual."_s,
                 u"Seguir mostrando datos de contacto después del aviso."_s}),
        section(u"Cómo revisamos"_s, u"info"_s,
                {u"Cada 15 segundos revisamos una imagen del vivo."_s,
                 u"Si vemos algo, te avisamos antes de cortar."_s}),
    };
}

// Works in two passes: it creates the products and remembers those that are active and moderated,
// then builds past lives from these. Without such a product no live is made, and without buyers a
// live has no messages, activity or offers. It opens no transaction, so the caller must hold one
// if the store is to appear as a whole.
void seedStore(Backend& b, Dice& dice, const QString& ownerId, const QString& storeId,
               int productCount, int pastLives, const QStringList& buyerIds) {
    const qint64 now = b.clock.nowMs();
    const qint64 day = 86400000;
    QStringList showable;
    for (int i = 0; i < productCount; ++i) {
        const CategorySeed& cat = categorySeeds()[i % categorySeeds().size()];
        const QString title =
            dice.pick(cat.nouns) + u' ' + dice.pick(kAdjectives) + u' ' + dice.pick(kColors);
        QString status = u"active"_s;
        bool moderated = true;
        // The first matching branch wins. With 60 products, four are under review (7, 22, 37, 52),
        // three are paused (13, 33, 53), and the last three are active but unmoderated, rejected
        // and draft, which leaves 50 to show. The store with 8 products is too small for the last
        // three cases and has 7 to show.
        if (i % 15 == 7) {
            status = u"pending_review"_s;
            moderated = false;
        } else if (i % 20 == 13) {
            status = u"paused"_s;
        } else if (i == productCount - 1 && productCount > 10) {
            status = u"draft"_s;
            moderated = false;
        } else if (i == productCount - 2 && productCount > 10) {
            status = u"rejected"_s;
            moderated = false;
        } else if (i == productCount - 3 && productCount > 10) {
            moderated = false;
        }
        const QString id = dice.uuid();
        // Whole units become minor units, and about half the prices end in 90: a drawn 129 gives
        // 12900 or 12990.
        const qint64 price =
            qint64(dice.between(cat.minPrice, cat.maxPrice)) * 100 + (dice.upTo(2) ? 90 : 0);
        const qint64 stock = dice.upTo(9) == 0 ? 0 : dice.between(1, 40);
        // At least five days back, so the moderation time one day later and the update time i
        // minutes later are still in the past.
        const qint64 created = now - qint64(dice.between(5, 120)) * day;
        const QJsonArray tags{QString::fromLatin1(cat.slug), dice.pick(kColors)};
        // The id's first four characters tell products with the same title apart in the slug.
        // Every sixth product has a compare-at price a quarter above its own, so 12990 gives
        // 16237; the others get none. A product that has not passed moderation has no passing
        // time.
        b.db.exec(
            "INSERT INTO listings (id, store_id, slug, title, description, status, "
            "moderation_passed_at, category_slug, featured, tags, price_minor, compare_at_minor, "
            "currency, stock, live_views, live_views_week, live_views_prev_week, live_sales, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)",
            {id,
             storeId,
             QString(slugify(title) + u'-' + id.left(4)),
             title,
             QString(title + u". Calidad garantizada, envíos a toda Bolivia."_s),
             status,
             moderated ? QVariant(created + day) : QVariant(),
             QString::fromLatin1(cat.slug),
             i % 9 == 0,
             QString::fromUtf8(QJsonDocument(tags).toJson(QJsonDocument::Compact)),
             price,
             i % 6 == 0 ? QVariant(price * 5 / 4) : QVariant(),
             b.settings.planeCurrency,
             stock,
             dice.between(0, 900),
             dice.between(0, 120),
             dice.between(0, 120),
             dice.between(0, 30),
             created,
             created + qint64(i) * 60000});
        if (cat.sized) {
            const QStringList sizes = {u"S"_s, u"M"_s, u"L"_s};
            // Splits the stock so that the variants add up to the listing's figure, with the
            // remainder going to the first sizes: 40 becomes 14, 13 and 13, and 2 becomes 1, 1 and
            // 0. The SKU is the first 12 characters of the slug plus the size, such as
            // REMERA-ANDIN-S.
            for (int s = 0; s < sizes.size(); ++s)
                b.db.exec("INSERT INTO listing_variants (id, listing_id, name, sku, price_minor, "
                          "stock) VALUES (?, ?, ?, ?, ?, ?)",
                          {dice.uuid(), id, QString(u"Talle "_s + sizes[s]),
                           QString(slugify(title).left(12).toUpper() + u'-' + sizes[s]), price,
                           stock / 3 + (s < stock % 3 ? 1 : 0)});
        }
        const int photos = 1 + dice.upTo(2);
        for (int p = 0; p < photos; ++p) {
            const QString mediaId = dice.uuid();
            // The path is owner, listing, then the first eight characters of the media id; the row
            // below stores the same path, which ties the record to the file.
            const QString path = ownerId + u'/' + id + u'/' + mediaId.left(8) + u".jpg"_s;
            b.storage->put(u"listing-media-public"_s, path, ownerId, u"image/jpeg"_s,
                           productPhoto(dice, 360));
            b.db.exec("INSERT INTO listing_media (id, listing_id, storage_path, kind, mime_type, "
                      "position, created_at) VALUES (?, ?, ?, 'image', 'image/jpeg', ?, ?)",
                      {mediaId, id, path, p, created});
        }
        // Paused products have passed moderation and one active product has not, so both
        // conditions are needed.
        if (status == "active"_L1 && moderated)
            showable.append(id);
    }

    for (int l = 0; l < pastLives && !showable.isEmpty(); ++l) {
        const QString sessionId = dice.uuid();
        // Lives lie five days apart, the newest about three days ago and the sixth about 28. The
        // shift of up to six hours and the length of up to 95 minutes still leave each of them
        // ended before now.
        const qint64 started = now - qint64(3 + l * 5) * day + qint64(dice.between(0, 6)) * 3600000;
        const qint64 ended = started + qint64(dice.between(40, 95)) * 60000;
        const QStringList titles = {u"Liquidación de temporada"_s,  u"Novedades de la semana"_s,
                                    u"Vivo de ofertas relámpago"_s, u"Todo a mitad de precio"_s,
                                    u"Preguntas y respuestas"_s,    u"Lanzamiento de colección"_s};
        b.db.exec(
            "INSERT INTO live_sessions (id, store_id, seller_id, title, status, scheduled_for, "
            "started_at, ended_at, end_reason, broadcast_source, viewer_count, peak_viewers, "
            "created_at) VALUES (?, ?, ?, ?, 'ended', ?, ?, ?, 'seller', 'desktop_camera', 0, "
            "?, ?)",
            {sessionId, storeId, ownerId, titles[l % titles.size()], started, started, ended,
             dice.between(25, 340), started});
        const int products = qMin(int(showable.size()), dice.between(4, 9));
        for (int p = 0; p < products; ++p) {
            // Each live starts seven products further on and steps by three, wrapping around. If
            // the list length is a multiple of three, the walk can return to a product, for
            // example at p = 2 with six products; OR IGNORE lets the insert skip a row that would
            // break a uniqueness rule.
            const QString listingId = showable[(l * 7 + p * 3) % showable.size()];
            b.db.exec(
                "INSERT OR IGNORE INTO live_session_products (session_id, listing_id, "
                "position, pinned, pinned_at, views, carts, purchases) VALUES (?, ?, ?, 0, ?, "
                "?, ?, ?)",
                {sessionId, listingId, p,
                 started + qint64(p) * 6 * 60000 + qint64(dice.between(1, 5)) * 60000,
                 dice.between(20, 400), dice.between(0, 25), dice.between(0, 9)});
        }
        const int messages = dice.between(6, 14);
        for (int m = 0; m < messages && !buyerIds.isEmpty(); ++m) {
            // One index selects both the id and the name, so buyerIds must follow the order of
            // buyerNames, as seedDemo builds it.
            const int who = dice.upTo(int(buyerIds.size()));
            b.db.exec("INSERT INTO live_messages (session_id, buyer_id, author_name, is_seller, "
                      "body, created_at) VALUES (?, ?, ?, 0, ?, ?)",
                      {sessionId, buyerIds[who],
                       demo::buyerNames()[who % demo::buyerNames().size()],
                       dice.pick(demo::chatLines()), started + qint64(m) * 4 * 60000});
        }
        // Who came in, liked the live and bought, from its first minutes on.
        for (int k = 0; k < 8 && !buyerIds.isEmpty(); ++k) {
            // Eight neighbouring buyers per live, starting five further each time, so with 24
            // buyers consecutive lives have three in common.
            const QString buyer = buyerIds[(l * 5 + k) % buyerIds.size()];
            const qint64 at = started + qint64(k) * 45000;
            const auto event = [&](const char* kind, const QVariant& what, qint64 when) {
                b.db.exec("INSERT INTO live_activity (session_id, buyer_id, kind, what, "
                          "created_at) VALUES (?, ?, ?, ?, ?)",
                          {sessionId, buyer, QString::fromLatin1(kind), what, when});
            };
            event("joined", QVariant(), at);
            // Odd k like the live 20 seconds after joining; k = 3 and 7 also buy, ten minutes
            // after joining. The purchase records the product's title, read back from the
            // database, rather than its id.
            if (k % 2 == 1)
                event("liked", QVariant(), at + 20000);
            if (k % 4 == 3)
                event("purchased",
                      b.db.scalar("SELECT title FROM listings WHERE id = ?",
                                  {showable[(l * 7 + k) % showable.size()]}),
                      at + 600000);
        }
        const QStringList statuses = {u"accepted"_s, u"rejected"_s, u"expired"_s, u"countered"_s};
        for (int o = 0; o < 3 && !buyerIds.isEmpty(); ++o) {
            const QString listingId = showable[(l * 5 + o) % showable.size()];
            // The price is read back because showable keeps only ids.
            const qint64 listed =
                b.db.scalar("SELECT price_minor FROM listings WHERE id = ?", {listingId})
                    .toLongLong();
            // 65 to 92 percent of the price, rounded down to a whole unit: 80 percent of 12990 is
            // 10392, stored as 10300.
            const qint64 offer = listed * dice.between(65, 92) / 100 / 100 * 100;
            const QString status = statuses[dice.upTo(int(statuses.size()))];
            // Only a countered offer has a counter price, halfway between the two and rounded
            // down: 12990 and 10300 give 11600. The floor here is a plain 80 percent; for the demo
            // store seedOffers later replaces it with the product's own.
            b.db.exec(
                "INSERT INTO live_offers (id, session_id, listing_id, buyer_id, listed_minor, "
                "offer_minor, counter_minor, floor_minor, currency, quantity, attempt_no, "
                "status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?)",
                {dice.uuid(), sessionId, listingId, buyerIds[dice.upTo(int(buyerIds.size()))],
                 listed, offer,
                 status == "countered"_L1 ? QVariant((listed + offer) / 2 / 100 * 100) : QVariant(),
                 listed * 8 / 10, b.settings.planeCurrency, status,
                 started + qint64(o + 1) * 9 * 60000});
        }
    }
}

} // namespace

namespace accounts {

// Expects a finished hash, not a password, so one costly hash can serve several accounts.
QString createSeller(Backend& b, const QString& email, const QString& passwordHash,
                     bool confirmed) {
    return b.auth.createUser(email, passwordHash, confirmed);
}

// The id comes from newUuid rather than Dice, so it is not part of the seeded sequence. The market
// is taken from the backend's settings.
QString createStore(Backend& b, const QString& ownerId, const QString& displayName,
                    const QString& status) {
    const QString id = newUuid();
    b.db.exec("INSERT INTO stores (id, owner_id, market, display_name, slug, status, created_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?)",
              {id, ownerId, b.settings.planeCode, displayName,
               QString(slugify(displayName) + u'-' + id.left(4)), status, b.clock.nowMs()});
    return id;
}

// Adds only the listing row, without variants or photos. A moderated listing counts as passed at
// the moment of creation, and an empty category is stored as no category.
QString createListing(Backend& b, const QString& storeId, const ListingSpec& spec) {
    const QString id = newUuid();
    const qint64 now = b.clock.nowMs();
    b.db.exec("INSERT INTO listings (id, store_id, slug, title, description, status, "
              "moderation_passed_at, category_slug, price_minor, currency, stock, created_at, "
              "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {id, storeId, QString(slugify(spec.title) + u'-' + id.left(4)), spec.title,
               spec.description, spec.status, spec.moderated ? QVariant(now) : QVariant(),
               spec.categorySlug.isEmpty() ? QVariant() : QVariant(spec.categorySlug),
               spec.priceMinor, b.settings.planeCurrency, spec.stock, now, now});
    return id;
}

void publishRules(Backend& b, const QString& version, const QString& title,
                  const QJsonArray& sections) {
    // The next number is one above the highest, or 1 in an empty table. Publishing an existing
    // version again also takes a new number, so with versions at 1 and 2, republishing the first
    // moves it to 3, after the second.
    const qint64 seq = b.db.scalar("SELECT COALESCE(MAX(seq), 0) + 1 FROM live_rules").toLongLong();
    b.db.exec("INSERT INTO live_rules (version, title, sections, published_at, seq) VALUES (?, ?, "
              "?, ?, ?) ON CONFLICT(version) DO UPDATE SET title = excluded.title, sections = "
              "excluded.sections, published_at = excluded.published_at, seq = excluded.seq",
              {version, title,
               QString::fromUtf8(QJsonDocument(sections).toJson(QJsonDocument::Compact)),
               b.clock.nowMs(), seq});
}

// Keeps one row per user and overwrites it, so the previous state is lost. An empty reason clears
// an earlier one.
void setHold(Backend& b, const QString& userId, bool onHold, const QString& reason) {
    b.db.exec("INSERT INTO seller_holds (user_id, on_hold, reason, updated_at) VALUES (?, ?, ?, ?) "
              "ON CONFLICT(user_id) DO UPDATE SET on_hold = excluded.on_hold, reason = "
              "excluded.reason, updated_at = excluded.updated_at",
              {userId, onHold, reason.isEmpty() ? QVariant() : QVariant(reason), b.clock.nowMs()});
}

} // namespace accounts

// Returns true both after seeding and when the marker is already there. On failure it returns
// false and writes the message through error, which must therefore point to a string.
bool seedDemo(Backend& b, QString* error) {
    if (!b.db.scalar("SELECT value FROM meta WHERE key = 'seed'").isNull())
        return true;
    try {
        Dice dice(20250101);
        // One hash for every demo account: they share the demo password.
        const QString hash = passwords::hash(b.settings.demoPassword);
        // The data and the marker share this transaction, so a marker cannot be committed without
        // the data it vouches for.
        Transaction t(b.db);
        const QString demoId = accounts::createSeller(b, demo::kDemoEmail, hash, true);
        accounts::createSeller(b, demo::kNoStoreEmail, hash, true);
        const QString otherId = accounts::createSeller(b, demo::kOtherEmail, hash, true);
        const QString pendingId = accounts::createSeller(b, demo::kPendingEmail, hash, true);
        accounts::createSeller(b, demo::kUnconfirmedEmail, hash, false);
        const QString demoStore = accounts::createStore(b, demoId, u"Tienda Luna"_s, u"approved"_s);
        const QString otherStore =
            accounts::createStore(b, otherId, u"Bazar Andino"_s, u"approved"_s);
        accounts::createStore(b, pendingId, u"Tienda en revisión"_s, u"pending"_s);

        int position = 0;
        for (const CategorySeed& c : categorySeeds()) {
            const QString parent = QString::fromLatin1(c.parent);
            // The parent goes in before its child, which refers to it by id. A repeated parent is
            // ignored and keeps its first position: "moda" stays at 100 when its second child
            // arrives. Ids are "cat-" plus the slug, so slugs must differ across parents and
            // children alike.
            b.db.exec("INSERT OR IGNORE INTO categories (id, slug, parent_id, label_key, position) "
                      "VALUES (?, ?, NULL, ?, ?)",
                      {QString(u"cat-"_s + parent), parent,
                       QString(u"categories."_s + parent + u".title"_s), 100 - position});
            b.db.exec("INSERT INTO categories (id, slug, parent_id, label_key, position) VALUES "
                      "(?, ?, ?, ?, ?)",
                      {QString(u"cat-"_s + QString::fromLatin1(c.slug)),
                       QString::fromLatin1(c.slug), QString(u"cat-"_s + parent),
                       QString::fromLatin1(c.key), 50 - position});
            // Counts entries, not parents, so the numbers fall with gaps: the parents start at
            // 100, 98 and 97, their children at 50, 49, 48 and 47.
            ++position;
        }

        QStringList buyerIds;
        for (int i = 0; i < demo::buyerNames().size(); ++i) {
            const QString id = dice.uuid();
            b.db.exec("INSERT INTO buyers (id, display_name, city, username) VALUES (?, ?, ?, ?)",
                      {id, demo::buyerNames()[i],
                       demo::buyerCities()[i % demo::buyerCities().size()],
                       slugify(demo::buyerNames()[i]).replace(u'-', u'_')});
            buyerIds.append(id);
        }
        accounts::publishRules(b, u"2025-01"_s, u"Reglas para vender en vivo en Zolvo"_s,
                               demoRulesSections());
        // Must precede seedOffers and seedDemoOrders, which read the listings and ended lives made
        // here.
        seedStore(b, dice, demoId, demoStore, 60, 6, buyerIds);
        demo::seedOffers(b, demoStore);
        seedStore(b, dice, otherId, otherStore, 8, 1, buyerIds);
        catalog::dressDemoStore(b, demoStore);
        catalog::dressDemoStore(b, otherStore);
        orders::seedDemoOrders(b, demoStore);
        // Some buyers are members of a store.
        for (int i = 0; i < buyerIds.size(); ++i)
            if (i % 3 == 0 || i % 5 == 1)
                b.db.exec("INSERT INTO store_members (store_id, buyer_id) VALUES (?, ?)",
                          {i % 3 == 0 ? demoStore : otherStore, buyerIds[i]});

        const qint64 now = b.clock.nowMs();
        const QList<QPair<QString, QString>> notes = {{u"offer_received"_s, u"offer.new"_s},
                                                      {u"chat_question"_s, u"chat.question"_s},
                                                      {u"live_summary"_s, u"live.summary"_s}};
        // i also indexes the buyer names and question lines, so notes must not grow beyond the
        // four questions. The first notification is one day old and unread; the others are older
        // and marked as read.
        for (int i = 0; i < notes.size(); ++i) {
            const QJsonObject params{{u"buyer"_s, demo::buyerNames()[i]},
                                     {u"product"_s, u"Aguayo andino rojo"_s},
                                     {u"amount"_s, u"Bs 120,00"_s},
                                     {u"text"_s, demo::questionLines()[i]},
                                     {u"viewers"_s, 120 + i * 15}};
            b.db.exec("INSERT INTO notifications (id, user_id, type, title_key, body_key, params, "
                      "created_at, read_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {dice.uuid(), demoId, notes[i].first,
                       QString(u"notify."_s + notes[i].second + u".title"_s),
                       QString(u"notify."_s + notes[i].second + u".body"_s),
                       QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)),
                       now - qint64(i + 1) * 86400000, i == 0 ? QVariant() : QVariant(now)});
        }
        // A crowd for busy lives: the first names with other surnames.
        const QStringList& names = demo::buyerNames();
        // Four surname shifts for 24 names give 96 more buyers. No shift is a multiple of 24, so
        // nobody gets their own surname back, and the distinct shifts keep the full names
        // different. These buyers are not added to buyerIds, so the past lives above do not use
        // them.
        for (int f = 0; f < names.size(); ++f)
            for (const int shift : {5, 11, 17, 23}) {
                // For f = 0 and shift 5, the first given name meets the surname of entry 5, and
                // the city is also entry 5.
                const QString name = names[f].section(u' ', 0, 0) + u' ' +
                                     names[(f + shift) % names.size()].section(u' ', 1);
                b.db.exec("INSERT INTO buyers (id, display_name, city, username) VALUES "
                          "(?, ?, ?, ?)",
                          {dice.uuid(), name,
                           demo::buyerCities()[(f + shift) % demo::buyerCities().size()],
                           slugify(name).replace(u'-', u'_')});
            }
        demo::seedAnalytics(b);
        // The check at the top of seedDemo looks for this row, so it is written after all the
        // other data.
        b.db.exec("INSERT INTO meta (key, value) VALUES ('seed', 'demo')");
        t.commit();
        return true;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace devserver
