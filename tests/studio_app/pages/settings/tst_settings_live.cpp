// Stream settings chosen on the Ajustes page while off air are what the next live publishes:
// a real subscriber on a loopback livekit-server sees the chosen size, frame rate and
// encoder. On air a quality change applies to the next live and says so.
#include "settings_support.h"

#include "livekit_test_server.h"
#include "pages/settings/settings_devices.h"
#include "pages/settings/settings_stream.h"
#include "prefs/studio_prefs.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

using namespace zo;
using namespace zo::test;
using namespace zo::settings;

namespace {

int framesOf(const QJsonObject& video, const QString& size) {
    return video.value(QStringLiteral("sizes")).toObject().value(size).toInt();
}

} // namespace

class TstSettingsLive : public QObject {
    Q_OBJECT
    std::unique_ptr<StudioFixture> fx;
    std::unique_ptr<SystemHost> host;
    FakeNotifier notifier;
    FakeLauncher launcher;
    zolvo::platform::FakeFileSelector files;
    std::map<StudioJob, ManualTicker*> tickers;
    std::unique_ptr<StudioHub> hub;

private Q_SLOTS:
    void initTestCase() {
        if (!liveKitInstalled()) {
            if (::testing::inCi())
                QFAIL("missing test tool: .tools/bin/livekit-server");
            QSKIP("run scripts/setup first; missing .tools/bin/livekit-server");
        }
        const QString missing = ::testing::missingTools();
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
        QVERIFY(hub->studio().cameraTrack());
        QTRY_VERIFY_WITH_TIMEOUT(!hub->studio().listings().isEmpty(), 15000);
    }
    void cleanupTestCase() {
        if (hub && hub->studio().phase() == StudioPhase::onAir)
            await(hub->studio().end(), std::chrono::seconds(30));
        hub.reset();
        host.reset();
        fx.reset();
    }

    void chosenOffAirIsWhatTheNextLivePublishes() {
        auto window = settingsHost(*hub, {1600, 1000});
        auto* page = new SettingsPage(window.get());
        window->layout()->addWidget(page);
        window->show();
        QTRY_VERIFY(page->painted());
        page->syncNow();
        auto* general = static_cast<GeneralCard*>(page->card(Card::general));
        auto* stream = static_cast<StreamCard*>(page->card(Card::stream));
        QVERIFY(pick(general->findChild<ui::SDropdown*>(QStringLiteral("resolution")),
                     QStringLiteral("540p (960 x 540)")));
        QTRY_COMPARE(hub->prefs().resolution(), 540);
        QTRY_VERIFY(!hub->studio().opening());
        QVERIFY(pick(general->findChild<ui::SDropdown*>(QStringLiteral("fps")),
                     QStringLiteral("24 FPS")));
        QTRY_COMPARE(hub->prefs().fps(), 24);
        QTRY_VERIFY(!hub->studio().opening());
        page->syncNow();
        QVERIFY(pick(stream->findChild<ui::SDropdown*>(QStringLiteral("codec")),
                     QStringLiteral("H.264")));
        QTRY_COMPARE(hub->prefs().codec(), QStringLiteral("h264"));
        page->syncNow();
        QVERIFY(pick(stream->findChild<ui::SDropdown*>(QStringLiteral("bitrate")),
                     QStringLiteral("2500 Kbps (Recomendado)")));
        QTRY_COMPARE(hub->prefs().bitrateKbps(), 2500);
        QTRY_VERIFY_WITH_TIMEOUT(hub->studio().cameraTrack() && !hub->studio().opening(), 20000);

        fx->prepare(hub->studio());
        int rulesRuns = 0;
        await(hub->studio().goLive(fx->acceptingRules(&rulesRuns)), std::chrono::seconds(60));
        QVERIFY2(hub->studio().phase() == StudioPhase::onAir,
                 qPrintable(hub->studio().error().value_or(QString())));

        ::testing::Subscriber subscriber;
        const QString room = QStringLiteral("live-") + *hub->studio().sessionId();
        subscriber.start(fx->liveKit.wsUrl(),
                         fx->liveKit.token(QStringLiteral("viewer"), room, false, true),
                         QStringLiteral("seller-") + fx->session->userId(), 60);
        const QString size = QStringLiteral("540x960");
        QTRY_VERIFY2_WITH_TIMEOUT(
            framesOf(subscriber.last(QStringLiteral("video")), size) >= 24,
            qPrintable(subscriber.errors() +
                       QString::fromUtf8(
                           QJsonDocument(subscriber.last(QStringLiteral("video"))).toJson())),
            40000);
        // The frame rate over a few seconds of decoded frames.
        const int from = framesOf(subscriber.last(QStringLiteral("video")), size);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(5000);
        const int to = framesOf(subscriber.last(QStringLiteral("video")), size);
        const double fps = (to - from) * 1000.0 / clock.elapsed();
        QVERIFY2(fps > 17 && fps < 27, qPrintable(QString::number(fps)));
        bool sawCamera = false;
        for (const QJsonObject& e : subscriber.all(QStringLiteral("subscribed"))) {
            if (e.value(QStringLiteral("source")).toInt() != 1)
                continue;
            sawCamera = true;
            QCOMPARE(e.value(QStringLiteral("mime")).toString().toLower(),
                     QStringLiteral("video/h264"));
        }
        QVERIFY(sawCamera);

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
        QCoro::Task<> reset = page->resetToDefaults();
        QVERIFY(answerDialog(QStringLiteral("¿Restablecer los valores por defecto?"),
                             QStringLiteral("Restablecer")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy() && !toastText(page).isEmpty(), 20000);
        QTRY_COMPARE(toastText(page), QStringLiteral("Listo. La cámara y el micrófono al aire "
                                                     "siguen igual: el resto se aplica en tu "
                                                     "próximo vivo."));
        QCOMPARE(hub->studio().cameraTrack(), track);
        QCOMPARE(hub->studio().orientation(), orientation);
        QCOMPARE(hub->studio().phase(), StudioPhase::onAir);
        QCOMPARE(hub->prefs().resolution(), 1080);
        subscriber.kill();
        await(hub->studio().end(), std::chrono::seconds(30));
    }
};

QTEST_MAIN(TstSettingsLive)
#include "tst_settings_live.moc"
