// The catalogue's procedures of the local backend: variants and their bulk changes, listing
// changes and review, a listing's media, the admin hooks; every one on the caller's own store.
#include "live_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

namespace {

// The content opens with the bytes that mark a JPEG, which is what the server goes by in
// mediaRules(). The space after \xE0 is needed: a hex escape takes in every hex digit that
// follows, so an "a" right behind it would become part of the number.
constexpr char kJpegBytes[] = "\xFF\xD8\xFF\xE0 a small jpeg body";
// The length leaves out the zero that ends the string literal, so the upload holds only the
// content itself.
const QByteArray kJpeg(kJpegBytes, sizeof(kJpegBytes) - 1);

} // namespace

// The tests share one server, and Qt Test runs them in the order they are declared.
// demoStoreShowsEveryState() counts the demo store's listings exactly, so it has to stay ahead of
// the tests that add listings to that store. The later tests create the listings they change, so
// they do not disturb each other.
class TestDevserverCatalog : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    // m_token belongs to the demo seller and m_other to a second seller, who plays the stranger in
    // the ownership checks.
    QString m_token;
    QString m_other;
    // The demo seller's user id, which is the first folder of the storage paths in mediaRules().
    QString m_uid;

    // Asks for the caller's variants with the query and status filters null, then picks out one
    // listing here. The server's order is kept, and the tests rely on it when they take index 0
    // for the first variant created. A listing of another store gives an empty array.
    QJsonArray variantsOf(const QString& token, const QString& listingId) {
        QJsonArray mine;
        for (const QJsonValue& v : m_server
                                       .rpc(token, u"seller_variants"_s,
                                            {{u"p_query"_s, QJsonValue()},
                                             {u"p_status"_s, QJsonValue()},
                                             {u"p_only_problems"_s, false}})
                                       .array())
            if (v.toObject().value("listing_id"_L1).toString() == listingId)
                mine.append(v);
        return mine;
    }
    // Fetches the list anew each time, so it shows the state after the last change; a copy taken
    // earlier does not follow. It returns an empty object when the demo store has no such listing.
    QJsonObject productOf(const QString& id) {
        for (const QJsonValue& p : m_server.rpc(m_token, u"studio_products"_s).array())
            if (p.toObject().value("id"_L1).toString() == id)
                return p.toObject();
        return {};
    }
    // A listing with two variants: v1 100,00 (compare-at 150,00, 5 on hand, 3 reserved) and
    // v2 80,00 (2 on hand).
    std::pair<QString, QStringList> twoVariants(const QString& email) {
        // Amounts are in minor units, a hundred to one boliviano: 8000 appears as "Bs. 80" in the
        // refusal text that bulkOutcomes() expects.
        const QString id = m_server.createListing(email, u"Remera de variantes"_s, 10000, 7);
        const HttpReply r = m_server.admin(
            "POST", u"/admin/listings/variants"_s,
            {{u"listing_id"_s, id},
             {u"variants"_s,
              QJsonArray{QJsonObject{{u"attributes"_s, QJsonObject{{u"talle"_s, u"M"_s}}},
                                     {u"price_minor"_s, 10000},
                                     {u"compare_at_minor"_s, 15000},
                                     {u"on_hand"_s, 5},
                                     {u"reserved"_s, 3}},
                         QJsonObject{{u"attributes"_s, QJsonObject{{u"talle"_s, u"L"_s}}},
                                     {u"price_minor"_s, 8000},
                                     {u"on_hand"_s, 2}}}}});
        // The ids are taken in the order the variants were sent, so index 0 is size M at 10000 and
        // index 1 is size L at 8000.
        QStringList ids;
        for (const QJsonValue& v : r.object().value("variant_ids"_L1).toArray())
            ids << v.toString();
        return {id, ids};
    }
    // A change refused on its own comes back as a row of the array, while a refusal of the whole
    // call shows only in the HTTP status. A test that needs the latter passes a pointer for it;
    // null skips it.
    QJsonArray bulk(const QString& token, const QJsonArray& changes, bool allowLarge = false,
                    bool dryRun = false, int* status = nullptr) {
        const HttpReply r = m_server.rpc(token, u"seller_bulk_update"_s,
                                         {{u"p_changes"_s, changes},
                                          {u"p_reason"_s, u"prueba"_s},
                                          {u"p_dry_run"_s, dryRun},
                                          {u"p_allow_large_moves"_s, allowLarge}});
        if (status)
            *status = r.status;
        return r.array();
    }
    // Only stores the file; addMedia() ties it to a listing in a second step. The path follows the
    // bucket name in the address, and the type is what the sender claims, sent as Content-Type.
    HttpReply upload(const QString& token, const QString& path, const QByteArray& bytes,
                     const QByteArray& type) {
        const QUrl url(m_server.dataUrl().toString() +
                       u"/storage/v1/object/listing-media-public/"_s + path);
        return m_server.request("POST", url,
                                {{"apikey", m_server.dataApiKey().toLatin1()},
                                 {"Content-Type", type},
                                 {"Authorization", "Bearer " + token.toLatin1()}},
                                bytes);
    }
    // Names the file by its storage path and sends no bytes, so the upload has to come first. The
    // length in seconds and the poster are null, as this is an image.
    HttpReply addMedia(const QString& token, const QString& listingId, const QString& path,
                       const QString& mime = u"image/jpeg"_s) {
        return m_server.rpc(token, u"seller_add_media"_s,
                            {{u"p_listing_id"_s, listingId},
                             {u"p_storage_path"_s, path},
                             {u"p_kind"_s, u"image"_s},
                             {u"p_alt"_s, QString()},
                             {u"p_duration_seconds"_s, QJsonValue()},
                             {u"p_poster_path"_s, QJsonValue()},
                             {u"p_mime_type"_s, mime}});
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
        m_other = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        m_uid = m_server.userId(m_server.demoEmail());
        QVERIFY(!m_token.isEmpty() && !m_other.isEmpty());
    }

    void demoStoreShowsEveryState() {
        const QJsonArray all = m_server
                                   .rpc(m_token, u"seller_variants"_s,
                                        {{u"p_query"_s, QJsonValue()},
                                         {u"p_status"_s, QJsonValue()},
                                         {u"p_only_problems"_s, false}})
                                   .array();
        // A set, because a listing with several variants appears once per variant in the answer.
        QSet<QString> listings;
        bool reserved = false, compareAt = false, sized = false, coloured = false;
        for (const QJsonValue& value : all) {
            const QJsonObject v = value.toObject();
            listings.insert(v.value("listing_id"_L1).toString());
            // Each flag stays true once a single variant has shown that state; the loop does not
            // ask it of all of them.
            reserved |= v.value("reserved"_L1).toInt() > 0;
            compareAt |= v.value("compare_at_text"_L1).isString();
            sized |= v.value("attributes"_L1).toObject().contains("talle"_L1);
            coloured |= v.value("attributes"_L1).toObject().contains("color"_L1);
            QVERIFY(v.value("price_text"_L1).isString());
        }
        // An exact count, which holds only while no other test has added a listing to the demo
        // store.
        QCOMPARE(listings.size(), 60); // every listing has at least one variant
        QVERIFY(reserved && compareAt && sized && coloured);
        const QJsonArray products = m_server.rpc(m_token, u"studio_products"_s).array();
        bool many = false;
        for (const QJsonValue& p : products)
            many |= p.toObject().value("variant_count"_L1).toInt() >= 6;
        QVERIFY(many);
        // A blocked photo is listed to its seller but not shown in the product's images.
        int blocked = 0;
        for (const QJsonValue& p : products) {
            const QString id = p.toObject().value("id"_L1).toString();
            const QJsonArray media =
                m_server.rpc(m_token, u"seller_listing_media"_s, {{u"p_listing_id"_s, id}}).array();
            // A key that is missing is undefined in Qt's JSON, not null, so an item counts as
            // unblocked only if the server sends blocked_at as an explicit null.
            for (const QJsonValue& m : media)
                if (!m.toObject().value("blocked_at"_L1).isNull()) {
                    ++blocked;
                    QVERIFY(!p.toObject()
                                 .value("images"_L1)
                                 .toArray()
                                 .contains(m.toObject().value("storage_path"_L1)));
                }
        }
        // Exactly one also proves that the check inside the loop has run; with no blocked photo it
        // would be skipped without notice.
        QCOMPARE(blocked, 1);
    }

    // Sends good and bad changes in one call. Each is judged by itself, so the refused rows do not
    // hold back the others, and the variants are read again afterwards to see what was really
    // stored.
    void bulkOutcomes() {
        const auto [id, v] = twoVariants(m_server.demoEmail());
        // An empty text for compare_at_minor clears the old price. The next change, 10000 to
        // 12000, is a rise of 20 percent and passes; the stock of 2 does not, as 3 units are
        // reserved.
        const QJsonArray rows =
            bulk(m_token, {QJsonObject{{u"variant_id"_s, v[0]}, {u"compare_at_minor"_s, u""_s}},
                           QJsonObject{{u"variant_id"_s, v[0]}, {u"price_minor"_s, 12000}},
                           QJsonObject{{u"variant_id"_s, v[0]}, {u"on_hand"_s, 2}},
                           QJsonObject{{u"variant_id"_s, v[1]}, {u"price_minor"_s, 30000}},
                           QJsonObject{{u"variant_id"_s, v[1]}, {u"on_hand"_s, 9}},
                           QJsonObject{{u"variant_id"_s, v[1]}, {u"price_minor"_s, 0}},
                           QJsonObject{{u"variant_id"_s, u"nope"_s}, {u"on_hand"_s, 1}},
                           QJsonObject{{u"variant_id"_s, v[1]}}});
        // One row per change and in the same order, which is why the checks below can go by index.
        QCOMPARE(rows.size(), 8);
        const auto at = [&rows](int i) { return rows[i].toObject(); };
        // The answer has its own field names: compare_at_minor comes back as "compare_at" and
        // on_hand as "stock".
        QCOMPARE(at(0).value("field"_L1).toString(), u"compare_at"_s);
        QCOMPARE(at(0).value("outcome"_L1).toString(), u"applied"_s);
        QCOMPARE(at(1).value("outcome"_L1).toString(), u"applied"_s);
        QCOMPARE(at(2).value("field"_L1).toString(), u"stock"_s);
        QCOMPARE(at(2).value("outcome"_L1).toString(), u"refused"_s);
        QVERIFY(at(2).value("refused_because"_L1).toString().contains("3 unidades reservadas"_L1));
        QCOMPARE(at(3).value("outcome"_L1).toString(), u"refused"_s);
        // 8000 to 30000 is a rise of 275 percent, far over the half that passes without
        // confirmation. The text is shown to the seller, so it is compared word for word.
        QCOMPARE(at(3).value("refused_because"_L1).toString(),
                 u"el precio cambia de Bs. 80 a Bs. 300: más de la mitad hacia arriba"_s);
        QCOMPARE(at(4).value("outcome"_L1).toString(), u"applied"_s);
        QVERIFY(at(5).value("refused_because"_L1).toString().contains("positive"_L1));
        // An id that does not exist gets the same "not yours" as a variant of another store;
        // strangersNeverTouchVariants() checks the other case.
        QVERIFY(at(6).value("refused_because"_L1).toString().contains("not yours"_L1));
        // A change that names a variant but no field to set is refused, not passed over.
        QCOMPARE(at(7).value("outcome"_L1).toString(), u"refused"_s);

        const QJsonArray after = variantsOf(m_token, id);
        QCOMPARE(after[0].toObject().value("price_text"_L1).toString(), u"12000"_s);
        // A cleared compare-at price reads back as null, not as an empty text or 0.
        QVERIFY(after[0].toObject().value("compare_at_text"_L1).isNull());
        // Still 5, as the change to 2 was refused.
        QCOMPARE(after[0].toObject().value("on_hand"_L1).toInt(), 5);
        QCOMPARE(after[1].toObject().value("price_text"_L1).toString(), u"8000"_s);
        QCOMPARE(after[1].toObject().value("on_hand"_L1).toInt(), 9);
        // The listing follows its variants: the cheapest price, the sum of the stock.
        const QJsonObject p = productOf(id);
        // The lower of 12000 and 8000; the stock on the next line is 5 + 9.
        QCOMPARE(p.value("price_minor"_L1).toInt(), 8000);
        QCOMPARE(p.value("stock"_L1).toInt(), 14);
        QCOMPARE(p.value("variant_count"_L1).toInt(), 2);

        // Confirmed, the large move goes through; downwards it is refused the same way.
        QCOMPARE(bulk(m_token, {QJsonObject{{u"variant_id"_s, v[1]}, {u"price_minor"_s, 30000}}},
                      true)[0]
                     .toObject()
                     .value("outcome"_L1)
                     .toString(),
                 u"applied"_s);
        // 30000 to 14000 is a drop of about 53 percent, and this call does not confirm large
        // moves.
        QVERIFY(bulk(m_token, {QJsonObject{{u"variant_id"_s, v[1]}, {u"price_minor"_s, 14000}}})[0]
                    .toObject()
                    .value("refused_because"_L1)
                    .toString()
                    .startsWith("el precio cambia de Bs. 300 a Bs. 140"_L1));
        // Exactly half up is not a large move; a dry run changes nothing.
        const QJsonObject dry =
            bulk(m_token, {QJsonObject{{u"variant_id"_s, v[0]}, {u"price_minor"_s, 18000}}}, false,
                 true)[0]
                .toObject();
        QCOMPARE(dry.value("outcome"_L1).toString(), u"would_apply"_s);
        QCOMPARE(variantsOf(m_token, id)[0].toObject().value("price_text"_L1).toString(),
                 u"12000"_s);
    }

    // The price must stay strictly below the compare-at price, whichever of the two is being
    // changed.
    void compareAtStaysAbovePrice() {
        const auto [id, v] = twoVariants(m_server.demoEmail());
        // The first variant has a compare-at price of 15000, so 14990 passes and 15000, being
        // equal, does not. Neither is a rise of more than half, so the refusal cannot come from
        // the large-move rule. The second variant costs 8000, so a compare-at of 7000 lies below
        // its price.
        const QJsonArray rows =
            bulk(m_token, {QJsonObject{{u"variant_id"_s, v[0]}, {u"price_minor"_s, 14990}},
                           QJsonObject{{u"variant_id"_s, v[0]}, {u"price_minor"_s, 15000}},
                           QJsonObject{{u"variant_id"_s, v[1]}, {u"compare_at_minor"_s, 7000}}});
        QCOMPARE(rows[0].toObject().value("outcome"_L1).toString(), u"applied"_s);
        QCOMPARE(rows[1].toObject().value("outcome"_L1).toString(), u"refused"_s);
        QVERIFY(rows[1]
                    .toObject()
                    .value("refused_because"_L1)
                    .toString()
                    .contains("precio anterior"_L1));
        QCOMPARE(rows[2].toObject().value("outcome"_L1).toString(), u"refused"_s);
    }

    void bulkIsBounded() {
        QJsonArray many;
        // None of these ids exist, which alone would give refused rows. The 400 therefore shows
        // that the call as a whole was turned down for its size.
        for (int i = 0; i < 1001; ++i)
            many.append(QJsonObject{{u"variant_id"_s, u"x"_s}, {u"on_hand"_s, 1}});
        int status = 0;
        bulk(m_token, many, false, false, &status);
        QCOMPARE(status, 400);
    }

    void titleChangeSendsBackToReview() {
        const QString id = m_server.createListing(m_server.demoEmail(), u"Gorro de lana"_s);
        // A listing made through createListing() starts out active, which the rest of the test
        // builds on.
        QCOMPARE(productOf(id).value("status"_L1).toString(), u"active"_s);
        // The description alone keeps it active.
        HttpReply r = m_server.rpc(m_token, u"seller_update_listing"_s,
                                   {{u"p_listing_id"_s, id}, {u"p_description"_s, u"Tejido"_s}});
        QCOMPARE(r.status, 200);
        QCOMPARE(productOf(id).value("status"_L1).toString(), u"active"_s);
        QCOMPARE(productOf(id).value("description"_L1).toString(), u"Tejido"_s);
        r = m_server.rpc(m_token, u"seller_update_listing"_s,
                         {{u"p_listing_id"_s, id}, {u"p_title"_s, u"Gorro de lana de oveja"_s}});
        QCOMPARE(r.status, 200);
        // Read again after the change; p would otherwise hold the listing as it was before.
        QJsonObject p = productOf(id);
        QCOMPARE(p.value("status"_L1).toString(), u"pending_review"_s);
        QCOMPARE(p.value("moderated"_L1).toBool(), false);
        // The marketplace's review approves or rejects it.
        QCOMPARE(m_server
                     .admin("POST", u"/admin/listings/review"_s,
                            {{u"listing_id"_s, id}, {u"decision"_s, u"approve"_s}})
                     .status,
                 200);
        p = productOf(id);
        QCOMPARE(p.value("status"_L1).toString(), u"active"_s);
        QCOMPARE(p.value("moderated"_L1).toBool(), true);
        // The listing has just been approved and is active, so a review can also reject one that
        // is already on sale. The note goes with the rejection.
        QCOMPARE(m_server
                     .admin("POST", u"/admin/listings/review"_s,
                            {{u"listing_id"_s, id},
                             {u"decision"_s, u"reject"_s},
                             {u"note"_s, u"foto borrosa"_s}})
                     .object()
                     .value("status"_L1)
                     .toString(),
                 u"rejected"_s);
        // A decision that is neither approve nor reject is a bad request.
        QCOMPARE(m_server
                     .admin("POST", u"/admin/listings/review"_s,
                            {{u"listing_id"_s, id}, {u"decision"_s, u"maybe"_s}})
                     .status,
                 400);
    }

    void updateRefusals_data() {
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QString>("fragment");
        // Four characters with its spaces, two without them.
        QTest::newRow("short title")
            << QJsonObject{{u"p_title"_s, u" ab "_s}} << u"title needs between"_s;
        // The digits are split by a space and still count as a phone number.
        QTest::newRow("phone in title")
            << QJsonObject{{u"p_title"_s, u"Gorro 7001 2345"_s}} << u"contact details"_s;
        QTest::newRow("mail in description")
            << QJsonObject{{u"p_description"_s, u"escribime a a@b.com"_s}} << u"contact details"_s;
    }
    void updateRefusals() {
        QFETCH(QJsonObject, params);
        QFETCH(QString, fragment);
        // Each row gets a new listing with a valid title, so the refusal comes from the value in
        // the row. params is this run's own copy, so adding the id does not change the table.
        params.insert(u"p_listing_id"_s,
                      m_server.createListing(m_server.demoEmail(), u"Bufanda roja"_s));
        const HttpReply r = m_server.rpc(m_token, u"seller_update_listing"_s, params);
        QCOMPARE(r.status, 400);
        // The message is put in lower case before the search, so the fragments in the table have
        // to be lower case too. On failure the whole reply body is printed.
        QVERIFY2(r.object().value("message"_L1).toString().toLower().contains(fragment),
                 r.body.constData());
    }

    void mediaRules() {
        const QString id = m_server.createListing(m_server.demoEmail(), u"Taza pintada"_s);
        // The path is made of the owner's user id, the listing id and the file name; the checks
        // below change one part at a time.
        const QString path = m_uid + u'/' + id + u"/aa11.jpg"_s;
        QCOMPARE(upload(m_token, path, kJpeg, "image/jpeg").status, 200);
        // The type is read from the bytes: a PNG name on JPEG bytes is refused.
        const HttpReply lying =
            upload(m_token, m_uid + u'/' + id + u"/bb.png"_s, kJpeg, "image/png");
        // Both the name and the Content-Type say PNG here, and the bytes still decide.
        QCOMPARE(lying.status, 415);
        QVERIFY(lying.object().value("message"_L1).toString().contains("mime type"_L1));
        // Attach with the wrong type, then right.
        HttpReply r = addMedia(m_token, id, path, u"image/png"_s);
        QCOMPARE(r.status, 400);
        QVERIFY(r.object().value("message"_L1).toString().contains("invalid_mime"_L1));
        // The refused attempt has left nothing behind: the same file can be attached with the
        // right type.
        r = addMedia(m_token, id, path);
        QCOMPARE(r.status, 200);
        const QString mediaId = r.array().first().toObject().value("media_id"_L1).toString();
        // Attaching the same file again is a conflict, not a second entry.
        QCOMPARE(addMedia(m_token, id, path).status, 409);
        // A file that was never uploaded, or stored for another listing, cannot be attached.
        QCOMPARE(addMedia(m_token, id, m_uid + u'/' + id + u"/ghost.jpg"_s).status, 404);
        const QString otherListing = m_server.createListing(m_server.demoEmail(), u"Taza lisa"_s);
        // The file exists and both listings belong to the same seller, but the path carries the id
        // of the first listing, so the second may not use it.
        QCOMPARE(addMedia(m_token, otherListing, path).status, 403);

        QJsonArray media =
            m_server.rpc(m_token, u"seller_listing_media"_s, {{u"p_listing_id"_s, id}}).array();
        // Still one item after the duplicate, the file that was never uploaded and the wrong
        // listing, so the failed calls have added nothing.
        QCOMPARE(media.size(), 1);
        QCOMPARE(media[0].toObject().value("kind"_L1).toString(), u"image"_s);
        QCOMPARE(productOf(id).value("images"_L1).toArray(), QJsonArray{path});

        // Another seller neither sees, attaches nor removes it.
        HttpReply stranger =
            m_server.rpc(m_other, u"seller_listing_media"_s, {{u"p_listing_id"_s, id}});
        QCOMPARE(stranger.status, 404);
        QVERIFY(stranger.object().value("message"_L1).toString().contains("not yours"_L1));
        stranger = m_server.rpc(m_other, u"seller_remove_media"_s, {{u"p_media_id"_s, mediaId}});
        QCOMPARE(stranger.status, 404);
        QVERIFY(stranger.object().value("message"_L1).toString().contains("not yours"_L1));
        // The stranger gets 404 for the listing, not the 409 that the owner gets for the same
        // path: ownership comes before the check for duplicates.
        QCOMPARE(addMedia(m_other, id, path).status, 404);

        // Removal goes by the media id that the attach call returned, and the answer names the
        // storage path of the file taken off.
        r = m_server.rpc(m_token, u"seller_remove_media"_s, {{u"p_media_id"_s, mediaId}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().first().toObject().value("storage_path"_L1).toString(), path);
        QCOMPARE(m_server.rpc(m_token, u"seller_listing_media"_s, {{u"p_listing_id"_s, id}})
                     .array()
                     .size(),
                 0);
    }

    void strangersNeverTouchVariants() {
        const auto [id, v] = twoVariants(m_server.demoEmail());
        QCOMPARE(variantsOf(m_other, id).size(), 0);
        // A foreign variant does not fail the whole call; it comes back as a refused row like any
        // other bad change.
        const QJsonArray rows =
            bulk(m_other, {QJsonObject{{u"variant_id"_s, v[0]}, {u"on_hand"_s, 99}}});
        QCOMPARE(rows[0].toObject().value("outcome"_L1).toString(), u"refused"_s);
        QVERIFY(rows[0].toObject().value("refused_because"_L1).toString().contains("not yours"_L1));
        // Read with the owner's token, to see that the refused 99 was not stored.
        QCOMPARE(variantsOf(m_token, id)[0].toObject().value("on_hand"_L1).toInt(), 5);
        const HttpReply update = m_server.rpc(m_other, u"seller_update_listing"_s,
                                              {{u"p_listing_id"_s, id}, {u"p_title"_s, u"Mía"_s}});
        QCOMPARE(update.status, 404);
        QVERIFY(update.object().value("message"_L1).toString().contains("not yours"_L1));
    }

    // Works in a store of its own, so the demo store is not flooded. The seller has to exist
    // before the store, and the store before the seeding.
    void seedsABigStore() {
        const QString email = u"grande@zolvo.localhost"_s;
        m_server.createSeller(email, u"clave-larga-1"_s);
        m_server.createStore(email, u"Tienda grande"_s);
        const HttpReply r = m_server.admin("POST", u"/admin/listings/seed"_s,
                                           {{u"email"_s, email}, {u"count"_s, 2000}});
        QCOMPARE(r.status, 201);
        QCOMPARE(r.object().value("created"_L1).toInt(), 2000);
        const QString token = m_server.dataToken(email, u"clave-larga-1"_s);
        const QJsonArray products = m_server.rpc(token, u"studio_products"_s).array();
        // All 2000 come in a single answer, so the product list is not cut into pages.
        QCOMPARE(products.size(), 2000);
        int active = 0;
        for (const QJsonValue& p : products) {
            // The comparison adds 1 for an active listing and 0 for any other.
            active += p.toObject().value("status"_L1).toString() == "active"_L1;
            QCOMPARE(p.toObject().value("images"_L1).toArray().size(), 1);
        }
        // More than 1700 but not all are active, so the seeding must mix in some listings of other
        // statuses.
        QVERIFY(active > 1700 && active < 2000);
        // A count of 0 is refused, not answered with an empty success.
        QCOMPARE(
            m_server
                .admin("POST", u"/admin/listings/seed"_s, {{u"email"_s, email}, {u"count"_s, 0}})
                .status,
            400);
    }
};

// No display is needed, as the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestDevserverCatalog)
#include "tst_devserver_catalog.moc"
