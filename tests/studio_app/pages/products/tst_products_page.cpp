// The Productos section on fake planes: a store's products in the grid with the first one
// selected, search and filters, the empty store, a failed load, the focus another screen hands
// over, the detail panel's gallery and tags; and pictures of them for people to look at
// (build/screenshots/products).
#include "hub_fixture.h"

#include "catalog/category_book.h"
#include "catalog/product_import.h"
#include "pages/products/product_detail_panel.h"
#include "pages/products/product_import_dialog.h"
#include "pages/products/products_page.h"
#include "platform/files/fake_file_selector.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using namespace zo::test;

namespace {

// Builds one row of the answer the faked studio_products call gives. The defaults describe an
// approved, active product with one variant, and the id doubles as the slug. The creation date is
// always two days before the run, so the rows keep counting as new this week whatever the day.
QJsonObject productRow(const QString& id, const QString& title, int price, int stock,
                       const QString& category, QJsonObject extra = {}) {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("slug"), id},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("description"), QStringLiteral("Buena calidad, envío rápido.")},
                  {QStringLiteral("status"), QStringLiteral("active")},
                  {QStringLiteral("moderated"), true},
                  {QStringLiteral("price_minor"), price},
                  {QStringLiteral("currency"), QStringLiteral("BOB")},
                  {QStringLiteral("stock"), stock},
                  {QStringLiteral("variant_count"), 1},
                  {QStringLiteral("live_views"), 120},
                  {QStringLiteral("live_sales"), 4},
                  {QStringLiteral("created_at"),
                   QDateTime::currentDateTimeUtc().addDays(-2).toString(Qt::ISODate)}};
    // Without a category the key is left out altogether, which is how gorra ends up under "Sin
    // categoría".
    if (!category.isEmpty())
        o.insert(QStringLiteral("category_slug"), category);
    // insert replaces a key that is already there, so the extras win over the defaults: sin-precio
    // passes a price of 0 and then has it replaced by null.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The paths run from photo0 to photo(n-1) and must match the routes in init, which serves seven
// pictures. A larger n would ask for pictures without a route.
QJsonArray images(int n) {
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(
            QString(QStringLiteral("u-ana/p/photo") + QString::number(i) + QStringLiteral(".png")));
    return out;
}

// The tests depend on these numbers and on the order. Index 0 is replaced in
// galleryFoldsThumbnails, index 4 in categoryNamesFromTheSite, and the card at index 3 is read in
// the first test. The stocks of 12, 3, 0, 8 and 2 cover the plain, low and out cases, and the
// image counts of 7, 4, 1 and none cover the gallery's.
QJsonArray defaultProducts() {
    return {
        productRow(QStringLiteral("remera-azul"), QStringLiteral("Remera Azul"), 12550, 12,
                   QStringLiteral("ropa"),
                   {{QStringLiteral("images"), images(7)},
                    {QStringLiteral("tags"), QJsonArray{QStringLiteral("trekking")}},
                    {QStringLiteral("featured"), true},
                    {QStringLiteral("compare_at_minor"), 15000},
                    {QStringLiteral("offer"),
                     QJsonObject{{QStringLiteral("price_minor"), 9900},
                                 {QStringLiteral("ends_at"),
                                  QDateTime::currentDateTimeUtc().addSecs(3 * 3600).toString(
                                      Qt::ISODate)}}}}),
        productRow(QStringLiteral("zapatillas-aire"), QStringLiteral("Zapatillas Aire"), 34900, 3,
                   QStringLiteral("calzado"), {{QStringLiteral("images"), images(4)}}),
        productRow(QStringLiteral("gorra"), QStringLiteral("Gorra Niño"), 4500, 0, QString(),
                   {{QStringLiteral("status"), QStringLiteral("pending_review")},
                    {QStringLiteral("moderated"), false}}),
        productRow(QStringLiteral("mochila"), QStringLiteral("Mochila Trekking 40 L"), 45000, 8,
                   QStringLiteral("ropa"),
                   {{QStringLiteral("images"), images(1)}, {QStringLiteral("variant_count"), 3}}),
        productRow(QStringLiteral("sin-precio"), QStringLiteral("Buzo sin precio"), 0, 2,
                   QStringLiteral("ropa"), {{QStringLiteral("price_minor"), QJsonValue()}}),
    };
}

