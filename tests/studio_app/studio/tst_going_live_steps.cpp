// Going live step by step against a fake data plane, fake rooms and a media layer without
// media: each step that can fail fails once (the attempt is abandoned and nothing stays
// published), and the controller is destroyed while each step awaits (nothing resumes into
// it). Fast, and also run under the sanitizers.
#include "fake_media_devices.h"
#include "fake_rooms.h"
#include "recording_keep_awake.h"
#include "session_fixture.h"

#include "data/studio_api.h"
#include "live/live_api.h"
#include "prefs/studio_prefs.h"
#include "studio/studio_controller.h"

#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;
using zo::test::RoomStep;

namespace {

// The failsAtStep rows expect this text wherever the failure brings no message of its own: a
// dropped connection, no room, or a room step that fails. Where the server answers with a message,
// that message is expected instead.
const QString kVideoServer = QStringLiteral(
    "No se pudo conectar con el servidor de video. Revisá tu conexión y probá de nuevo.");
const QString kGrant = QStringLiteral("/functions/v1/live-token");
// The step columns are plain ints so that a row can also say "none". Both data-driven tests
// compare with this value before they cast to RoomStep.
constexpr int kNoRoomStep = -1;

QString rpc(const char* name) {
    return QStringLiteral("/rest/v1/rpc/") + QLatin1String(name);
}

// Body of a refused call. The hint decides what a refused start means: with
// live_rules_not_accepted goLive asks its rules step whether to go on, while a null hint leaves
// only the message to show.
QJsonObject refusal(const QString& message, const QJsonValue& hint = QJsonValue::Null) {
    return QJsonObject{{QStringLiteral("message"), message},
                       {QStringLiteral("code"), QStringLiteral("P0001")},
                       {QStringLiteral("details"), QJsonValue::Null},
                       {QStringLiteral("hint"), hint}};
}

// The retry step of the rules gate, declining.
QCoro::Task<bool> declineRules() {
    // False means the seller did not accept, so goLive abandons the attempt: the "rules declined"
    // row then expects the server's own refusal text and one cancelled session.
    co_return false;
}

} // namespace

// Each test, and each data row, gets its own servers, fakes and preferences from init().
// prepared() then builds a controller that is ready to go live, the test changes one answer or one
// room step, and goLive() runs into it. Results are read from the controller and, once that is
// gone, from the fakes, which outlive it.
class TestGoingLiveSteps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aLiveGoesOnAir();
    void failsAtStep_data();
    void failsAtStep();
    void destroyedWhileAStepAwaits_data();
    void destroyedWhileAStepAwaits();

private:
    // Every call of the data plane answers as a willing server would.
    void answerEverything();
    // Sets the reply for one path from now on, and remembers it in m_answers.
    void answer(const QString& path, FakeResponse response);
    int count(const QString& path) const;
    // A controller with its devices open, a title and a product chosen; with `share`, a
    // screen and the computer's sound too.
    StudioController& prepared(bool share);

    // Declared in order of dependence: the APIs refer to the session, the preferences to the
    // settings, and the controller to nearly everything above it. Keep the controller after what
    // it uses, because members are destroyed in reverse order.
    std::unique_ptr<test::SessionFixture> m_session;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<StudioPrefs> m_prefs;
    std::unique_ptr<LiveApi> m_live;
    std::unique_ptr<StudioApi> m_api;
    std::unique_ptr<test::FakeMediaDevices> m_devices;
    std::unique_ptr<test::FakeRooms> m_rooms;
    std::unique_ptr<test::RecordingKeepAwake> m_keepAwake;
    std::unique_ptr<StudioController> m_controller;
    // Last reply given to answer() for each path. destroyedWhileAStepAwaits() replaces a route
    // with its own handler and still has to send the usual reply, which it takes from here.
    QHash<QString, FakeResponse> m_answers;
};

void TestGoingLiveSteps::init() {
    m_session = std::make_unique<test::SessionFixture>();
    QVERIFY(m_session->start());
    m_dir = std::make_unique<QTemporaryDir>();
    // The settings live in an INI file inside a new temporary directory, so a row starts with no
    // stored preferences and leaves none for the next.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("prefs.ini")),
                                             QSettings::IniFormat);
    m_prefs = std::make_unique<StudioPrefs>(*m_settings);
    m_live = std::make_unique<LiveApi>(*m_session->session);
    m_api = std::make_unique<StudioApi>(*m_session->session);
    m_devices = std::make_unique<test::FakeMediaDevices>();
    m_rooms = std::make_unique<test::FakeRooms>();
    m_keepAwake = std::make_unique<test::RecordingKeepAwake>();
    // Comes last because the routes are set on the session's data plane, which has to exist by
    // then.
    answerEverything();
}

