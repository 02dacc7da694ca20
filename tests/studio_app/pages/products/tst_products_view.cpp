// What the Productos section shows, without widgets: the visible list (filters, search, sort),
// the figures, the category tabs and names, the grid's columns, the offer end line, and the
// grid model that announces only real changes.
#include "pages/products/product_grid_model.h"
#include "pages/products/products_view.h"

#include <QSignalSpy>
#include <QTest>

using namespace zo;
using namespace zo::products;

namespace {

// Fixed local noon, so ages, weeks and offer ends never depend on the real clock. Noon also leaves
// twelve hours before midnight: three hours later is still the same day, twenty hours later is the
// next one.
const QDateTime kNow(QDate(2026, 5, 10), QTime(12, 0));

// Builds an active, moderated product. A null price and an empty slug leave their fields unset
// rather than zero or empty, which is how the tests get a product with no price or no category.
// ageDays counts back from kNow.
StudioProduct product(const QString& id, const QString& title, std::optional<qint64> price,
                      qint64 stock, const QString& slug = {}, int ageDays = 1) {
    StudioProduct p;
    p.id = id;
    p.title = title;
    p.status = QStringLiteral("active");
    p.moderated = true;
    if (price)
        p.price = Money(*price, QStringLiteral("BOB"));
    p.stock = stock;
    if (!slug.isEmpty())
        p.categorySlug = slug;
    p.createdAt = kNow.addDays(-ageDays);
    return p;
}

// Four products chosen so that the sorts give different orders. From newest to oldest they are a1,
// c3, b2, d4 (1, 2, 3 and 10 days). b2 has no price, no category and zero stock; c3 is paused with
// stock below zero. Each call builds fresh but equal values, which the model test relies on.
QList<StudioProduct> store() {
    auto a = product(QStringLiteral("a1"), QStringLiteral("Remera Azul"), 12000, 5,
                     QStringLiteral("ropa"), 1);
    a.tags = {QStringLiteral("Verano")};
    a.liveViews = 50;
    a.liveSales = 1;
    auto b =
        product(QStringLiteral("b2"), QStringLiteral("árbol de Navidad"), std::nullopt, 0, {}, 3);
    b.liveViews = 500;
    auto c = product(QStringLiteral("c3"), QStringLiteral("Zapatilla"), 900, -2,
                     QStringLiteral("calzado"), 2);
    c.status = QStringLiteral("paused");
    c.liveSales = 9;
    auto d = product(QStringLiteral("d4"), QStringLiteral("Bolso"), 50000, 1,
                     QStringLiteral("ropa"), 10);
    d.slug = QStringLiteral("bolso-cuero");
    return {a, b, c, d};
}

// Keeps the order of the positions, so a comparison checks the sort as well as which products are
// shown.
QStringList ids(const ProductIndex& index, const QVector<int>& positions) {
    QStringList out;
    for (int i : positions)
        out.append(index.at(i).id);
    return out;
}

QStringList sl(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

} // namespace

// Qt Test runs each function that has a _data partner once per row of that table, and the others
// once. No state is kept in the class: every test builds its own index, filters or model.
class TstProductsView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void visible_data();
    void visible();
    void filtersActive();
    void stockRule_data();
    void stockRule();
    void figures_data();
    void figures();
    void tabsAndNames();
    void columns_data();
    void columns();
    void offerEnd();
    void modelAnnouncesOnlyChanges();
};

