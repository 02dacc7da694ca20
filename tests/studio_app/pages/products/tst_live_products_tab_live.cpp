// The live page's products tab on air, against the local backend and a livekit-server on
// loopback: the live's products, showing one puts it on screen with its time and figures,
// "Ocultar" takes it off; and a picture on air (build/screenshots/products).
#include "../live/live_page_support.h"

#include "pages/products/live_products_tab.h"

#include <QtTest>

using namespace zo;
using namespace zo::test;

// One live serves the whole class: it is started in initTestCase() and ended in cleanupTestCase(),
// because going on air needs a backend and a media server. A test added here finds the hub on air
// and whatever product an earlier test left on screen.
class TstLiveProductsTabLive : public QObject {
    Q_OBJECT
    std::unique_ptr<StudioFixture> fx;
    FakeNotifier notifier;
    FakeLauncher launcher;
    std::unique_ptr<StudioHub> hub;

private Q_SLOTS:
    void initTestCase() {
        if (!liveKitInstalled()) {
            // In CI a missing server is a failure, since a skip would let the run pass without
            // testing anything; on a developer's machine it is a skip.
            if (::testing::inCi())
                QFAIL("missing test tool: .tools/bin/livekit-server");
            QSKIP("run scripts/setup first; missing .tools/bin/livekit-server");
        }
        QVERIFY(ui::loadFonts().ok());
        fx = std::make_unique<StudioFixture>(StudioFixture::Options{.liveKit = true});
        QVERIFY2(fx->start(), qPrintable(fx->failure));
        hub = startedHub(*fx, notifier, launcher, QStringLiteral("Tienda Luna"), true);
        fx->prepare(hub->studio());
        // The counter is on this frame and its address goes into the rules callback, so the await
        // on the next line has to finish before the method returns.
        int rulesRuns = 0;
        await(hub->studio().goLive(fx->acceptingRules(&rulesRuns)), std::chrono::seconds(60));
        QVERIFY2(hub->studio().phase() == StudioPhase::onAir,
                 qPrintable(hub->studio().error().value_or(QString())));
    }

    void cleanupTestCase() {
        // The hub is still null when the setup skipped or failed early. A live that is on air is
        // ended before the hub goes, and the hub before the fixture it was started on.
        if (hub && hub->studio().phase() == StudioPhase::onAir)
            await(hub->studio().end(), std::chrono::seconds(30));
        hub.reset();
        fx.reset();
    }

    void showAndHideOnAir() {
        auto w = std::make_unique<QWidget>();
        ui::ThemeScope::attach(w.get(), ui::SC::theme());
        StudioScope::attach(w.get(), *hub);
        // Keeps the toast up for 30 seconds, so that the slower waits against a real backend do
        // not outlast it before its text is checked.
        ui::KitScope::attach(w.get(), {.toastDuration = std::chrono::seconds(30)});
        auto* fill = new QVBoxLayout(w.get());
        w->resize(460, 940);
        auto* tab = new LiveProductsTab(w.get());
        fill->addWidget(tab);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(tab->shownItems().size() >= 3, 15000);
        // Takes the second product and not the first, which is the one featured when nothing is
        // pinned; the label "Mostrar" on the next line confirms the starting state.
        const QString id = tab->shownItems()[1].id;
        QCOMPARE(tab->stateLabel(id), QStringLiteral("Mostrar"));
        await(tab->pressState(id));
        // Reads the live's state back from the backend, and only then syncs the tab, so the
        // featured product below reflects what was stored.
        await(hub->studio().refresh());
        tab->syncNow();
        QTRY_COMPARE(tab->featuredId(), std::optional<QString>(id));
        QCOMPARE(tab->stateLabel(id), QStringLiteral("Ocultar"));
        QVERIFY(tab->findChild<ui::SPill*>(QStringLiteral("timeOnScreen")));
        QVERIFY(ui::currentToast(tab)->message().startsWith(QStringLiteral("Mostrando «")));
        QTRY_VERIFY_WITH_TIMEOUT(tab->catalogue().contains(id), 10000);
        QTest::qWait(1200);
        // Takes the toast out of the picture. It may be gone by now, hence the check for null.
        if (ui::Toast* t = ui::currentToast(tab))
            t->hide();
        const QString dir = screenshotDir() + QStringLiteral("/products");
        QDir().mkpath(dir);
        QVERIFY(w->grab().toImage().save(dir + QStringLiteral("/live-products-tab-on-air.png")));
        // Off screen again.
        await(tab->pressState(id));
        await(hub->studio().refresh());
        tab->syncNow();
        // Hiding the product does not settle which one is featured next. If it is still this one
        // its button reads "Mostrar en vivo", otherwise it has the plain "Mostrar" of a row, and
        // both are accepted.
        QCOMPARE(tab->stateLabel(id), tab->featuredId() == id ? QStringLiteral("Mostrar en vivo")
                                                              : QStringLiteral("Mostrar"));
    }
};

QTEST_MAIN(TstLiveProductsTabLive)
#include "tst_live_products_tab_live.moc"