void TestGoingLiveSteps::cleanup() {
    // The controller goes first: it holds references and raw pointers to the objects reset below.
    // In the destruction tests it is already gone, and resetting an empty pointer does nothing.
    m_controller.reset();
    m_answers.clear();
    // Rooms left in the background go away within a few turns of the event loop.
    QTRY_COMPARE(m_rooms->script->alive, 0);
    m_keepAwake.reset();
    // Only now, after the wait above: the count of living rooms is read through this object's
    // script.
    m_rooms.reset();
    m_devices.reset();
    m_api.reset();
    m_live.reset();
    m_prefs.reset();
    m_settings.reset();
    m_dir.reset();
    m_session.reset();
}

void TestGoingLiveSteps::answer(const QString& path, FakeResponse response) {
    m_answers.insert(path, response);
    // The handler keeps its own copy of the response, so it gives the same reply to any number of
    // requests and does not depend on later changes to m_answers.
    m_session->planes.data.route("POST", path, [response](const FakeRequest&) { return response; });
}

void TestGoingLiveSteps::answerEverything() {
    // Two kinds of success: a JSON null for calls that only do something, and an empty array for
    // calls that return rows.
    const FakeResponse done = FakeResponse::json(200, QJsonValue());
    const FakeResponse none = FakeResponse::json(200, QJsonArray());
    // No rows means no hold. The "on hold" row replaces this with one row whose on_hold is true.
    answer(rpc("my_live_hold"), none);
    // The reply is the bare session id, which aLiveGoesOnAir() later expects from sessionId().
    answer(rpc("schedule_live_session"), FakeResponse::json(200, QStringLiteral("s-1")));
    for (const char* name :
         {"set_live_broadcast_source", "studio_set_scene", "studio_set_overlays",
          "studio_set_audio_mix", "studio_set_video_look", "studio_set_pause_message",
          "start_live_session", "cancel_live_session", "pin_live_product"})
        answer(rpc(name), done);
    for (const char* name : {"live_session", "live_session_products", "live_offer_inbox",
                             "live_messages", "studio_live_product_stats"})
        answer(rpc(name), none);
    // The grant names a server and a token that lead nowhere real; the room is made by FakeRooms,
    // so nothing connects to that address.
    answer(kGrant,
           FakeResponse::json(
               200, QJsonObject{{QStringLiteral("role"), QStringLiteral("broadcaster")},
                                {QStringLiteral("server_url"), QStringLiteral("ws://rooms.test")},
                                {QStringLiteral("token"), QStringLiteral("lk-token")}}));
}

int TestGoingLiveSteps::count(const QString& path) const {
    return m_session->planes.data.count("POST", path);
}

StudioController& TestGoingLiveSteps::prepared(bool share) {
    StudioPlatform platform;
    // The platform carries raw pointers. Ownership stays with the test, which is why the fakes can
    // still be inspected after the controller is destroyed.
    platform.media = m_devices.get();
    platform.rooms = m_rooms.get();
    platform.keepAwake = m_keepAwake.get();
    StudioTiming timing;
    // One hour is far longer than a test runs, so neither the periodic refresh nor the frame check
    // fires by itself. Requests that arrive come from the steps under test.
    timing.refresh = std::chrono::hours(1);
    timing.frameCheck = std::chrono::hours(1);
    m_controller = std::make_unique<StudioController>(*m_live, *m_api, *m_prefs, platform, timing);
    StudioController& c = *m_controller;
    await(c.refreshDevices());
    await(c.openDevices());
    c.setTitle(QStringLiteral("Vivo de prueba"));
    await(c.setInLive(QStringLiteral("l-1"), true));
    if (share) {
        const QList<media::CaptureSource> sources = await(c.screenSources());
        const StudioController::Outcome shared = await(c.startScreenShare(sources.first()));
        const StudioController::Outcome music = await(c.setMusic(true));
        if (shared || music)
            qWarning("the capture did not open: %s", qPrintable(shared.value_or(*music)));
    }
    return c;
}

