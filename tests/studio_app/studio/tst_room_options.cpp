// The publishing profiles as the room client receives them.
#include "studio/room_options.h"

#include <QTest>

using namespace zo;

// StudioProfile values go through roomVideoOptions and roomAudioOptions, and codec names go
// through roomCodec. The checks then read the resulting livekit options field by field, so a
// changed number fails here whether the profile or the conversion moved.
class TestRoomOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An untouched VideoChoice turns simulcast on. The layers are ordered smallest first, both
    // 9:16 like the vertical picture, and the larger one gets a quarter of the main bitrate:
    // 4500000 / 4 = 1125000.
    void defaultCamera() {
        const livekit::VideoPublishOptions o =
            roomVideoOptions(StudioProfile::video(StudioOrientation::vertical, VideoChoice()));
        QCOMPARE(o.codec, livekit::VideoCodec::vp8);
        QCOMPARE(o.encoding.maxBitrate, 4500000);
        QCOMPARE(o.encoding.maxFramerate, 30.0);
        QVERIFY(o.simulcast);
        QCOMPARE(o.layers.size(), 2);
        QCOMPARE(o.layers[0].size, QSize(270, 480));
        QCOMPARE(o.layers[0].maxFramerate, 15.0);
        QCOMPARE(o.layers[0].maxBitrate, 300000);
        QCOMPARE(o.layers[1].size, QSize(540, 960));
        QCOMPARE(o.layers[1].maxFramerate, 30.0);
        QCOMPARE(o.layers[1].maxBitrate, 1125000);
        QCOMPARE(o.degradation, livekit::DegradationPreference::maintainFramerate);
    }

    // Three fields of the choice and the orientation differ from defaultCamera. Simulcast off has
    // to come with an empty layer list, and the degradation preference flips from keeping the
    // frame rate to keeping the resolution.
    void withoutLowBandwidthNoLayers() {
        VideoChoice choice;
        choice.lowBandwidth = false;
        choice.stability = false;
        choice.codec = QStringLiteral("h264");
        const livekit::VideoPublishOptions o =
            roomVideoOptions(StudioProfile::video(StudioOrientation::horizontal, choice));
        QVERIFY(!o.simulcast);
        QVERIFY(o.layers.isEmpty());
        QCOMPARE(o.codec, livekit::VideoCodec::h264);
        QCOMPARE(o.degradation, livekit::DegradationPreference::maintainResolution);
    }

    // "av1" is expected to fall back to vp8, the same result as "auto", while vp9 and h264 map to
    // themselves.
    void codec_data() {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<livekit::VideoCodec>("expected");
        QTest::newRow("auto") << QStringLiteral("auto") << livekit::VideoCodec::vp8;
        QTest::newRow("av1") << QStringLiteral("av1") << livekit::VideoCodec::vp8;
        QTest::newRow("vp9") << QStringLiteral("vp9") << livekit::VideoCodec::vp9;
        QTest::newRow("h264") << QStringLiteral("h264") << livekit::VideoCodec::h264;
    }

    void codec() {
        QFETCH(QString, codec);
        QFETCH(livekit::VideoCodec, expected);
        QCOMPARE(roomCodec(codec), expected);
    }

    // The same default choice that gives the camera two layers gives the screen none. The screen
    // also runs at 15 frames per second and gives up frames before resolution.
    void screen() {
        const livekit::VideoPublishOptions o =
            roomVideoOptions(StudioProfile::screen(VideoChoice()));
        QCOMPARE(o.name, QStringLiteral("screen"));
        QCOMPARE(o.encoding.maxFramerate, 15.0);
        QCOMPARE(o.encoding.maxBitrate, 3600000);
        QVERIFY(!o.simulcast);
        QVERIFY(o.layers.isEmpty());
        QCOMPARE(o.degradation, livekit::DegradationPreference::maintainResolution);
    }

    // Studio audio raises the bitrate from 32000 to 128000 and turns dtx off, so the two columns
    // change together.
    void microphone_data() {
        QTest::addColumn<bool>("studio");
        QTest::addColumn<qint64>("bitrate");
        QTest::addColumn<bool>("dtx");
        QTest::newRow("speech") << false << qint64(32000) << true;
        QTest::newRow("studio audio") << true << qint64(128000) << false;
    }

    void microphone() {
        QFETCH(bool, studio);
        QFETCH(qint64, bitrate);
        QFETCH(bool, dtx);
        const livekit::AudioPublishOptions o = roomAudioOptions(StudioProfile::audio(studio));
        QCOMPARE(o.name, QStringLiteral("microphone"));
        QCOMPARE(o.maxBitrate, bitrate);
        QCOMPARE(o.dtx, dtx);
        QVERIFY(o.red);
        QVERIFY(!o.preConnectBuffer);
    }

    // Music matches the studio microphone in bitrate, dtx and red; the track name is what tells
    // the two apart.
    void music() {
        const livekit::AudioPublishOptions o = roomAudioOptions(musicProfile());
        QCOMPARE(o.name, QStringLiteral("music"));
        QCOMPARE(o.maxBitrate, 128000);
        QVERIFY(!o.dtx);
        QVERIFY(o.red);
        QVERIFY(!o.preConnectBuffer);
    }
};

QTEST_GUILESS_MAIN(TestRoomOptions)
#include "tst_room_options.moc"
