// The Pedidos board, its detail and the live orders tab against a real zolvo_devserver: the
// demo seller's orders in every stage, moves by drop and by button, refusals, cancellation,
// the marketplace's payment confirmation on the next poll, purchases in a simulated live,
// the export against a fixture, and two sellers apart. Pictures in build/screenshots.
#include "devserver_session.h"
#include "fake_file_selector.h"
#include "hub_fixture.h"
#include "live_helpers.h"
#include "pages/orders/board_column.h"
#include "pages/orders/live_orders_tab.h"
#include "pages/orders/order_column_model.h"
#include "pages/orders/order_detail.h"
#include "pages/orders/orders_feed.h"
#include "pages/orders/orders_page.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;
using test::await;

namespace {

// One signed-in studio with the board (or the live tab) in a window.
struct Studio {
    // Members are destroyed in reverse order, so the window with its page goes first, then the
    // hub, and only after them the preferences, the API and the session they were built on. Keep
    // that order when adding a member.
    std::unique_ptr<ZolvoSession> session;
    std::unique_ptr<LiveApi> live;
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<StudioPrefs> prefs;
    test::FakeLauncher launcher;
    zolvo::platform::FakeFileSelector files;
    std::unique_ptr<StudioHub> hub;
    std::unique_ptr<QWidget> window;
    // Guarded pointers, because the tickers belong to whoever asked the factory for them; one that
    // has been destroyed reads as null, and poll() skips it.
    QList<QPointer<ManualTicker>> tickers;
    // openStudio sets just one of the two, page or tab, and the other stays null. The window owns
    // both as their Qt parent.
    OrdersPage* page = nullptr;
    LiveOrdersTab* tab = nullptr;