void TstProductsView::visible_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("category"); // "*": all
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QStringList>("expected");
    const QString all = QStringLiteral("all");
    QTest::newRow("recent") << QString() << int(Sort::recent) << QStringLiteral("*") << all << all
                            << sl({"a1", "c3", "b2", "d4"});
    // Prices are 900, 12000 and 50000. b2 has none and stays last in both directions, so the
    // descending list is not simply the ascending one reversed.
    QTest::newRow("price up, none last") << QString() << int(Sort::priceAsc) << QStringLiteral("*")
                                         << all << all << sl({"c3", "a1", "d4", "b2"});
    QTest::newRow("price down, none last")
        << QString() << int(Sort::priceDesc) << QStringLiteral("*") << all << all
        << sl({"d4", "a1", "c3", "b2"});
    // b2 has 500 views and a1 has 50. c3 and d4 tie on the default, and c3 comes first both by
    // date and by store order, so this row does not tell which of the two breaks ties.
    QTest::newRow("views") << QString() << int(Sort::views) << QStringLiteral("*") << all << all
                           << sl({"b2", "a1", "c3", "d4"});
    QTest::newRow("sales") << QString() << int(Sort::sales) << QStringLiteral("*") << all << all
                           << sl({"c3", "a1", "b2", "d4"});
    // The á of b2 has a code above Z, and so does a plain lowercase a. b2 can only come first if
    // titles are compared with accents and case folded: arbol, bolso, remera, zapatilla.
    QTest::newRow("name by codes") << QString() << int(Sort::name) << QStringLiteral("*") << all
                                   << all << sl({"b2", "d4", "a1", "c3"});
    QTest::newRow("category") << QString() << int(Sort::recent) << QStringLiteral("ropa") << all
                              << all << sl({"a1", "d4"});
    // An empty category is a filter of its own: it asks for products whose slug is unset, here b2,
    // while "*" means no category filter.
    QTest::newRow("without category")
        << QString() << int(Sort::recent) << QStringLiteral("") << all << all << sl({"b2"});
    QTest::newRow("status") << QString() << int(Sort::recent) << QStringLiteral("*")
                            << QStringLiteral("paused") << all << sl({"c3"});
    // Low covers stocks 5 and 1 but not 0 or -2, which belong to the next row.
    QTest::newRow("low stock") << QString() << int(Sort::recent) << QStringLiteral("*") << all
                               << QStringLiteral("low") << sl({"a1", "d4"});
    QTest::newRow("out of stock") << QString() << int(Sort::recent) << QStringLiteral("*") << all
                                  << QStringLiteral("out") << sl({"c3", "b2"});
    // Case and accents are ignored, and a word may be the start of a longer one: navi finds
    // Navidad.
    QTest::newRow("accent-free words") << QStringLiteral("ARBOL navi") << int(Sort::recent)
                                       << QStringLiteral("*") << all << all << sl({"b2"});
    QTest::newRow("tag") << QStringLiteral("verano") << int(Sort::recent) << QStringLiteral("*")
                         << all << all << sl({"a1"});
    QTest::newRow("short id of slug") << QStringLiteral("bolso-CUERO") << int(Sort::recent)
                                      << QStringLiteral("*") << all << all << sl({"d4"});
    QTest::newRow("short id of id") << QStringLiteral("C3") << int(Sort::recent)
                                    << QStringLiteral("*") << all << all << sl({"c3"});
    // The text comes from the category label, not from the title. The index is given no names, so
    // the label for a missing category has to be built in.
    QTest::newRow("category text") << QStringLiteral("sin categoria") << int(Sort::recent)
                                   << QStringLiteral("*") << all << all << sl({"b2"});
    // A search with no letters or digits must filter nothing, instead of matching nothing.
    QTest::newRow("symbols") << QStringLiteral("¡¿?!") << int(Sort::recent) << QStringLiteral("*")
                             << all << all << sl({"a1", "c3", "b2", "d4"});
}

// Asks the same question twice: first on a fresh index, then after prepare(1) has been called
// until it returns false. Preparing search texts in steps may change the cost of an answer but not
// the answer.
void TstProductsView::visible() {
    QFETCH(QString, search);
    QFETCH(int, sort);
    QFETCH(QString, category);
    QFETCH(QString, status);
    QFETCH(QString, stock);
    QFETCH(QStringList, expected);
    ProductIndex index;
    index.setProducts(store(), {});
    Filters f;
    f.search = search.trimmed();
    f.sort = Sort(sort);
    // Only "*" leaves the optional unset. The empty string is assigned, so the "without category"
    // row really filters.
    if (category != QLatin1String("*"))
        f.category = category;
    f.status = status;
    f.stock = stock;
    QCOMPARE(ids(index, index.visible(f)), expected);
    // Prepared search texts answer the same.
    while (index.prepare(1)) {
    }
    QCOMPARE(ids(index, index.visible(f)), expected);
}

void TstProductsView::filtersActive() {
    Filters f;
    QVERIFY(!f.active());
    // Even a null QString fills the optional, so asking for products without a category counts as
    // an active filter.
    f.category = QString();
    QVERIFY(f.active());
    f = {};
    // A sort other than the default is enough to count as active, with no filter set.
    f.sort = Sort::name;
    QVERIFY(f.active());
    f = {};
    f.stock = QStringLiteral("in");
    QVERIFY(f.active());
}

