// The live orders tab on air, against the local backend and a livekit-server on loopback:
// purchases of simulated buyers appear as rows of the live, with their next action; a
// picture of the tab on air (build/screenshots).
#include "../live/live_page_support.h"

#include "pages/orders/live_orders_tab.h"
#include "pages/orders/order_column_model.h"
#include "pages/orders/orders_feed.h"

#include <QtTest>

using namespace zo;
using namespace zo::test;

// Puts a studio on air once in initTestCase, then drives the orders tab through simulated
// purchases until rows show, and ends the live in cleanupTestCase. The fixture, hub, notifier and
// launcher are shared by these steps, so the test needs the setup to have succeeded.
class TstLiveOrdersTabLive : public QObject {
    Q_OBJECT
    std::unique_ptr<StudioFixture> fx;
    FakeNotifier notifier;
    FakeLauncher launcher;
    // Declared last so that it is destroyed first: it is built from the fixture, the notifier and
    // the launcher above.
    std::unique_ptr<StudioHub> hub;

private Q_SLOTS:
    void initTestCase() {
        ZOLVO_REQUIRE_LIVEKIT();
        QVERIFY(ui::loadFonts().ok());
        fx = std::make_unique<StudioFixture>(StudioFixture::Options{.liveKit = true});
        QVERIFY2(fx->start(), qPrintable(fx->failure));
        hub = startedHub(*fx, notifier, launcher, QStringLiteral("Tienda Luna"), true);
        // The returned text is the reason for not getting on air; empty means success.
        const QString offAir = fx->goOnAir(hub->studio());
        QVERIFY2(offAir.isEmpty(), qPrintable(offAir));
    }

    void cleanupTestCase() {
        // The hub is still null when the setup stopped before creating it.
        if (hub && hub->studio().phase() == StudioPhase::onAir)
            await(hub->studio().end(), std::chrono::seconds(30));
        // The hub goes before the fixture it was started from.
        hub.reset();
        fx.reset();
    }

    void purchasesOnAir() {
        auto w = std::make_unique<QWidget>();
        ui::ThemeScope::attach(w.get(), ui::SC::theme());
        StudioScope::attach(w.get(), *hub);
        auto* fill = new QVBoxLayout(w.get());
        fill->setContentsMargins(0, 0, 0, 0);
        w->resize(420, 760);
        auto* tab = new LiveOrdersTab(w.get());
        fill->addWidget(tab);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Seeing the empty state first shows that the later rows come from purchases made in this
        // test.
        QTRY_COMPARE_WITH_TIMEOUT(tab->state(), QStringLiteral("empty"), 15000);
        // Buyers buy while the live runs.
        for (int round = 0; round < 60 && tab->model()->rowCount() < 3; ++round) {
            // Up to 60 rounds of buying and reloading; the loop ends early at three rows, and the
            // check after it catches a run that never got there.
            fx->server->simulate(40);
            await(tab->feed().load(true));
        }
        QVERIFY(tab->model()->rowCount() >= 3);
        QCOMPARE(tab->state(), QStringLiteral("rows"));
        QVERIFY(tab->headerText().startsWith(QStringLiteral("Pedidos del vivo (")));
        for (const StudioOrder& o : tab->model()->orders())
            QCOMPARE(o.liveSessionId, hub->sessionId());
        // Newest first.
        const QList<StudioOrder>& rows = tab->model()->orders();
        // Neighbours are compared with >=, so orders placed at the same instant may stand in
        // either order.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1].placedAt >= rows[i].placedAt);
        tab->syncNow();
        QTest::qWait(400);
        QVERIFY(w->grab().toImage().save(screenshotDir() +
                                         QStringLiteral("/live-orders-tab-on-air.png")));
    }
};

QTEST_MAIN(TstLiveOrdersTabLive)
#include "tst_live_orders_tab_live.moc"
