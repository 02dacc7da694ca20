// Our LiveKit client against a real livekit-server on loopback, checked by a real subscriber
// (the Python SDK): picture and sound arrive, mutes and unpublishing are seen, leaving is
// clean.
#include "await_helpers.h"
#include "livekit/create_room.h"
#include "livekit_test_server.h"
#include "media/create_media_devices.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace zo;
using namespace zo::livekit;
using testing::LiveKitServer;
using testing::Subscriber;

namespace {

// The first test builds both the camera request and the size text "1080x1920" from these two, so
// the published picture and the key looked up in the viewer's report cannot drift apart.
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
    // Only the layers below the top are listed, lowest first. The top one comes from the camera's
    // own size and the encoding above, so a 1080x1920 camera sends three: 270x480, 540x960
    // (4500000 / 4 = 1125000 bits) and 1080x1920.
    o.layers = {{QSize(270, 480), 15, 300000}, {QSize(540, 960), 30, 4500000 / 4}};
    o.degradation = DegradationPreference::maintainFramerate;
    return o;
}

// Looks up a "WIDTHxHEIGHT" key in the subscriber's video report. A report that has not arrived
// yet, or a size not seen so far, gives 0 through the JSON defaults, so callers can poll this from
// the start. The counts are running totals: to measure a period, subtract an earlier reading.
int framesOfSize(const QJsonObject& videoEvent, const QString& size) {
    return videoEvent.value(QStringLiteral("sizes")).toObject().value(size).toInt();
}

// A smaller simulcast camera (540p top) for the tests that watch the encoders.
VideoPublishOptions smallCameraProfile() {
    // Name, codec, simulcast and degradation preference stay as in cameraProfile(). With the
    // 540x960 cameras these tests open, the layers are 136x240, 270x480 and 540x960.
    VideoPublishOptions o = cameraProfile();
    o.encoding = {1500000, 30};
    o.layers = {{QSize(136, 240), 15, 150000}, {QSize(270, 480), 30, 400000}};
    return o;
}

// Encoded frames per layer rid.
QHash<QString, quint64> encodedFrames(const Room& room, const QString& publicationId) {
    // A snapshot of growing counters, so the tests compare two of them. The rids used below are
    // "q" for the low layer, "h" for the middle and "f" for the top. A rid that is not in the hash
    // reads as 0 through value().
    QHash<QString, quint64> out;
    for (const VideoLayerState& l : room.videoLayers(publicationId))
        out.insert(l.rid, l.encodedFrames);
    return out;
}

// The program's media layer with its virtual camera and microphone.
std::unique_ptr<media::MediaDevices> virtualDevices() {
    // No real camera or microphone is opened, so the tests also run on machines without them. The
    // tests keep the result in a local declared ahead of the camera and the room, which makes it
    // the last of the three to be destroyed.
    media::MediaOptions options;
    options.virtualDevices = true;
    return media::createMediaDevices(options);
}

} // namespace

// Lets QTest's addColumn and QFETCH carry the enum for starvedEncoderGivesWay. The macro has to
// stand outside any namespace and ahead of that use.
Q_DECLARE_METATYPE(zo::livekit::DegradationPreference)

class TestLiveKitEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this ahead of the tests, and a failure or skip here keeps all of them from
    // running. In CI a missing tool is a failure, since a skipped run there could pass for a good
    // one; on a developer's machine it is only a skip.
    void initTestCase() {
        const QString missing = testing::missingTools();
        if (!missing.isEmpty()) {
            if (testing::inCi())
                QFAIL(qPrintable(QStringLiteral("missing test tools: ") + missing));
            QSKIP(qPrintable(QStringLiteral("run scripts/setup first; missing: ") + missing));
        }
    }

    // Follows one live from joining to leaving, comparing what the room reports with what an
    // independent subscriber process receives. The steps build on each other: the sids taken after
    // publishing identify the tracks in the later subscribed and muted events.
    void publishMuteUnpublishLeave() {
        LiveKitServer server;
        QVERIFY2(server.start(), "livekit-server did not start");
        const QString roomName = QStringLiteral("e2e");

        auto devices = virtualDevices();
        // settle() waits for the asynchronous result. ok() has to be checked before the value is
        // dereferenced, because a failed result carries an error text instead.
        auto camera = settle(devices->openCamera({{}, QSize(kTopWidth, kTopHeight), 30}));
        QVERIFY2(camera.ok(), qPrintable(camera.error));
        auto mic = settle(devices->openMicrophone({}));
        QVERIFY2(mic.ok(), qPrintable(mic.error));

        Subscriber subscriber;
        // The viewer follows "seller", the same identity the publishing room's token is made for
        // below.
        subscriber.start(server.wsUrl(),
                         server.token(QStringLiteral("viewer"), roomName, false, true),
                         QStringLiteral("seller"), 90);
        // The viewer is in the room before anything is published, so it is there for the whole
        // life of both tracks. The waiting macros keep the event loop running, which the signals
        // and the subscriber's output need.
        QTRY_VERIFY2_WITH_TIMEOUT(!subscriber.last(QStringLiteral("connected")).isEmpty(),
                                  qPrintable(subscriber.errors()), 20000);

        // The full size is what this test checks: a busy machine must not shrink it.
        RoomOptions options = loopbackRoom();
        options.adaptToComputer = false;
        auto room = createRoom(options);
        // The spies are attached before connect(), so signals sent while joining are recorded too.
        QSignalSpy disconnected(room.get(), &Room::disconnected);
        QSignalSpy bitrates(room.get(), &Room::publicationBitrate);
        QSignalSpy estimates(room.get(), &Room::sendEstimateChanged);
        // settleVoid() gives back the error text, and an empty string means success.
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
        // publishVideo and publishAudio return the room's own publication ids, while the
        // subscriber reports the server's track sids. Both are needed: the id for calls on the
        // room, the sid for matching the viewer's events.
        const QString cameraSid = room->trackSid(*cameraPub.value);
        const QString micSid = room->trackSid(*micPub.value);
        QVERIFY(!cameraSid.isEmpty() && !micSid.isEmpty());

        // Ten seconds on air, then as long as the top layer needs to reach 150 frames.
        const QString top = QStringLiteral("%1x%2").arg(kTopWidth).arg(kTopHeight);
        QTest::qWait(10000);
        // Only frames of the full 1080x1920 count, so smaller layers received first do not help.
        // 150 frames are five seconds at 30 fps. The event is read again at each poll, and the
        // last one is printed on failure.
        QTRY_VERIFY2_WITH_TIMEOUT(
            framesOfSize(subscriber.last(QStringLiteral("video")), top) >= 150,
            QJsonDocument(subscriber.last(QStringLiteral("video"))).toJson().constData(), 30000);
        const QJsonObject audio = subscriber.last(QStringLiteral("audio"));
        QVERIFY2(audio.value(QStringLiteral("loud")).toInt() > 20,
                 QJsonDocument(audio).toJson().constData());

        // What the subscriber saw of the publications.
        bool sawCamera = false;
        bool sawMic = false;
        // Events are matched by sid rather than by order, as either track may be announced first.
        // The two flags are what make the test fail if a track was never seen; the checks inside
        // the loop would then simply not run.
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
        // The link's estimate, from the server's transport-wide feedback: loopback loses
        // nothing, so it stays near everything as configured and never above it.
        const qint64 configured = 300000 + 4500000 / 4 + 4500000 + micOptions.maxBitrate;
        // The video layers add up to 300000 + 1125000 + 4500000 = 5925000, and the microphone's
        // maximum comes on top. Every estimate is held to that ceiling, but only the latest one to
        // the floor of half of it, so low values while the estimate is still climbing are
        // accepted.
        QVERIFY(!estimates.isEmpty());
        for (const QList<QVariant>& e : std::as_const(estimates))
            QVERIFY2(e.first().toLongLong() <= configured, qPrintable(e.first().toString()));
        QVERIFY2(estimates.last().first().toLongLong() >= configured / 2,
                 qPrintable(estimates.last().first().toString()));

        (*camera.value)->setMuted(true);
        // The mute is set on the camera itself, not through the room, so this shows that the room
        // picks it up and passes it on to the server and the viewer for the right track.
        QTRY_VERIFY_WITH_TIMEOUT(
            subscriber.last(QStringLiteral("muted")).value(QStringLiteral("sid")).toString() ==
                cameraSid,
            10000);

        QVERIFY(settleVoid(room->unpublish(*cameraPub.value)).isEmpty());
        QVERIFY(settleVoid(room->unpublish(*micPub.value)).isEmpty());
        // Both tracks have to be reported as gone. The room's successful unpublish calls alone
        // would not show that the viewer was told.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.all(QStringLiteral("unpublished")).size() >= 2, 10000);

        QVERIFY(settleVoid(room->disconnect()).isEmpty());
        QCOMPARE(room->state(), ConnectionState::disconnected);
        // Exactly one signal with the client's own reason: leaving on purpose must not look like a
        // lost connection or be announced twice.
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(disconnected.first().first().value<DisconnectReason>(),
                 DisconnectReason::clientInitiated);
        QTRY_VERIFY_WITH_TIMEOUT(!subscriber.last(QStringLiteral("left")).isEmpty(), 10000);
        QVERIFY(subscriber.waitFinished(30000)); // the SDK winds down slowly on a loaded machine
        // Checked once the subscriber process has finished, so errors from its shutdown are
        // covered as well.
        QVERIFY(subscriber.last(QStringLiteral("error")).isEmpty());
    }

    // Dynacast: layers nobody receives stop encoding and come back when asked for.
    void unwatchedLayersPauseAndResume() {
        LiveKitServer server;
        QVERIFY2(server.start(), "livekit-server did not start");
        const QString roomName = QStringLiteral("dynacast");
        auto devices = virtualDevices();
        auto camera = settle(devices->openCamera({{}, QSize(540, 960), 30}));
        QVERIFY2(camera.ok(), qPrintable(camera.error));

        Subscriber subscriber;
        subscriber.start(server.wsUrl(),
                         server.token(QStringLiteral("viewer"), roomName, false, true),
                         QStringLiteral("seller"), 60);
        QTRY_VERIFY2_WITH_TIMEOUT(!subscriber.last(QStringLiteral("connected")).isEmpty(),
                                  qPrintable(subscriber.errors()), 20000);
        auto room = createRoom(loopbackRoom());
        QVERIFY(settleVoid(room->connect(server.wsUrl(), server.token(QStringLiteral("seller"),
                                                                      roomName, true, true)))
                    .isEmpty());
        auto pub = settle(room->publishVideo(**camera.value, smallCameraProfile()));
        QVERIFY2(pub.ok(), qPrintable(pub.error));
        const QString top = QStringLiteral("540x960");
        // Frames have to flow before the quality is changed, so that the viewer has a live
        // subscription for the command to act on.
        QTRY_VERIFY2_WITH_TIMEOUT(
            subscriber.last(QStringLiteral("video")).value(QStringLiteral("frames")).toInt() > 0,
            qPrintable(subscriber.errors()), 20000);

        // Only the low layer is watched: the two above stop (the server waits some seconds
        // before it says so), the low one goes on.
        subscriber.send("quality low");
        // Layers are ordered low to high. The size check comes first and guards the at() calls,
        // which must not be reached with fewer than three layers. The lambda asks the room anew at
        // each poll.
        const auto paused = [&] {
            const QList<VideoLayerState> layers = room->videoLayers(*pub.value);
            return layers.size() == 3 && layers.at(0).subscribed && !layers.at(1).subscribed &&
                   !layers.at(2).subscribed;
        };
        QTRY_VERIFY_WITH_TIMEOUT(paused(), 20000);
        QTest::qWait(300); // a frame already inside an encoder comes out
        const QHash<QString, quint64> before = encodedFrames(*room, *pub.value);
        QTest::qWait(2000);
        const QHash<QString, quint64> after = encodedFrames(*room, *pub.value);
        // The stopped layers must match exactly, as a single new frame would mean the encoder is
        // still running. The low layer runs at 15 fps, about 30 frames in the two seconds, and
        // half of that is enough on a loaded machine.
        QCOMPARE(after.value(QStringLiteral("f")), before.value(QStringLiteral("f")));
        QCOMPARE(after.value(QStringLiteral("h")), before.value(QStringLiteral("h")));
        QVERIFY2(after.value(QStringLiteral("q")) >= before.value(QStringLiteral("q")) + 15,
                 qPrintable(QStringLiteral("low layer %1 -> %2")
                                .arg(before.value(QStringLiteral("q")))
                                .arg(after.value(QStringLiteral("q")))));

        // Asked for again: the top encoder resumes and its pictures reach the viewer.
        const int topFramesBefore = framesOfSize(subscriber.last(QStringLiteral("video")), top);
        subscriber.send("quality high");
        QTRY_VERIFY_WITH_TIMEOUT(room->videoLayers(*pub.value).at(2).subscribed, 20000);
        // The baseline is taken after the layer is marked as subscribed again. Thirty more frames
        // are one second of video at 30 fps, with five seconds allowed for it.
        const quint64 resumedFrom = encodedFrames(*room, *pub.value).value(QStringLiteral("f"));
        QTRY_VERIFY_WITH_TIMEOUT(
            encodedFrames(*room, *pub.value).value(QStringLiteral("f")) >= resumedFrom + 30, 5000);
        // Encoding alone is not enough: the viewer must also get at least ten more full-size
        // pictures than it had before asking.
        QTRY_VERIFY2_WITH_TIMEOUT(
            framesOfSize(subscriber.last(QStringLiteral("video")), top) >= topFramesBefore + 10,
            QJsonDocument(subscriber.last(QStringLiteral("video"))).toJson().constData(), 15000);
        QVERIFY(settleVoid(room->disconnect()).isEmpty());
        subscriber.kill();
        QVERIFY(subscriber.last(QStringLiteral("error")).isEmpty());
    }

    // A computer too slow for the top layer gives way as the preference says: keeping the
    // frame rate (the camera's default) the top layer shrinks and the viewer still gets 25
    // frames a second or more; keeping the resolution (the shared screen's) the size stays
    // and the frame rate comes down one step.
    void starvedEncoderGivesWay_data() {
        QTest::addColumn<DegradationPreference>("preference");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("starve"); // ns per pixel added to each top-layer picture
        // 540 x 960 then takes 31 ms a picture on top of the encoding: more than a frame
        // interval at 30 fps; at 360 x 640, 14 ms.
        QTest::newRow("keep the frame rate")
            << DegradationPreference::maintainFramerate << QSize(360, 640) << 30 << 60;
        // 28 ms: over 85 % of the interval at 30 fps, well under it at 24 (42 ms).
        QTest::newRow("keep the resolution")
            << DegradationPreference::maintainResolution << QSize(540, 960) << 24 << 54;
    }
    // Slows the top encoder artificially, waits for the room to step down, then checks three views
    // of the same change: the signal, the room's layer list and the frames at the viewer. Finally
    // it measures that the new level holds.
    void starvedEncoderGivesWay() {
        QFETCH(DegradationPreference, preference);
        QFETCH(QSize, size);
        QFETCH(int, fps);
        QFETCH(int, starve);
        LiveKitServer server;
        QVERIFY2(server.start(), "livekit-server did not start");
        const QString roomName = QStringLiteral("starved");
        auto devices = virtualDevices();
        auto camera = settle(devices->openCamera({{}, QSize(540, 960), 30}));
        QVERIFY2(camera.ok(), qPrintable(camera.error));

        Subscriber subscriber;
        subscriber.start(server.wsUrl(),
                         server.token(QStringLiteral("viewer"), roomName, false, true),
                         QStringLiteral("seller"), 60);
        QTRY_VERIFY2_WITH_TIMEOUT(!subscriber.last(QStringLiteral("connected")).isEmpty(),
                                  qPrintable(subscriber.errors()), 20000);
        RoomOptions options = loopbackRoom();
        // Has to be in the options before createRoom. The cost grows with the picture's area,
        // which is why a smaller size brings relief: 540 x 960 is 518400 pixels, 360 x 640 only
        // 230400.
        options.starveTopEncoderNsPerPixel = starve;
        auto room = createRoom(options);
        QSignalSpy adaptations(room.get(), &Room::videoAdaptationChanged);
        QVERIFY(settleVoid(room->connect(server.wsUrl(), server.token(QStringLiteral("seller"),
                                                                      roomName, true, true)))
                    .isEmpty());
        VideoPublishOptions profile = smallCameraProfile();
        profile.degradation = preference;
        auto pub = settle(room->publishVideo(**camera.value, profile));
        QVERIFY2(pub.ok(), qPrintable(pub.error));

        QTRY_VERIFY_WITH_TIMEOUT(!adaptations.isEmpty(), 15000);
        // The signal carries the publication id first and the new adaptation second. Step 0 is the
        // video as published, so step 1 is the first level below it.
        const auto adaptation = adaptations.first().at(1).value<VideoAdaptation>();
        QCOMPARE(adaptations.first().first().toString(), *pub.value);
        QCOMPARE(adaptation.step, 1);
        QCOMPARE(adaptation.topSize, size);
        QCOMPARE(adaptation.topFps, fps);
        QVERIFY(!adaptation.topPaused);
        QCOMPARE(room->videoLayers(*pub.value).last().size, size);
        QCOMPARE(room->videoLayers(*pub.value).last().fps, fps);

        // The new top layer holds its frame rate, at the encoder and at the viewer.
        const QString shown = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // Waits until the new size has reached the viewer, so the change-over itself is not part
        // of the measurement that follows.
        QTRY_VERIFY2_WITH_TIMEOUT(
            framesOfSize(subscriber.last(QStringLiteral("video")), shown) >= 10,
            QJsonDocument(subscriber.last(QStringLiteral("video"))).toJson().constData(), 15000);
        const int seenBefore = framesOfSize(subscriber.last(QStringLiteral("video")), shown);
        const quint64 encodedBefore = encodedFrames(*room, *pub.value).value(QStringLiteral("f"));
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(3000);
        // The measured time is used rather than the nominal 3000 ms, because the wait can run over
        // on a busy machine and would make the rates look too high.
        const double seconds = double(clock.elapsed()) / 1000;
        const double encodedFps =
            double(encodedFrames(*room, *pub.value).value(QStringLiteral("f")) - encodedBefore) /
            seconds;
        const double seenFps =
            (framesOfSize(subscriber.last(QStringLiteral("video")), shown) - seenBefore) / seconds;
        // Allows 5 fps of slack: at least 25 at the encoder for the first row and 19 for the
        // second. The viewer's limit is looser: over three seconds, 30 / 3 takes off another 10,
        // which leaves 15 and 9.
        QVERIFY2(encodedFps >= fps - 5, qPrintable(QString::number(encodedFps)));
        // The viewer's count is reported once a second: allow for one report in flight.
        QVERIFY2(seenFps >= fps - 5 - 30 / seconds, qPrintable(QString::number(seenFps)));
        // Still the one change seen at the start: the room neither stepped down further nor went
        // back up while the rates were measured.
        QCOMPARE(adaptations.count(), 1);
        QVERIFY(settleVoid(room->disconnect()).isEmpty());
        subscriber.kill();
    }

    // A reconnect rebuilds the publication: its adaptation to the computer starts again at the
    // video as published, says so, and gives way again from there, one step at a time.
    void reconnectStartsAdaptationAfresh() {
        LiveKitServer server;
        QVERIFY2(server.start(), "livekit-server did not start");
        const QString roomName = QStringLiteral("starved-reconnect");
        auto devices = virtualDevices();
        auto camera = settle(devices->openCamera({{}, QSize(540, 960), 30}));
        QVERIFY2(camera.ok(), qPrintable(camera.error));
        // Two viewers are needed because the first goes away together with the server; both join
        // the same room with the same settings.
        const auto watch = [&](Subscriber& subscriber) {
            subscriber.start(server.wsUrl(),
                             server.token(QStringLiteral("viewer"), roomName, false, true),
                             QStringLiteral("seller"), 60);
        };
        Subscriber first;
        watch(first);
        QTRY_VERIFY2_WITH_TIMEOUT(!first.last(QStringLiteral("connected")).isEmpty(),
                                  qPrintable(first.errors()), 20000);

        RoomOptions options = loopbackRoom();
        options.starveTopEncoderNsPerPixel = 60; // as in starvedEncoderShrinksTopLayer
        // Short delays and a short join timeout let several attempts fit into the 30 seconds
        // allowed below, even if the first ones come before the server is ready.
        options.reconnect.delays = {std::chrono::milliseconds(300),
                                    std::chrono::milliseconds(1000)};
        options.reconnect.maxAttempts = 10;
        options.joinTimeout = std::chrono::milliseconds(3000);
        auto room = createRoom(options);
        QSignalSpy adaptations(room.get(), &Room::videoAdaptationChanged);
        QSignalSpy reconnected(room.get(), &Room::reconnected);
        QVERIFY(settleVoid(room->connect(server.wsUrl(), server.token(QStringLiteral("seller"),
                                                                      roomName, true, true)))
                    .isEmpty());
        auto pub = settle(room->publishVideo(**camera.value, smallCameraProfile()));
        QVERIFY2(pub.ok(), qPrintable(pub.error));
        QTRY_VERIFY_WITH_TIMEOUT(!adaptations.isEmpty(), 15000);
        QCOMPARE(adaptations.last().at(1).value<VideoAdaptation>().step, 1);

        // What the room sends and says when it is back.
        QSize topAtReconnect;
        // -1 cannot be a real count, so it shows if the handler below never ran.
        int adaptationsAtReconnect = -1;
        // The values are taken inside the signal handler because the polling below notices the
        // reconnect only later, when the adaptation could already have moved on.
        connect(room.get(), &Room::reconnected, this, [&] {
            topAtReconnect = room->videoLayers(*pub.value).last().size;
            adaptationsAtReconnect = int(adaptations.count());
        });
        // Marks where the old connection's signals end. If one was recorded so far, the reset is
        // at index 1 and the next step down at index 2.
        const int adaptedBefore = int(adaptations.count());
        first.kill();
        server.kill();
        QVERIFY(server.start());
        QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 30000);
        QCOMPARE(topAtReconnect, QSize(540, 960));
        // One more signal, no more and no fewer, by the time the room says it is back: the return
        // to step 0 is announced before reconnected.
        QCOMPARE(adaptationsAtReconnect, adaptedBefore + 1);
        const auto fresh = adaptations.at(adaptedBefore);
        QCOMPARE(fresh.first().toString(), *pub.value);
        QCOMPARE(fresh.at(1).value<VideoAdaptation>(),
                 (VideoAdaptation{0, QSize(540, 960), 30, false}));

        // A viewer again, the encoder still starved: the first step again, not the second.
        Subscriber second;
        watch(second);
        QTRY_VERIFY_WITH_TIMEOUT(adaptations.count() > adaptedBefore + 1, 20000);
        const auto again = adaptations.at(adaptedBefore + 1).at(1).value<VideoAdaptation>();
        QCOMPARE(again.step, 1);
        QCOMPARE(again.topSize, QSize(360, 640));
        QVERIFY(settleVoid(room->disconnect()).isEmpty());
        second.kill();
    }

    // Every encoder the seller can choose publishes: the subscriber sees the codec and
    // decodes frames of the published size.
    void eachCodecPublishes_data() {
        // The codec travels as an int and is turned back into the enum in the test. VP8 has no row
        // here because the camera profile of the other tests already uses it.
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
        auto devices = virtualDevices();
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
        // One encoding only, so every frame should be 640x360, and 60 of them are two seconds of
        // video at 30 fps.
        o.simulcast = false;
        auto pub = settle(room->publishVideo(**camera.value, o));
        QVERIFY2(pub.ok(), qPrintable(pub.error));
        const QString sid = room->trackSid(*pub.value);

        QTRY_VERIFY2_WITH_TIMEOUT(
            framesOfSize(subscriber.last(QStringLiteral("video")), QStringLiteral("640x360")) >= 60,
            QJsonDocument(subscriber.last(QStringLiteral("video"))).toJson().constData(), 40000);
        // Other tracks are passed over, and the flag makes sure the codec was compared at least
        // once.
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

    // Two outages in one room: a short one that it must recover from, and a final one that must
    // end in disconnected. The spies are never cleared, so the expected counts add up across both.
    void serverRestartReconnectsThenGivesUp() {
        LiveKitServer server;
        QVERIFY2(server.start(), "livekit-server did not start");
        auto devices = virtualDevices();
        auto camera = settle(devices->openCamera({{}, QSize(640, 360), 15}));
        QVERIFY(camera.ok());

        RoomOptions options = loopbackRoom();
        options.reconnect.delays = {std::chrono::milliseconds(300),
                                    std::chrono::milliseconds(1000)};
        // Bounds the second outage: four failed joins of at most three seconds each, plus the
        // delays, stay well within the 60 seconds allowed for giving up.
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
        // The server is started again only after the room has noticed the loss; otherwise a quick
        // restart might come before the state could be checked.
        QCOMPARE(room->state(), ConnectionState::reconnecting);
        QVERIFY(server.start());
        QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 30000);
        QCOMPARE(room->state(), ConnectionState::connected);
        // The publication id the caller holds stays valid across the reconnect, while the track
        // behind it gets a new sid from the server. Code that keeps a sid has to ask for it again
        // after reconnected.
        QVERIFY(!room->trackSid(*pub.value).isEmpty());
        QVERIFY(room->trackSid(*pub.value) != firstSid);
        // A loss that is recovered from is announced through reconnecting and reconnected only,
        // never as disconnected.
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

// Runs the tests with a QCoreApplication, so no display is needed, yet there is an event loop for
// signals and waits. The .moc include that follows is required because the Q_OBJECT class is
// defined in a .cpp.
QTEST_GUILESS_MAIN(TestLiveKitEndToEnd)
#include "tst_livekit_e2e.moc"
