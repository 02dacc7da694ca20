// What the live products tab shows, without widgets: items on air and off air, the featured
// item, rows by search with the featured one last, when the catalogue is read again, the
// picker's candidates and the texts that count.
#include "pages/products/live_products_view.h"

#include <QTest>

using namespace zo;
using namespace zo::liveproducts;

namespace {

// The price is the same for every listing, because the tests below tell them apart by id and
// title.
ShowableListing listing(const QString& id, const QString& title) {
    return {id, title, Money(1000, QStringLiteral("BOB"))};
}

// The stock is fixed at 4, a number no catalogue entry here uses, so a 4 in an item shows that it
// came from the live.
LiveProduct live(const QString& id, const QString& title, bool pinned) {
    return {id, title, Money(1000, QStringLiteral("BOB")), 4, pinned};
}

// Reduces items to their ids in order, so one comparison covers both which items are there and how
// they are sorted.
QStringList ids(const QList<Item>& items) {
    QStringList out;
    for (const Item& i : items)
        out << i.id;
    return out;
}

} // namespace

class TstLiveProductsView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemsOffAndOnAir() {
        const QList<ShowableListing> listings{
            listing(QStringLiteral("a"), QStringLiteral("Remera")),
            listing(QStringLiteral("b"), QStringLiteral("Gorra")),
            listing(QStringLiteral("c"), QStringLiteral("Buzo"))};
        Catalogue catalogue;
        StudioProduct known;
        known.id = QStringLiteral("c");
        known.stock = 7;
        catalogue.insert(known.id, known);
        // Off air: the chosen ones in the listings' order, stock only where the catalogue knows.
        const auto off =
            items(false, {}, listings, {QStringLiteral("c"), QStringLiteral("a")}, catalogue);
        // The ids were passed as c, a and come out as a, c, the order of the listings. b was not
        // chosen and is left out.
        QCOMPARE(ids(off), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        // The catalogue holds c alone, so a has an unknown stock, which is kept apart from a stock
        // of zero.
        QVERIFY(!off[0].stock);
        QCOMPARE(off[1].stock, std::optional<qint64>(7));
        // Off air a queued id picks the featured item; without one it is the first item, and with
        // no items there is none.
        QCOMPARE(featured(off, QStringLiteral("c"))->id, QStringLiteral("c"));
        QCOMPARE(featured(off, std::nullopt)->id, QStringLiteral("a"));
        QVERIFY(!featured({}, std::nullopt));
        // On air: the live's products; the pinned one is featured even with a queue.
        const auto on = items(true,
                              {live(QStringLiteral("x"), QStringLiteral("Remera azul"), false),
                               live(QStringLiteral("y"), QStringLiteral("Gorra niño"), true)},
                              listings, {}, catalogue);
        QCOMPARE(ids(on), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        // Neither x nor y is in the listings, the chosen ids or the catalogue, so on air the items
        // and their stock come from the live itself.
        QCOMPARE(on[0].stock, std::optional<qint64>(4));
        // x is queued but y is pinned in the live, and the pin wins.
        QCOMPARE(featured(on, QStringLiteral("x"))->id, QStringLiteral("y"));
        // Rows: the featured last; the search normalised.
        QCOMPARE(ids(visibleRows(on, {}, QStringLiteral("y"))),
                 (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        // With x featured the order x, y turns into y, x; with y featured, as above, y was already
        // last and nothing moves.
        QCOMPARE(ids(visibleRows(on, {}, QStringLiteral("x"))),
                 (QStringList{QStringLiteral("y"), QStringLiteral("x")}));
        // "NIÑO" finds "Gorra niño" in spite of the case. x is the featured one, but "Remera azul"
        // does not match, so being featured does not keep a row in the results.
        QCOMPARE(ids(visibleRows(on, QStringLiteral("NIÑO"), QStringLiteral("x"))),
                 QStringList{QStringLiteral("y")});
    }

    // The clock is passed in, so the limit is tested without waiting. Reading again needs an
    // unknown product among the rows, and no earlier read or one at least 30 seconds old.
    void catalogueAtMostEveryThirtySeconds() {
        const QDateTime now = QDateTime::currentDateTime();
        const QList<Item> rows{{QStringLiteral("a"), QStringLiteral("Remera"), {}, {}, false}};
        Catalogue none;
        QVERIFY(catalogueStale(rows, none, false, std::nullopt, now));
        // With the third argument set no read is due, even though the product is unknown and
        // nothing was read before.
        QVERIFY(!catalogueStale(rows, none, true, std::nullopt, now));
        QVERIFY(!catalogueStale(rows, none, false, now.addSecs(-29), now));
        // The limit is inclusive: 29 seconds after the last read is too early, 30 is enough.
        QVERIFY(catalogueStale(rows, none, false, now.addSecs(-30), now));
        Catalogue all;
        all.insert(QStringLiteral("a"), StudioProduct{});
        // a is in the catalogue now, so there is nothing to look up, although no read time is
        // given at all.
        QVERIFY(!catalogueStale(rows, all, false, std::nullopt, now));
    }

    void candidatesAndTexts() {
        const QList<ShowableListing> listings{
            listing(QStringLiteral("a"), QStringLiteral("Remera")),
            listing(QStringLiteral("b"), QStringLiteral("Gorra"))};
        // An empty search lets everything through, so of the two listings just the one not yet
        // chosen is left.
        QCOMPARE(candidates(listings, {QStringLiteral("a")}, {}).size(), 1);
        QVERIFY(candidates(listings, {QStringLiteral("a"), QStringLiteral("b")}, {}).isEmpty());
        QCOMPARE(candidates(listings, {}, QStringLiteral("rem")).first().id, QStringLiteral("a"));
        // The number picks singular or plural, and the flag picks between a live in progress and
        // the next one. The singular spells out no figure.
        QCOMPARE(addedText(1, true), QStringLiteral("Producto agregado al vivo."));
        QCOMPARE(addedText(1, false), QStringLiteral("Producto listo para tu próximo vivo."));
        QCOMPARE(addedText(2, false), QStringLiteral("2 productos listos para tu próximo vivo."));
        QCOMPARE(addedText(3, true), QStringLiteral("3 productos agregados al vivo."));
        // The low tone begins at 5 units, so 6 is still normal, and 0 has a tone of its own
        // instead of counting as low.
        QCOMPARE(int(stockTone(6)), int(StockTone::normal));
        QCOMPARE(int(stockTone(5)), int(StockTone::low));
        QCOMPARE(int(stockTone(0)), int(StockTone::out));
    }
};

QTEST_GUILESS_MAIN(TstLiveProductsView)
#include "tst_live_products_view.moc"
