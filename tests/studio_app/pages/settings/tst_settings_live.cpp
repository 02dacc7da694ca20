// Stream settings chosen on the Ajustes page while off air are what the next live publishes:
// a real subscriber on a loopback livekit-server sees the chosen size, frame rate and
// encoder. On air a quality change applies to the next live and says so.
#include "settings_support.h"

#include "livekit_test_server.h"
#include "pages/settings/settings_devices.h"
#include "pages/settings/settings_stream.h"
#include "prefs/studio_prefs.h"

#include <QJsonDocument>
#include <QtTest>

using namespace zo;
using namespace zo::test;
using namespace zo::settings;

namespace {

// Frames received so far at one size. A missing report, size or key reads as 0, so it can be
// polled before the first video report arrives.
int framesOf(const QJsonObject& video, const QString& size) {
    return video.value(QStringLiteral("sizes")).toObject().value(size).toInt();
}

} // namespace

// One studio hub serves every row, so preferences and devices carry over from one row to the next.
// Each row therefore makes all its choices again and must end its live before it returns.
class TstSettingsLive : public QObject {
    Q_OBJECT
    std::unique_ptr<StudioFixture> fx;
    std::unique_ptr<SystemHost> host;
    FakeNotifier notifier;
    FakeLauncher launcher;
    zolvo::platform::FakeFileSelector files;
    // Pointers that the ticker factory fills in but does not own. The factory keeps a reference to
    // this map, so the map has to outlive the hub.
    std::map<StudioJob, ManualTicker*> tickers;
    std::unique_ptr<StudioHub> hub;

private Q_SLOTS:
    void initTestCase() {
        ZOLVO_REQUIRE_LIVEKIT();
        const QString missing = ::testing::missingTools();
        // Missing tools fail the run in CI, where they must be present, and only skip it on a
        // developer's machine.
        if (!missing.isEmpty()) {
            if (::testing::inCi())
                QFAIL(qPrintable(missing));
            QSKIP(qPrintable(QStringLiteral("run scripts/setup first; missing: ") + missing));
        }
        QVERIFY(ui::loadFonts().ok());
        fx = std::make_unique<StudioFixture>(StudioFixture::Options{.liveKit = true});
        QVERIFY2(fx->start(), qPrintable(fx->failure));
        host = std::make_unique<SystemHost>(fx->messenger);
        hub = settingsHub(*fx, notifier, launcher, &files, tickers);
        // settingsHub only warns when the virtual devices do not open, so the failure is caught
        // here.
        QVERIFY(hub->studio().cameraTrack());
        QTRY_VERIFY_WITH_TIMEOUT(!hub->studio().listings().isEmpty(), 15000);
    }
    void cleanupTestCase() {
        // This also runs after a skipped or failed setup, when hub is still null, and after a row
        // that failed in the middle of its live.
        if (hub && hub->studio().phase() == StudioPhase::onAir)
            await(hub->studio().end(), std::chrono::seconds(30));
        // The order matters: the hub refers to the fixture's live, preferences, session and
        // messenger, and the host's channel uses that messenger too, so the fixture goes last.
        hub.reset();
        host.reset();
        fx.reset();
    }