// Goes live with all four tracks while two of the studio state calls fail in different ways, then
// feeds the controller room signals by hand and checks which of them it keeps, which it ignores
// and what is left after the end.
void TestGoingLiveSteps::aLiveGoesOnAir() {
    StudioController& c = prepared(true);
    QVERIFY(c.canGoLive());
    // The studio state that cannot be sent does not hold the live back.
    answer(rpc("studio_set_scene"), FakeResponse::json(400, refusal(QStringLiteral("No."))));
    // A dropped connection gives no status at all, unlike the 400 above; neither kind of failure
    // may stop the live.
    FakeResponse dropped;
    dropped.drop = true;
    answer(rpc("studio_set_overlays"), dropped);
    await(c.goLive());
    QCOMPARE(c.phase(), StudioPhase::onAir);
    QVERIFY(!c.error());
    QCOMPARE(c.sessionId(), std::optional<QString>(QStringLiteral("s-1")));
    // Camera, microphone, screen and computer sound.
    QCOMPARE(m_rooms->script->published.size(), 4);
    QCOMPARE(m_rooms->script->connected, 1);
    QVERIFY(m_keepAwake->held);

    // The camera's adaptation and the link's estimate are the controller's own values; the
    // screen's adaptation is not the camera's.
    QVERIFY(!c.cameraAdaptation());
    QVERIFY(!c.sendEstimateKbps());
    // Created after going on air, so the counts below start at zero and cover only the signals
    // emitted by hand.
    QSignalSpy changed(&c, &StudioController::changed);
    const livekit::VideoAdaptation smaller{1, QSize(720, 1280), 30, false};
    // The first published entry is taken as the camera. The same adaptation is first reported for
    // the last entry, where it must change nothing, and then for this one.
    const QString camera = m_rooms->script->published.first();
    Q_EMIT m_rooms->script->room->videoAdaptationChanged(m_rooms->script->published.last(),
                                                         smaller);
    QVERIFY(!c.cameraAdaptation());
    QCOMPARE(changed.count(), 0);
    Q_EMIT m_rooms->script->room->videoAdaptationChanged(camera, smaller);
    QCOMPARE(c.cameraAdaptation(), std::optional(smaller));
    QCOMPARE(changed.count(), 1);
    Q_EMIT m_rooms->script->room->videoAdaptationChanged(camera, smaller);
    QCOMPARE(changed.count(), 1); // no change, no notice
    // The link reports bits per second and the controller keeps rounded kilobits: 1849600 / 1000 =
    // 1849.6, which becomes 1850. Cutting off the fraction would give 1849 and fail the next line.
    Q_EMIT m_rooms->script->room->sendEstimateChanged(1849600);
    QCOMPARE(c.sendEstimateKbps(), std::optional(1850));
    QCOMPARE(changed.count(), 2);
    QVERIFY(!c.sendKbps()); // the measured bitrate stays apart

    await(c.end());
    // Both values belong to the connection that has just closed, so they must not linger in the
    // setup phase.
    QVERIFY(!c.cameraAdaptation());
    QVERIFY(!c.sendEstimateKbps());
    QCOMPARE(c.phase(), StudioPhase::setup);
    QCOMPARE(m_rooms->script->connected, 0);
    QVERIFY(m_rooms->script->published.isEmpty());
    QVERIFY(!m_keepAwake->held);
}

