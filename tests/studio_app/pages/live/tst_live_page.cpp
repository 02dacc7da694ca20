// The En vivo page on a real studio (the local backend's demo store and the virtual devices,
// no media server): the columns' widths, the checklist and the title, the go-live button
// before everything is ready, the product picker, the scenes and sources panel, the screen
// picker, the mixer and the tools. A picture of the page in setup goes to
// <build>/live-page/page-setup.png.
#include "live_page_support.h"

#include "pages/live/bottom_bar.h"
#include "pages/live/channel_card.h"
#include "pages/live/live_column.h"
#include "pages/live/live_desk.h"
#include "pages/live/live_texts.h"
#include "pages/live/scenes_panel.h"
#include "pages/live/stage_controls.h"
#include "pages/live/stage_panel.h"
#include "pages/live/stage_preview.h"
#include "pages/live/stage_view.h"
#include "prefs/studio_prefs.h"
#include "root/default_pages.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icon_buttons.h"

#include <QBuffer>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>

using namespace zo;
using namespace zo::test;

// Builds a whole studio for each test: a fixture with its backend and devices, a hub started on
// it, and a shown window with a LivePage inside. Tests click and trigger menu actions as a seller
// would, or change the controller directly. They then compare the page's widgets with the
// controller, the saved preferences or the calls the backend received. The page may lag behind the
// controller, so many checks come after syncNow, and those on asynchronous work poll with the QTRY
// macros. The checklist's entries are reached by position, so changing their order breaks several
// tests.
class TestLivePage : public QObject {
    Q_OBJECT
    std::unique_ptr<StudioFixture> fx;
    // Handed by pointer to each hub and kept for the whole run, so both must be declared before
    // the hub in order to outlive it.
    FakeNotifier notifier;
    FakeLauncher launcher;
    std::unique_ptr<StudioHub> hub;
    std::unique_ptr<QWidget> window;
    // The window owns the page and some tests delete it themselves. The QPointer turns null in
    // both cases instead of dangling.
    QPointer<LivePage> page;
    // Carries the tab choice from one page to the next one made with the same setup.
    LivePageSetup setup;

    StudioController& studio() { return hub->studio(); }
    ScenesPanel* scenes() { return page->scenes(); }
    LiveBottomBar* bar() { return page->bottomBar(); }
    // Gives an empty text when no toast is up, so that a test can poll it until the expected
    // message appears.
    QString toast() {
        ui::Toast* t = ui::currentToast(page);
        return t ? t->message() : QString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(ui::loadFonts().ok()); }

    void init() {
        fx = std::make_unique<StudioFixture>(StudioFixture::Options{});
        QVERIFY2(fx->start(), qPrintable(fx->failure));
        hub = startedHub(*fx, notifier, launcher);
        // startedHub only warns when the devices do not open, so this is what stops the test in
        // that case.
        QVERIFY(studio().cameraTrack());
        // A new setup for each test; otherwise the tab chosen in one test would still be chosen in
        // the next.
        setup = {};
        window = std::make_unique<QWidget>();
        ui::ThemeScope::attach(window.get(), ui::SC::theme());
        // Toasts stay until the test has read them.
        ui::KitScope::attach(window.get(), {.toastDuration = std::chrono::seconds(30)});
        // The page gets no hub as an argument. The scopes are attached to its window before it is
        // made, so that it can find them there.
        StudioScope::attach(window.get(), *hub);
        window->resize(1600, 1000);
        page = new LivePage(window.get(), setup);
        // No layout manages the page in this window, so its size is set by hand, here and in the
        // tests that resize it.
        page->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        // Reverse order of making: the page uses the hub, and the hub runs on the fixture's
        // session, preferences and devices.
        window.reset();
        hub.reset();
        fx.reset();
    }