void TstProductsView::stockRule_data() {
    QTest::addColumn<qint64>("stock");
    QTest::addColumn<bool>("in");
    QTest::addColumn<bool>("low");
    QTest::addColumn<bool>("out");
    // 5 is the last low stock and 6 the first that is not. Low lies within in, so both hold for 1
    // to 5; out takes zero and everything below.
    QTest::newRow("5") << qint64(5) << true << true << false;
    QTest::newRow("6") << qint64(6) << true << false << false;
    QTest::newRow("1") << qint64(1) << true << true << false;
    QTest::newRow("0") << qint64(0) << false << false << true;
    QTest::newRow("-3") << qint64(-3) << false << false << true;
}

void TstProductsView::stockRule() {
    QFETCH(qint64, stock);
    QFETCH(bool, in);
    QFETCH(bool, low);
    QFETCH(bool, out);
    QCOMPARE(stockMatches(QStringLiteral("in"), stock), in);
    QCOMPARE(stockMatches(QStringLiteral("low"), stock), low);
    QCOMPARE(stockMatches(QStringLiteral("out"), stock), out);
    QVERIFY(stockMatches(QStringLiteral("all"), stock));
}

void TstProductsView::figures_data() {
    QTest::addColumn<qint64>("week");
    QTest::addColumn<qint64>("previous");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    // With no views last week there is nothing to divide by, so 40 new views still show a dash in
    // the muted tone.
    QTest::newRow("no last week") << qint64(40) << qint64(0) << QStringLiteral("—")
                                  << int(Figure::Tone::muted);
    QTest::newRow("none this week")
        << qint64(0) << qint64(10) << QStringLiteral("-100% esta semana") << int(Figure::Tone::bad);
    QTest::newRow("up") << qint64(15) << qint64(10) << QStringLiteral("+50% esta semana")
                        << int(Figure::Tone::good);
    // (5 - 8) / 8 is -37.5%. The half goes away from zero, giving -38; truncating would give -37.
    QTest::newRow("half rounds away")
        << qint64(5) << qint64(8) << QStringLiteral("-38% esta semana") << int(Figure::Tone::bad);
    // No change counts as good and keeps its plus sign.
    QTest::newRow("same") << qint64(7) << qint64(7) << QStringLiteral("+0% esta semana")
                          << int(Figure::Tone::good);
}

void TstProductsView::figures() {
    QFETCH(qint64, week);
    QFETCH(qint64, previous);
    QFETCH(QString, text);
    QFETCH(int, tone);
    QString shown;
    QCOMPARE(int(viewsChange(week, previous, &shown)), tone);
    QCOMPARE(shown, text);

    // Only a1 gets weekly views, so the totals for the whole store equal this row's numbers and
    // the last caption must match what viewsChange returned.
    auto list = store();
    list[0].offerPrice = Money(100, QStringLiteral("BOB"));
    list[0].liveViewsWeek = week;
    list[0].liveViewsPrevWeek = previous;
    // The namespace is needed: inside this class a bare figures would name the test function.
    const auto all = products::figures(list, kNow);
    QCOMPARE(all[0].value, QStringLiteral("4"));
    // a1, c3 and b2 are 1, 2 and 3 days old; d4, at 10 days, falls outside the week.
    QCOMPARE(all[0].caption, QStringLiteral("+3 esta semana"));
    QCOMPARE(all[1].value, QStringLiteral("2"));
    QCOMPARE(all[1].caption, QStringLiteral("50% del catálogo"));
    // One product in four: a1 is the only one with an offer price.
    QCOMPARE(all[2].caption, QStringLiteral("25% del catálogo"));
    // 50 views of a1 plus 500 of b2.
    QCOMPARE(all[3].value, QStringLiteral("550"));
    QCOMPARE(all[3].caption, text);
}

