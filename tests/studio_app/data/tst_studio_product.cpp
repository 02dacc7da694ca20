// Product records read from their JSON rows.
#include "data/studio_product.h"
#include "hosted/errors.h"

#include <QJsonArray>
#include <QTest>

using namespace zo;

namespace {

// Checks how StudioProduct and LiveProductStats are read from JSON objects, without a server.
// Several slots take the row from fullRow() and replace or remove just the fields they are about,
// so a failure points at those fields. Three outcomes are kept apart: a missing optional field
// takes a default, a time that cannot be parsed falls back, and a wrong type or a missing product
// id makes the read throw. The fallback currency and the current time are passed in, which keeps
// the results independent of the machine's clock.
const QDateTime kNow = QDateTime(QDate(2025, 3, 1), QTime(10, 0));

// The values differ on purpose, so that two mixed-up fields show: three distinct prices, three
// distinct view counts, and a stock with a fraction to see how it is cut.
QJsonObject fullRow() {
    return {
        {QStringLiteral("id"), QStringLiteral("3f9a1c2e-77aa-4c1b-9d7e-000000000001")},
        {QStringLiteral("slug"), QStringLiteral("remera-azul")},
        {QStringLiteral("title"), QStringLiteral("Remera azul")},
        {QStringLiteral("description"), QStringLiteral("Algodón")},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("moderated"), true},
        {QStringLiteral("category_slug"), QStringLiteral("remeras")},
        {QStringLiteral("category_key"), QStringLiteral("cat.ropa.remeras")},
        {QStringLiteral("parent_category_key"), QStringLiteral("cat.ropa")},
        {QStringLiteral("featured"), true},
        {QStringLiteral("tags"), QJsonArray{QStringLiteral("verano"), QStringLiteral("oferta")}},
        {QStringLiteral("price_minor"), 12550},
        {QStringLiteral("compare_at_minor"), 15000},
        {QStringLiteral("currency"), QStringLiteral("BOB")},
        {QStringLiteral("offer"),
         QJsonObject{{QStringLiteral("price_minor"), 9900},
                     {QStringLiteral("ends_at"), QStringLiteral("2025-03-02T12:00:00Z")}}},
        {QStringLiteral("stock"), 7.9},
        {QStringLiteral("variant_count"), 3},
        {QStringLiteral("images"),
         QJsonArray{QStringLiteral("u1/a.jpg"), QStringLiteral("u1/b.jpg")}},
        {QStringLiteral("live_views"), 120},
        {QStringLiteral("live_views_week"), 40},
        {QStringLiteral("live_views_prev_week"), 30},
        {QStringLiteral("live_sales"), 5},
        {QStringLiteral("created_at"), QStringLiteral("2025-02-01T08:30:00Z")}};
}

} // namespace