// The rows follow the order in which goLive works: hold check, scheduling, camera source, grant,
// room, publishing, start. That order explains the last column: until schedule_live_session has
// answered there is no session to cancel, and from the camera source on there is one. Rows with an
// empty path leave every server reply as it was and fail in the room instead.
void TestGoingLiveSteps::failsAtStep_data() {
    QTest::addColumn<QString>("path");     // the call that answers otherwise ("": none)
    QTest::addColumn<int>("status");       // its status; 0 drops the connection
    QTest::addColumn<QJsonValue>("reply"); // its answer
    QTest::addColumn<int>("roomStep");     // the room step that fails (kNoRoomStep: none)
    QTest::addColumn<bool>("noRoom");      // the room client makes no room
    QTest::addColumn<bool>("share");       // a screen and the computer's sound are shared
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("cancels"); // a session was scheduled and is cancelled

    const QString held = QStringLiteral("Tenés un reclamo abierto.");
    const QString refused = QStringLiteral("El servidor dijo que no.");
    // The call itself succeeds with status 200; it is the content of the row that stops the
    // attempt, and its reason becomes the error.
    QTest::newRow("on hold") << rpc("my_live_hold") << 200
                             << QJsonValue(
                                    QJsonArray{QJsonObject{{QStringLiteral("on_hold"), true},
                                                           {QStringLiteral("reason"), held}}})
                             << kNoRoomStep << false << false << held << false;
    QTest::newRow("hold refused") << rpc("my_live_hold") << 400 << QJsonValue(refusal(refused))
                                  << kNoRoomStep << false << false << refused << false;
    QTest::newRow("schedule refused")
        << rpc("schedule_live_session") << 400 << QJsonValue(refusal(refused)) << kNoRoomStep
        << false << false << refused << false;
    // Status 0 makes failsAtStep() drop the connection. No id came back, so the controller has
    // nothing to cancel.
    QTest::newRow("schedule unreachable") << rpc("schedule_live_session") << 0 << QJsonValue()
                                          << kNoRoomStep << false << false << kVideoServer << false;
    QTest::newRow("camera source refused")
        << rpc("set_live_broadcast_source") << 400 << QJsonValue(refusal(refused)) << kNoRoomStep
        << false << false << refused << true;
    // The grant comes from a function and not from an rpc, so its refusal is a 403 with just a
    // message, without the code, details and hint of refusal().
    QTest::newRow("grant refused")
        << kGrant << 403 << QJsonValue(QJsonObject{{QStringLiteral("message"), refused}})
        << kNoRoomStep << false << false << refused << true;
    QTest::newRow("no room client")
        << QString() << 0 << QJsonValue() << kNoRoomStep << true << false << kVideoServer << true;
    QTest::newRow("connect fails") << QString() << 0 << QJsonValue() << int(RoomStep::connect)
                                   << false << false << kVideoServer << true;
    QTest::newRow("camera publish fails")
        << QString() << 0 << QJsonValue() << int(RoomStep::publishCamera) << false << false
        << kVideoServer << true;
    QTest::newRow("microphone publish fails")
        << QString() << 0 << QJsonValue() << int(RoomStep::publishMicrophone) << false << false
        << kVideoServer << true;
    // Needs share: without an open screen track this step would not be reached and the live would
    // go on air.
    QTest::newRow("screen publish fails")
        << QString() << 0 << QJsonValue() << int(RoomStep::publishScreen) << false << true
        << kVideoServer << true;
    QTest::newRow("sound publish fails")
        << QString() << 0 << QJsonValue() << int(RoomStep::publishMusic) << false << true
        << kVideoServer << true;
    // Shared as well, so the refusal arrives when camera, microphone, screen and sound are all
    // published and all four have to be withdrawn.
    QTest::newRow("start refused")
        << rpc("start_live_session") << 400 << QJsonValue(refusal(refused)) << kNoRoomStep << false
        << true << refused << true;
    QTest::newRow("rules declined")
        << rpc("start_live_session") << 400
        << QJsonValue(refusal(refused, QStringLiteral("live_rules_not_accepted"))) << kNoRoomStep
        << false << false << refused << true;
    QTest::newRow("start unreachable") << rpc("start_live_session") << 0 << QJsonValue()
                                       << kNoRoomStep << false << false << kVideoServer << true;
}

void TestGoingLiveSteps::failsAtStep() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QJsonValue, reply);
    QFETCH(int, roomStep);
    QFETCH(bool, noRoom);
    QFETCH(bool, share);
    QFETCH(QString, error);
    QFETCH(bool, cancels);

    // Prepared while the server still answers willingly. The failure is put in place afterwards,
    // so it strikes goLive() and not the preparation.
    StudioController& c = prepared(share);
    QVERIFY(c.canGoLive());
    if (!path.isEmpty()) {
        FakeResponse response = FakeResponse::json(status, reply);
        // With status 0 the connection closes without a reply, so the body built above is not what
        // the controller sees.
        response.drop = status == 0;
        answer(path, response);
    }
    if (roomStep != kNoRoomStep)
        m_rooms->script->failAt = RoomStep(roomStep);
    m_rooms->script->noRoom = noRoom;

    // All rows pass the declining step, but only the "rules declined" row sends the hint that asks
    // for it.
    await(c.goLive(declineRules));
    QCOMPARE(c.phase(), StudioPhase::setup);
    QCOMPARE(c.error(), std::optional<QString>(error));
    QVERIFY(!c.sessionId());
    QVERIFY(!c.room());
    QCOMPARE(count(rpc("cancel_live_session")), cancels ? 1 : 0);
    // Nothing stays connected or published; the preview goes on.
    QCOMPARE(m_rooms->script->connected, 0);
    QVERIFY(m_rooms->script->published.isEmpty());
    // Compares the number of times it was taken, which is stricter than checking that it is not
    // held now: an abandoned attempt must not keep the computer awake even briefly.
    QCOMPARE(m_keepAwake->acquired, 0);
    QVERIFY(c.cameraTrack());
    // The screen track stays open exactly when the row shared one; only its publication is undone.
    QCOMPARE(bool(c.screenTrack()), share);
}