    void columnsFollowThePageWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("scenes");
        QTest::addColumn<int>("column");
        // At 1600 the two sides take 360 + 490 = 850, which leaves at most 750 for the stage
        // between them. At 1300 they take 680 and leave at most 620.
        QTest::newRow("1600") << 1600 << 360 << 490;
        QTest::newRow("1400") << 1400 << 300 << 420;
        // Between 1400 and 1300 only the right column gives way, from 420 to 380; the scenes panel
        // stays at 300.
        QTest::newRow("1300") << 1300 << 300 << 380;
    }
    void columnsFollowThePageWidth() {
        QFETCH(int, width);
        QFETCH(int, scenes);
        QFETCH(int, column);
        page->resize(width, 900);
        // findChild gives back a single match, so this relies on the scenes panel's scroll area
        // being the one found.
        QCOMPARE(page->findChild<QScrollArea*>()->width(), scenes);
        QCOMPARE(page->column()->width(), column);
        QCOMPARE(page->bottomBar()->width(), width);
        // The preview sits in the stage panel, the tools 22 to its right.
        const QRect preview = page->stage()->preview()->geometry();
        const QRectF box = page->stage()->preview()->boxRect().translated(preview.topLeft());
        QVERIFY(page->stage()->rect().contains(preview));
        // The box is upright, 9 wide to 16 high: a width of 360 needs a height of 640. Rounding
        // both sides absorbs fractions of a pixel.
        QCOMPARE(qRound(box.width() * 16 / 9), qRound(box.height()));
    }

    void setupAsTheSellerSeesIt() {
        page->resize(1600, 1000);
        // Waits for a first camera frame, so that the saved picture does not show an empty stage.
        QTRY_VERIFY(!page->desk().camera().latest().isNull());
        studio().setTitle(QStringLiteral("Zapatillas para la montaña"));
        // The ! applies to the count before the comparison, so this waits for at least one call:
        // with 2 calls, !2 is false, and false == 0 holds.
        QTRY_VERIFY(!fx->calls(QStringLiteral("studio_products")) == 0);
        page->syncNow();
        QVERIFY(window->grab().toImage().save(livePageShots() + QStringLiteral("/page-setup.png")));
    }

    void askingTheTitle() {
        ChecklistPanel* checklist = page->column()->checklist();
        // Entry 0 is the camera, 1 the title and 3 the products.
        ChecklistEntry* title = checklist->entries().at(1);
        QCOMPARE(title->item().detail, QStringLiteral("Escribí el título del vivo"));
        QTest::mouseClick(title, Qt::LeftButton);
        ui::StudioDialog* d = nullptr;
        // The macro evaluates its expression again and again, so the assignment inside it looks
        // for the dialog anew on each try and leaves the pointer in d.
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Título del vivo"))));
        // The domain comes from the session's configuration, so the expected text follows
        // whichever backend the fixture started.
        QVERIFY(ui::findAccessible(d, QStringLiteral("Es lo primero que ve la gente en ") +
                                          fx->session->config().siteDomain()));
        auto* edit = d->findChild<QLineEdit*>();
        QCOMPARE(edit->placeholderText(), QStringLiteral("Ej.: Nuevas zapatillas de trekking"));
        QCOMPARE(edit->maxLength(), 80);
        // The stray spaces check that the title is trimmed before it reaches the controller.
        edit->setText(QStringLiteral("  Remeras de verano "));
        QTest::mouseClick(buttonIn(d, QStringLiteral("Guardar")), Qt::LeftButton);
        QTRY_COMPARE(studio().title(), QStringLiteral("Remeras de verano"));
        // There is no syncNow here: the entry has to pick up the new title by itself, hence the
        // polling.
        QTRY_COMPARE(title->item().detail, QStringLiteral("Remeras de verano"));
        QVERIFY(title->item().done);
    }

    void goLiveButtonSaysWhatIsMissing() {
        // With the title set, the missing product is the next thing the button has to name.
        studio().setTitle(QStringLiteral("Remeras"));
        page->syncNow();
        ui::SButton* button = bar()->goLiveButton();
        QCOMPARE(button->options().label, QStringLiteral("Salir en vivo"));
        // Dimmed is not disabled: the click below must still get through, so that the button can
        // say what is missing.
        QVERIFY(button->options().dimmed);
        QCOMPARE(button->toolTip(), QStringLiteral("Elegí al menos un producto para mostrar."));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(toast(), QStringLiteral("Elegí al menos un producto para mostrar."));
        QVERIFY(ui::currentToast(page)->isError());
        // The refused click must not have moved the studio out of setup.
        QCOMPARE(studio().phase(), StudioPhase::setup);
    }

    void pinningBeforeTheLiveQueuesTheProduct() {
        ui::RoundButton* pin = bar()->productButton();
        QCOMPARE(pin->look().label, QStringLiteral("Fijar producto"));
        QVERIFY(!pin->look().active);
        QTest::mouseClick(pin, Qt::LeftButton);
        ui::StudioDialog* d = nullptr;
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Fijar producto"))));
        QVERIFY(ui::findAccessible(d, QStringLiteral("Se muestra en la pantalla de quien mira.")));
        // The search ignores case.
        const ShowableListing first = studio().listings().first();
        auto* search = d->findChild<ui::SSearchField*>();
        // Upper case on purpose; the row is then looked up by the title as it was written.
        search->lineEdit()->setText(first.title.toUpper());
        // Rows made for a new search are shown on the next turn of the event loop.
        ui::Control* row = nullptr;
        QTRY_VERIFY((row = visibleControl(d, first.title)));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(studio().queuedPin(), std::optional<QString>(first.id));
        // Queuing a pin also chooses the product for the live, which is why the checklist below
        // counts 1 product.
        QVERIFY(studio().isChosen(first.id));
        QTRY_COMPARE(toast(), QStringLiteral("Listo: se fija apenas salgas en vivo."));
        page->syncNow();
        // Only queued: active, and it still reads "Fijar producto".
        QVERIFY(pin->look().active);
        QCOMPARE(pin->look().label, QStringLiteral("Fijar producto"));
        QCOMPARE(page->column()->checklist()->entries().at(3)->item().detail,
                 QStringLiteral("1 producto listo"));
    }

    void pickerWithoutMatches() {
        // Opened through the desk instead of a button, so that the test can hold the task and read
        // its result.
        auto task = page->desk().pickProduct(QStringLiteral("Fijar producto"));
        ui::StudioDialog* d = nullptr;
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Fijar producto"))));
        d->findChild<ui::SSearchField*>()->lineEdit()->setText(QStringLiteral("zzzz nada"));
        QVERIFY(ui::findAccessible(d, QStringLiteral("No hay productos para elegir")));
        d->reject();
        // A cancelled picker ends its task with an empty result, which callers must tell apart
        // from a chosen product.
        QCOMPARE(await(std::move(task)), std::nullopt);
    }

    void productSceneAsksForAProductFirst() {
        SceneCard* card = scenes()->sceneCard(Scene::product);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        ui::StudioDialog* d = nullptr;
        QTRY_VERIFY((d = studioDialog(QStringLiteral("¿Qué producto mostrás?"))));
        QVERIFY(ui::findAccessible(d, QStringLiteral("Elegilo para la escena Producto.")));
        // Cancelling leaves the scene as it was.
        d->reject();
        // Nothing should happen, so there is no change to wait for. The short wait gives a wrong,
        // late scene change the time to show up.
        QTest::qWait(50);
        QCOMPARE(studio().scene(), Scene::camera);
        QVERIFY(!studio().queuedPin());
    }

    void scenesHideAndMove() {
        ScenesPanel* panel = scenes();
        // The test counts on the default order: camera, product, camera with product, screen,
        // pause.
        QCOMPARE(panel->sceneCards().size(), 5);
        // The current scene cannot be hidden.
        QMenu* cameraMenu = panel->sceneCard(Scene::camera)->menu();
        QVERIFY(!actionIn(cameraMenu, QStringLiteral("Ocultar escena")));
        // The camera is first, so its menu has no way up; the product below it can go both ways.
        QVERIFY(!actionIn(cameraMenu, QStringLiteral("Subir")));
        QVERIFY(actionIn(cameraMenu, QStringLiteral("Bajar")));
        QMenu* productMenu = panel->sceneCard(Scene::product)->menu();
        QCOMPARE(actionTexts(productMenu),
                 (QStringList{QStringLiteral("Elegir producto"), QStringLiteral("Subir"),
                              QStringLiteral("Bajar"), QStringLiteral("Ocultar escena")}));
        actionIn(productMenu, QStringLiteral("Ocultar escena"))->trigger();
        QCOMPARE(hub->prefs().hiddenScenes(), QStringList{Scene::product});
        // A hidden scene has no card at all, so looking it up gives null.
        QVERIFY(!panel->sceneCard(Scene::product));
        // Moving the card below the camera down skips the hidden one... and up swaps only
        // the two visible ones.
        actionIn(panel->sceneCard(Scene::cameraProduct)->menu(), QStringLiteral("Subir"))
            ->trigger();
        // The hidden product keeps its place at index 1 while the visible cards at 0 and 2 swap
        // around it. Showing it again later therefore puts it back between them.
        QCOMPARE(hub->prefs().sceneOrder(),
                 (QStringList{Scene::cameraProduct, Scene::product, Scene::camera, Scene::screen,
                              Scene::pause}));
        QMenu* add = panel->addSceneMenu();
        QCOMPARE(actionTexts(add), QStringList{QStringLiteral("Mostrar «Producto»")});
        actionIn(add, QStringLiteral("Mostrar «Producto»"))->trigger();
        QVERIFY(hub->prefs().hiddenScenes().isEmpty());
        // With nothing left to show, the menu keeps one entry that says so, instead of opening
        // empty.
        QCOMPARE(actionTexts(panel->addSceneMenu()),
                 QStringList{QStringLiteral("Todas las escenas están a la vista")});
        QCOMPARE(panel->sceneCard(Scene::pause)->subtitle(), QStringLiteral("Nos vemos pronto"));
    }

    void pauseMessage() {
        QMenu* menu = scenes()->sceneCard(Scene::pause)->menu();
        // trigger returns while the dialog is still open, so the test can go on to find it and
        // fill it in.
        actionIn(menu, QStringLiteral("Cambiar mensaje"))->trigger();
        ui::StudioDialog* d = nullptr;
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Mensaje de la pausa"))));
        d->findChild<QLineEdit*>()->setText(QStringLiteral("Vuelvo en 5 minutos"));
        QTest::mouseClick(buttonIn(d, QStringLiteral("Guardar")), Qt::LeftButton);
        QTRY_COMPARE(studio().pauseMessage(), QStringLiteral("Vuelvo en 5 minutos"));
        page->syncNow();
        QCOMPARE(scenes()->sceneCard(Scene::pause)->subtitle(),
                 QStringLiteral("Vuelvo en 5 minutos"));
    }

    void musicThatCannotBeCapturedStaysListed() {
        // Makes the fixture's devices refuse the computer's sound before the source is added.
        fx->devices.displaySound = false;
        QMenu* add = scenes()->addSourceMenu();
        QCOMPARE(actionTexts(add), (QStringList{QStringLiteral("Pantalla o ventana"),
                                                QStringLiteral("Música de fondo (sonido de la "
                                                               "computadora)")}));
        actionIn(add, QStringLiteral("Música de fondo (sonido de la computadora)"))->trigger();
        QTRY_COMPARE(toast(), QStringLiteral("No se pudo capturar el sonido de la computadora."));
        // The failed capture still leaves a row, only not visible, so the seller can try again
        // from its eye.
        QVERIFY(scenes()->sourceRow(Sources::music));
        QVERIFY(!scenes()->sourceRow(Sources::music)->state().visible);
        QCOMPARE(scenes()->sourceRow(Sources::music)->eye()->toolTip(), QStringLiteral("Mostrar"));
        // The mixer says the computer sound is off and its mute does nothing.
        page->syncNow();
        ChannelCard* music = bar()->musicCard();
        QVERIFY(!music->state().capturing);
        QVERIFY(music->activateButton()->isVisible());
        // There is no track to mute, so the button is left without an action and the card offers
        // to activate the sound instead.
        QVERIFY(!music->muteButton()->hasAction());
    }

    void sharingAScreenAndRemovingItsSource() {
        QTest::mouseClick(bar()->screenButton(), Qt::LeftButton);
        ui::StudioDialog* d = nullptr;
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Compartir pantalla"))));
        QVERIFY(ui::findAccessible(d, QStringLiteral("Pantallas")));
        QVERIFY(ui::findAccessible(d, QStringLiteral("Ventanas")));
        QVERIFY(d->grab().toImage().save(livePageShots() + QStringLiteral("/screen-picker.png")));
        ui::Control* planilla = nullptr;
        QTRY_VERIFY((planilla = visibleControl(d, QStringLiteral("Planilla"))));
        QTest::mouseClick(planilla, Qt::LeftButton);
        // Waits longer than the default 5 seconds, because the picked window has to be opened as a
        // real track first.
        QTRY_VERIFY_WITH_TIMEOUT(studio().screenTrack(), 20000);
        // Sharing switches to the screen scene by itself; the test never selects it.
        QTRY_COMPARE(studio().scene(), Scene::screen);
        page->syncNow();
        QCOMPARE(bar()->screenButton()->look().label, QStringLiteral("Dejar de\ncompartir"));
        QVERIFY(bar()->screenButton()->look().active);
        QCOMPARE(scenes()->sceneCard(Scene::screen)->subtitle(), QStringLiteral("Planilla"));
        // The stage shows the screen with the camera in its circle.
        QCOMPARE(int(page->stage()->preview()->view()->content().plan().picture),
                 int(stage::Picture::screen));
        QVERIFY(page->stage()->preview()->view()->content().plan().cameraCircle);
        // Waits for a frame of the shared window, so that the picture saved next has something in
        // it.
        QTRY_VERIFY(!page->desk().screen().latest().isNull());
        QVERIFY(
            window->grab().toImage().save(livePageShots() + QStringLiteral("/page-screen.png")));

        // "screen" is not among the default sources: add it, then remove it while sharing.
        actionIn(scenes()->addSourceMenu(), QStringLiteral("Pantalla o ventana"))->trigger();
        // The screen is shared already: no picker this time.
        QTRY_VERIFY(scenes()->sourceRow(Sources::screen));
        // Checked after the row has appeared, when a picker would already have been opened.
        QVERIFY(!studioDialog(QStringLiteral("Compartir pantalla")));
        SourceRow* row = scenes()->sourceRow(Sources::screen);
        QVERIFY(row);
        QCOMPARE(row->state().name, QStringLiteral("Pantalla (Planilla)"));
        // Removing the source also stops the share, and the scene falls back to the camera instead
        // of staying on a screen that is gone.
        actionIn(row->menu(), QStringLiteral("Quitar fuente"))->trigger();
        QTRY_VERIFY(!studio().screenTrack());
        QCOMPARE(studio().scene(), Scene::camera);
        QTRY_VERIFY(!scenes()->sourceRow(Sources::screen));
    }

    void overlaysFlipFromTheirEyes() {
        SourceRow* logo = scenes()->sourceRow(Sources::logo);
        QVERIFY(logo->state().visible);
        QCOMPARE(logo->eye()->toolTip(), QStringLiteral("Ocultar"));
        QTest::mouseClick(logo->eye(), Qt::LeftButton);
        // Overlays change asynchronously, so this polls. The camera below is off as soon as its
        // click returns.
        QTRY_VERIFY(!studio().overlayVisible(Overlay::logo));
        page->syncNow();
        QVERIFY(!logo->state().visible);
        QCOMPARE(logo->eye()->toolTip(), QStringLiteral("Mostrar"));
        // The camera row switches the camera.
        SourceRow* camera = scenes()->sourceRow(Sources::camera);
        QVERIFY(camera->state().name.startsWith(QStringLiteral("Cámara (")));
        QTest::mouseClick(camera->eye(), Qt::LeftButton);
        QVERIFY(!studio().cameraOn());
        page->syncNow();
        // The same switch shows in three places: the bar's button, the stage and the first
        // checklist entry.
        QVERIFY(bar()->cameraButton()->look().warning);
        QCOMPARE(int(page->stage()->preview()->view()->content().camera),
                 int(stage::CameraState::off));
        QCOMPARE(page->column()->checklist()->entries().at(0)->item().detail,
                 QStringLiteral("Apagada"));
    }

    // The store's logo sits on the stage where the watermark settings put it, and goes with
    // the logo overlay or the watermark switch.
    void logoOnTheStage() {
        // Drawn in memory and encoded as PNG, because the upload takes the bytes of a file, not an
        // image.
        QImage logo(120, 60, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        const QString path = await(hub->api().uploadBrandImage(png, QStringLiteral("png")));
        // The upload returns the path; loading the settings again is what brings it into the hub.
        await(hub->loadSettings());
        QCOMPARE(hub->settings().brandImagePath, std::optional<QString>(path));
        page->syncNow();
        // Used only until the next sync. The later checks ask the view for its content again,
        // because each sync may replace it.
        const auto& content = page->stage()->preview()->view()->content();
        QVERIFY(content.watermark);
        QCOMPARE(content.watermark->url, *hub->brandUrl());
        QCOMPARE(content.watermark->position, QStringLiteral("bottom_right"));
        await(studio().setOverlay(Overlay::logo, false));
        page->syncNow();
        QVERIFY(!page->stage()->preview()->view()->content().watermark);
        // Turned back on first, so that the last check depends on the watermark switch alone.
        await(studio().setOverlay(Overlay::logo, true));
        // Saving gives back an error or nothing, so the negation means that it was saved.
        QVERIFY(!await(hub->saveSettings(hub->settings().copyWith({.watermarkEnabled = false}))));
        page->syncNow();
        QVERIFY(!page->stage()->preview()->view()->content().watermark);
    }

    void sourcesReorder() {
        const QStringList before = hub->prefs().sourceOrder();
        // -1 moves one place up: the offer goes from index 2 to 1 and trades places with the row
        // above it.
        scenes()->moveSource(Sources::offer, -1);
        QStringList expected = before;
        expected.swapItemsAt(1, 2);
        QCOMPARE(hub->prefs().sourceOrder(), expected);
        QCOMPARE(scenes()->sourceRows().at(1)->key(), Sources::offer);
        // A move past the top must change nothing, neither wrapping round to the end nor saving
        // another order.
        scenes()->moveSource(Sources::camera, -1); // already first
        QCOMPARE(hub->prefs().sourceOrder(), expected);
    }

    void mixerFollowsTheController() {
        ChannelCard* mic = bar()->micCard();
        QVERIFY(mic->state().hasTrack);
        QVERIFY(mic->state().name.startsWith(QStringLiteral("Micrófono")));
        // The slider's value is in whole decibels: 6 reaches the mix as 6.0 and is shown with its
        // sign.
        mic->slider()->setValue(6);
        QCOMPARE(studio().mix().micDb(), 6.0);
        page->syncNow();
        QCOMPARE(mic->dbText()->text(), QStringLiteral("+6 dB"));
        QTest::mouseClick(bar()->micButton(), Qt::LeftButton);
        QVERIFY(studio().micMuted());
        page->syncNow();
        QVERIFY(bar()->micButton()->look().warning);
        // Muted from the bar's round button, yet the channel card's own button must follow and
        // offer to turn the sound back on.
        QCOMPARE(mic->muteButton()->toolTip(), QStringLiteral("Activar"));
        QMenu* more = mic->menu();
        actionIn(more, QStringLiteral("Volumen original (0 dB)"))->trigger();
        QCOMPARE(studio().mix().micDb(), 0.0);
        // Collapsing keeps the meters.
        QTest::mouseClick(bar()->musicCard()->expandButton(), Qt::LeftButton);
        QVERIFY(!bar()->expanded());
        QVERIFY(!mic->controlRow()->isVisible());
    }

    // Every tool tile is a square, the two-line "Vista del comprador" too.
    void toolTilesAreSquare() {
        const QList<ToolTile*> tools = page->stage()->tools();
        // Without this an empty list would pass, since the loop would check nothing.
        QVERIFY(!tools.isEmpty());
        for (ToolTile* tool : tools)
            QCOMPARE(tool->size(), QSize(72, 72));
    }

    void toolsOpenTheLookDialogs() {
        ToolTile* crop = page->stage()->tool(QStringLiteral("Recortar"));
        QVERIFY(crop && !crop->isChecked());
        QTest::mouseClick(crop, Qt::LeftButton);
        ui::StudioDialog* d = nullptr;
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Recortar"))));
        QVERIFY(d->grab().toImage().save(livePageShots() + QStringLiteral("/look-crop.png")));
        d->reject();
        // The tile's mark follows the look, not the dialog: closing the dialog left it unmarked,
        // and a zoom of 2.0 marks it.
        studio().setLook(studio().look().copyWith({.zoom = 2.0}));
        page->syncNow();
        QVERIFY(crop->isChecked());
        QTest::mouseClick(page->stage()->tool(QStringLiteral("Espejo")), Qt::LeftButton);
        QVERIFY(studio().mirrorPreview());
        // Tools are found by their exact label, line break included.
        QTest::mouseClick(page->stage()->tool(QStringLiteral("Vista del\ncomprador")),
                          Qt::LeftButton);
        QVERIFY(studio().viewerPreview());
        page->syncNow();
        QVERIFY(page->stage()->preview()->view()->overlay().has_value());
        // The preview brings two bubbles of its own, as no live is running to supply any.
        QCOMPARE(page->stage()->preview()->view()->overlay()->bubbles.size(), 2);
    }

    void noticesAboveTheStage() {
        // A failed opening: the amber notice offers to try again, which reopens the devices.
        fx->devices.failCamera = true;
        // Opening fails here by design; the longer limit leaves time for the attempt to end.
        await(studio().openDevices(), std::chrono::seconds(30));
        page->syncNow();
        QList<NoticeBox*> notices = page->stage()->notices();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first()->notice().kind, livepage::NoticeKind::error);
        QVERIFY(notices.first()->retryButton());
        fx->devices.failCamera = false;
        QTest::mouseClick(notices.first()->retryButton(), Qt::LeftButton);
        // Both conditions are needed: the reopening has to have finished, and it has to have
        // produced a camera.
        QTRY_VERIFY_WITH_TIMEOUT(studio().cameraTrack() && !studio().opening(), 30000);
        page->syncNow();
        QVERIFY(page->stage()->notices().isEmpty());

        // A hold: the red notice, and the go-live button names it first.
        QVERIFY(fx->server->setHold(fx->server->demoEmail(), true,
                                    QStringLiteral("Tenés un reclamo abierto.")));
        // The hold is set on the server, and the studio learns of it when it loads the listings
        // again.
        await(studio().loadListings());
        page->syncNow();
        notices = page->stage()->notices();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first()->notice().text, QStringLiteral("Tenés un reclamo abierto."));
        QVERIFY(notices.first()->notice().red);
        // Reopening the devices would not lift a hold, so this notice has no retry button, unlike
        // the one before it.
        QVERIFY(!notices.first()->retryButton());
        // This new studio has no title and no product either, so the hold has to come ahead of
        // both.
        QCOMPARE(bar()->goLiveButton()->toolTip(), QStringLiteral("Tenés un reclamo abierto."));
        QCOMPARE(page->column()->checklist()->checklist().headline,
                 QStringLiteral("Antes de transmitir"));
        QVERIFY(window->grab().toImage().save(livePageShots() + QStringLiteral("/page-hold.png")));
    }

    void guidesSwitchSavesTheStoreSettings() {
        // Taken before the click, so that only the calls made after it are counted.
        const qint64 since = fx->lastCallSeq();
        StageControlBar* controls = page->stage()->preview()->controlBar();
        QVERIFY(controls->guidesSwitch()->isChecked());
        QTest::mouseClick(controls->guidesSwitch(), Qt::LeftButton);
        // The setting changes at once and is saved afterwards, so the save is polled for and must
        // come exactly once.
        QVERIFY(!hub->settings().showGuides);
        QTRY_COMPARE(fx->calls(QStringLiteral("studio_save_settings"), since), 1);
        page->syncNow();
        QVERIFY(!page->stage()->preview()->view()->guides());
    }

    void fullScreenAndBack() {
        QTest::mouseClick(page->stage()->preview()->controlBar()->fullScreenButton(),
                          Qt::LeftButton);
        // A QPointer, so that the stage's deletion can be seen as null at the end.
        QPointer<FullScreenStage> full = page->stage()->fullScreen();
        QVERIFY(full);
        QCOMPARE(full->geometry(), window->rect());
        // It keeps following the controller.
        studio().toggleViewerPreview();
        page->syncNow();
        QVERIFY(full->view()->overlay());
        QVERIFY(window->grab().toImage().save(livePageShots() +
                                              QStringLiteral("/page-fullscreen.png")));
        // The stage is not necessarily deleted within the key press itself, so its end is polled
        // for.
        QTest::keyClick(full.data(), Qt::Key_Escape);
        QTRY_VERIFY(!full);
    }

    void liveTabKeepsItsChoice() {
        LiveColumn* column = page->column();
        column->select(LiveTab::orders);
        // Deleting the page shows that the choice lives in the setup and not in the widgets.
        delete page;
        page = new LivePage(window.get(), setup);
        QCOMPARE(page->column()->tabs()->index(), int(LiveTab::orders));
        QCOMPARE(page->column()->currentTab()->objectName(), QStringLiteral("LiveOrdersTab"));
        // The products item opens the products tab.
        QTest::mouseClick(page->column()->checklist()->entries().at(3), Qt::LeftButton);
        // Read through the setup: a click on the checklist must be remembered just like a tab
        // chosen directly.
        QCOMPARE(*setup.chosenTab, LiveTab::products);
        // A page made with a setup of its own (another root) starts at the chat.
        delete page;
        page = new LivePage(window.get());
        QCOMPARE(page->column()->tabs()->index(), int(LiveTab::chat));
    }

    // The live pages of one page list (the root keeps its list for the whole run, whatever
    // studio is below it) share the choice; those of another list do not.
    void liveTabFollowsItsPageList() {
        const StudioPages pages = defaultStudioPages();
        delete page;
        page = qobject_cast<LivePage*>(pages.at(StudioSection::live)(window.get()));
        page->column()->select(LiveTab::offers);
        delete page;
        // The second page comes from the same list as the first, and only that list links the two.
        page = qobject_cast<LivePage*>(pages.at(StudioSection::live)(window.get()));
        QCOMPARE(page->column()->tabs()->index(), int(LiveTab::offers));
        delete page;
        // A newly made list starts with no choice, so its page opens at the chat although the
        // other list remembers the offers.
        page = qobject_cast<LivePage*>(defaultStudioPages().at(StudioSection::live)(window.get()));
        QCOMPARE(page->column()->tabs()->index(), int(LiveTab::chat));
    }

    // "Crear oferta" opens the price-offer dialog the page was given, with the product.
    void priceOfferOpensTheGivenDialog() {
        // Declared before the setup and the page because the callback writes to it by reference.
        std::optional<PriceOfferDraft> opened;
        LivePageSetup withDialog;
        withDialog.priceOffer = [&opened](QWidget*, PriceOfferDraft draft) -> QCoro::Task<> {
            // Records the draft and ends at once, standing in for a dialog that the seller closes.
            opened = draft;
            co_return;
        };
        // The page takes its setup when it is made, so another dialog needs another page.
        delete page;
        page = new LivePage(window.get(), withDialog);
        QCoro::waitFor(page->desk().openPriceOffer(
            PriceOfferDraft{QStringLiteral("l1"), std::nullopt, QStringLiteral("Zapas")}));
        QVERIFY(opened);
        QCOMPARE(opened->listingId, QStringLiteral("l1"));
        // The given dialog opens over the live page, so the studio must not have changed section.
        QCOMPARE(hub->section(), StudioSection::live);
        // Without one, the Ofertas section opens with the draft as its focus.
        delete page;
        page = new LivePage(window.get());
        QCoro::waitFor(page->desk().openPriceOffer(
            PriceOfferDraft{QStringLiteral("l1"), std::nullopt, QStringLiteral("Zapas")}));
        QCOMPARE(hub->section(), StudioSection::offers);
    }
};

QTEST_MAIN(TestLivePage)
#include "tst_live_page.moc"