class TestStudioProduct : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullRowReadsEveryField() {
        // The fallback currency differs from the row's BOB, so the currency check below proves
        // that the row's own value wins.
        const StudioProduct p = StudioProduct::fromRow(fullRow(), QStringLiteral("ARS"), kNow);
        QCOMPARE(p.id, QStringLiteral("3f9a1c2e-77aa-4c1b-9d7e-000000000001"));
        QCOMPARE(p.title, QStringLiteral("Remera azul"));
        QCOMPARE(p.description, QStringLiteral("Algodón"));
        QVERIFY(p.moderated);
        QVERIFY(p.featured);
        QVERIFY(p.showable());
        QCOMPARE(p.categorySlug, std::optional<QString>(QStringLiteral("remeras")));
        QCOMPARE(p.parentCategoryKey, std::optional<QString>(QStringLiteral("cat.ropa")));
        QCOMPARE(p.tags, QStringList({QStringLiteral("verano"), QStringLiteral("oferta")}));
        // Amounts stay in minor units: 12550 is kept as it is and not divided into 125.50.
        QCOMPARE(p.price->amount().toString(), QStringLiteral("12550"));
        QCOMPARE(p.price->currency(), QStringLiteral("BOB"));
        QCOMPARE(p.compareAt->amount().toString(), QStringLiteral("15000"));
        // The nested offer object is flattened into two fields of the product, its price and its
        // end.
        QCOMPARE(p.offerPrice->amount().toString(), QStringLiteral("9900"));
        QCOMPARE(p.offerEndsAt->toUTC(), QDateTime(QDate(2025, 3, 2), QTime(12, 0), Qt::UTC));
        // 7.9 becomes 7: the fraction is dropped, where rounding would promise an eighth piece.
        QCOMPARE(p.stock, 7);
        QCOMPARE(p.variantCount, 3);
        // The cover is the first entry of the images, so their order in the row matters.
        QCOMPARE(p.cover(), std::optional<QString>(QStringLiteral("u1/a.jpg")));
        QCOMPARE(p.liveViews, 120);
        QCOMPARE(p.liveViewsWeek, 40);
        QCOMPARE(p.liveViewsPrevWeek, 30);
        QCOMPARE(p.liveSales, 5);
        QCOMPARE(p.createdAt.toUTC(), QDateTime(QDate(2025, 2, 1), QTime(8, 30), Qt::UTC));
    }

    void missingFieldsTakeTheirDefaults() {
        // A row with nothing but an id is accepted; wrongTypesFailTheRead() shows that the id
        // itself cannot be left out.
        const QJsonObject row{{QStringLiteral("id"), QStringLiteral("abc")}};
        const StudioProduct p = StudioProduct::fromRow(row, QStringLiteral("BOB"), kNow);
        QVERIFY(p.slug.isEmpty() && p.title.isEmpty() && p.status.isEmpty());
        // A missing price stays unset and does not become zero, so callers must test it before
        // reading an amount.
        QVERIFY(!p.price);
        QVERIFY(!p.compareAt);
        QVERIFY(!p.offerPrice);
        QVERIFY(!p.offerEndsAt);
        QVERIFY(!p.categorySlug);
        QVERIFY(p.tags.isEmpty());
        QVERIFY(p.images.isEmpty());
        QVERIFY(!p.cover());
        QCOMPARE(p.stock, 0);
        // A creation time is filled in even when the row has none: it takes the time passed to
        // fromRow().
        QCOMPARE(p.createdAt, kNow);
        // The empty default status is not "active", so a bare row stays off the showable list.
        QVERIFY(!p.showable());
    }

    void currencyFallsBackToThePlane() {
        QJsonObject row = fullRow();
        row.remove(QStringLiteral("currency"));
        const StudioProduct p = StudioProduct::fromRow(row, QStringLiteral("ARS"), kNow);
        QCOMPARE(p.price->currency(), QStringLiteral("ARS"));
        // The offer carries no currency of its own in this row, so it follows the same fallback as
        // the main price.
        QCOMPARE(p.offerPrice->currency(), QStringLiteral("ARS"));
    }

    void unreadableTimesFallBack() {
        QJsonObject row = fullRow();
        // A string of the right type that is not a date falls back quietly, unlike a value of the
        // wrong type, which fails the whole read.
        row.insert(QStringLiteral("created_at"), QStringLiteral("ayer"));
        row.insert(QStringLiteral("offer"),
                   QJsonObject{{QStringLiteral("price_minor"), 100},
                               {QStringLiteral("ends_at"), QStringLiteral("pronto")}});
        const StudioProduct p = StudioProduct::fromRow(row, QStringLiteral("BOB"), kNow);
        QCOMPARE(p.createdAt, kNow);
        // Only the end of the offer is lost; its price of 100 survives, giving an offer without a
        // known end.
        QVERIFY(!p.offerEndsAt);
        QVERIFY(p.offerPrice);
    }

    // Both conditions must hold. The last two rows keep the moderation flag true, to show that a
    // status other than "active" is enough to block a product.
    void showable_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("moderated");
        QTest::addColumn<bool>("showable");
        QTest::newRow("active, moderated") << QStringLiteral("active") << true << true;
        QTest::newRow("active, not moderated") << QStringLiteral("active") << false << false;
        QTest::newRow("in review") << QStringLiteral("pending_review") << true << false;
        QTest::newRow("paused") << QStringLiteral("paused") << true << false;
    }

    void showable() {
        QFETCH(QString, status);
        QFETCH(bool, moderated);
        // This local hides the slot of the same name; the call in the comparison below is the
        // product's own method.
        QFETCH(bool, showable);
        QJsonObject row = fullRow();
        // insert() replaces the value that fullRow() already set under this key.
        row.insert(QStringLiteral("status"), status);
        row.insert(QStringLiteral("moderated"), moderated);
        QCOMPARE(StudioProduct::fromRow(row, QStringLiteral("BOB"), kNow).showable(), showable);
    }

    // The slug in capitals is preferred, and the id "x" in the first row shows that the id is then
    // ignored. Without a slug, "3f9a1c2e-77aa-4c1b" is cut to its first eight characters and gives
    // "3F9A1C2E".
    void shortId_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slug") << QStringLiteral("remera-azul") << QStringLiteral("x")
                              << QStringLiteral("REMERA-AZUL");
        QTest::newRow("no slug: the id's first 8")
            << QString() << QStringLiteral("3f9a1c2e-77aa-4c1b") << QStringLiteral("3F9A1C2E");
    }

    void shortId() {
        QFETCH(QString, slug);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        // Filled by hand, since only these two fields decide the result.
        StudioProduct p;
        p.slug = slug;
        p.id = id;
        QCOMPARE(p.shortId(), expected);
    }

    void wrongTypesFailTheRead() {
        QJsonObject row = fullRow();
        // A number is not converted to the text "5"; the read throws instead of guessing.
        row.insert(QStringLiteral("title"), 5);
        QVERIFY_THROWS_EXCEPTION(hosted::ReplyError,
                                 StudioProduct::fromRow(row, QStringLiteral("BOB"), kNow));
        // The title is valid here, so the missing id alone causes the error.
        QVERIFY_THROWS_EXCEPTION(
            hosted::ReplyError,
            StudioProduct::fromRow(QJsonObject{{QStringLiteral("title"), QStringLiteral("x")}},
                                   QStringLiteral("BOB"), kNow));
    }

    void liveProductStats() {
        // The pin time and the image path are optional, while the counters are plain numbers.
        const LiveProductStats s = LiveProductStats::fromRow(
            {{QStringLiteral("listing_id"), QStringLiteral("l1")},
             {QStringLiteral("pinned_at"), QStringLiteral("2025-03-01T10:00:00Z")},
             {QStringLiteral("carts"), 4},
             {QStringLiteral("purchases"), 2},
             {QStringLiteral("image_path"), QStringLiteral("u1/a.jpg")}});
        QVERIFY(s.pinnedAt);
        QCOMPARE(s.carts, 4);
        QCOMPARE(s.purchases, 2);
        QCOMPARE(s.imagePath, std::optional<QString>(QStringLiteral("u1/a.jpg")));
        // An empty object is accepted here, even without a listing id, whereas a product row
        // without its id throws.
        const LiveProductStats empty = LiveProductStats::fromRow({});
        QVERIFY(!empty.pinnedAt && !empty.imagePath);
        QCOMPARE(empty.carts, 0);
        QCOMPARE(empty.purchases, 0);
    }
};

QTEST_GUILESS_MAIN(TestStudioProduct)
#include "tst_studio_product.moc"