    // One poll of every orders screen.
    void poll() {
        // as_const keeps the range loop from detaching the shared QList.
        for (const auto& t : std::as_const(tickers))
            if (t)
                t->fire();
    }
};

// Signs in, builds the hub over a temporary preferences file and shows the widget. Returns null
// when signing in gives an error or the window is not exposed in time, so callers check the result
// before using it. With tab set, the size argument is ignored and the window is 420 by 720.
std::unique_ptr<Studio> openStudio(const zolvo::testing::DevServer& server, const QString& email,
                                   bool tab = false, QSize size = {1600, 940}) {
    auto s = std::make_unique<Studio>();
    s->session = test::startDevServerSession(server);
    if (await(s->session->signIn(email, server.demoPassword())))
        return {};
    s->live = std::make_unique<LiveApi>(*s->session);
    // The settings opened here and those handed out by openPreferences share this one file, inside
    // a directory that is removed with the Studio.
    const QString path = s->dir.filePath(u"prefs.ini"_s);
    s->settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    s->prefs = std::make_unique<StudioPrefs>(*s->settings);
    StudioServices services;
    services.launcher = &s->launcher;
    services.files = &s->files;
    services.openPreferences = [path](ZolvoSession&) {
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    };
    // The lambda outlives this function, while the unique_ptr is moved out on return. The Studio
    // itself stays at the same heap address, so the raw pointer remains valid as long as the
    // Studio does.
    Studio* raw = s.get();
    // Each job gets a ticker that is fired by hand, but only those of the orders job are
    // remembered. poll() therefore drives the orders screens and nothing else, and no test depends
    // on a real timer.
    services.ticker = [raw](StudioJob job) {
        auto t = std::make_unique<ManualTicker>();
        if (job == StudioJob::orders)
            raw->tickers.append(t.get());
        return t;
    };
    // services is moved from here on, so everything must be set on it before this line.
    s->hub = std::make_unique<StudioHub>(*s->live, *s->prefs, *s->session, u"Demo"_s,
                                         std::move(services));
    await(s->hub->loadSessions());
    s->window = std::make_unique<QWidget>();
    // The theme and the hub are attached to the window before the page or tab is created as its
    // child, so that the child is built inside a window that already carries both.
    ui::ThemeScope::attach(s->window.get(), ui::SC::theme());
    StudioScope::attach(s->window.get(), *s->hub);
    s->window->resize(tab ? QSize(420, 720) : size);
    auto* layout = new QVBoxLayout(s->window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (tab) {
        s->tab = new LiveOrdersTab(s->window.get());
        layout->addWidget(s->tab);
    } else {
        s->page = new OrdersPage(s->window.get());
        layout->addWidget(s->page);
    }
    s->window->show();
    if (!QTest::qWaitForWindowExposed(s->window.get()))
        return {};
    return s;
}

// The ids of a column from top to bottom, in the order the model holds them.
QStringList ids(const OrderColumnModel* model) {
    QStringList out;
    for (const StudioOrder& o : model->orders())
        out.append(o.id);
    return out;
}

// Looks up to 200 times with 20 ms between tries, about 4 seconds in all, and returns null if no
// dialog shows up. Waiting through qWait keeps the event loop running, which a dialog opened
// asynchronously needs. Hidden dialogs are passed over, since one from an earlier step may still
// be a child of the window.
ui::StudioDialog* shownDialog(QWidget* window) {
    ui::StudioDialog* found = nullptr;
    for (int i = 0; i < 200 && !found; ++i) {
        for (auto* d : window->findChildren<ui::StudioDialog*>())
            if (d->isVisible())
                found = d;
        if (!found)
            QTest::qWait(20);
    }
    return found;
}

// Searches only below root, because the same label can stand in two places: "Cancelar pedido" is
// on both the order detail and its confirmation dialog. Returns null when no visible button has
// the label.
ui::SButton* buttonIn(QWidget* root, const QString& label) {
    for (auto* b : root->findChildren<ui::SButton*>())
        if (b->options().label == label && b->isVisible())
            return b;
    return nullptr;
}

// Empty when no toast is showing, so comparing with an expected text fails cleanly instead of
// reading a null pointer.
QString toastText(QWidget* window) {
    ui::Toast* t = ui::currentToast(window);
    return t ? t->message() : QString();
}

// A failed QVERIFY in a helper marks the test as failed but returns only from the helper; the
// calling test goes on with its next line.
void shot(QWidget* w, const QString& name) {
    QVERIFY(w->grab().toImage().save(test::screenshotDir() + u"/"_s + name));
}

} // namespace

class TestOrdersPageDevserver : public QObject {
    Q_OBJECT
private:
    // One server and one demo studio serve all the tests, which run in the order they are
    // declared. A test therefore makes its own orders and finds them by id, and restores any
    // filter, window size or live it has changed.
    std::unique_ptr<zolvo::testing::DevServer> m_server;
    std::unique_ptr<Studio> m_studio;

