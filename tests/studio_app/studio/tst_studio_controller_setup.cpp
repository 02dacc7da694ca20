// The studio controller before going live: devices, preview settings, scenes, overlays, mix,
// the products chosen, screen and computer sound. A real zolvo_devserver and the virtual
// devices; no media server.
#include "studio_fixture.h"

#include "studio/screen_product.h"

#include <QTest>

using namespace zo;
using zo::test::await;

namespace {

// These texts are compared whole with what the controller reports, so a change of wording in the
// studio has to be repeated here, down to the accents and the quotation marks.
const QString kNoCamera =
    QStringLiteral("No encontramos ninguna cámara. Conectá una y tocá «Probar cámara».");
const QString kOpenFailed = QStringLiteral(
    "No se pudo abrir la cámara o el micrófono. Revisá que ninguna otra app los esté usando y "
    "que Windows o macOS le den permiso a Zolvo Studio.");
// aScreenThatCannotBeShared spells out the same sentence instead of using this constant, so both
// places change together.
const QString kScreenFailed = QStringLiteral(
    "No se pudo compartir esa pantalla. Probá con otra o revisá los permisos del sistema.");

// What the seller changes while the devices are still opening.
enum class Change { orientation, videoSettings, audioSettings };

} // namespace

// Lets Change travel through the QVariant behind addColumn and QFETCH. The macro specialises a
// template of Qt's and so has to stand outside any named namespace.
Q_DECLARE_METATYPE(Change)

class TestStudioControllerSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new server, preferences and devices for each test. What a test sets on them before
    // started() is what the controller finds when it starts.
    void init() {
        fx = std::make_unique<test::StudioFixture>(test::StudioFixture::Options{});
        QVERIFY2(fx->start(), qPrintable(fx->failure));
    }
    void cleanup() { fx.reset(); }

    // Uses make() and not started(), because the state before start() is checked too: starting()
    // is already true on a controller that has only been built.
    void startListsOpensAndHears() {
        StudioController& c = fx->make();
        QVERIFY(c.starting());
        QCOMPARE(c.phase(), StudioPhase::setup);
        QSignalSpy changed(&c, &StudioController::changed);
        await(c.start(), std::chrono::seconds(30));
        QVERIFY(!c.starting());
        QVERIFY(!c.opening());
        // The demo seller's 50 listings. listingsThatStopBeingShowableDropOut counts on the same
        // number.
        QCOMPARE(c.listings().size(), 50);
        QVERIFY(!c.holdReason());
        QVERIFY(!c.error());
        QCOMPARE(c.cameraId(), std::optional<QString>(QStringLiteral("zolvo:virtual-camera")));
        QCOMPARE(c.camera()->label, QStringLiteral("Cámara virtual de Zolvo"));
        QVERIFY(c.microphone());
        QVERIFY(c.cameraTrack());
        QVERIFY(c.micTrack());
        // Vertical 360p at 15 frames per second, as the preferences ask.
        QCOMPARE(c.cameraTrack()->size(), QSize(360, 640));
        // Of the three voice filters checked here, echo cancellation is the one that starts
        // switched off.
        QVERIFY(!c.microphoneProfile().echoCancellation);
        QVERIFY(c.microphoneProfile().noiseSuppression);
        QVERIFY(c.microphoneProfile().highPassFilter);
        // A lower bound, since the exact number of signals during the start is not part of what is
        // promised.
        QVERIFY(changed.count() >= 3);
        // The virtual microphone talks in bursts: the meter moves on its own signal.
        QSignalSpy level(&c.micLevel(), &StudioLevel::changed);
        // The virtual microphone is silent between bursts, so the status and the level are polled
        // for and not read once.
        QTRY_VERIFY_WITH_TIMEOUT(c.micStatus() == MicStatus::hearing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!level.isEmpty(), 10000);
        QVERIFY(c.lastHeardAt());
        QCOMPARE(c.lastMicStatus(), MicStatus::hearing);
    }

    // The preferences name a camera that is not in the list and a microphone that is. The camera
    // falls back to the one present and the microphone is kept. Only the running controller
    // changes: the saved camera stays the unplugged one.
    void aSavedCameraThatIsGoneIsReplaced() {
        fx->prefs->setCameraId(QStringLiteral("usb:camera-unplugged"));
        fx->prefs->setMicrophoneId(QStringLiteral("zolvo:virtual-microphone"));
        StudioController& c = fx->started();
        QCOMPARE(c.cameraId(), std::optional<QString>(QStringLiteral("zolvo:virtual-camera")));
        QCOMPARE(c.microphoneId(),
                 std::optional<QString>(QStringLiteral("zolvo:virtual-microphone")));
        QVERIFY(c.cameraTrack());
        // The replacement is not saved.
        QCOMPARE(fx->prefs->cameraId(),
                 std::optional<QString>(QStringLiteral("usb:camera-unplugged")));
    }

    // A missing camera must not hold up the microphone, which opens all the same.
    void withoutACameraNothingGoesLive() {
        fx->devices.hideCameras = true;
        StudioController& c = fx->started();
        QVERIFY(c.cameras().isEmpty());
        QVERIFY(!c.cameraId());
        QVERIFY(!c.cameraTrack());
        QVERIFY(c.micTrack());
        QCOMPARE(c.error(), std::optional<QString>(kNoCamera));
        fx->prepare(c);
        QVERIFY(!c.canGoLive());
        // Called although canGoLive() is false, to show that goLive() refuses by itself and does
        // not rely on a disabled button. Nothing is scheduled on the server.
        await(c.goLive());
        QCOMPARE(c.phase(), StudioPhase::setup);
        QCOMPARE(fx->calls(QStringLiteral("schedule_live_session")), 0);
    }

    // The camera is listed but cannot be opened, which gives a different text from having no
    // camera at all. opening() has to fall back to false after the failure, and a successful new
    // try has to clear the error.
    void aBusyCameraIsReported() {
        fx->devices.failCamera = true;
        StudioController& c = fx->started();
        QCOMPARE(c.error(), std::optional<QString>(kOpenFailed));
        QVERIFY(!c.cameraTrack());
        QVERIFY(!c.opening());
        // Trying again once the camera is free.
        fx->devices.failCamera = false;
        await(c.openDevices());
        QVERIFY(!c.error());
        QVERIFY(c.cameraTrack());
    }

    // Here the microphones can be listed only after one has been opened. The controller opens one
    // for that purpose, remembers having asked, and then lists them.
    void microphonesListedAfterOneOpening() {
        fx->devices.microphonesNeedPermission = true;
        StudioController& c = fx->started();
        QVERIFY(c.micPermissionAsked());
        QVERIFY(!c.microphones().isEmpty());
        QVERIFY(c.micTrack());
        // Once: a later listing does not open the microphone again for permission.
        const int openings = fx->devices.microphoneOpenings;
        await(c.refreshDevices());
        QCOMPARE(fx->devices.microphoneOpenings, openings);
    }

    void deviceChangesRefreshTheLists() {
        StudioController& c = fx->started();
        QVERIFY(!c.cameras().isEmpty());
        // Hidden before the change is announced, because the controller reads the list again in
        // response. That reading finishes later, hence the wait. The chosen id must go along with
        // the camera it named.
        fx->devices.hideCameras = true;
        fx->devices.announceChange();
        QTRY_VERIFY_WITH_TIMEOUT(c.cameras().isEmpty(), 10000);
        QVERIFY(!c.cameraId());
    }

    // The title is measured without its outer spaces and needs three characters: "  ab  " is six
    // long but counts as two. One chosen product is enough, none is not.
    void canGoLive_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("products");
        QTest::addColumn<bool>("expected");
        QTest::newRow("abc with a product") << QStringLiteral("abc") << 1 << true;
        QTest::newRow("ab is too short") << QStringLiteral("ab") << 1 << false;
        QTest::newRow("spaces do not count") << QStringLiteral("  ab  ") << 1 << false;
        QTest::newRow("no product") << QStringLiteral("Vivo de hoy") << 0 << false;
    }

    // Chooses the first listings, as many as the row asks for; with 0 the loop does nothing and
    // the title alone must not suffice.
    void canGoLive() {
        QFETCH(QString, title);
        QFETCH(int, products);
        QFETCH(bool, expected);
        StudioController& c = fx->started();
        c.setTitle(title);
        for (int i = 0; i < products; ++i)
            QVERIFY(!await(c.setInLive(c.listings()[i].id, true)));
        QCOMPARE(c.canGoLive(), expected);
    }

    // The hold is set before the controller starts, so it is read along with the rest at the start
    // and already shows in canGoLive() without an attempt.
    void aHoldKeepsTheSellerFromGoingLive() {
        QVERIFY(fx->server->setHold(fx->server->demoEmail(), true,
                                    QStringLiteral("Tu cuenta está en revisión.")));
        StudioController& c = fx->started();
        fx->prepare(c);
        QCOMPARE(c.holdReason(),
                 std::optional<QString>(QStringLiteral("Tu cuenta está en revisión.")));
        QVERIFY(!c.canGoLive());
    }

    // An explicit choice is written to the preferences, unlike the automatic replacement of a
    // camera that is gone. The tracks must be open again by the time the call returns.
    void choosingDevicesSavesAndReopens() {
        StudioController& c = fx->started();
        media::LocalVideoTrack* before = c.cameraTrack();
        QVERIFY(before);
        await(c.selectCamera(QStringLiteral("zolvo:virtual-camera")));
        QCOMPARE(fx->prefs->cameraId(),
                 std::optional<QString>(QStringLiteral("zolvo:virtual-camera")));
        QVERIFY(c.cameraTrack());
        await(c.selectMicrophone(QStringLiteral("zolvo:virtual-microphone")));
        QCOMPARE(fx->prefs->microphoneId(),
                 std::optional<QString>(QStringLiteral("zolvo:virtual-microphone")));
        QVERIFY(c.micTrack());
        QCOMPARE(c.micTrack()->deviceId(), QStringLiteral("zolvo:virtual-microphone"));
    }

    // The width and height asked for swap places, 360 × 640 to 640 × 360, which takes a new
    // opening of the camera before the live.
    void orientationReopensTheCamera() {
        StudioController& c = fx->started();
        await(c.setOrientation(StudioOrientation::horizontal));
        QCOMPARE(c.orientation(), StudioOrientation::horizontal);
        QCOMPARE(fx->prefs->orientation(), QStringLiteral("horizontal"));
        QCOMPARE(c.cameraTrack()->size(), QSize(640, 360));
    }

    void aChoiceMadeWhileOpeningIsOpened_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("orientation") << Change::orientation;
        QTest::newRow("video settings") << Change::videoSettings;
        QTest::newRow("audio settings") << Change::audioSettings;
    }

    // The choice arrives in the middle of openDevices(), when the camera has already been opened
    // with the old settings. The controller must neither lose it nor leave old and new settings
    // mixed: in the end the open devices match the latest choice.
    void aChoiceMadeWhileOpeningIsOpened() {
        QFETCH(Change, change);
        StudioController& c = fx->started();
        // A coroutine lambda keeps its captures in the lambda object and not in the coroutine, so
        // choose has to be a named local that lives until the task has finished.
        const auto choose = [&]() -> QCoro::Task<StudioController::Outcome> {
            switch (change) {
            case Change::orientation:
                co_await c.setOrientation(StudioOrientation::horizontal);
                co_return std::nullopt;
            case Change::videoSettings:
                fx->prefs->setResolution(480);
                co_return co_await c.applyVideoSettings();
            case Change::audioSettings:
                fx->prefs->setNoiseSuppression(false);
                fx->prefs->setAutoGain(false);
                co_return co_await c.applyAudioSettings();
            }
            // Reached by none of the three values; it gives the coroutine a result on every path.
            co_return std::nullopt;
        };
        // The camera is open already and the microphone is opening when the seller chooses.
        std::optional<QCoro::Task<StudioController::Outcome>> choosing;
        // The hook runs each time a microphone is opened, including the openings that the choice
        // itself brings about. The check on choosing keeps it to one choice; without it a running
        // task would be replaced. A QCoro task starts as soon as it is called, so the change is
        // under way inside the hook.
        fx->devices.whileOpeningMicrophone = [&] {
            if (!choosing)
                choosing.emplace(choose());
        };
        await(c.openDevices());
        // The hook refers to locals of this test, so it is removed as soon as the opening is over.
        fx->devices.whileOpeningMicrophone = {};
        QVERIFY(choosing);
        // openDevices() may return before the choice has been carried out, so its own task is
        // awaited before anything is compared.
        const StudioController::Outcome answered = await(std::move(*choosing));
        QVERIFY(!answered);
        QVERIFY(!c.opening());
        QVERIFY(!c.error());
        // What the menus show is what is open.
        QVERIFY(c.cameraTrack());
        QVERIFY(c.micTrack());
        // Each row changes one thing and the rest keeps the fixture's 360p vertical picture. At
        // 480p the height is 480 × 16 / 9 = 853.3, taken as 853.
        const QSize expected = change == Change::orientation     ? QSize(640, 360)
                               : change == Change::videoSettings ? QSize(480, 853)
                                                                 : QSize(360, 640);
        QCOMPARE(fx->devices.lastCameraOptions.size, expected);
        // Noise suppression and automatic gain are on by default, so they are expected off in the
        // audio row alone.
        QCOMPARE(c.micTrack()->options().noiseSuppression, change != Change::audioSettings);
        QCOMPARE(c.microphoneProfile().autoGainControl, change != Change::audioSettings);
    }

    // Four changes, four signals: each setter announces itself exactly once. Mirror, safe areas
    // and monitoring are also written to the preferences.
    void previewToggles() {
        StudioController& c = fx->started();
        QSignalSpy changed(&c, &StudioController::changed);
        c.toggleMirror();
        QVERIFY(c.mirrorPreview());
        QVERIFY(fx->prefs->mirror());
        c.toggleSafeAreas();
        QVERIFY(!c.safeAreas());
        QVERIFY(!fx->prefs->safeAreas());
        c.toggleViewerPreview();
        QVERIFY(c.viewerPreview());
        c.setMonitoring(true);
        QVERIFY(fx->prefs->monitoring());
        QCOMPARE(changed.count(), 4);
        // Switching the camera off keeps its track and mutes it.
        media::LocalVideoTrack* track = c.cameraTrack();
        c.toggleCamera();
        QVERIFY(!c.cameraOn());
        // The same track object is muted and unmuted, so switching the camera off does not close
        // the device.
        QCOMPARE(c.cameraTrack(), track);
        QVERIFY(track->isMuted());
        c.toggleCamera();
        QVERIFY(!track->isMuted());
    }

    // The preferences are written first and the apply methods then read them. Calling one without
    // the other leaves the open devices on the old settings.
    void settingsApplyBeforeTheLive() {
        StudioController& c = fx->started();
        fx->prefs->setNoiseSuppression(false);
        fx->prefs->setAutoGain(false);
        QVERIFY(c.studioAudio());
        QVERIFY(!await(c.applyAudioSettings()));
        QVERIFY(!c.microphoneProfile().noiseSuppression);
        QVERIFY(!c.microphoneProfile().autoGainControl);
        fx->prefs->setResolution(480);
        QVERIFY(!await(c.applyVideoSettings()));
        // 480 × 853 asked for; the capture may round to even sizes.
        QCOMPARE(fx->devices.lastCameraOptions.size, QSize(480, 853));
        // The frame rate was not touched and must survive the change of resolution.
        QCOMPARE(fx->devices.lastCameraOptions.frameRate, 15);
        QVERIFY(c.cameraTrack());
        QCOMPARE(c.videoChoice().resolution, 480);
        // Without a host channel the camera automatics are not applied.
        QVERIFY(!await(c.applyCameraAuto()));
    }

    // Scenes, pause, overlays, look and mix all work locally before a live. The closing loop
    // counts from the sequence number taken at the start and expects none of the five studio
    // calls.
    void scenesBeforeTheLive() {
        StudioController& c = fx->started();
        const qint64 since = fx->lastCallSeq();
        // Refused because no screen is being shared yet; the scene must stay where it was.
        QCOMPARE(await(c.setScene(QStringLiteral("screen"))),
                 std::optional<QString>(QStringLiteral("Elegí qué pantalla compartir primero.")));
        QCOMPARE(c.scene(), QStringLiteral("camera"));
        QVERIFY(!await(c.setScene(QStringLiteral("camera_product"))));
        QCOMPARE(c.scene(), QStringLiteral("camera_product"));

        // The pause mutes an open microphone and the camera; leaving it undoes both.
        QVERIFY(!await(c.togglePause()));
        QCOMPARE(c.scene(), QStringLiteral("pause"));
        QCOMPARE(c.sceneBeforePause(), QStringLiteral("camera_product"));
        QVERIFY(c.micMuted());
        QVERIFY(c.cameraTrack()->isMuted());
        // The mute is kept in the mix as well, which is the form in which it reaches the server
        // during a live.
        QVERIFY(c.mix().micMuted());
        QVERIFY(!await(c.togglePause()));
        QCOMPARE(c.scene(), QStringLiteral("camera_product"));
        QVERIFY(!c.micMuted());
        QVERIFY(!c.cameraTrack()->isMuted());

        // Muted before the pause: muted after it. Camera off: stays hidden.
        c.setMicMuted(true);
        c.toggleCamera();
        QVERIFY(!await(c.togglePause()));
        QVERIFY(!c.unmuteAfterPause());
        c.toggleCamera(); // on again, still hidden during the pause
        QVERIFY(c.cameraTrack()->isMuted());
        // Off again before the pause ends, so the last check shows the seller's own setting at
        // work and not the pause's.
        c.toggleCamera();
        QVERIFY(!await(c.togglePause()));
        QVERIFY(c.micMuted());
        QVERIFY(c.cameraTrack()->isMuted());

        QVERIFY(!await(c.setOverlay(QStringLiteral("logo"), false)));
        QVERIFY(!c.overlayVisible(QStringLiteral("logo")));
        QVERIFY(!await(c.toggleProductCard()));
        QVERIFY(!c.overlayVisible(QStringLiteral("product_card")));
        // A message of nothing but spaces falls back to the standard text, and outer spaces are
        // cut from any other.
        QVERIFY(!await(c.setPauseMessage(QStringLiteral("   "))));
        QCOMPARE(c.pauseMessage(), QStringLiteral("Nos vemos pronto"));
        QVERIFY(!await(c.setPauseMessage(QStringLiteral("  Ya volvemos  "))));
        QCOMPARE(c.pauseMessage(), QStringLiteral("Ya volvemos"));
        c.setLook(c.look().copyWith({.brightness = 20}));
        // The levels are written to the preferences even though nothing is sent.
        c.setMix(AudioMix(-6, -12));
        QCOMPARE(fx->prefs->micDb(), -6.0);
        QCOMPARE(fx->prefs->musicDb(), -12.0);
        QTest::qWait(500); // past the debounce
        // Nothing is sent before the live: the whole state goes out when it starts.
        for (const char* rpc : {"studio_set_scene", "studio_set_overlays", "studio_set_audio_mix",
                                "studio_set_video_look", "studio_set_pause_message"})
            QCOMPARE(fx->calls(QLatin1String(rpc), since), 0);
    }

    void productsBeforeTheLive() {
        StudioController& c = fx->started();
        const QString a = c.listings()[0].id;
        const QString b = c.listings()[1].id;
        QVERIFY(!await(c.setInLive(a, true)));
        // Choosing the same product twice leaves a single entry.
        QVERIFY(!await(c.setInLive(a, true)));
        QCOMPARE(c.chosenIds(), QStringList{a});
        // show() on a product not yet chosen adds it after the others and queues it for pinning.
        // The queued product is already what the screen shows, with isPinned false.
        QVERIFY(!await(c.show(b)));
        QCOMPARE(c.chosenIds(), QStringList({a, b}));
        QCOMPARE(c.queuedPin(), std::optional<QString>(b));
        const std::optional<ScreenProduct> onScreen = ScreenProduct::of(c);
        QVERIFY(onScreen);
        QCOMPARE(onScreen->listingId, b);
        QCOMPARE(onScreen->title, c.listings()[1].title);
        QCOMPARE(onScreen->price, c.listings()[1].price);
        QVERIFY(!onScreen->isPinned);
        QVERIFY(!onScreen->imageUrl);
        // The catalogue's view of the product comes before the listing's.
        ProductCatalogue catalogue;
        // The function refers to b, which must outlive the catalogue. For any other id it gives
        // nothing, and no price is set on the product so that the listing's price can be seen to
        // fill the gap.
        catalogue.product = [&b](const QString& id) -> std::optional<StudioProduct> {
            if (id != b)
                return std::nullopt;
            StudioProduct p;
            p.id = id;
            p.title = QStringLiteral("Campera de jean");
            p.description = QStringLiteral("  Talle M  ");
            p.stock = 3;
            return p;
        };
        catalogue.image = [](const QString& id) -> std::optional<QString> {
            return QStringLiteral("http://fotos/") + id;
        };
        const std::optional<ScreenProduct> fromCatalogue = ScreenProduct::of(c, catalogue);
        QCOMPARE(fromCatalogue->title, QStringLiteral("Campera de jean"));
        // The description's outer spaces are removed on the way to the screen.
        QCOMPARE(fromCatalogue->description, QStringLiteral("Talle M"));
        QCOMPARE(fromCatalogue->stock, std::optional<qint64>(3));
        // Without a catalogue price the listing's stands.
        QCOMPARE(fromCatalogue->price, c.listings()[1].price);
        QCOMPARE(fromCatalogue->imageUrl,
                 std::optional<QString>(QStringLiteral("http://fotos/") + b));
        // Both products remain chosen, yet nothing is on screen any more: being chosen alone does
        // not put a product there.
        c.cancelQueuedPin();
        QVERIFY(!c.queuedPin());
        QVERIFY(!ScreenProduct::of(c));
        // pin() and unpin() need an open live and answer with a text. Unlike show(), they have no
        // queue to fall back on.
        QCOMPARE(await(c.pin(a)),
                 std::optional<QString>(QStringLiteral("No hay un vivo abierto.")));
        QCOMPARE(await(c.unpin()),
                 std::optional<QString>(QStringLiteral("No hay un vivo abierto.")));
        QVERIFY(!await(c.setInLive(a, false)));
        QCOMPARE(c.chosenIds(), QStringList{b});
    }

    // The chosen ids are checked against each new listing. Of two chosen, the archived one goes
    // and the other stays, and the list shrinks from 50 to 49.
    void listingsThatStopBeingShowableDropOut() {
        StudioController& c = fx->started();
        const QString id = c.listings()[0].id;
        QVERIFY(!await(c.setInLive(id, true)));
        QVERIFY(!await(c.setInLive(c.listings()[1].id, true)));
        // The catalogue archives the first one; reloading drops it from the selection.
        await(fx->api->archive(id));
        await(c.loadListings());
        QCOMPARE(c.listings().size(), 49);
        QCOMPARE(c.chosenIds().size(), 1);
        QVERIFY(!c.isChosen(id));
    }

    void listingFailures_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("dropped connection")
            << QJsonObject{{QStringLiteral("path"), QStringLiteral("/rest/v1/seller_listings")},
                           {QStringLiteral("kind"), QStringLiteral("drop")}}
            << QStringLiteral("No se pudieron leer tus productos. Revisá la conexión.");
    }

    // A failed reading reports the error but keeps the listings already shown, so a lost
    // connection does not empty the seller's list.
    void listingFailures() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, error);
        StudioController& c = fx->started();
        const int before = int(c.listings().size());
        QVERIFY(fx->server->injectFault(fault) >= 0);
        await(c.loadListings());
        QCOMPARE(c.error(), std::optional<QString>(error));
        QCOMPARE(c.listings().size(), before);
        // The fault was given without a count, so it is taken away explicitly.
        QVERIFY(fx->server->clearFaults());
    }

    // Screen and computer sound share a capture, and each change of either opens a new one. The
    // options last handed to the devices show which parts were asked for, and what the seller had
    // set, such as the mute, must be carried over to the new tracks.
    void screenAndComputerSound() {
        StudioController& c = fx->started();
        const QList<media::CaptureSource> sources = await(c.screenSources());
        QCOMPARE(sources.size(), 2);
        QVERIFY(!await(c.startScreenShare(sources.first())));
        QVERIFY(c.screenTrack());
        QVERIFY(!c.musicTrack());
        QCOMPARE(c.screenName(), std::optional<QString>(QStringLiteral("Pantalla 1")));
        QCOMPARE(c.screenSourceId(), std::optional<QString>(QStringLiteral("screen:0")));
        QCOMPARE(c.scene(), QStringLiteral("screen"));
        // The limits asked for the shared picture: 15 frames per second and at most 1920 × 1080.
        QCOMPARE(fx->devices.lastDisplayOptions.frameRate, 15.0);
        QCOMPARE(fx->devices.lastDisplayOptions.maxSize, QSize(1920, 1080));

        // The computer's sound joins the shared screen: one capture with both.
        QVERIFY(!await(c.setMusic(true)));
        QVERIFY(c.musicOn());
        QVERIFY(c.screenTrack());
        QVERIFY(c.musicTrack());
        QCOMPARE(fx->devices.lastDisplayOptions.sourceId, QStringLiteral("screen:0"));
        QVERIFY(fx->devices.lastDisplayOptions.audio);
        QSignalSpy musicLevel(&c.musicLevel(), &StudioLevel::changed);
        QTRY_VERIFY_WITH_TIMEOUT(c.musicLevel().value() > 0, 10000);
        c.setMusicMuted(true);
        QVERIFY(c.mix().musicMuted());
        QVERIFY(c.musicTrack()->isMuted());
        // Muting sets the meter to zero at once, without waiting for the next reading.
        QCOMPARE(c.musicLevel().value(), 0.0);

        // Stopping the screen keeps the sound and returns to the camera.
        QVERIFY(!await(c.stopScreenShare()));
        QCOMPARE(c.scene(), QStringLiteral("camera"));
        QVERIFY(!c.screenTrack());
        QVERIFY(!c.screenName());
        QVERIFY(c.musicTrack());
        // The new capture is for sound alone, so no picture may be asked for.
        QVERIFY(!fx->devices.lastDisplayOptions.video);
        // Muted before, muted in the new capture.
        QVERIFY(c.musicTrack()->isMuted());

        QVERIFY(!await(c.setMusic(false)));
        QVERIFY(!c.musicTrack());
        QCOMPARE(c.musicLevel().value(), 0.0);
    }

    // The first half asks for sound with no screen shared, the second with one. In both the music
    // switch must return to off, and in the second a failure of the sound must not cost the seller
    // the shared screen.
    void computerSoundThatCannotBeCaptured() {
        fx->devices.displaySound = false;
        StudioController& c = fx->started();
        QCOMPARE(await(c.setMusic(true)), std::optional<QString>(QStringLiteral(
                                              "No se pudo capturar el sonido de la computadora.")));
        QVERIFY(!c.musicOn());
        // With a screen the picture comes alone, and the sound is reported missing.
        QVERIFY(!await(c.startScreenShare(await(c.screenSources()).first())));
        QCOMPARE(await(c.setMusic(true)), std::optional<QString>(QStringLiteral(
                                              "No se pudo capturar el sonido de la computadora.")));
        QVERIFY(!c.musicOn());
        QVERIFY(c.screenTrack());
    }

    // With neither picture nor sound available the share fails as a whole. The scene was never
    // switched and no screen name is left behind.
    void aScreenThatCannotBeShared() {
        fx->devices.displayPicture = false;
        fx->devices.displaySound = false;
        StudioController& c = fx->started();
        QCOMPARE(await(c.startScreenShare(await(c.screenSources()).first())),
                 std::optional<QString>(QStringLiteral(
                     "No se pudo compartir esa pantalla. Probá con otra o revisá los permisos "
                     "del sistema.")));
        QCOMPARE(c.scene(), QStringLiteral("camera"));
        QVERIFY(!c.screenName());
    }

    void aShareThatLosesThePicture_data() {
        QTest::addColumn<bool>("music");
        QTest::newRow("computer sound after the window closed") << true;
        QTest::newRow("another screen that cannot be shared") << false;
    }

    // Both rows begin with a working share and lose it when a new capture brings no picture.
    // Having been on the screen scene, the controller must go back to the camera and forget the
    // screen.
    void aShareThatLosesThePicture() {
        QFETCH(bool, music);
        StudioController& c = fx->started();
        const QList<media::CaptureSource> sources = await(c.screenSources());
        QVERIFY(!await(c.startScreenShare(sources.first())));
        QCOMPARE(c.scene(), QStringLiteral("screen"));
        // The shared window is gone: no picture can be captured any more.
        fx->devices.displayPicture = false;
        // The first row reopens the capture to add sound, the second to change to another screen.
        // The answer is the same text in both, though in the first row the sound itself was
        // captured and has to stay on.
        const StudioController::Outcome answer =
            music ? await(c.setMusic(true)) : await(c.startScreenShare(sources.last()));
        QCOMPARE(answer, std::optional<QString>(kScreenFailed));
        QVERIFY(!c.screenTrack());
        QVERIFY(!c.screenName());
        QCOMPARE(c.scene(), QStringLiteral("camera"));
        // The sound that was asked for stays.
        QCOMPARE(bool(c.musicTrack()), music);
        QCOMPARE(c.musicOn(), music);
    }

    // A QPointer turns null when its object is destroyed, so these show that the tracks are really
    // deleted and not just forgotten by the controller.
    void disposeReleasesEverything() {
        StudioController& c = fx->started();
        QVERIFY(!await(c.startScreenShare(await(c.screenSources()).first())));
        QPointer<media::LocalVideoTrack> camera(c.cameraTrack());
        QPointer<media::LocalAudioTrack> mic(c.micTrack());
        QPointer<media::LocalVideoTrack> screen(c.screenTrack());
        QSignalSpy changed(&c, &StudioController::changed);
        c.dispose();
        QVERIFY(c.disposed());
        QVERIFY(!camera && !mic && !screen);
        QVERIFY(!c.cameraTrack() && !c.micTrack() && !c.screenTrack());
        QCOMPARE(c.micLevel().value(), 0.0);
        // Calls made after dispose() must do nothing: no signal is emitted and no device is opened
        // again. The spy was attached before dispose(), so the count of 0 covers dispose() as
        // well.
        c.toggleMirror();
        await(c.openDevices());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!c.cameraTrack());
    }

private:
    std::unique_ptr<test::StudioFixture> fx;
};

// Runs without a graphical application, which the virtual devices do not need; the event loop
// behind the waits and signals is still there.
QTEST_GUILESS_MAIN(TestStudioControllerSetup)
#include "tst_studio_controller_setup.moc"