    void chosenOffAirIsWhatTheNextLivePublishes_data() {
        QTest::addColumn<QString>("fpsLabel");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("codecLabel");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("onAirChecks");
        QTest::newRow("540p24 H.264") << "24 FPS" << 24 << "H.264"
                                      << "h264"
                                      << "video/h264" << true;
        QTest::newRow("540p60 VP8") << "60 FPS" << 60 << "VP8"
                                    << "vp8"
                                    << "video/vp8" << false;
    }
    void chosenOffAirIsWhatTheNextLivePublishes() {
        QFETCH(QString, fpsLabel);
        QFETCH(int, fps);
        QFETCH(QString, codecLabel);
        QFETCH(QString, codec);
        QFETCH(QString, mime);
        QFETCH(bool, onAirChecks);
        auto window = settingsHost(*hub, {1600, 1000});
        auto* page = new SettingsPage(window.get());
        window->layout()->addWidget(page);
        window->show();
        QTRY_VERIFY(page->painted());
        page->syncNow();
        // The cast is unchecked: it relies on card() returning the type that belongs to each Card
        // value.
        auto* general = static_cast<GeneralCard*>(page->card(Card::general));
        auto* stream = static_cast<StreamCard*>(page->card(Card::stream));
        QVERIFY(pick(general->findChild<ui::SDropdown*>(QStringLiteral("resolution")),
                     QStringLiteral("540p (960 x 540)")));
        QTRY_COMPARE(hub->prefs().resolution(), 540);
        // A new size or frame rate can reopen the camera, so each choice waits for that to finish
        // before the next one is made.
        QTRY_VERIFY(!hub->studio().opening());
        QVERIFY(pick(general->findChild<ui::SDropdown*>(QStringLiteral("fps")), fpsLabel));
        QTRY_COMPARE(hub->prefs().fps(), fps);
        QTRY_VERIFY(!hub->studio().opening());
        page->syncNow();
        QVERIFY(pick(stream->findChild<ui::SDropdown*>(QStringLiteral("codec")), codecLabel));
        QTRY_COMPARE(hub->prefs().codec(), codec);
        page->syncNow();
        QVERIFY(pick(stream->findChild<ui::SDropdown*>(QStringLiteral("bitrate")),
                     QStringLiteral("2500 Kbps (Recomendado)")));
        QTRY_COMPARE(hub->prefs().bitrateKbps(), 2500);
        QTRY_VERIFY_WITH_TIMEOUT(hub->studio().cameraTrack() && !hub->studio().opening(), 20000);

        // goOnAir returns the reason for a failure, and an empty text on success.
        const QString offAir = fx->goOnAir(hub->studio());
        QVERIFY2(offAir.isEmpty(), qPrintable(offAir));

        ::testing::Subscriber subscriber;
        // The room is named after the session, whose id is dereferenced here, so the studio has to
        // be on air first.
        const QString room = QStringLiteral("live-") + *hub->studio().sessionId();
        subscriber.start(fx->liveKit.wsUrl(),
                         fx->liveKit.token(QStringLiteral("viewer"), room, false, true),
                         QStringLiteral("seller-") + fx->session->userId(), 60);
        // The page offers 960 x 540, but the viewer receives the picture upright, so the width is
        // 540.
        const QString size = QStringLiteral("540x960");
        // Waits for about a second's worth of frames at the full size, which keeps the start of
        // the stream, and any smaller size sent first, out of the measurement below.
        QTRY_VERIFY2_WITH_TIMEOUT(
            framesOf(subscriber.last(QStringLiteral("video")), size) >= fps,
            qPrintable(subscriber.errors() +
                       QString::fromUtf8(
                           QJsonDocument(subscriber.last(QStringLiteral("video"))).toJson())),
            40000);
        // The frame rate over a few seconds of decoded frames, by the subscriber's clock.
        const QJsonObject first = subscriber.last(QStringLiteral("video"));
        QTest::qWait(5000);
        const QJsonObject last = subscriber.last(QStringLiteral("video"));
        const double seconds = last.value(QStringLiteral("t")).toDouble() -
                               first.value(QStringLiteral("t")).toDouble();
        // Reports arrive at their own pace, so the two may be less than five seconds apart.
        // Requiring more than three keeps the average meaningful and rules out dividing by zero.
        QVERIFY2(seconds > 3, qPrintable(QString::number(seconds)));
        const double received = (framesOf(last, size) - framesOf(first, size)) / seconds;
        qInfo("%s: %.1f frames a second received", QTest::currentDataTag(), received);
        // Within what a busy shared machine allows: clearly the chosen rate, not another.
        // Checked builds run our side of the pipeline several times slower, so there the rate
        // only has to stay under the chosen one (the Release run checks it from below too).
        const double floor = qEnvironmentVariableIsSet("ZOLVO_SANITIZED") ? 1.0 : fps * 0.7;
        QVERIFY2(received > floor && received < fps * 1.15, qPrintable(QString::number(received)));
        bool sawCamera = false;
        for (const QJsonObject& e : subscriber.all(QStringLiteral("subscribed"))) {
            if (e.value(QStringLiteral("source")).toInt() != 1)
                continue;
            sawCamera = true;
            QCOMPARE(e.value(QStringLiteral("mime")).toString().toLower(), mime);
        }
        // Without this, the loop would pass when no camera track was ever subscribed.
        QVERIFY(sawCamera);
        if (!onAirChecks) {
            subscriber.kill();
            await(hub->studio().end(), std::chrono::seconds(30));
            return;
        }

        // On air a new resolution waits for the next live and says so; the camera stays.
        media::LocalVideoTrack* track = hub->studio().cameraTrack();
        page->syncNow();
        QVERIFY(pick(general->findChild<ui::SDropdown*>(QStringLiteral("resolution")),
                     QStringLiteral("720p (1280 x 720)")));
        QTRY_COMPARE(
            toastText(page),
            QStringLiteral("Se aplica en tu próximo vivo: el que está al aire sigue igual."));
        QCOMPARE(hub->studio().cameraTrack(), track);
        page->syncNow();
        QVERIFY(!general->findChild<ui::SButton*>(QStringLiteral("testCamera"))->isEnabled());

        // A reset on air neither reopens the devices nor turns the picture; it says the rest
        // applies to the next live.
        const StudioOrientation orientation = hub->studio().orientation();
        // The task stops at its confirmation dialog, so it is held here while the next line
        // answers. Waiting for it first would never end.
        QCoro::Task<> reset = page->resetToDefaults();
        QVERIFY(answerDialog(QStringLiteral("¿Restablecer los valores por defecto?"),
                             QStringLiteral("Restablecer")));
        // The toast from the resolution change lasts up to 30 seconds and can satisfy this check,
        // so the next line goes on waiting for the exact text.
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy() && !toastText(page).isEmpty(), 20000);
        QTRY_COMPARE(toastText(page), QStringLiteral("Listo. La cámara y el micrófono al aire "
                                                     "siguen igual: el resto se aplica en tu "
                                                     "próximo vivo."));
        QCOMPARE(hub->studio().cameraTrack(), track);
        QCOMPARE(hub->studio().orientation(), orientation);
        QCOMPARE(hub->studio().phase(), StudioPhase::onAir);
        // The preferences are reset even on air: the resolution is now the default 1080, not the
        // 720 picked above, while the track stays the same.
        QCOMPARE(hub->prefs().resolution(), 1080);
        subscriber.kill();
        await(hub->studio().end(), std::chrono::seconds(30));
    }
};

// The page is made of widgets, so this test needs the full application.
QTEST_MAIN(TstSettingsLive)
#include "tst_settings_live.moc"
