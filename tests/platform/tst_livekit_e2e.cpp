// Our LiveKit client against a real livekit-server on loopback, checked by a real subscriber
// (the Python SDK): picture and sound arrive, mutes and unpublishing are seen, leaving is
// clean.
#include "await_helpers.h"
#include "livekit/create_room.h"
#include "livekit_test_server.h"
#include "media/create_media_devices.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace zo;
using namespace zo::livekit;
using testing::LiveKitServer;
using testing::Subscriber;

namespace {

constexpr int kTopWidth = 1080;
constexpr int kTopHeight = 1920;

RoomOptions loopbackRoom() {
    RoomOptions options;
    options.iceLocalAddresses = {QStringLiteral("127.0.0.1")};
    return options;
}

// The camera profile of a vertical 1080p30 live with simulcast.
VideoPublishOptions cameraProfile() {
    VideoPublishOptions o;
    o.name = QStringLiteral("camera");
    o.codec = VideoCodec::vp8;
    o.encoding = {4500000, 30};
    o.simulcast = true;
    o.layers = {{QSize(270, 480), 15, 300000}, {QSize(540, 960), 30, 4500000 / 4}};
    o.degradation = DegradationPreference::maintainFramerate;
    return o;
}

int framesOfSize(const QJsonObject& videoEvent, const QString& size) {
    return videoEvent.value(QStringLiteral("sizes")).toObject().value(size).toInt();
}

} // namespace

class TestLiveKitEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        const QString missing = testing::missingTools();
        if (!missing.isEmpty()) {
            if (testing::inCi())
                QFAIL(qPrintable(QStringLiteral("missing test tools: ") + missing));
            QSKIP(qPrintable(QStringLiteral("run scripts/setup first; missing: ") + missing));
        }
    }

    void publishMuteUnpublishLeave() {
        LiveKitServer server;
        QVERIFY2(server.start(), "livekit-server did not start");
        const QString roomName = QStringLiteral("e2e");

        media::MediaOptions mediaOptions;
        mediaOptions.virtualDevices = true;
        auto devices = media::createMediaDevices(mediaOptions);
        auto camera = settle(devices->openCamera({{}, QSize(kTopWidth, kTopHeight), 30}));
        QVERIFY2(camera.ok(), qPrintable(camera.error));
        auto mic = settle(devices->openMicrophone({}));
        QVERIFY2(mic.ok(), qPrintable(mic.error));

        Subscriber subscriber;
        subscriber.start(server.wsUrl(),
                         server.token(QStringLiteral("viewer"), roomName, false, true),
                         QStringLiteral("seller"), 90);
        QTRY_VERIFY2_WITH_TIMEOUT(!subscriber.last(QStringLiteral("connected")).isEmpty(),
                                  qPrintable(subscriber.errors()), 20000);

        auto room = createRoom(loopbackRoom());
        QSignalSpy disconnected(room.get(), &Room::disconnected);
        QSignalSpy bitrates(room.get(), &Room::publicationBitrate);
        const QString failure = settleVoid(room->connect(
            server.wsUrl(), server.token(QStringLiteral("seller"), roomName, true, true)));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(room->state(), ConnectionState::connected);
        QVERIFY(!room->localParticipantSid().isEmpty());

        auto cameraPub = settle(room->publishVideo(**camera.value, cameraProfile()));
        QVERIFY2(cameraPub.ok(), qPrintable(cameraPub.error));
        AudioPublishOptions micOptions;
        micOptions.name = QStringLiteral("microphone");
        auto micPub = settle(room->publishAudio(**mic.value, micOptions));
        QVERIFY2(micPub.ok(), qPrintable(micPub.error));
        const QString cameraSid = room->trackSid(*cameraPub.value);
        const QString micSid = room->trackSid(*micPub.value);
        QVERIFY(!cameraSid.isEmpty() && !micSid.isEmpty());

        // Ten seconds on air, then as long as the top layer needs to reach 150 frames.
        const QString top = QStringLiteral("%1x%2").arg(kTopWidth).arg(kTopHeight);
        QTest::qWait(10000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            framesOfSize(subscriber.last(QStringLiteral("video")), top) >= 150,
            QJsonDocument(subscriber.last(QStringLiteral("video"))).toJson().constData(), 30000);
        const QJsonObject audio = subscriber.last(QStringLiteral("audio"));
        QVERIFY2(audio.value(QStringLiteral("loud")).toInt() > 20,
                 QJsonDocument(audio).toJson().constData());

        // What the subscriber saw of the publications.
        bool sawCamera = false;
        bool sawMic = false;
        for (const QJsonObject& e : subscriber.all(QStringLiteral("subscribed"))) {
            const QString sid = e.value(QStringLiteral("sid")).toString();
            if (sid == cameraSid) {
                sawCamera = true;
                QCOMPARE(e.value(QStringLiteral("source")).toInt(), 1); // camera
                QCOMPARE(e.value(QStringLiteral("mime")).toString().toLower(),
                         QStringLiteral("video/vp8"));
                QVERIFY(e.value(QStringLiteral("simulcasted")).toBool());
            } else if (sid == micSid) {
                sawMic = true;
                QCOMPARE(e.value(QStringLiteral("source")).toInt(), 2); // microphone
            }
        }
        QVERIFY(sawCamera && sawMic);
        QTRY_VERIFY_WITH_TIMEOUT(!bitrates.isEmpty(), 5000);

        (*camera.value)->setMuted(true);
        QTRY_VERIFY_WITH_TIMEOUT(
            subscriber.last(QStringLiteral("muted")).value(QStringLiteral("sid")).toString() ==
                cameraSid,
            10000);

        QVERIFY(settleVoid(room->unpublish(*cameraPub.value)).isEmpty());
        QVERIFY(settleVoid(room->unpublish(*micPub.value)).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.all(QStringLiteral("unpublished")).size() >= 2, 10000);

        QVERIFY(settleVoid(room->disconnect()).isEmpty());
        QCOMPARE(room->state(), ConnectionState::disconnected);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(disconnected.first().first().value<DisconnectReason>(),
                 DisconnectReason::clientInitiated);
        QTRY_VERIFY_WITH_TIMEOUT(!subscriber.last(QStringLiteral("left")).isEmpty(), 10000);
        QVERIFY(subscriber.waitFinished(15000));
        QVERIFY(subscriber.last(QStringLiteral("error")).isEmpty());
    }

    // Every encoder the seller can choose publishes: the subscriber sees the codec and
    // decodes frames of the published size.
    void eachCodecPublishes_data() {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("mime");
        QTest::newRow("h264") << int(VideoCodec::h264) << QStringLiteral("video/h264");
        QTest::newRow("vp9") << int(VideoCodec::vp9) << QStringLiteral("video/vp9");
    }
    void eachCodecPublishes() {
        QFETCH(int, codec);
        QFETCH(QString, mime);
        LiveKitServer server;
        QVERIFY2(server.start(), "livekit-server did not start");
        const QString roomName = QStringLiteral("codecs");
        media::MediaOptions mediaOptions;
        mediaOptions.virtualDevices = true;
        auto devices = media::createMediaDevices(mediaOptions);
        auto camera = settle(devices->openCamera({{}, QSize(640, 360), 30}));
        QVERIFY2(camera.ok(), qPrintable(camera.error));

        Subscriber subscriber;
        subscriber.start(server.wsUrl(),
                         server.token(QStringLiteral("viewer"), roomName, false, true),
                         QStringLiteral("seller"), 60);
        QTRY_VERIFY2_WITH_TIMEOUT(!subscriber.last(QStringLiteral("connected")).isEmpty(),
                                  qPrintable(subscriber.errors()), 20000);
        auto room = createRoom(loopbackRoom());
        const QString failure = settleVoid(room->connect(
            server.wsUrl(), server.token(QStringLiteral("seller"), roomName, true, true)));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        VideoPublishOptions o;
        o.name = QStringLiteral("camera");
        o.codec = VideoCodec(codec);
        o.encoding = {1200000, 30};
        o.simulcast = false;
        auto pub = settle(room->publishVideo(**camera.value, o));
        QVERIFY2(pub.ok(), qPrintable(pub.error));
        const QString sid = room->trackSid(*pub.value);

        QTRY_VERIFY2_WITH_TIMEOUT(
            framesOfSize(subscriber.last(QStringLiteral("video")), QStringLiteral("640x360")) >= 60,
            QJsonDocument(subscriber.last(QStringLiteral("video"))).toJson().constData(), 40000);
        bool saw = false;
        for (const QJsonObject& e : subscriber.all(QStringLiteral("subscribed"))) {
            if (e.value(QStringLiteral("sid")).toString() != sid)
                continue;
            saw = true;
            QCOMPARE(e.value(QStringLiteral("mime")).toString().toLower(), mime);
        }
        QVERIFY(saw);
        QVERIFY(settleVoid(room->disconnect()).isEmpty());
        subscriber.kill();
        QVERIFY(subscriber.last(QStringLiteral("error")).isEmpty());
    }

    void serverRestartReconnectsThenGivesUp() {
        LiveKitServer server;
        QVERIFY2(server.start(), "livekit-server did not start");
        media::MediaOptions mediaOptions;
        mediaOptions.virtualDevices = true;
        auto devices = media::createMediaDevices(mediaOptions);
        auto camera = settle(devices->openCamera({{}, QSize(640, 360), 15}));
        QVERIFY(camera.ok());

        RoomOptions options = loopbackRoom();
        options.reconnect.delays = {std::chrono::milliseconds(300),
                                    std::chrono::milliseconds(1000)};
        options.reconnect.maxAttempts = 4;
        options.joinTimeout = std::chrono::milliseconds(3000);
        auto room = createRoom(options);
        QSignalSpy reconnecting(room.get(), &Room::reconnecting);
        QSignalSpy reconnected(room.get(), &Room::reconnected);
        QSignalSpy disconnected(room.get(), &Room::disconnected);
        QVERIFY(settleVoid(room->connect(server.wsUrl(),
                                         server.token(QStringLiteral("seller"),
                                                      QStringLiteral("restart"), true, true)))
                    .isEmpty());
        VideoPublishOptions video;
        video.name = QStringLiteral("camera");
        video.encoding = {800000, 15};
        auto pub = settle(room->publishVideo(**camera.value, video));
        QVERIFY2(pub.ok(), qPrintable(pub.error));
        const QString firstSid = room->trackSid(*pub.value);

        // The server goes away and comes back on the same ports: one reconnect, republished.
        server.kill();
        QTRY_COMPARE_WITH_TIMEOUT(reconnecting.count(), 1, 20000);
        QCOMPARE(room->state(), ConnectionState::reconnecting);
        QVERIFY(server.start());
        QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 30000);
        QCOMPARE(room->state(), ConnectionState::connected);
        QVERIFY(!room->trackSid(*pub.value).isEmpty());
        QVERIFY(room->trackSid(*pub.value) != firstSid);
        QCOMPARE(disconnected.count(), 0);

        // Gone for good: every attempt fails, then the room is disconnected.
        server.kill();
        QTRY_COMPARE_WITH_TIMEOUT(reconnecting.count(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 60000);
        QCOMPARE(disconnected.first().first().value<DisconnectReason>(),
                 DisconnectReason::connectionLost);
        QCOMPARE(room->state(), ConnectionState::disconnected);
    }
};

QTEST_GUILESS_MAIN(TestLiveKitEndToEnd)
#include "tst_livekit_e2e.moc"