QByteArray pngOf(const QColor& color) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setBrush(color.lighter(140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(90, 50, 140, 140));
    // The painter has to finish before the image it paints on is read for saving.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes. With no file name to take the format from, save needs
    // "PNG" spelled out.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each test gets a new fixture from init but calls open itself, because the page loads as soon as
// it is built. Whatever a test wants different at first load, such as the products, the status, a
// route or the hub's focus, has to be in place before open.
class TstProductsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsTheStoreWithTheFirstSelected();
    void search_data();
    void search();
    void filtersAndClear();
    void emptyStore();
    void failedLoadShowsTheNotice();
    void focusFromAnotherScreen();
    void galleryFoldsThumbnails();
    void duplicateTagIsRefused();
    void closingThePanelKeepsItClosed();
    void categoryNamesFromTheSite();
    void importStages();
    void cardParts();
    void screenshots();

private:
    void open(int width = 1600);

    std::unique_ptr<HubFixture> m_fx;
    zolvo::platform::FakeFileSelector m_files;
    std::unique_ptr<StudioHub> m_hub;
    std::unique_ptr<QWidget> m_host;
    ProductsPage* m_page = nullptr;
    // The products the fake backend returns. The route reads them at each request, so a change
    // made after open shows up with the next load.
    QJsonArray m_products;
    // Any value but 200 makes the products call fail with this status and an error message.
    int m_status = 200;
};

// Prepares the backend and its routes but builds neither hub nor page, which leaves the test room
// to change things first. screenshots also calls it by hand.
void TstProductsPage::init() {
    m_fx = std::make_unique<HubFixture>();
    QVERIFY(m_fx->start());
    m_fx->files = &m_files;
    m_products = defaultProducts();
    m_status = 200;
    auto& data = m_fx->planes.data;
    // Captures this and not the current values, so a test can turn a failure into a success, or
    // swap a product, between two loads.
    data.route("POST", QStringLiteral("/rest/v1/rpc/studio_products"), [this](const FakeRequest&) {
        if (m_status != 200)
            return FakeResponse::json(m_status, QJsonObject{{QStringLiteral("message"),
                                                             QStringLiteral("database is down")}});
        return FakeResponse::json(200, m_products);
    });
    data.route("POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"),
               [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{}); });
    const QColor colors[] = {QColor(0x3B82F6), QColor(0xEC4899), QColor(0x14B8A6), QColor(0xF59E0B),
                             QColor(0x22C55E), QColor(0xA855F7), QColor(0xEF4444)};
    // Seven pictures, as many as the largest images() call in the default products asks for.
    for (int i = 0; i < 7; ++i) {
        // Each route's lambda keeps its own copy of the bytes, as this variable is gone when the
        // loop moves on.
        const QByteArray png = pngOf(colors[i]);
        data.route("GET",
                   QStringLiteral("/storage/v1/object/public/listing-media-public/u-ana/p/photo") +
                       QString::number(i) + QStringLiteral(".png"),
                   [png](const FakeRequest&) { return FakeResponse::text(200, png); });
    }
}

// The page uses the hub and the hub comes from the fixture, so they go in that order. The page
// belongs to the host and is already deleted when its pointer is cleared. Resetting m_hub also
// makes the next open build a new one.
void TstProductsPage::cleanup() {
    m_host.reset();
    m_hub.reset();
    m_fx.reset();
    m_page = nullptr;
}

void TstProductsPage::open(int width) {
    // A test may have made the hub already to leave something in it, as focusFromAnotherScreen
    // does. Building another here would lose that.
    if (!m_hub)
        m_hub = m_fx->makeHub();
    m_host = std::make_unique<QWidget>();
    // Both scopes are attached before the page is created, since the page receives just its parent
    // and has to find the theme and the hub through it.
    ui::ThemeScope::attach(m_host.get(), ui::SC::theme());
    StudioScope::attach(m_host.get(), *m_hub);
    m_host->resize(width, 940);
    auto* fill = new QVBoxLayout(m_host.get());
    fill->setContentsMargins(0, 0, 0, 0);
    m_page = new ProductsPage(m_host.get());
    fill->addWidget(m_page);
    m_host->show();
    QTRY_VERIFY(!m_page->loading());
    // One turn of the event loop for what the load has queued, then a sync, because most tests
    // read the page right after open without polling.
    QTest::qWait(0);
    m_page->syncNow();
}