    // Creates an order through the admin endpoint and returns its id, or an empty string if the
    // reply has none. No email means the demo seller. The extra fields go in last, so one with the
    // key "status" or "email" would replace the value set here.
    QString make(const QString& status, const QJsonObject& extra = {}, const QString& email = {}) {
        QJsonObject body{{u"email"_s, email.isEmpty() ? m_server->demoEmail() : email},
                         {u"status"_s, status}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return m_server->admin("POST", u"/admin/orders"_s, body).object().value("id"_L1).toString();
    }
    BoardColumn* column(OrderStage stage) const { return m_studio->page->column(stage); }
    // rowOf gives a negative number for an id the column does not hold.
    bool inColumn(OrderStage stage, const QString& id) const {
        return column(stage)->model()->rowOf(id) >= 0;
    }
    // A new order on the board after one poll.
    void pollFor(const QString& id, OrderStage stage) {
        // Fires a single poll and then only waits for its answer. An order created after this line
        // would not be sure to be in that answer, so create everything first.
        m_studio->poll();
        QTRY_VERIFY_WITH_TIMEOUT(inColumn(stage, id), 5000);
    }

private Q_SLOTS:
    // If this fails, Qt Test skips the test functions, so they can rely on the fonts, the server
    // and a filled board.
    void initTestCase() {
        QVERIFY(ui::loadFonts().ok());
        m_server = std::make_unique<zolvo::testing::DevServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        m_studio = openStudio(*m_server, m_server->demoEmail());
        QVERIFY(m_studio);
        QTRY_VERIFY_WITH_TIMEOUT(!m_studio->page->feed().loading(), 10000);
        // Not loading may also mean not started yet: wait for the first board (a slow build,
        // such as the sanitizers', gets there later).
        QTRY_VERIFY_WITH_TIMEOUT(column(OrderStage::newOrder)->model()->rowCount() > 0, 30000);
    }

    void boardInEveryStage() {
        for (OrderStage stage : kBoardStages)
            QVERIFY2(column(stage)->model()->rowCount() > 0, qPrintable(columnTitle(stage)));
        // The first new order is selected at first, and its detail stands beside the board.
        QVERIFY(m_studio->page->selectedOrder());
        QCOMPARE(orderStage(*m_studio->page->selectedOrder()), OrderStage::newOrder);
        QTRY_VERIFY(m_studio->page->detail());
        // The page is brought up to date at once, and the wait after it lets layout and painting
        // settle before the picture is taken.
        m_studio->page->syncNow();
        QTest::qWait(300);
        shot(m_studio->window.get(), u"orders-board.png"_s);
        // A narrower window: two rows of figures, the board scrolls sideways.
        m_studio->window->resize(1280, 800);
        QTest::qWait(300);
        shot(m_studio->window.get(), u"orders-board-1280.png"_s);
        // Too low for the board to fill: it keeps 440 and the page scrolls.
        m_studio->window->resize(1280, 560);
        QTest::qWait(300);
        QTRY_COMPARE(column(OrderStage::newOrder)->parentWidget()->parentWidget()->height() > 0,
                     true);
        shot(m_studio->window.get(), u"orders-board-low.png"_s);
        // Back to the starting size, because later tests use the same window.
        m_studio->window->resize(1600, 940);
        QTest::qWait(100);
    }

    void detailOfAFullOrder() {
        const QString id =
            make(u"preparing"_s, {{u"delivery_mode"_s, u"home_delivery"_s}, {u"seed"_s, 5}});
        pollFor(id, OrderStage::preparing);
        m_studio->page->select(id);
        m_studio->page->syncNow();
        // The detail may be missing or still show the previous order for a moment, so the pointer
        // and the id are checked together on each try.
        QTRY_VERIFY(m_studio->page->detail() && m_studio->page->detail()->order().id == id);
        m_studio->page->detail()->setDeliveryOpen(true);
        QVERIFY(!m_studio->page->detail()->addressText().isEmpty());
        QTest::qWait(300);
        shot(m_studio->window.get(), u"orders-detail.png"_s);
    }

    void paidToPreparingToShippedWithTracking() {
        const QString id = make(u"paid"_s, {{u"delivery_mode"_s, u"home_delivery"_s}});
        pollFor(id, OrderStage::paid);
        // Dropped on Enviados: refused, the card stays.
        QVERIFY(!column(OrderStage::shipped)->list()->accepts(id));
        // The list's accepts() is one gate and the page's move() is another. Both are checked,
        // because a move can reach the page without passing through a list.
        QVERIFY(!m_studio->page->move(id, OrderStage::shipped));
        QVERIFY(inColumn(OrderStage::paid, id));
        // Dropped on Preparando: prepares.
        QVERIFY(column(OrderStage::preparing)->list()->accepts(id));
        // Calling dropped() stands in for the end of a mouse drag, so the test covers what the
        // page does with a drop and not the drag itself.
        column(OrderStage::preparing)->list()->dropped(id);
        QTRY_VERIFY_WITH_TIMEOUT(inColumn(OrderStage::preparing, id), 5000);
        QVERIFY(!inColumn(OrderStage::paid, id));
        // Then shipped with tracking, through the dialog a drop on Enviados opens.
        column(OrderStage::shipped)->list()->dropped(id);
        ui::StudioDialog* dialog = shownDialog(m_studio->window.get());
        QVERIFY(dialog);
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        // The fields are addressed by position below, the number first and the link second, so a
        // field added to the dialog has to stop the test here.
        QCOMPARE(fields.size(), 2);
        fields[0]->setText(u"123456789"_s);
        fields[1]->setText(u"http://transportes.bo/123"_s);
        auto* submit = dialog->findChild<ui::SButton*>(u"TrackingSubmit"_s);
        QVERIFY(submit);
        submit->activate();
        QTest::qWait(50);
        QVERIFY(dialog->isVisible()); // not an https link
        // The spaces around the link are deliberate: the stored value compared below has none, so
        // the input must be trimmed both for the https check and for saving.
        fields[1]->setText(u" https://transportes.bo/123 "_s);
        submit->activate();
        QTRY_VERIFY_WITH_TIMEOUT(inColumn(OrderStage::shipped, id), 5000);
        // The order is read again from the column it has arrived in, so the tracking data compared
        // is what the board now holds.
        const StudioOrder o = column(OrderStage::shipped)
                                  ->model()
                                  ->at(column(OrderStage::shipped)->model()->rowOf(id));
        QCOMPARE(o.trackingNumber, std::optional<QString>(u"123456789"_s));
        QCOMPARE(o.trackingUrl, std::optional<QString>(u"https://transportes.bo/123"_s));
        QCOMPARE(toastText(m_studio->window.get()), orderNumber(o) + u" pasó a Enviados"_s);
    }

    void pressingTwiceRunsOnce() {
        const QString id = make(u"paid"_s);
        pollFor(id, OrderStage::paid);
        const StudioOrder o =
            column(OrderStage::paid)->model()->at(column(OrderStage::paid)->model()->rowOf(id));
        // The sequence number of the last call so far marks where this test begins. Earlier tests
        // advance orders through the same endpoint, and without the mark their calls would be
        // counted too. An empty log starts from 0.
        const QJsonArray before = m_server->callLog();
        const qint64 since =
            before.isEmpty() ? 0 : before.last().toObject().value("seq"_L1).toInteger();
        // Both calls run with no event loop between them, so the second comes while the first is
        // still waiting for its reply. The order must already be busy when columnAction returns;
        // otherwise the second press would send its own request.
        m_studio->page->columnAction(o);
        m_studio->page->columnAction(o);
        QVERIFY(m_studio->page->busy(id));
        QTRY_VERIFY_WITH_TIMEOUT(inColumn(OrderStage::preparing, id), 5000);
        // Counted only once the card has arrived, when the request has surely been logged.
        QCOMPARE(test::countCalls(*m_server, u"/rest/v1/rpc/seller_advance_order"_s, since), 1);
    }

    void keyboardOpensAndRunsACard() {
        const QString id = make(u"paid"_s);
        pollFor(id, OrderStage::paid);
        OrderCardList* list = column(OrderStage::paid)->list();
        list->setFocus();
        // Return and Space act on the current index, so the new card has to be made current first;
        // with focus alone the keys would go to another card or to none.
        list->setCurrentIndex(
            list->model()->index(column(OrderStage::paid)->model()->rowOf(id), 0));
        QTest::keyClick(list, Qt::Key_Return);
        // Return only selects the card. The move to Preparando comes from Space, which runs the
        // same step as the column's action.
        QCOMPARE(m_studio->page->selectedId(), std::optional<QString>(id));
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(inColumn(OrderStage::preparing, id), 5000);
    }

    void focusOnAnOrderBeyondThePeriod() {
        // The demo's order delivered 100 days ago: outside the 60 days loaded, inside 180.
        QString old;
        // The id is taken straight from the server with a 180-day period, since the board has not
        // loaded this order and cannot supply it.
        for (const QJsonValue& v :
             m_server->rpc(m_server->demoDataToken(), u"studio_orders"_s, {{u"p_days"_s, 180}})
                 .array()) {
            const QDateTime placed = QDateTime::fromString(
                v.toObject().value("placed_at"_L1).toString(), Qt::ISODateWithMs);
            // The limit of 95 days leaves a margin below 100, so rounding to whole days cannot
            // lose the order, while newer ones stay out.
            if (placed.daysTo(QDateTime::currentDateTimeUtc()) > 95)
                old = v.toObject().value("id"_L1).toString();
        }
        QVERIFY(!old.isEmpty());
        // The order id is passed as the focus. Being in no column, it has to be fetched before the
        // detail can show it.
        m_studio->hub->go(StudioSection::orders, old);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_studio->page->detail() && m_studio->page->detail()->order().id == old, 5000);
        QVERIFY(!m_studio->page->detail()->order().phone);
        // Clears the selection, so that the next tests do not start with an order that is not on
        // the board.
        m_studio->page->select(std::nullopt);
    }

