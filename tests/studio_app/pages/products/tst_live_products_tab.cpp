// The live page's products tab before going live, on fake planes: the chosen products with
// the catalogue's stock, "Mostrar" queueing a product ("En cola") and pressing it again
// clearing the queue, removing the queued product clearing it too, the featured card, the
// empty tab, the picker adding two products; and a picture (build/screenshots/products).
#include "hub_fixture.h"

#include "pages/products/live_products_tab.h"
#include "pages/products/pick_products.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QDialog>
#include <QJsonArray>
#include <QListView>
#include <QTest>

using namespace zo;
using namespace zo::test;

namespace {

// Builds one row as the listings route answers it, in the shape the studio reads the seller's own
// listings from. The price is in minor units, so 34900 stands for 349,00 BOB. There is no stock
// here: that comes from the rows built by product().
QJsonObject listing(const QString& id, const QString& title, int price) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("moderation_passed_at"), QStringLiteral("2026-01-01T10:00:00Z")},
            {QStringLiteral("price_minor"), price},
            {QStringLiteral("currency"), QStringLiteral("BOB")}};
}

// Builds one row of the studio_products answer. It carries the stock that listing() lacks, and it
// shares the id with a listing, which is how the two are joined in the tab.
QJsonObject product(const QString& id, const QString& title, int stock) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), QStringLiteral("Suela de goma, muy livianas.")},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("moderated"), true},
            {QStringLiteral("stock"), stock}};
}

} // namespace

// Each test gets a fixture, a hub and three listings from init(), chooses products or leaves the
// choice empty, and then calls open() to build the tab. The choice has to come before open() where
// a test wants to see it in the first sync.
class TstLiveProductsTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void queuedPinCycle();
    void emptyTab();
    void pickerAddsTwo();

private:
    void open();

    std::unique_ptr<HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    std::unique_ptr<QWidget> m_host;
    LiveProductsTab* m_tab = nullptr;
};

// Sets the fake answers first and builds the hub after them, so that its requests find their
// routes. The listings are awaited here because the tests choose products by id straight away.
void TstLiveProductsTab::init() {
    m_fx = std::make_unique<HubFixture>();
    QVERIFY(m_fx->start());
    auto& data = m_fx->planes.data;
    data.route("GET", QStringLiteral("/rest/v1/seller_listings"), [](const FakeRequest&) {
        return FakeResponse::json(
            200, QJsonArray{listing(QStringLiteral("l1"), QStringLiteral("Zapatillas Aire"), 34900),
                            listing(QStringLiteral("l2"), QStringLiteral("Remera Azul"), 12550),
                            listing(QStringLiteral("l3"), QStringLiteral("Gorra"), 4500)});
    });
    // Answers with l1 and l2 whatever ids were asked for. The third listing, l3, therefore has no
    // catalogue row, and open() can wait for exactly two entries even when nothing is chosen.
    data.route("POST", QStringLiteral("/rest/v1/rpc/studio_products"), [](const FakeRequest&) {
        return FakeResponse::json(
            200, QJsonArray{product(QStringLiteral("l1"), QStringLiteral("Zapatillas Aire"), 3),
                            product(QStringLiteral("l2"), QStringLiteral("Remera Azul"), 12)});
    });
    data.route("POST", QStringLiteral("/rest/v1/rpc/my_live_hold"),
               [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{}); });
    data.route("POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"),
               [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{}); });
    m_hub = m_fx->makeHub();
    await(m_hub->studio().loadListings());
    QCOMPARE(m_hub->studio().listings().size(), 3);
}

// Tears down in the reverse order of building: the host's widgets use the hub, and the hub was
// made from the fixture. The tab is a child of the host and is deleted with it, so the plain
// pointer is reset to keep it from dangling.
void TstLiveProductsTab::cleanup() {
    m_host.reset();
    m_hub.reset();
    m_fx.reset();
    m_tab = nullptr;
}

// Puts the tab in a host of its own and returns when the catalogue has arrived. The tab is given
// nothing but its parent, so the theme and the hub reach it through the scopes on the host, which
// must be attached before the tab is built.
void TstLiveProductsTab::open() {
    m_host = std::make_unique<QWidget>();
    ui::ThemeScope::attach(m_host.get(), ui::SC::theme());
    StudioScope::attach(m_host.get(), *m_hub);
    m_host->resize(460, 900);
    auto* fill = new QVBoxLayout(m_host.get());
    m_tab = new LiveProductsTab(m_host.get());
    fill->addWidget(m_tab);
    m_host->show();
    QTRY_VERIFY(m_tab->catalogue().size() == 2);
    // Brings the rows in line with the catalogue that has just arrived, so that callers can
    // compare labels and stock at once instead of polling for them.
    m_tab->syncNow();
}