void TstProductsPage::showsTheStoreWithTheFirstSelected() {
    open();
    QCOMPARE(m_page->shownState(), QStringLiteral("grid"));
    // Newest first; equal times keep the backend's order.
    QCOMPARE(m_page->visibleIds().size(), 5);
    QCOMPARE(m_page->selectedId(), std::optional<QString>(QStringLiteral("remera-azul")));
    QVERIFY(m_page->detail());
    QCOMPARE(m_page->detail()->product().id, QStringLiteral("remera-azul"));
    const auto figures = m_page->shownFigures();
    QCOMPARE(figures.size(), 4);
    // All five rows were created two days ago, which gives the "+5" in the caption.
    QCOMPARE(figures[0].value, QStringLiteral("5"));
    QCOMPARE(figures[0].caption, QStringLiteral("+5 esta semana"));
    // Four of the five rows are active, gorra being under review, and 4 / 5 is 80%.
    QCOMPARE(figures[1].value, QStringLiteral("4"));
    QCOMPARE(figures[1].caption, QStringLiteral("80% del catálogo"));
    QCOMPARE(figures[2].value, QStringLiteral("1"));
    QCOMPARE(figures[3].caption, QStringLiteral("—"));
    const auto tabs = m_page->shownTabs();
    QCOMPARE(tabs.first().text(), QStringLiteral("Todos (5)"));
    // remera-azul, mochila and sin-precio share the slug "ropa".
    QCOMPARE(tabs[1].text(), QStringLiteral("Ropa (3)"));
    // Looked for anywhere among the tabs, so its position is left open.
    QVERIFY(std::any_of(tabs.begin(), tabs.end(), [](const products::CategoryTab& t) {
        return t.text() == QStringLiteral("Sin categoría (1)");
    }));
    // Four columns beside the panel at this width.
    QCOMPARE(m_page->grid()->columns(), 4);
    // Index 3 is mochila: its 45000 minor units are painted as 450, and with three variants the
    // price is a "desde" one.
    const QStringList painted =
        m_page->grid()->delegate()->paintedTexts(m_page->grid()->model()->product(3), 240);
    QVERIFY(painted.contains(QStringLiteral("desde Bs. 450")));
    QVERIFY(painted.contains(QStringLiteral("Agregar al live")));
}

// Qt Test runs search() once for each row, with init and cleanup around it. The expected ids are
// in the order the grid shows them, so a change of the default sort breaks rows with more than one
// id.
void TstProductsPage::search_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ids");
    // Both words must match, but the order is free and a beginning is enough: "rem" finds
    // "Remera".
    QTest::newRow("words in any order")
        << QStringLiteral("azul rem") << QStringList{QStringLiteral("remera-azul")};
    QTest::newRow("trailing spaces")
        << QStringLiteral("gorra  ") << QStringList{QStringLiteral("gorra")};
    // The title is "Gorra Niño", so the ñ has to match a plain n.
    QTest::newRow("accents") << QStringLiteral("nino") << QStringList{QStringLiteral("gorra")};
    // "sin" alone would also fit "Buzo sin precio". The second word, typed without its accent,
    // leaves just the product that has no category.
    QTest::newRow("no category") << QStringLiteral("sin categoria")
                                 << QStringList{QStringLiteral("gorra")};
    // The id is lower case, so this also checks that case is ignored.
    QTest::newRow("short id") << QStringLiteral("ZAPATILLAS-AIRE")
                              << QStringList{QStringLiteral("zapatillas-aire")};
    // remera-azul matches through its tag, mochila through its title.
    QTest::newRow("tag") << QStringLiteral("trekking")
                         << QStringList{QStringLiteral("remera-azul"), QStringLiteral("mochila")};
    // A query with no letters or digits filters nothing, so the whole store stays visible.
    QTest::newRow("symbols only") << QStringLiteral("!!")
                                  << QStringList{QStringLiteral("remera-azul"),
                                                 QStringLiteral("zapatillas-aire"),
                                                 QStringLiteral("gorra"), QStringLiteral("mochila"),
                                                 QStringLiteral("sin-precio")};
    QTest::newRow("nothing") << QStringLiteral("paraguas") << QStringList{};
}