    void movesThatAreNotTheSellers() {
        // Both orders exist before the single poll below, so waiting for the pending one is enough
        // to have the shared one on the board too.
        const QString shared = make(u"paid"_s, {{u"shared"_s, true}});
        const QString pending = make(u"pending_payment"_s);
        pollFor(pending, OrderStage::newOrder);
        QVERIFY(inColumn(OrderStage::paid, shared));
        // Every column is tried, the order's own included, so neither card has anywhere to be
        // dropped.
        for (OrderStage stage : kBoardStages) {
            QVERIFY(!column(stage)->list()->accepts(shared));
            QVERIFY(!column(stage)->list()->accepts(pending));
        }
        // Each refusal has its own text, so the seller learns who moves the order: one is shared
        // with another store, the other waits for its payment to be confirmed.
        QVERIFY(!m_studio->page->move(shared, OrderStage::preparing));
        QCOMPARE(toastText(m_studio->window.get()),
                 u"Lo mueve Zolvo (tiene productos de otra tienda)"_s);
        QVERIFY(!m_studio->page->move(pending, OrderStage::paid));
        QCOMPARE(toastText(m_studio->window.get()),
                 u"Pasa a Pagados cuando Zolvo confirma el pago"_s);
        QVERIFY(inColumn(OrderStage::paid, shared));
        QVERIFY(inColumn(OrderStage::newOrder, pending));
    }