void TstLiveProductsTab::queuedPinCycle() {
    StudioController& s = m_hub->studio();
    // A result that holds a value would be the failure here, so the negation means that the
    // product was accepted.
    QVERIFY(!await(s.setInLive(QStringLiteral("l1"), true)));
    QVERIFY(!await(s.setInLive(QStringLiteral("l2"), true)));
    open();
    QCOMPARE(m_tab->shownItems().size(), 2);
    // The 3 can only come from the catalogue row of l1, since the listing carries no stock.
    QCOMPARE(m_tab->shownItems()[0].stock, std::optional<qint64>(3));
    // With nothing queued the first chosen product is the featured one, and l1 comes before l2 in
    // the listings.
    QCOMPARE(m_tab->featuredId(), std::optional<QString>(QStringLiteral("l1")));
    QCOMPARE(m_tab->stateLabel(QStringLiteral("l2")), QStringLiteral("Mostrar"));
    // Before the live, "Mostrar" queues it and it becomes the featured one.
    await(m_tab->pressState(QStringLiteral("l2")));
    QCOMPARE(s.queuedPin(), std::optional<QString>(QStringLiteral("l2")));
    // The controller already holds the queued id, but the labels belong to the tab, so it is
    // synced before they are read.
    m_tab->syncNow();
    QCOMPARE(m_tab->stateLabel(QStringLiteral("l2")), QStringLiteral("En cola"));
    QCOMPARE(m_tab->featuredId(), std::optional<QString>(QStringLiteral("l2")));
    QCOMPARE(ui::currentToast(m_tab)->message(),
             QStringLiteral("«Remera Azul» se muestra apenas salgas en vivo."));
    const QString dir = screenshotDir() + QStringLiteral("/products");
    QDir().mkpath(dir);
    // Gives the event loop a moment to lay out and paint the new state before the picture is
    // taken.
    QTest::qWait(50);
    QVERIFY(m_host->grab().toImage().save(dir + QStringLiteral("/live-products-tab-off-air.png")));
    // Pressing "En cola" clears the queue.
    await(m_tab->pressState(QStringLiteral("l2")));
    QVERIFY(!s.queuedPin());
    // Removing the queued product clears it as well.
    await(m_tab->pressState(QStringLiteral("l1")));
    // l1 has to be in the queue first; otherwise the empty queue after removeItem() would prove
    // nothing.
    QCOMPARE(s.queuedPin(), std::optional<QString>(QStringLiteral("l1")));
    await(m_tab->removeItem(QStringLiteral("l1")));
    QVERIFY(!s.queuedPin());
    QVERIFY(!s.isChosen(QStringLiteral("l1")));
    m_tab->syncNow();
    QCOMPARE(m_tab->shownItems().size(), 1);
    // Everything known to the catalogue: no new load.
    QCOMPARE(m_tab->catalogueLoads(), 1);
    // "Ver en Productos" opens the section on that product.
    m_tab->openInProducts(QStringLiteral("l2"));
    QCOMPARE(m_hub->section(), StudioSection::products);
    // The section alone does not say which product to show. Its id travels separately as the hub's
    // focus, and is taken from there as a QString.
    QCOMPARE(m_hub->takeFocus<QString>(), std::optional<QString>(QStringLiteral("l2")));
}

// The three listings are loaded but none is chosen, so this is the empty state of a seller who has
// products, not of an empty shop.
void TstLiveProductsTab::emptyTab() {
    open();
    QVERIFY(m_tab->shownItems().isEmpty());
    auto* note = m_tab->findChild<ui::EmptyNote*>(QStringLiteral("noLiveProducts"));
    QVERIFY(note);
    const auto texts = note->findChildren<ui::SText*>();
    // Searches all the texts in the note, so the check does not depend on which of its labels
    // holds the title.
    QVERIFY(std::any_of(texts.begin(), texts.end(), [](ui::SText* t) {
        return t->text() == QStringLiteral("Todavía no elegiste productos");
    }));
}

void TstLiveProductsTab::pickerAddsTwo() {
    open();
    // The task is kept and not awaited: it goes on while the dialog is open, and waiting for it
    // here would block the steps below that operate that dialog.
    auto adding = m_tab->addProducts();
    QDialog* dialog = nullptr;
    // The assignment sits inside the macro so that each poll searches again; the dialog may not
    // exist yet at the first try.
    QTRY_VERIFY((dialog = m_host->window()->findChild<QDialog*>()) != nullptr);
    PickProducts* picker = nullptr;
    QTRY_VERIFY((picker = dialog->findChild<PickProducts*>()) != nullptr);
    QCOMPARE(picker->model()->rowCount(), 3);
    // Of the three titles, "gor" is found in "Gorra" alone. Clearing the search afterwards brings
    // back all the rows, so that row 0 below is again the first of the full list.
    picker->search(QStringLiteral("gor"));
    QCOMPARE(picker->model()->rowCount(), 1);
    picker->search({});
    // Tapping a row chooses it; tapping again takes it back.
    const QRect first = picker->list()->visualRect(picker->model()->index(0));
    // The clicks go to the viewport because visualRect() answers in viewport coordinates.
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, first.center());
    QVERIFY(picker->model()->chosen().isEmpty());
    // Two clicks cancelled each other, so this third one leaves the first row chosen. Toggling l3,
    // which is another row, makes two; toggling the same row would have gone back to none.
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, first.center());
    picker->toggle(QStringLiteral("l3"));
    QCOMPARE(picker->model()->chosen().size(), 2);
    const QString dir = screenshotDir() + QStringLiteral("/products");
    QTest::qWait(50);
    QVERIFY(dialog->grab().toImage().save(dir + QStringLiteral("/live-products-picker.png")));
    auto* confirm = dialog->findChild<ui::SButton*>(QStringLiteral("pickConfirm"));
    QCOMPARE(confirm->options().label, QStringLiteral("Agregar 2"));
    confirm->activate();
    // The choice is applied after the button returns, through the pending task, so both the chosen
    // ids and the toast are polled for.
    QTRY_VERIFY(m_hub->studio().chosenIds().size() == 2);
    QTRY_VERIFY(ui::currentToast(m_tab));
    QCOMPARE(ui::currentToast(m_tab)->message(),
             QStringLiteral("2 productos listos para tu próximo vivo."));
}

QTEST_MAIN(TstLiveProductsTab)
#include "tst_live_products_tab.moc"
