// The whole road through the En vivo page in the studio shell, against the local backend and
// a real livekit-server on loopback, with the virtual devices: choose a product, write the
// title, press the go-live button (the rules screen comes first on the first live), watch the
// status pill count and the simulated chat in the viewer overlay, pause and come back, end
// the live; then a live cut by the frame check. Pictures of the page in setup, on air, paused
// and cut go to <build>/live-page/.
#include "live_page_support.h"

#include "pages/live/bottom_bar.h"
#include "pages/live/live_column.h"
#include "pages/live/live_desk.h"
#include "pages/live/scenes_panel.h"
#include "pages/live/stage_controls.h"
#include "pages/live/stage_panel.h"
#include "pages/live/stage_view.h"
#include "root/default_pages.h"
#include "screens/live_rules_screen.h"
#include "shell/live_status_pill.h"
#include "shell/studio_shell.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icon_buttons.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QtTest>

using namespace zo;
using namespace zo::test;

class TestLivePageEndToEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<StudioFixture> fx;
    FakeNotifier notifier;
    FakeLauncher launcher;
    std::unique_ptr<StudioHub> hub;
    std::unique_ptr<StudioShell> shell;

    LivePage* page() { return qobject_cast<LivePage*>(shell->page()); }
    StudioController& studio() { return hub->studio(); }
    void shoot(const QString& name) {
        // A toast left from an earlier step would cover the bottom bar.
        if (ui::Toast* t = ui::currentToast(shell.get()))
            t->hide();
        QVERIFY(shell->grab().toImage().save(livePageShots() + QStringLiteral("/") + name +
                                             QStringLiteral(".png")));
    }
    QString toast() {
        ui::Toast* t = ui::currentToast(shell.get());
        return t ? t->message() : QString();
    }
    // An error shown as a toast, or nothing.
    QString error() {
        ui::Toast* t = ui::currentToast(shell.get());
        return t && t->isError() ? t->message() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        ZOLVO_REQUIRE_LIVEKIT();
        QVERIFY(ui::loadFonts().ok());
        fx = std::make_unique<StudioFixture>(StudioFixture::Options{.liveKit = true});
        QVERIFY2(fx->start(), qPrintable(fx->failure));
        hub = startedHub(*fx, notifier, launcher, QStringLiteral("Tienda Luna"), true);
        QVERIFY(studio().cameraTrack());
        shell = std::make_unique<StudioShell>(*hub, defaultStudioPages());
        // Toasts stay until the test has read them.
        ui::KitScope::attach(shell.get(), {.toastDuration = std::chrono::seconds(30)});
        shell->resize(1680, 1000);
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        QVERIFY(page());
    }

    void cleanupTestCase() {
        shell.reset();
        hub.reset();
        fx.reset();
    }

    void aLiveFromStartToEnd() {
        LivePage* p = page();
        LiveBottomBar* bar = p->bottomBar();
        auto* pill = shell->findChild<LiveStatusPill*>();
        QVERIFY(pill);
        QCOMPARE(pill->status().label, QStringLiteral("Preparando"));

        // Choose a product: the bottom bar's pin button and its picker.
        QTest::mouseClick(bar->productButton(), Qt::LeftButton);
        ui::StudioDialog* d = nullptr;
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Fijar producto"))));
        const ShowableListing first = studio().listings().first();
        ui::Control* row = nullptr;
        QTRY_VERIFY((row = visibleControl(d, first.title)));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(studio().isChosen(first.id));

        // Write the title from the checklist.
        QTest::mouseClick(p->column()->checklist()->entries().at(1), Qt::LeftButton);
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Título del vivo"))));
        d->findChild<QLineEdit*>()->setText(QStringLiteral("Zapatillas para la montaña"));
        QTest::mouseClick(buttonIn(d, QStringLiteral("Guardar")), Qt::LeftButton);
        QTRY_COMPARE(studio().title(), QStringLiteral("Zapatillas para la montaña"));
        QTRY_VERIFY(!p->desk().camera().latest().isNull());
        p->syncNow();
        QTRY_VERIFY(!bar->goLiveButton()->options().dimmed ||
                    studio().micStatus() != MicStatus::missing);
        QCOMPARE(bar->goLiveButton()->toolTip(),
                 QStringLiteral("Salir al aire en ") + fx->session->config().siteDomain());
        shoot(QStringLiteral("page-setup"));

        // Go live: the rules screen comes first.
        QTest::mouseClick(bar->goLiveButton(), Qt::LeftButton);
        LiveRulesScreen* rules = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((rules = shell->window()->findChild<LiveRulesScreen*>()), 15000);
        QAccessibleInterface* box =
            ui::findAccessible(rules, QStringLiteral("Leí las reglas y las acepto"));
        QVERIFY(box);
        box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        rules->findChild<ui::SButton*>(QStringLiteral("accept"))->activate();
        QTRY_VERIFY_WITH_TIMEOUT(studio().phase() != StudioPhase::setup || !error().isEmpty(),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(studio().phase() == StudioPhase::onAir || !error().isEmpty(),
                                 60000);
        QVERIFY2(studio().phase() == StudioPhase::onAir, qPrintable(error()));

        // The status pill counts up.
        QTRY_COMPARE(pill->status().label, QStringLiteral("En vivo"));
        const QString started = pill->status().clock.value_or(QString());
        QTRY_VERIFY_WITH_TIMEOUT(pill->status().clock.value_or(QString()) != started, 5000);
        QCOMPARE(bar->goLiveButton()->options().label, QStringLiteral("Terminar vivo"));
        QCOMPARE(bar->goLiveButton()->toolTip(), QStringLiteral("Terminar la transmisión"));
        QTRY_COMPARE(p->column()->checklist()->checklist().headline,
                     QStringLiteral("Transmitiendo"));
        // The title is not asked for on air.
        QTest::mouseClick(p->column()->checklist()->entries().at(1), Qt::LeftButton);
        QTest::qWait(100);
        QVERIFY(!studioDialog(QStringLiteral("Título del vivo")));

        // The simulated chat reaches the viewer overlay.
        QTest::mouseClick(p->stage()->tool(QStringLiteral("Vista del\ncomprador")), Qt::LeftButton);
        QVERIFY(studio().viewerPreview());
        QVERIFY(fx->server->simulate(40) >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(!studio().chat().isEmpty(), 15000);
        p->syncNow();
        StageView* view = p->stage()->preview()->view();
        QVERIFY(view->overlay());
        QTRY_VERIFY(view->overlay()->onAir);
        const QList<overlay::Bubble> bubbles = view->overlay()->bubbles;
        QVERIFY(!bubbles.isEmpty());
        QCOMPARE(bubbles.last().text, studio().chat().first().body);
        QVERIFY(!bubbles.contains(
            overlay::Bubble{QStringLiteral("Ejemplo"), QStringLiteral("¿Tenés talle 40?")}));
        // The orientation cannot change on air.
        QTest::mouseClick(p->stage()->preview()->controlBar()->orientationButton(), Qt::LeftButton);
        QTRY_COMPARE(toast(), QStringLiteral("El formato se elige antes de salir en vivo."));
        QTest::qWait(300);
        shoot(QStringLiteral("page-on-air"));

        // Pause, and back to the camera.
        QTest::mouseClick(p->scenes()->sceneCard(Scene::pause), Qt::LeftButton);
        QTRY_COMPARE(studio().scene(), Scene::pause);
        QTRY_COMPARE(pill->status().label, QStringLiteral("En pausa"));
        QTRY_COMPARE(fx->calls(QStringLiteral("studio_set_scene")) > 0, true);
        p->syncNow();
        QCOMPARE(int(view->content().plan().picture), int(stage::Picture::pause));
        shoot(QStringLiteral("page-paused"));
        QTest::mouseClick(p->scenes()->sceneCard(Scene::camera), Qt::LeftButton);
        QTRY_COMPARE(studio().scene(), Scene::camera);
        QTRY_COMPARE(pill->status().label, QStringLiteral("En vivo"));

        // End the live from the button, after the confirmation.
        QTest::mouseClick(bar->goLiveButton(), Qt::LeftButton);
        QTRY_VERIFY((d = studioDialog(QStringLiteral("¿Terminar el vivo?"))));
        QTest::mouseClick(buttonIn(d, QStringLiteral("Terminar vivo")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(studio().phase() == StudioPhase::setup, 30000);
        QTRY_COMPARE(pill->status().label, QStringLiteral("Preparando"));
        p->syncNow();
        QCOMPARE(bar->goLiveButton()->options().label, QStringLiteral("Salir en vivo"));
    }

    void aLiveCutByTheFrameCheck() {
        LivePage* p = page();
        LiveBottomBar* bar = p->bottomBar();
        QVERIFY(fx->server->setNextFrameVerdicts(
            QJsonArray{QJsonObject{{QStringLiteral("action"), QStringLiteral("ended")},
                                   {QStringLiteral("contact_type"), QStringLiteral("email")}}}));
        // The rules are accepted: the button goes straight on air.
        QTest::mouseClick(bar->goLiveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(studio().phase() == StudioPhase::onAir || !error().isEmpty(),
                                 60000);
        QVERIFY2(studio().phase() == StudioPhase::onAir, qPrintable(error()));
        QVERIFY(!shell->window()->findChild<LiveRulesScreen*>());
        await(studio().checkFrame(), std::chrono::seconds(30));
        QTRY_COMPARE(studio().phase(), StudioPhase::cut);
        p->syncNow();
        CutNoticeView* cut = p->stage()->preview()->cutNotice();
        QVERIFY(cut->isVisible());
        QCOMPARE(cut->explanation(),
                 QStringLiteral("Siguió a la vista un dato de contacto después del aviso. Los "
                                "datos de contacto no se muestran en Zolvo."));
        auto* pill = shell->findChild<LiveStatusPill*>();
        QTRY_COMPARE(pill->status().label, QStringLiteral("Vivo cortado"));
        QCOMPARE(bar->goLiveButton()->options().label, QStringLiteral("Salir en vivo"));
        shoot(QStringLiteral("page-cut"));
        QTest::mouseClick(buttonIn(cut, QStringLiteral("Entendido")), Qt::LeftButton);
        QTRY_COMPARE(studio().phase(), StudioPhase::setup);
        p->syncNow();
        QVERIFY(!cut->isVisible());
    }
};

QTEST_MAIN(TestLivePageEndToEnd)
#include "tst_live_page_e2e.moc"