    void aDropTheBackendRefusesPutsTheCardBack() {
        const QString id = make(u"paid"_s, {{u"delivery_mode"_s, u"home_delivery"_s}});
        pollFor(id, OrderStage::paid);
        // Zolvo cancels it meanwhile; the board has not heard yet.
        QCOMPARE(m_server
                     ->admin("POST", u"/admin/orders/move"_s,
                             {{u"order_id"_s, id}, {u"to"_s, u"cancelled"_s}})
                     .status,
                 200);
        // The board still holds the order as paid, so its own check lets the drop through, and the
        // refusal can only come from the backend.
        QVERIFY(column(OrderStage::preparing)->list()->accepts(id));
        column(OrderStage::preparing)->list()->dropped(id);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(m_studio->window.get()),
                                  u"Este pedido ya no avanza desde el estudio."_s, 5000);
        // The card is checked only when the order is no longer busy, that is, when the move is
        // over and its place is final.
        QTRY_VERIFY(!m_studio->page->busy(id));
        QVERIFY(inColumn(OrderStage::paid, id));
        QVERIFY(!inColumn(OrderStage::preparing, id));
        m_studio->page->syncNow();
        QTest::qWait(100);
        shot(m_studio->window.get(), u"orders-refused.png"_s);
        // The next poll shows the real state: a closed order is on no column.
        m_studio->poll();
        QTRY_VERIFY_WITH_TIMEOUT(!inColumn(OrderStage::paid, id), 5000);
    }

    void aMoveThatFailsOnTheWayPutsTheCardBack() {
        const QString id = make(u"paid"_s);
        pollFor(id, OrderStage::paid);
        // A count of 1 makes only the next call to this exact path answer 503. That is why the
        // second drop below succeeds with no clean-up of the fault.
        QVERIFY(m_server->injectFault({{u"listener"_s, u"data"_s},
                                       {u"path"_s, u"/rest/v1/rpc/seller_advance_order"_s},
                                       {u"exact"_s, true},
                                       {u"kind"_s, u"status"_s},
                                       {u"status"_s, 503},
                                       {u"count"_s, 1}}) > 0);
        column(OrderStage::preparing)->list()->dropped(id);
        QTRY_VERIFY_WITH_TIMEOUT(!m_studio->page->busy(id), 10000);
        ui::Toast* t = nullptr;
        // The assignment is part of the condition so that the toast is looked up again on each
        // try; a pointer taken once could be null or belong to an older toast.
        QTRY_VERIFY_WITH_TIMEOUT((t = ui::currentToast(m_studio->window.get())) && t->isError(),
                                 5000);
        QVERIFY(inColumn(OrderStage::paid, id));
        // The next try goes through.
        column(OrderStage::preparing)->list()->dropped(id);
        QTRY_VERIFY_WITH_TIMEOUT(inColumn(OrderStage::preparing, id), 5000);
    }