// A row chooses one of three ways to destroy the controller: when a request arrives, during a room
// step, or inside the rules step. The last two rows come after the start was accepted, so there a
// live is lost and not just an attempt.
void TestGoingLiveSteps::destroyedWhileAStepAwaits_data() {
    QTest::addColumn<QString>("path"); // the call on whose arrival it is destroyed ("": none)
    QTest::addColumn<int>("roomStep"); // the room step during which it is destroyed
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("queuedPin");
    QTest::addColumn<bool>("rules"); // the start asks for the rules once

    const QString none;
    QTest::newRow("hold check") << rpc("my_live_hold") << kNoRoomStep << false << false << false;
    QTest::newRow("schedule") << rpc("schedule_live_session") << kNoRoomStep << false << false
                              << false;
    QTest::newRow("camera source")
        << rpc("set_live_broadcast_source") << kNoRoomStep << false << false << false;
    QTest::newRow("studio state") << rpc("studio_set_scene") << kNoRoomStep << false << false
                                  << false;
    QTest::newRow("grant") << kGrant << kNoRoomStep << false << false << false;
    QTest::newRow("connect") << none << int(RoomStep::connect) << false << false << false;
    QTest::newRow("camera publish")
        << none << int(RoomStep::publishCamera) << false << false << false;
    QTest::newRow("microphone publish")
        << none << int(RoomStep::publishMicrophone) << false << false << false;
    QTest::newRow("screen publish")
        << none << int(RoomStep::publishScreen) << true << false << false;
    QTest::newRow("sound publish") << none << int(RoomStep::publishMusic) << true << false << false;
    QTest::newRow("start") << rpc("start_live_session") << kNoRoomStep << false << false << false;
    // No path and no room step here: the retry callback itself destroys the controller.
    QTest::newRow("rules retry") << none << kNoRoomStep << false << false << true;
    // The periodic refresh is an hour away, so this request is the one goLive() makes itself once
    // the live has started.
    QTest::newRow("first refresh") << rpc("live_session") << kNoRoomStep << false << false << false;
    QTest::newRow("queued pin") << rpc("pin_live_product") << kNoRoomStep << false << true << false;
}

void TestGoingLiveSteps::destroyedWhileAStepAwaits() {
    QFETCH(QString, path);
    QFETCH(int, roomStep);
    QFETCH(bool, share);
    QFETCH(bool, queuedPin);
    QFETCH(bool, rules);

    StudioController& c = prepared(share);
    // Before a live, show() does not pin but queues the product. Without it the "queued pin" row
    // would never see its pin_live_product call.
    if (queuedPin)
        QVERIFY(!await(c.show(QStringLiteral("l-1"))));
    // The reference c dangles once the controller is destroyed. This pointer turns null at that
    // moment, so it is what the end of the test looks at.
    QPointer<StudioController> watched(&c);
    // The request has arrived: the controller goes while its caller waits for the answer.
    if (!path.isEmpty()) {
        // Replaces the usual route: the controller is destroyed inside the handler, and only then
        // does the usual successful reply go out, to a caller that no longer exists.
        m_session->planes.data.route("POST", path,
                                     [this, reply = m_answers.value(path)](const FakeRequest&) {
                                         m_controller.reset();
                                         return reply;
                                     });
    }
    if (roomStep != kNoRoomStep) {
        m_rooms->script->during = [this, roomStep](RoomStep step) {
            if (step == RoomStep(roomStep))
                m_controller.reset();
        };
    }
    StudioController::RetryRules retry;
    if (rules) {
        answer(rpc("start_live_session"),
               FakeResponse::json(400, refusal(QStringLiteral("Aceptá las reglas."),
                                               QStringLiteral("live_rules_not_accepted"))));
        retry = [this]() -> QCoro::Task<bool> {
            // Gives control back to the event loop first, so the controller is destroyed while
            // goLive() is suspended on this task and not in the middle of calling it.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            m_controller.reset();
            // Asks for another start although the controller is gone, so goLive() has to notice
            // the loss before it goes on.
            co_return true;
        };
    }

    // The task is held here, outside the controller, and can therefore finish after it. From this
    // call on c must not be used.
    QCoro::Task<> going = c.goLive(std::move(retry));
    // The attempt ends on its own, without touching the controller it lost.
    await(std::move(going));
    // Also proves that the row reached its step: had the call or room step never happened, the
    // controller would still be alive.
    QVERIFY(!watched);
    // Rooms close in the background, so this waits for them instead of checking once.
    QTRY_COMPARE(m_rooms->script->alive, 0);
    QCOMPARE(m_rooms->script->connected, 0);
    QVERIFY(!m_keepAwake->held);
}

QTEST_GUILESS_MAIN(TestGoingLiveSteps)
#include "tst_going_live_steps.moc"