void TstProductsPage::search() {
    QFETCH(QString, typed);
    QFETCH(QStringList, ids);
    open();
    // The ids are compared straight after this, with no polling, so typing has to filter at once.
    m_page->searchField()->lineEdit()->setText(typed);
    QCOMPARE(m_page->visibleIds(), ids);
    // "noMatch" is for a store that has products but none that fit. emptyStore checks the other
    // case, "empty".
    QCOMPARE(m_page->shownState(),
             ids.isEmpty() ? QStringLiteral("noMatch") : QStringLiteral("grid"));
}

void TstProductsPage::filtersAndClear() {
    open();
    products::Filters f;
    f.sort = products::Sort::priceAsc;
    m_page->setFilters(f);
    // Without a price last.
    QCOMPARE(m_page->visibleIds().last(), QStringLiteral("sin-precio"));
    // A missing price is not sorted as 0, which would have put it ahead of gorra's 4500.
    QCOMPARE(m_page->visibleIds().first(), QStringLiteral("gorra"));
    f.sort = products::Sort::priceDesc;
    m_page->setFilters(f);
    // Turning the order round moves the priced products alone; the one without a price stays at
    // the end.
    QCOMPARE(m_page->visibleIds().last(), QStringLiteral("sin-precio"));
    QCOMPARE(m_page->visibleIds().first(), QStringLiteral("mochila"));
    // f is reused, so the descending price is still in force: zapatillas-aire with 3 in stock and
    // a price comes before sin-precio with 2 and none. A stock of 0 is not low, and 8 is already
    // too many.
    f.stock = QStringLiteral("low");
    m_page->setFilters(f);
    QCOMPARE(m_page->visibleIds(),
             (QStringList{QStringLiteral("zapatillas-aire"), QStringLiteral("sin-precio")}));
    // Stock and status must both fit. gorra has 0 in stock and is under review.
    f.stock = QStringLiteral("out");
    f.status = QStringLiteral("pending_review");
    m_page->setFilters(f);
    QCOMPARE(m_page->visibleIds(), QStringList{QStringLiteral("gorra")});
    auto* clear = m_page->findChild<ui::SButton*>(QStringLiteral("clearFilters"));
    QVERIFY(clear->isEnabled());
    // Resets the page's own filters. The local f still holds the old ones and is emptied
    // separately below.
    clear->activate();
    QVERIFY(!m_page->filters().active());
    QCOMPARE(m_page->visibleIds().size(), 5);
    QVERIFY(!clear->isEnabled());
    // A tab picks one category.
    f = {};
    f.category = QStringLiteral("calzado");
    m_page->setFilters(f);
    QCOMPARE(m_page->visibleIds(), QStringList{QStringLiteral("zapatillas-aire")});
    // Setting the filter in code has to move the tab bar too, so that the marked tab and the grid
    // agree.
    QCOMPARE(m_page->shownTabs()[m_page->tabs()->index()].slug,
             std::optional<QString>(QStringLiteral("calzado")));
}

void TstProductsPage::emptyStore() {
    // Has to come before open, as the first load already reads it.
    m_products = {};
    open();
    QCOMPARE(m_page->shownState(), QStringLiteral("empty"));
    QVERIFY(!m_page->detail());
    // With no products there is no share to work out, so the caption is a dash and not a
    // percentage.
    QCOMPARE(m_page->shownFigures()[1].caption, QStringLiteral("—"));
    QCOMPARE(m_page->shownFigures()[0].caption, QStringLiteral("Ninguno nuevo esta semana"));
}