    void aFailedPollKeepsTheBoard() {
        // Taken before the failing poll. It must be above zero, or an emptied board would pass the
        // comparison below.
        const int shown = column(OrderStage::newOrder)->model()->rowCount();
        QVERIFY(shown > 0);
        QVERIFY(m_server->injectFault({{u"listener"_s, u"data"_s},
                                       {u"path"_s, u"/rest/v1/rpc/studio_orders"_s},
                                       {u"exact"_s, true},
                                       {u"kind"_s, u"status"_s},
                                       {u"status"_s, 503},
                                       {u"count"_s, 1}}) > 0);
        m_studio->poll();
        QTRY_VERIFY_WITH_TIMEOUT(m_studio->page->feed().error().has_value(), 5000);
        m_studio->page->syncNow();
        // The feed has an error at this point, yet the column keeps its rows and stays visible:
        // old data is worth more than an empty board.
        QCOMPARE(column(OrderStage::newOrder)->model()->rowCount(), shown);
        QVERIFY(column(OrderStage::newOrder)->isVisibleTo(m_studio->window.get()));
        // The fault is used up, so this poll succeeds and has to clear the error as well.
        m_studio->poll();
        QTRY_VERIFY_WITH_TIMEOUT(!m_studio->page->feed().error().has_value(), 5000);
    }

    void cancelAnUnpaidOrder() {
        const QString id = make(u"pending_payment"_s);
        pollFor(id, OrderStage::newOrder);
        m_studio->page->select(id);
        m_studio->page->syncNow();
        QTRY_VERIFY(m_studio->page->detail() && m_studio->page->detail()->order().id == id);
        ui::SButton* cancel = nullptr;
        QTRY_VERIFY((cancel = buttonIn(m_studio->page->detail(), u"Cancelar pedido"_s)));
        cancel->activate();
        ui::StudioDialog* dialog = shownDialog(m_studio->window.get());
        QVERIFY(dialog);
        auto* reason = dialog->findChild<QPlainTextEdit*>();
        QVERIFY(reason);
        reason->setPlainText(u"Sin stock de esa talla"_s);
        ui::SButton* confirm = nullptr;
        // The same label as the button that opened the dialog, hence the search inside the dialog
        // and not in the whole window.
        QTRY_VERIFY((confirm = buttonIn(dialog, u"Cancelar pedido"_s)));
        confirm->activate();
        QTRY_VERIFY_WITH_TIMEOUT(!inColumn(OrderStage::newOrder, id), 5000);
        QVERIFY(toastText(m_studio->window.get()).endsWith(u" cancelado"_s));
    }

    void confirmedPaymentMovesToPagadosOnTheNextPoll() {
        const QString id = make(u"pending_payment"_s);
        pollFor(id, OrderStage::newOrder);
        QCOMPARE(m_server->admin("POST", u"/admin/orders/confirm-payment"_s, {{u"order_id"_s, id}})
                     .status,
                 200);
        // The server has confirmed the payment, but the board learns of it only by polling, so the
        // card must still be in the first column.
        QVERIFY(inColumn(OrderStage::newOrder, id));
        m_studio->poll();
        QTRY_VERIFY_WITH_TIMEOUT(inColumn(OrderStage::paid, id), 5000);
        QVERIFY(!inColumn(OrderStage::newOrder, id));
    }