void TstProductsView::tabsAndNames() {
    CategoryNames names;
    names.labels.insert(QStringLiteral("ropa"), QStringLiteral("Ropa"));
    names.labels.insert(QStringLiteral("calzado"), QStringLiteral("Zapatos"));
    names.parents.insert(QStringLiteral("calzado"), QStringLiteral("Moda"));
    names.parents.insert(QStringLiteral("ropa"), QStringLiteral("Ropa"));
    const auto tabs = categoryTabs(store(), names);
    QStringList texts;
    for (const auto& t : tabs)
        texts.append(t.text());
    // Equal counts by label; the slug stands in where no label is known (empty for none).
    QCOMPARE(texts, sl({"Todos (4)", "Ropa (2)", "Sin categoría (1)", "Zapatos (1)"}));
    // The tab for all has no slug, while the one for no category has an empty slug: the same
    // difference that Filters::category makes.
    QVERIFY(!tabs[0].slug);
    QCOMPARE(tabs[2].slug, std::optional<QString>(QString()));
    const auto list = store();
    QCOMPARE(names.textOf(list[2]), QStringLiteral("Moda Zapatos"));
    // The parent equal to the label is not repeated.
    QCOMPARE(names.textOf(list[0]), QStringLiteral("Ropa"));
    QCOMPARE(names.textOf(list[1]), QStringLiteral("Sin categoría"));
    StudioProduct odd = list[0];
    // A slug without a known label is made readable: the underscore becomes a space and the first
    // letter a capital.
    odd.categorySlug = QStringLiteral("zapatillas_running");
    QCOMPARE(names.textOf(odd), QStringLiteral("Zapatillas running"));
}

void TstProductsView::columns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("narrow") << 200 << 1;
    QTest::newRow("two") << 480 << 2;
    // 727 and 728 pin the exact width at which the third column appears.
    QTest::newRow("just under three") << 727 << 2;
    QTest::newRow("three") << 728 << 3;
    // Three columns fit in 728, so 2400 would hold far more than four; four is the ceiling.
    QTest::newRow("wide") << 2400 << 4;
}

void TstProductsView::columns() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(gridColumns(width), columns);
}

void TstProductsView::offerEnd() {
    QCOMPARE(offerEndLine(kNow.addSecs(3 * 3600), kNow), QStringLiteral("Hasta 15:00"));
    QCOMPARE(offerEndLine(kNow.addDays(2), kNow), QStringLiteral("Hasta 12 may, 12:00"));
    // Twenty hours is less than a day, yet it ends on 11 May. The calendar day decides whether the
    // date is shown, not the time left.
    QCOMPARE(offerEndLine(kNow.addSecs(20 * 3600), kNow), QStringLiteral("Hasta 11 may, 08:00"));
}

void TstProductsView::modelAnnouncesOnlyChanges() {
    ProductIndex index;
    index.setProducts(store(), {});
    ProductGridModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Default filters give a1, c3, b2, d4, so b2 is expected at row 2, counting from zero. Filling
    // the empty model is the one reset allowed until the visible list changes.
    model.apply(index.store(), index.visible({}));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowOf(QStringLiteral("b2")), 2);
    model.apply(index.store(), index.visible({}));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(changes.size(), 0);
    // A new load with the same products announces nothing either.
    ProductIndex again;
    // A different index with equal products: the model has to compare contents, since comparing
    // stores by identity would announce a change here.
    again.setProducts(store(), {});
    model.apply(again.store(), again.visible({}));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(changes.size(), 0);
    // One changed product: that row only.
    auto list = store();
    // A title does not affect the order by date, so the rows stay in place and a dataChanged for
    // d4 is enough.
    list[3].title = QStringLiteral("Bolso nuevo");
    ProductIndex changed;
    changed.setProducts(list, {});
    model.apply(changed.store(), changed.visible({}));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(changes.size(), 1);
    // The first argument of dataChanged is the top left index, which gives the changed row.
    QCOMPARE(changes.first().first().value<QModelIndex>().row(), model.rowOf(QStringLiteral("d4")));
    QCOMPARE(model.product(model.rowOf(QStringLiteral("d4"))).title, QStringLiteral("Bolso nuevo"));
    // Another visible list resets.
    Filters f;
    // Leaves only d4. The rows themselves now differ, so the model resets instead of reporting
    // changed data.
    f.search = QStringLiteral("bolso");
    model.apply(changed.store(), changed.visible(f));
    QCOMPARE(resets.size(), 2);
    QCOMPARE(model.rowCount(), 1);
}

// Runs with a core application only, so nothing tested here may need a widget or a screen.
QTEST_GUILESS_MAIN(TstProductsView)
#include "tst_products_view.moc"