void TstProductsPage::failedLoadShowsTheNotice() {
    m_status = 500;
    open();
    QCOMPARE(m_page->shownState(), QStringLiteral("error"));
    const auto texts = m_page->findChildren<ui::SText*>();
    // The notice is searched for among all the page's texts, so the test does not depend on where
    // it sits.
    QVERIFY(std::any_of(texts.begin(), texts.end(), [](ui::SText* t) {
        return t->text() == QStringLiteral("No se pudieron leer tus productos");
    }));
    // A retry that succeeds shows the products.
    m_status = 200;
    // The route reads m_status again for this request. The task is kept in a variable while the
    // state is polled.
    auto retry = m_page->load();
    QTRY_COMPARE(m_page->shownState(), QStringLiteral("grid"));
}

void TstProductsPage::focusFromAnotherScreen() {
    m_hub = m_fx->makeHub();
    // Sent before the page exists, so the page has to pick up the waiting focus after its first
    // load instead of selecting remera-azul.
    m_hub->go(StudioSection::products, QStringLiteral("mochila"));
    open();
    QCOMPARE(m_page->selectedId(), std::optional<QString>(QStringLiteral("mochila")));
    // The focus is used once: neither page nor hub may keep it, or a later load could pull the
    // selection back to mochila.
    QVERIFY(!m_page->pendingFocusId());
    QVERIFY(!m_hub->hasFocus());
    QCOMPARE(m_page->detail()->product().id, QStringLiteral("mochila"));
}