    void aPollWithNothingNewChangesNothing() {
        // This first poll takes in whatever the earlier tests left on the server. The spies are
        // created after it, so they see only the second poll, which has nothing new to bring.
        m_studio->poll();
        QTRY_VERIFY(!m_studio->page->feed().inFlight());
        QSignalSpy changed(&m_studio->page->feed(), &OrdersFeed::changed);
        QSignalSpy reset(column(OrderStage::newOrder)->model(), &QAbstractItemModel::modelReset);
        QSignalSpy rows(column(OrderStage::newOrder)->model(), &QAbstractItemModel::dataChanged);
        m_studio->poll();
        QTRY_VERIFY(!m_studio->page->feed().inFlight());
        // Gives late or queued signals time to arrive; without the wait the zero counts could be
        // read too early.
        QTest::qWait(100);
        QCOMPARE(changed.size(), 0);
        // Neither a reset nor a changed row is allowed: a reset in particular would make a view
        // drop its selection and current item on each poll.
        QCOMPARE(reset.size() + rows.size(), 0);
    }

    void purchaseInASimulatedLiveAppearsWithinOnePoll() {
        const QString token = m_server->demoDataToken();
        const QString live = livehelpers::goLive(*m_server, token);
        QVERIFY(!live.isEmpty());
        // The live was started directly on the server, so the hub has to load its sessions again
        // to know about it.
        await(m_studio->hub->loadSessions());
        const auto newIds = [&] { return ids(column(OrderStage::newOrder)->model()); };
        const QStringList before = newIds();
        QString bought;
        // Purchases depend on the simulation, so it advances in steps of 30, at most 40 times, and
        // stops at the first round that brings one.
        for (int round = 0; round < 40 && bought.isEmpty(); ++round) {
            m_server->simulate(30);
            for (const QJsonValue& o :
                 m_server->rpc(token, u"studio_orders"_s, {{u"p_days"_s, 1}}).array())
                if (o.toObject().value("live_session_id"_L1).toString() == live &&
                    !before.contains(o.toObject().value("id"_L1).toString()))
                    bought = o.toObject().value("id"_L1).toString();
        }
        QVERIFY(!bought.isEmpty());
        pollFor(bought, OrderStage::newOrder);

        // The live orders tab of the same studio lists it.
        auto tab = openStudio(*m_server, m_server->demoEmail(), true);
        QVERIFY(tab);
        QTRY_COMPARE_WITH_TIMEOUT(tab->tab->state(), u"rows"_s, 10000);
        QVERIFY(tab->tab->model()->rowOf(bought) >= 0);
        QVERIFY(tab->tab->headerText().startsWith(u"Pedidos del"_s));
        QTest::qWait(300);
        shot(tab->window.get(), u"live-orders-tab.png"_s);
        // "Ver todos" sends the board the live's focus.
        m_studio->hub->go(StudioSection::orders, kOrdersLiveFocus);
        QTRY_VERIFY(m_studio->page->filters().liveOnly);
        QTRY_VERIFY_WITH_TIMEOUT(inColumn(OrderStage::newOrder, bought), 5000);
        for (const StudioOrder& o : m_studio->page->visible())
            QCOMPARE(o.liveSessionId, std::optional<QString>(live));
        // The filter is dropped and the live ended because the studio and the server are shared;
        // either one left on would change what later tests see.
        m_studio->page->setFilters(OrderFilters{});
        QCOMPARE(m_server->rpc(token, u"end_live_session"_s, {{u"p_session_id"_s, live}}).status,
                 200);
    }

