// The studio controller going live against a real zolvo_devserver and a real livekit-server on
// loopback, with the virtual devices: the refusals that abandon an attempt, the rules retry, the
// numbers while on air, the studio state pushes, the frame verdicts, a lost media server, the
// end of a live.
#include "studio_fixture.h"

#include "studio/frame_check.h"
#include "studio/screen_product.h"

#include <QJsonArray>
#include <QTest>

using namespace zo;
using zo::test::await;

namespace {

// Leaves out what is not given, so the server gets an absent field and not an empty one. For
// example ("warned", "phone", 20) yields three fields, while ("none") yields the action alone.
QJsonObject verdictJson(const QString& action, const QString& type = {}, int grace = 0) {
    QJsonObject v{{QStringLiteral("action"), action}};
    if (!type.isEmpty())
        v.insert(QStringLiteral("contact_type"), type);
    if (grace > 0)
        v.insert(QStringLiteral("grace_seconds"), grace);
    return v;
}

// The status as the server holds it, independent of what the controller believes. If there is none
// the result is an empty string, which equals no status expected here.
QString sessionStatus(const test::StudioFixture& fx, const QString& id) {
    return fx.server->liveSession(id).value(QStringLiteral("status")).toString();
}

} // namespace

// Each test drives one StudioController through a live and compares two views of it: the
// controller's own state, and what the server recorded as calls and session data. Many checks take
// the last call number first and count only the calls after it, so that earlier traffic does not
// disturb the count.
class TestStudioControllerLive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ZOLVO_REQUIRE_LIVEKIT(); }

    void init() {
        // A new fixture for each test, so holds, injected faults, accepted rules and call counts
        // do not carry over.
        fx = std::make_unique<test::StudioFixture>(test::StudioFixture::Options{.liveKit = true});
        QVERIFY2(fx->start(), qPrintable(fx->failure));
    }
    void cleanup() { fx.reset(); }

    void onHoldNothingIsScheduled() {
        StudioController& c = fx->started();
        fx->prepare(c);
        // The controller does not know of a hold yet. It has to find the one set next by itself,
        // during goLive().
        QVERIFY(c.canGoLive());
        // The hold arrives after the listings were read.
        QVERIFY(fx->server->setHold(fx->server->demoEmail(), true,
                                    QStringLiteral("Tenés un reclamo abierto.")));
        await(c.goLive());
        QCOMPARE(c.phase(), StudioPhase::setup);
        QCOMPARE(c.error(), std::optional<QString>(QStringLiteral("Tenés un reclamo abierto.")));
        QCOMPARE(c.holdReason(),
                 std::optional<QString>(QStringLiteral("Tenés un reclamo abierto.")));
        QVERIFY(!c.sessionId());
        // The hold is checked before scheduling, so there is no session on the server that would
        // need cancelling.
        QCOMPARE(fx->calls(QStringLiteral("schedule_live_session")), 0);
        // The same question was answered with yes above; the hold just learnt now blocks a further
        // attempt.
        QVERIFY(!c.canGoLive());
    }

    void aRefusedGrantCancelsTheSession() {
        StudioController& c = fx->started();
        fx->prepare(c);
        QVERIFY(fx->server->injectFault(
                    {{QStringLiteral("path"), QStringLiteral("/functions/v1/live-token")},
                     {QStringLiteral("kind"), QStringLiteral("status")},
                     {QStringLiteral("status"), 403},
                     {QStringLiteral("count"), 1}}) >= 0);
        QSignalSpy changed(&c, &StudioController::changed);
        await(c.goLive());
        QCOMPARE(c.phase(), StudioPhase::setup);
        // The function's own message reaches the seller.
        QCOMPARE(c.error(),
                 std::optional<QString>(QStringLiteral("Servicio no disponible por un momento.")));
        QVERIFY(!c.sessionId());
        QVERIFY(!c.room());
        // The grant is asked for after the session was scheduled, so the refusal leaves one behind
        // and the controller must cancel it.
        QCOMPARE(fx->calls(QStringLiteral("cancel_live_session")), 1);
        // Asks the server directly with the seller's token, to see that the cancellation took
        // effect and was not merely sent.
        const QJsonArray sessions =
            fx->server->rpc(fx->server->demoDataToken(), QStringLiteral("studio_live_sessions"))
                .array();
        QCOMPARE(sessions.first().toObject().value(QStringLiteral("status")).toString(),
                 QStringLiteral("cancelled"));
        QVERIFY(!fx->keepAwake.held);
        QCOMPARE(fx->keepAwake.acquired, 0);
    }

    // The seller of a new fixture has not accepted the rules, so the first start is refused and
    // the callback runs. It answers false, and no second start may follow.
    void declinedRulesAbandonTheAttempt() {
        StudioController& c = fx->started();
        fx->prepare(c);
        int runs = 0;
        await(c.goLive([&runs]() -> QCoro::Task<bool> {
            ++runs;
            co_return false;
        }));
        QCOMPARE(runs, 1);
        QCOMPARE(c.phase(), StudioPhase::setup);
        QVERIFY(c.error());
        QVERIFY(!c.sessionId());
        QVERIFY(!c.room());
        // One start, the refused one. With accepted rules there would be a second.
        QCOMPARE(fx->calls(QStringLiteral("start_live_session")), 1);
        QCOMPARE(fx->calls(QStringLiteral("cancel_live_session")), 1);
        // The studio state went out once, before the start.
        QCOMPARE(fx->calls(QStringLiteral("studio_set_scene")), 1);
        QCOMPARE(fx->calls(QStringLiteral("studio_set_pause_message")), 1);
    }

    void aLiveFromStartToEnd() {
        StudioTiming timing = fx->timing();
        // Shortened so that the buyers simulated later show up soon. The timing is handed over
        // when the controller is made, so it has to be set before started().
        timing.refresh = std::chrono::milliseconds(300);
        StudioController& c = fx->started(timing);
        fx->prepare(c);
        const QString queued = c.listings()[4].id;
        // Not on air yet, so the product is only queued; no error comes back. It is pinned once
        // the live has started.
        QVERIFY(!await(c.show(queued)));
        QVERIFY(!await(c.setOverlay(QStringLiteral("offer"), false)));
        // Deliberately more decimals than are sent: the server should later hold zoom 1.23 (two
        // decimals) and x 0.123 (three).
        c.setLook(c.look().copyWith({.zoom = 1.23456, .x = 0.12345}));
        c.setMicMuted(true);

        int runs = 0;
        // The default wait is raised to a minute because this goes through a real media server:
        // connecting, publishing and two starts around the rules step.
        await(c.goLive(fx->acceptingRules(&runs)), std::chrono::seconds(60));
        QVERIFY2(c.phase() == StudioPhase::onAir, qPrintable(c.error().value_or(QString())));
        // The rules step ran once, so the second start was accepted; the refusal before it must
        // not remain as an error.
        QCOMPARE(runs, 1);
        QVERIFY(!c.error());
        QVERIFY(c.sessionId());
        // A copy, because the controller forgets its session at the end of the live and the server
        // is still asked about it then.
        const QString id = *c.sessionId();
        QVERIFY(c.onAirSince());
        QVERIFY(c.room());
        QCOMPARE(c.room()->state(), livekit::ConnectionState::connected);
        QVERIFY(fx->keepAwake.held);
        QCOMPARE(sessionStatus(*fx, id), QStringLiteral("live"));

        // The studio state went out in full; the mix carries the microphone's mute.
        const QJsonObject state =
            fx->server->liveSession(id).value(QStringLiteral("studio_state")).toObject();
        QCOMPARE(state.value(QStringLiteral("scene")).toString(), QStringLiteral("camera"));
        QCOMPARE(state.value(QStringLiteral("overlays")).toObject().value(QStringLiteral("offer")),
                 QJsonValue(false));
        // The microphone was muted before the live existed, so the value had to be kept and sent
        // along with the first push.
        QCOMPARE(state.value(QStringLiteral("mix")).toObject().value(QStringLiteral("mic_muted")),
                 QJsonValue(true));
        QCOMPARE(state.value(QStringLiteral("look")).toObject().value(QStringLiteral("zoom")),
                 QJsonValue(1.23));
        QCOMPARE(state.value(QStringLiteral("look")).toObject().value(QStringLiteral("x")),
                 QJsonValue(0.123));

        // The queued product was added to the live and pinned right away.
        QVERIFY(!c.queuedPin());
        QVERIFY(c.pinned());
        QCOMPARE(c.pinned()->listingId, queued);
        const std::optional<ScreenProduct> onScreen = ScreenProduct::of(c);
        QVERIFY(onScreen && onScreen->isPinned);
        QCOMPARE(onScreen->listingId, queued);

        // Simulated buyers arrive; the 3-second refresh (shortened here) brings them in.
        QVERIFY(fx->server->simulate(90) >= 1);
        // The numbers arrive with a later refresh, so these checks poll. The live state is tested
        // first because it can still be empty.
        QTRY_VERIFY_WITH_TIMEOUT(c.liveState() && c.liveState()->viewerCount > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!c.chat().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!c.offers().isEmpty(), 10000);
        QVERIFY(c.productStats().contains(queued));
        // The bitrate is measured, so there is none at first. An absent value counts as 0 and the
        // wait goes on until media really flows.
        QTRY_VERIFY_WITH_TIMEOUT(c.sendKbps().value_or(0) > 0, 15000);
        QVERIFY(c.onAirFor() >= std::chrono::milliseconds(0));

        // Ten level changes within the debounce send one mix with the last values.
        qint64 since = fx->lastCallSeq();
        // The microphone goes from -8 down to -8 - 9 = -17 dB, and only that last value should
        // reach the server. The music level of -17.6 is sent as a whole number, -18.
        for (int i = 0; i < 10; ++i)
            c.setMix(c.mix().copyWith({.micDb = -8.0 - i, .musicDb = -17.6}));
        QTRY_COMPARE_WITH_TIMEOUT(fx->calls(QStringLiteral("studio_set_audio_mix"), since), 1,
                                  10000);
        // The count reached 1 already; waiting a little longer shows that no second push was still
        // on its way.
        QTest::qWait(500);
        QCOMPARE(fx->calls(QStringLiteral("studio_set_audio_mix"), since), 1);
        const QJsonObject mix = fx->server->liveSession(id)
                                    .value(QStringLiteral("studio_state"))
                                    .toObject()
                                    .value(QStringLiteral("mix"))
                                    .toObject();
        QCOMPARE(mix.value(QStringLiteral("mic_db")), QJsonValue(-17.0));
        QCOMPARE(mix.value(QStringLiteral("music_db")), QJsonValue(-18.0));

        // The look likewise: one push of the last look.
        since = fx->lastCallSeq();
        // Five changes, from 10 to 50. The server must end up with 50 after a single call.
        for (int i = 1; i <= 5; ++i)
            c.setLook(c.look().copyWith({.brightness = i * 10}));
        QTRY_COMPARE_WITH_TIMEOUT(fx->calls(QStringLiteral("studio_set_video_look"), since), 1,
                                  10000);
        QTest::qWait(500);
        QCOMPARE(fx->calls(QStringLiteral("studio_set_video_look"), since), 1);
        QCOMPARE(fx->server->liveSession(id)
                     .value(QStringLiteral("studio_state"))
                     .toObject()
                     .value(QStringLiteral("look"))
                     .toObject()
                     .value(QStringLiteral("brightness")),
                 QJsonValue(50));

        // Devices switch under the open tracks while on air.
        media::LocalVideoTrack* camera = c.cameraTrack();
        // The two pointers are kept to show that choosing a device changes what feeds a track but
        // does not replace the track, which is the object already published.
        media::LocalAudioTrack* mic = c.micTrack();
        await(c.selectCamera(QStringLiteral("zolvo:virtual-camera")));
        await(c.selectMicrophone(QStringLiteral("zolvo:virtual-microphone")));
        QCOMPARE(c.cameraTrack(), camera);
        QCOMPARE(c.micTrack(), mic);
        QVERIFY(!c.error());

        // Products on air: show adds and pins, unpin clears.
        const QString other = c.listings()[5].id;
        QVERIFY(!await(c.show(other)));
        QCOMPARE(c.pinned()->listingId, other);
        QVERIFY(!await(c.unpin()));
        QVERIFY(!c.pinned());

        // Orientation is fixed while on air.
        await(c.setOrientation(StudioOrientation::horizontal));
        QCOMPARE(c.orientation(), StudioOrientation::vertical);
        QCOMPARE(await(c.applyVideoSettings()),
                 std::optional<QString>(QStringLiteral(
                     "Se aplica en tu próximo vivo: el que está al aire sigue igual.")));

        // A pause, then the end: back to the scene before it, camera and microphone shown.
        c.setMicMuted(false);
        // A scene other than the initial "camera", so that returning to it after the end can be
        // told from a plain reset.
        QVERIFY(!await(c.setScene(QStringLiteral("camera_product"))));
        QVERIFY(!await(c.togglePause()));
        // The pause mutes both tracks by itself. The microphone was unmuted just before, so its
        // mute can only come from the pause.
        QVERIFY(c.cameraTrack()->isMuted());
        QVERIFY(c.micMuted());
        // Ends straight out of the pause, without resuming, so end() itself must undo the pause's
        // scene and mutes.
        await(c.end());
        QCOMPARE(c.phase(), StudioPhase::setup);
        QCOMPARE(c.scene(), QStringLiteral("camera_product"));
        QVERIFY(!c.cameraTrack()->isMuted());
        QVERIFY(!c.micMuted());
        QVERIFY(!c.sessionId());
        QVERIFY(!c.room());
        QVERIFY(c.liveProducts().isEmpty() && c.chat().isEmpty() && c.offers().isEmpty());
        QVERIFY(!c.liveState());
        QVERIFY(!fx->keepAwake.held);
        QCOMPARE(sessionStatus(*fx, id), QStringLiteral("ended"));
        // The devices stay open after the live: the preview goes on and another live can follow.
        QVERIFY(c.cameraTrack() && c.micTrack());
    }

    // Walks one live through the verdicts a frame can get. The server hands them out in the order
    // they were queued, one per checkFrame(), so adding or removing a check shifts all that
    // follow. The attire verdict set early on is kept on purpose through the later steps, to show
    // that they leave it alone.
    void frameVerdicts() {
        StudioController& c = goneLive();
        QVERIFY(c.phase() == StudioPhase::onAir);
        const QString path = QStringLiteral("/functions/v1/live-frame-check");

        // Contact data with a grace period: the warning banner.
        QVERIFY(fx->server->setNextFrameVerdicts(
            {verdictJson(QStringLiteral("warned"), QStringLiteral("phone"), 20),
             verdictJson(QStringLiteral("none")),
             verdictJson(QStringLiteral("grace"), QStringLiteral("suggestive"), 10),
             verdictJson(QStringLiteral("skipped"))}));
        await(c.checkFrame());
        QVERIFY(c.verdict());
        QCOMPARE(
            frameWarningText(*c.verdict()),
            std::optional<QString>(QStringLiteral("Se ve un número de teléfono en la imagen. "
                                                  "Sacalo de cuadro en 20 s o se corta el vivo.")));
        // "none" clears it; "grace" of attire shows the first form; "skipped" changes nothing.
        await(c.checkFrame());
        // The phone warning is gone, because a frame without findings withdraws the warning before
        // it.
        QVERIFY(!c.verdict());
        await(c.checkFrame());
        QVERIFY(c.verdict() && c.verdict()->isAttire());
        await(c.checkFrame());
        // Still the verdict of the previous check: a skipped frame says nothing about the picture,
        // so it neither clears nor replaces it.
        QVERIFY(c.verdict() && c.verdict()->isAttire());
        QVERIFY(!c.checkingFrame());

        // No frame in the pause or product scenes.
        qint64 since = fx->lastCallSeq();
        QVERIFY(!await(c.togglePause()));
        await(c.checkFrame());
        // Toggling again resumes the live, so the next check is held back by the product scene and
        // not by the pause.
        QVERIFY(!await(c.togglePause()));
        QVERIFY(!await(c.setScene(QStringLiteral("product"))));
        await(c.checkFrame());
        // One count for both attempts: neither the pause nor the product scene sent a frame.
        QCOMPARE(fx->calls(path, since), 0);
        // Back to a scene that is checked, or the checks below would send nothing.
        QVERIFY(!await(c.setScene(QStringLiteral("camera"))));

        // A failed upload changes nothing and the next check goes out again.
        QVERIFY(fx->server->injectFault({{QStringLiteral("path"), path},
                                         {QStringLiteral("kind"), QStringLiteral("status")},
                                         {QStringLiteral("status"), 500},
                                         {QStringLiteral("count"), 1}}) >= 0);
        await(c.checkFrame());
        // A failed check is not a verdict: the banner stays and the live goes on.
        QVERIFY(c.verdict() && c.verdict()->isAttire());
        QCOMPARE(c.phase(), StudioPhase::onAir);

        // The service is paused (503): no checks for 300 seconds, nothing said to the seller.
        QVERIFY(fx->server->setNextFrameVerdicts({verdictJson(QStringLiteral("paused"))}));
        await(c.checkFrame());
        QVERIFY(c.verdict() && c.verdict()->isAttire());
        QVERIFY(!c.error());
        // The end of the break is computed from the fixture's clock, which the test moves by hand,
        // so five minutes pass without waiting.
        QCOMPARE(c.frameChecksPausedUntil(), fx->clock.now.addSecs(300));
        since = fx->lastCallSeq();
        // One second before the break ends: the check must still send nothing.
        fx->clock.now = fx->clock.now.addSecs(299);
        await(c.checkFrame());
        QCOMPARE(fx->calls(path, since), 0);
        // Now 299 + 2 = 301 seconds after the break began, just past its end. The one call counted
        // below shows that checks are going out again.
        fx->clock.now = fx->clock.now.addSecs(2);

        // Ended for nudity: cut at once, no end call from the studio.
        since = fx->lastCallSeq();
        QVERIFY(fx->server->setNextFrameVerdicts(
            {verdictJson(QStringLiteral("ended"), QStringLiteral("nudity"))}));
        await(c.checkFrame());
        QCOMPARE(fx->calls(path, since), 1);
        QCOMPARE(c.phase(), StudioPhase::cut);
        QVERIFY(c.cutForSexual());
        QVERIFY(!c.room());
        QVERIFY(!fx->keepAwake.held);
        // The server has already ended the session along with its verdict, so the studio only
        // leaves the room and does not ask for an end.
        QCOMPARE(fx->calls(QStringLiteral("end_live_session"), since), 0);
        QCOMPARE(cutNotice(c.cutForSexual()).text,
                 QStringLiteral("Se vio desnudez o contenido sexual. Eso no se permite en Zolvo y "
                                "el vivo se cortó sin aviso."));
        // Checks stop with the live.
        await(c.checkFrame());
        QCOMPARE(fx->calls(path, since), 1);

        // A cut live stays in its own phase until the seller leaves it. This step clears the
        // session and the verdict and returns to setup, with the camera still open.
        c.backToSetup();
        QCOMPARE(c.phase(), StudioPhase::setup);
        QVERIFY(!c.sessionId());
        QVERIFY(!c.verdict());
        QVERIFY(c.cameraTrack());
    }

    void aLostMediaServerEndsTheLiveAndAnotherCanStart() {
        StudioController& c = goneLive();
        QVERIFY(c.phase() == StudioPhase::onAir);
        // Copied, since the controller's session id is replaced when the second live starts.
        const QString first = *c.sessionId();
        media::LocalVideoTrack* camera = c.cameraTrack();

        // Reconnecting is a passing state that is over by the time the phase changes, so it is
        // recorded at each change notice instead of being checked at the end.
        bool sawReconnecting = false;
        const QMetaObject::Connection watch =
            connect(&c, &StudioController::changed, this, [&c, &sawReconnecting] {
                sawReconnecting = sawReconnecting || c.reconnecting();
            });
        // Only the media server goes down; the server that holds the sessions keeps running.
        fx->liveKit.kill();
        // The long limit leaves room for the attempts to reconnect, which have to fail before the
        // controller gives the live up.
        QTRY_VERIFY_WITH_TIMEOUT(c.phase() == StudioPhase::setup, 45000);
        // The lambda writes to a local variable of this test, while the controller lives on until
        // cleanup(), so it must not be called after the function returns.
        disconnect(watch);
        QVERIFY(sawReconnecting);
        QCOMPARE(c.error(),
                 std::optional<QString>(QStringLiteral(
                     "Se cortó la transmisión. Revisá la conexión y volvé a salir al aire.")));
        QVERIFY(!c.reconnecting());
        QVERIFY(!fx->keepAwake.held);
        // Devices stay as they were; the session stays until the next live replaces it.
        QCOMPARE(c.cameraTrack(), camera);
        QVERIFY(c.micTrack());
        QCOMPARE(c.sessionId(), std::optional<QString>(first));

        QVERIFY(fx->liveKit.start());
        QVERIFY(c.canGoLive());
        // No rules step this time: the rules were accepted during the first live, on the same
        // server.
        await(c.goLive(), std::chrono::seconds(60));
        QVERIFY2(c.phase() == StudioPhase::onAir, qPrintable(c.error().value_or(QString())));
        QVERIFY(c.sessionId() != std::optional<QString>(first));
        QVERIFY(fx->keepAwake.held);
        // Taken once for each live, so it was released on the loss and taken again.
        QCOMPARE(fx->keepAwake.acquired, 2);
        await(c.end());
        QCOMPARE(c.phase(), StudioPhase::setup);
    }

    // Adds the screen and the computer's sound to a live that started without them, and checks
    // that sharing changes the scene on both sides.
    void screenAndSoundPublishedOnAir() {
        StudioController& c = goneLive();
        QVERIFY(c.phase() == StudioPhase::onAir);
        // The inner await finishes first and supplies the sources; the first is shared. The scene
        // changes to "screen" without a separate setScene().
        QVERIFY(!await(c.startScreenShare(await(c.screenSources()).first())));
        QCOMPARE(c.scene(), QStringLiteral("screen"));
        QVERIFY(!await(c.setMusic(true)));
        QVERIFY(c.screenTrack() && c.musicTrack());
        QCOMPARE(fx->server->liveSession(*c.sessionId())
                     .value(QStringLiteral("studio_state"))
                     .toObject()
                     .value(QStringLiteral("scene"))
                     .toString(),
                 QStringLiteral("screen"));
        QVERIFY(!await(c.stopScreenShare()));
        QCOMPARE(c.scene(), QStringLiteral("camera"));
        // The sound does not depend on the screen: it goes on when sharing stops.
        QVERIFY(c.musicTrack());
        await(c.end());
    }

private:
    // On air with the rules accepted along the way.
    StudioController& goneLive() {
        // Returns the controller even if the live did not start. QVERIFY cannot be used here,
        // because on failure it returns without a value, so callers check the phase before
        // anything else.
        StudioController& c = fx->started();
        fx->prepare(c);
        int runs = 0;
        await(c.goLive(fx->acceptingRules(&runs)), std::chrono::seconds(60));
        return c;
    }

    std::unique_ptr<test::StudioFixture> fx;
};

// Runs on a QCoreApplication, so the test needs no desktop.
QTEST_GUILESS_MAIN(TestStudioControllerLive)
#include "tst_studio_controller_live.moc"