void TstProductsPage::galleryFoldsThumbnails() {
    open();
    ProductDetailPanel* panel = m_page->detail();
    // -1 stands for the tile that unfolds the rest: of seven photos, three are shown and four wait
    // behind it.
    QCOMPARE(panel->thumbnails(), (QList<int>{0, 1, 2, -1}));
    auto* more = panel->findChild<ui::Card*>(QStringLiteral("moreThumbnails"));
    QVERIFY(more);
    more->activate();
    QCOMPARE(panel->thumbnails(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    // The last of seven, chosen so that the index no longer exists after the reload below.
    panel->selectPhoto(6);
    QCOMPARE(panel->selectedPhoto(), 6);
    // A reload with fewer photos goes back to the first one.
    m_products[0] = productRow(QStringLiteral("remera-azul"), QStringLiteral("Remera Azul"), 12550,
                               12, QStringLiteral("ropa"), {{QStringLiteral("images"), images(4)}});
    // The same panel pointer is used afterwards, so the panel must take in the new product data
    // and not be rebuilt.
    auto reload = m_page->load(true);
    QTRY_COMPARE(panel->product().images.size(), 4);
    // Index 6 is out of range with four photos, which run from 0 to 3.
    QCOMPARE(panel->selectedPhoto(), 0);
    // Four photos fit without folding, so there is no -1 here.
    QCOMPARE(panel->thumbnails(), (QList<int>{0, 1, 2, 3}));
}

void TstProductsPage::duplicateTagIsRefused() {
    open();
    ProductDetailPanel* panel = m_page->detail();
    // The task ends after the dialog does, so it is held while the test types.
    auto adding = panel->addTag();
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = m_host->window()->findChild<QDialog*>()) != nullptr);
    auto* edit = dialog->findChild<QLineEdit*>();
    QVERIFY(edit);
    QCOMPARE(edit->maxLength(), 24);
    // The product already has "trekking", so the comparison has to ignore case.
    edit->setText(QStringLiteral("Trekking"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(ui::currentToast(m_page));
    QCOMPARE(ui::currentToast(m_page)->message(), QStringLiteral("Esa etiqueta ya está."));
    // The refusal comes before anything is sent, so the tags must not be left marked as busy.
    QVERIFY(!panel->tagsBusy());
}

void TstProductsPage::closingThePanelKeepsItClosed() {
    open();
    auto* close = m_page->detail()->findChild<ui::SquareButton*>(QStringLiteral("closeDetail"));
    close->activate();
    QVERIFY(!m_page->selectedId());
    QVERIFY(m_page->panelClosed());
    // A first load selects the first product by itself. This reload must not, because the seller
    // closed the panel.
    auto reload = m_page->load(true);
    // Gives the reload and whatever it queues time to run, so that a selection made late would
    // still be caught.
    QTest::qWait(100);
    QTRY_VERIFY(!m_page->loading());
    QVERIFY(!m_page->selectedId());
    // Polled, unlike the selection, because the panel may go a moment later.
    QTRY_VERIFY(!m_page->detail());
}

void TstProductsPage::cardParts() {
    bool featuredSent = false;
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_set_featured"),
        [&featuredSent](const FakeRequest& r) {
            // zapatillas-aire starts out not featured, so the opposite value is true. The flag
            // stays false if the request never comes or carries the wrong value.
            featuredSent = r.json().toObject().value(QStringLiteral("p_featured")).toBool();
            return FakeResponse::json(200, QJsonValue());
        });
    open();
    ProductGrid* grid = m_page->grid();
    const int row = grid->model()->rowOf(QStringLiteral("zapatillas-aire"));
    // The clicks go to the viewport, so the rectangle has to be in its coordinates. The first one
    // lands 60 pixels above the middle, away from the card's buttons.
    const QRect card = grid->cardRect(row);
    // The card's body selects it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, card.center() - QPoint(0, 60));
    QCOMPARE(m_page->selectedId(), std::optional<QString>(QStringLiteral("zapatillas-aire")));
    QCOMPARE(m_page->detail()->product().id, QStringLiteral("zapatillas-aire"));
    // Its feature button sends the opposite value.
    const QRectF feature = ProductCardDelegate::partRect(QRectF(card), CardPart::feature, false);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, feature.center().toPoint());
    QTRY_VERIFY(featuredSent);
    QTRY_VERIFY(ui::currentToast(m_page));
    QCOMPARE(ui::currentToast(m_page)->message(),
             QStringLiteral("«Zapatillas Aire» quedó destacado en tu catálogo."));
    // The menu of a product under review cannot open it on the site.
    const int pending = grid->model()->rowOf(QStringLiteral("gorra"));
    const QRectF menu =
        ProductCardDelegate::partRect(QRectF(grid->cardRect(pending)), CardPart::menu, false);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, menu.center().toPoint());
    QMenu* popup = nullptr;
    // The menu is searched for under the page and polled, since it need not be there when the
    // click returns.
    QTRY_VERIFY((popup = m_page->findChild<QMenu*>()) != nullptr);
    const auto actions = popup->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("Ver en zolvo.test"));
    QVERIFY(!actions[0]->isEnabled());
    QVERIFY(actions[1]->isEnabled());
    QCOMPARE(actions[2]->text(), QStringLiteral("Eliminar"));
    // An open popup takes the keyboard, so it has to close before the arrow keys are tried on the
    // grid.
    popup->close();
    // Arrows move the selection through the grid.
    grid->setFocus();
    // Home sets a known starting point, as gorra's or another card may be current after the clicks
    // above.
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(m_page->selectedId(), std::optional<QString>(m_page->visibleIds().first()));
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(m_page->selectedId(), std::optional<QString>(m_page->visibleIds()[1]));
}

// Takes three pictures in one test. Between them cleanup and init are called by hand, so that each
// page starts with a new fixture and hub, at its own width.
void TstProductsPage::screenshots() {
    const QString dir = screenshotDir() + QStringLiteral("/products");
    QDir().mkpath(dir);
    open();
    // Time for the photos to arrive and be painted. The grab takes whatever is on screen at that
    // moment.
    QTest::qWait(400);
    QVERIFY(m_host->grab().toImage().save(dir + QStringLiteral("/products-page.png")));
    QVERIFY(m_page->detail()->grab().toImage().save(dir + QStringLiteral("/detail-panel.png")));
    cleanup();
    init();
    open(1280);
    QTest::qWait(300);
    QVERIFY(m_host->grab().toImage().save(dir + QStringLiteral("/products-page-1280.png")));
    cleanup();
    init();
    // After init, which would otherwise fill the default products in again.
    m_products = {};
    open(1280);
    QTest::qWait(100);
    QVERIFY(m_host->grab().toImage().save(dir + QStringLiteral("/products-empty.png")));
}