    void exportOfTheVisibleOrdersMatchesTheFixture() {
        // A store of its own, so that its numbers and products are always the same.
        const QString email = u"exporta@zolvo.localhost"_s;
        m_server->createSeller(email, m_server->demoPassword());
        m_server->createStore(email, u"Tienda Exporta"_s);
        m_server->createListing(email, u"Poncho de alpaca"_s, 35000);
        m_server->createListing(email, u"Gorro \"andino\""_s, 9950);
        // Times and seeds are fixed so that the file can be compared byte by byte: i = 0, 1, 2
        // gives 09:00, 09:01 and 09:02 with seeds 40, 41 and 42, and only the last order is
        // unpaid.
        for (int i = 0; i < 3; ++i)
            QVERIFY(
                !make(i == 2 ? u"pending_payment"_s : u"preparing"_s,
                      {{u"placed_at"_s, u"2099-03-14T09:0%1:00Z"_s.arg(i)}, {u"seed"_s, 40 + i}},
                      email)
                     .isEmpty());
        auto other = openStudio(*m_server, email);
        QVERIFY(other);
        QTRY_VERIFY_WITH_TIMEOUT(!other->page->feed().loading(), 10000);
        QCOMPARE(other->page->visible().size(), 3);
        // An empty search result exports nothing.
        OrderFilters none;
        none.search = u"nadie se llama así"_s;
        other->page->setFilters(none);
        await(other->page->exportCsv());
        QCOMPARE(toastText(other->window.get()),
                 u"No hay pedidos para exportar con estos filtros"_s);
        QVERIFY(other->files.asked().isEmpty());
        other->page->setFilters(OrderFilters{});
        const QString path = other->dir.filePath(u"pedidos"_s);
        // The answer is queued before the export starts, because the export asks for the file
        // while it is being awaited.
        other->files.answer({path});
        await(other->page->exportCsv());
        QCOMPARE(other->files.asked().size(), 1);
        // Only the 8 characters of "pedidos-" are compared; the rest of the suggested name is left
        // open.
        QCOMPARE(other->files.asked().first().request.suggestedName.left(8), u"pedidos-"_s);
        QCOMPARE(toastText(other->window.get()), u"3 pedidos exportados"_s);
        // The path was given without an extension, so finding the file here also shows that the
        // export adds ".csv".
        QFile written(path + u".csv"_s);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile fixture(QStringLiteral(ZOLVO_ORDERS_FIXTURES "/devserver_export.csv"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray got = written.readAll();
        // peek does not move the read position, so readAll below still gets the whole fixture. On
        // a difference the full output is printed, ready to compare with the fixture. Only 1 MiB
        // is peeked, so a larger fixture would print it every time.
        if (got != fixture.peek(1 << 20))
            qWarning().noquote() << QString::fromUtf8(got);
        QCOMPARE(got, fixture.readAll());
    }

    void twoSellersNeverSeeEachOthersOrders() {
        auto other = openStudio(*m_server, zolvo::testing::DevServer::otherEmail());
        QVERIFY(other);
        QTRY_VERIFY_WITH_TIMEOUT(!other->page->feed().loading(), 10000);
        QSet<QString> mine;
        for (const StudioOrder& o : m_studio->page->feed().orders())
            mine.insert(o.id);
        // With no orders of its own to look for, the loop below would pass without proving
        // anything.
        QVERIFY(!mine.isEmpty());
        for (const StudioOrder& o : other->page->feed().orders())
            QVERIFY(!mine.contains(o.id));
        // A demo order's id given as a focus is looked up and not found.
        other->hub->go(StudioSection::orders, *mine.begin());
        QTRY_COMPARE_WITH_TIMEOUT(toastText(other->window.get()),
                                  u"Ese pedido ya no está en tus últimos 180 días"_s, 5000);
        // The failed lookup must also leave nothing selected, not just show the message.
        QCOMPARE(other->page->selectedId(), std::nullopt);
    }

    void emptyBoard() {
        const QString email = u"vacia@zolvo.localhost"_s;
        m_server->createSeller(email, m_server->demoPassword());
        m_server->createStore(email, u"Tienda Vacía"_s);
        auto empty = openStudio(*m_server, email);
        QVERIFY(empty);
        QTRY_VERIFY_WITH_TIMEOUT(!empty->page->feed().loading(), 10000);
        QCOMPARE(empty->page->column(OrderStage::newOrder)->emptyText(),
                 u"Cuando alguien te compre, el pedido aparece acá."_s);
        QCOMPARE(empty->page->detail(), nullptr);
        QTest::qWait(200);
        shot(empty->window.get(), u"orders-empty.png"_s);
        // Without a live, the tab never asks.
        auto tab = openStudio(*m_server, email, true);
        QVERIFY(tab);
        // Gives the tab time to start its feed if it were going to, so the checks below do not
        // pass merely by being early.
        QTest::qWait(100);
        QCOMPARE(tab->tab->state(), u"none"_s);
        QVERIFY(!tab->tab->feed().started());
    }

    void cleanupTestCase() {
        // The studio goes first, so its session is closed while the server is still running.
        m_studio.reset();
        m_server.reset();
    }
};

QTEST_MAIN(TestOrdersPageDevserver)
#include "tst_orders_page_devserver.moc"