void TstProductsPage::categoryNamesFromTheSite() {
    // A dotted key walks this file: "categories.moda.remeras" is the entry "remeras" inside
    // "moda", which reads "Remeras", and "categories.moda.name" gives the parent's name, "Moda".
    m_fx->planes.data.route(
        "GET", QStringLiteral("/i18n/es/categories.json"), [](const FakeRequest&) {
            return FakeResponse::json(
                200,
                QJsonObject{{QStringLiteral("moda"),
                             QJsonObject{{QStringLiteral("name"), QStringLiteral("Moda")},
                                         {QStringLiteral("remeras"), QStringLiteral("Remeras")}}}});
        });
    // The last product listed with a slug gives its keys.
    m_products[4] = productRow(
        QStringLiteral("sin-precio"), QStringLiteral("Buzo sin precio"), 0, 2,
        QStringLiteral("ropa"),
        {{QStringLiteral("price_minor"), QJsonValue()},
         {QStringLiteral("category_key"), QStringLiteral("categories.moda.remeras")},
         {QStringLiteral("parent_category_key"), QStringLiteral("categories.moda.name")}});
    // Names remembered from an earlier test would hide the ones served here.
    CategoryBook::forget();
    open();
    // One row carries the keys, but the names are stored by slug, so all three products under
    // "ropa" get them.
    QTRY_COMPARE(m_page->names().labels.value(QStringLiteral("ropa")), QStringLiteral("Remeras"));
    QCOMPARE(m_page->names().parents.value(QStringLiteral("ropa")), QStringLiteral("Moda"));
    m_page->syncNow();
    const auto tabs = m_page->shownTabs();
    QVERIFY(std::any_of(tabs.begin(), tabs.end(), [](const products::CategoryTab& t) {
        return t.text() == QStringLiteral("Remeras (3)");
    }));
    // The category's full text is searchable.
    m_page->searchField()->lineEdit()->setText(QStringLiteral("moda rem"));
    // "moda" comes from the parent's name and "rem" from the category's own. None of the three
    // titles contains "moda", so the match has to go through the category.
    QCOMPARE(m_page->visibleIds().size(), 3);
}

// Takes an import through its stages: the intro with the template, the preview of a chosen file,
// publishing, and the result. The backend refuses one row on purpose, so the result has both
// published and failed rows.
void TstProductsPage::importStages() {
    auto& data = m_fx->planes.data;
    data.route("GET", QStringLiteral("/rest/v1/categories"), [](const FakeRequest&) {
        return FakeResponse::json(
            200, QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                        {QStringLiteral("slug"), QStringLiteral("deportes")}},
                            QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")},
                                        {QStringLiteral("slug"), QStringLiteral("ropa")}}});
    });
    int published = 0;
    // Any listing that mentions "Pelota" is refused. The others get the ids new-1, new-2 and so on
    // from the counter, which must outlive the requests because it is captured by reference.
    data.route("POST", QStringLiteral("/rest/v1/rpc/publish_listing"),
               [&published](const FakeRequest& r) {
                   if (r.body.contains("Pelota"))
                       return FakeResponse::json(
                           400, QJsonObject{{QStringLiteral("message"),
                                             QStringLiteral("contact details are not allowed")}});
                   ++published;
                   FakeResponse ok = FakeResponse::json(
                       200, QJsonArray{QJsonObject{{QStringLiteral("listing_id"),
                                                    QStringLiteral("new-%1").arg(published)}}});
                   // Slow enough to see the publishing stage.
                   ok.delay = std::chrono::milliseconds(300);
                   return ok;
               });
    // Makes the import read the two categories served above and not ones kept from an earlier
    // test.
    CategoryBook::forget();
    open();
    const QString dir = screenshotDir() + QStringLiteral("/products");
    QDir().mkpath(dir);
    auto importing = showImportProductsDialog(m_page);
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = m_host->window()->findChild<QDialog*>()) != nullptr);
    // The import's state is an object inside the dialog, so the test can follow stages and row
    // counts directly and use the buttons just to drive it.
    auto* flow = dialog->findChild<ProductImport*>();
    QVERIFY(flow);
    // The rows name their categories, so the list has to be there before a file is chosen.
    QTRY_VERIFY(!flow->categoriesLoading());
    QTest::qWait(50);
    QVERIFY(dialog->grab().toImage().save(dir + QStringLiteral("/import-intro.png")));
    // The template, saved where the seller says, with ".csv" added.
    QTemporaryDir saveDir;
    m_files.answer({saveDir.filePath(QStringLiteral("plantilla"))});
    dialog->findChild<ui::SButton*>(QStringLiteral("saveTemplate"))->activate();
    QTRY_VERIFY(QFile::exists(saveDir.filePath(QStringLiteral("plantilla.csv"))));
    {
        QFile saved(saveDir.filePath(QStringLiteral("plantilla.csv")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), importTemplate());
    }
    QCOMPARE(m_files.asked().last().request.suggestedName,
             QStringLiteral("plantilla-productos-zolvo.csv"));
    // The file is awkward on purpose: a byte order mark, semicolons, headers with mixed case and
    // accents, a price with a currency sign, and dots for thousands. The third row has an unknown
    // category, a price of 0 and a stock of -1, so it is the invalid one of the four.
    const QByteArray csv = QStringLiteral("\uFEFFTítulo;descripcion;Categoría;PRECIO;Cantidad\r\n"
                                          "Remera dry fit;Liviana;Ropa;$ 1.225,50;1.200\r\n"
                                          "Pelota;Llamá al 555;deportes;300;4\r\n"
                                          "Ok;;Jardín;0;-1\r\n"
                                          "Zapatillas running;;Deportes;450;10\r\n")
                               .toUtf8();
    // Chosen through the file dialog and read from disk.
    const QString csvPath = saveDir.filePath(QStringLiteral("productos.csv"));
    {
        // The block closes the file, which puts its contents on disk before the import reads them.
        QFile file(csvPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csv);
    }
    m_files.answer({csvPath});
    dialog->findChild<ui::SButton*>(QStringLiteral("chooseCsv"))->activate();
    QTRY_COMPARE(flow->fileName(), std::optional<QString>(QStringLiteral("productos.csv")));
    QTRY_VERIFY(!flow->busy());
    // Compared as text, so that a failure prints the message the import gave.
    QCOMPARE(flow->error().value_or(QString()), QString());
    QCOMPARE(int(flow->stage()), int(ImportStage::preview));
    // "Pelota" still counts as ready, because its refusal comes from the backend and not from the
    // check of the file.
    QCOMPARE(flow->count(RowState::ready), 3);
    QCOMPARE(flow->count(RowState::invalid), 1);
    QTest::qWait(50);
    QVERIFY(dialog->grab().toImage().save(dir + QStringLiteral("/import-preview.png")));
    auto* publish = dialog->findChild<ui::SButton*>(QStringLiteral("publishRows"));
    QCOMPARE(publish->options().label, QStringLiteral("Publicar 3 productos"));
    publish->activate();
    QTRY_COMPARE(int(flow->stage()), int(ImportStage::publishing));
    // One row is through while the others wait on the delayed answers, which is the moment the
    // picture should show.
    QTRY_VERIFY(flow->published() >= 1);
    QVERIFY(dialog->grab().toImage().save(dir + QStringLiteral("/import-publishing.png")));
    QTRY_COMPARE(int(flow->stage()), int(ImportStage::done));
    // The refused row does not stop the one after it: the remera and the zapatillas are published,
    // the pelota fails.
    QCOMPARE(flow->count(RowState::published), 2);
    QCOMPARE(flow->count(RowState::failed), 1);
    QTest::qWait(50);
    QVERIFY(dialog->grab().toImage().save(dir + QStringLiteral("/import-done.png")));
    dialog->findChild<ui::SButton*>(QStringLiteral("importDone"))->activate();
    // The closed dialog may still exist as a hidden child, so either gone or not visible will do.
    QTRY_VERIFY(!m_host->window()->findChild<QDialog*>() ||
                !m_host->window()->findChild<QDialog*>()->isVisible());
}

QTEST_MAIN(TstProductsPage)
#include "tst_products_page.moc"
