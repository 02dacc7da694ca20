/*
 * Checks how a video choice, an orientation and the audio switches turn into the capture and
 * publish settings that StudioProfile builds. Data tables drive the mappings with several cases:
 * picture size, codec, degradation and audio. The remaining tests read a whole profile built from
 * the default choice, or probe the layer and bitrate arithmetic with awkward numbers. One test
 * takes the choice from StudioPrefs over a temporary ini file instead of filling it by hand. The
 * tests share no state, so each builds its own input and can run alone.
 */
#include "prefs/studio_prefs.h"
#include "studio/studio_profile.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;

// Needed before these enums can be test table columns. The macro has to stand at global scope,
// hence the full zo:: names despite the using directive.
Q_DECLARE_METATYPE(zo::StudioOrientation)
Q_DECLARE_METATYPE(zo::Degradation)

class TestStudioProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs slots by name: pictureSize_data() fills the table and pictureSize() runs once
    // per row. Renaming one of a pair without the other cuts the test off from its rows.
    void pictureSize_data();
    void pictureSize();
    void codec_data();
    void codec();
    void orientationText();
    void choiceFromPrefs();
    void defaultProfile();
    void horizontalLayers();
    void degradation_data();
    void degradation();
    void screenBitrateRounds();
    void audio_data();
    void audio();
    void microphone();
};

void TestStudioProfile::pictureSize_data() {
    QTest::addColumn<int>("shortSide");
    QTest::addColumn<StudioOrientation>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1080 vertical") << 1080 << StudioOrientation::vertical << QSize(1080, 1920);
    QTest::newRow("1080 horizontal") << 1080 << StudioOrientation::horizontal << QSize(1920, 1080);
    QTest::newRow("720 horizontal") << 720 << StudioOrientation::horizontal << QSize(1280, 720);
    QTest::newRow("540 vertical") << 540 << StudioOrientation::vertical << QSize(540, 960);
    // The long side is the short side times 16/9: 480 · 16 / 9 = 853.33, kept as 853. The result
    // is odd, which matters again when the layers halve it.
    QTest::newRow("480: long side 853") << 480 << StudioOrientation::vertical << QSize(480, 853);
    QTest::newRow("480 horizontal") << 480 << StudioOrientation::horizontal << QSize(853, 480);
}

void TestStudioProfile::pictureSize() {
    // QFETCH looks a column up by the variable's name and type, so both must match the addColumn
    // call.
    QFETCH(int, shortSide);
    QFETCH(StudioOrientation, orientation);
    QFETCH(QSize, size);
    // The zo:: is required: inside this class the plain name finds the test slot, which hides the
    // free function.
    QCOMPARE(zo::pictureSize(shortSide, orientation), size);
}

void TestStudioProfile::codec_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("codec");
    QTest::newRow("auto") << QStringLiteral("auto") << QStringLiteral("vp8");
    // A codec outside h264, vp8 and vp9 falls back to vp8 instead of being passed on, so "av1" and
    // an empty choice end up like "auto".
    QTest::newRow("av1") << QStringLiteral("av1") << QStringLiteral("vp8");
    QTest::newRow("empty") << QString() << QStringLiteral("vp8");
    QTest::newRow("h264") << QStringLiteral("h264") << QStringLiteral("h264");
    QTest::newRow("vp8") << QStringLiteral("vp8") << QStringLiteral("vp8");
    QTest::newRow("vp9") << QStringLiteral("vp9") << QStringLiteral("vp9");
    QTest::newRow("upper case is not known") << QStringLiteral("VP9") << QStringLiteral("vp8");
}

void TestStudioProfile::codec() {
    QFETCH(QString, choice);
    QFETCH(QString, codec);
    QCOMPARE(codecFor(choice), codec);
    VideoChoice video;
    video.codec = choice;
    // Camera and screen publishing must both resolve the choice through the same rule as codecFor,
    // so neither may hand the raw text "auto" onward.
    QCOMPARE(StudioProfile::video(StudioOrientation::vertical, video).codec, codec);
    QCOMPARE(StudioProfile::screen(video).codec, codec);
}

void TestStudioProfile::orientationText() {
    QCOMPARE(orientationFromText(QStringLiteral("horizontal")), StudioOrientation::horizontal);
    QCOMPARE(orientationFromText(QStringLiteral("vertical")), StudioOrientation::vertical);
    // Matching is case sensitive, and text that isn't recognised gives vertical, not an error.
    QCOMPARE(orientationFromText(QStringLiteral("Horizontal")), StudioOrientation::vertical);
    QCOMPARE(zo::orientationText(StudioOrientation::horizontal), QStringLiteral("horizontal"));
    QCOMPARE(zo::orientationText(StudioOrientation::vertical), QStringLiteral("vertical"));
}

void TestStudioProfile::choiceFromPrefs() {
    // Declared before the settings so that it is destroyed after them: QSettings writes pending
    // changes in its destructor and still needs the directory then.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    StudioPrefs prefs(settings);
    // Nothing is stored yet, so the fallbacks of the preferences must equal the defaults of
    // VideoChoice. Changing a default on one side alone fails here.
    QCOMPARE(VideoChoice::fromPrefs(prefs), VideoChoice());
    // Each value set here differs from its default, so a field that fromPrefs fails to copy shows
    // up in the comparison.
    prefs.setResolution(720);
    prefs.setFps(60);
    prefs.setBitrateKbps(6000);
    prefs.setCodec(QStringLiteral("vp9"));
    prefs.setLowBandwidth(false);
    prefs.setStability(false);
    QCOMPARE(VideoChoice::fromPrefs(prefs),
             (VideoChoice{720, 60, 6000, QStringLiteral("vp9"), false, false}));
}

// The default choice (1080, 30 fps, 4500 kbit/s, auto, low bandwidth, stability), vertical.
void TestStudioProfile::defaultProfile() {
    const VideoChoice choice;
    const CameraCaptureProfile camera =
        StudioProfile::camera(choice, QStringLiteral("cam-1"), StudioOrientation::vertical);
    QCOMPARE(camera.deviceId, QStringLiteral("cam-1"));
    QCOMPARE(camera.size, QSize(1080, 1920));
    // The choice holds kbit/s, the encoding bit/s: 4500 · 1000 = 4500000. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(camera.encoding, (VideoEncoding{30, 4500000}));
    QCOMPARE(camera.maxCaptureFramerate, 30);
    QVERIFY(camera.frontFacing && camera.autoFocus && camera.autoExposure);
    QVERIFY(!camera.stopCaptureOnMute);

    const VideoPublishProfile video = StudioProfile::video(StudioOrientation::vertical, choice);
    QCOMPARE(video.codec, QStringLiteral("vp8"));
    QCOMPARE(video.encoding, (VideoEncoding{30, 4500000}));
    QVERIFY(video.simulcast);
    // Layers run from smallest to largest and leave out the full picture. The first has a quarter
    // of each side at 15 fps and 300000 bit/s; the second has half of each side, the chosen frame
    // rate and a quarter of the bitrate, 4500000 / 4 = 1125000.
    QCOMPARE(video.layers, (QList<VideoLayer>{{QSize(270, 480), {15, 300000}},
                                              {QSize(540, 960), {30, 1125000}}}));
    QVERIFY(video.backupCodec.isEmpty());
    QCOMPARE(video.degradation, Degradation::maintainFramerate);

    const VideoPublishProfile screen = StudioProfile::screen(choice);
    QCOMPARE(screen.name, QStringLiteral("screen"));
    // Screen sharing gets 15 fps although the choice says 30, and 80 % of the chosen bitrate:
    // 4500000 · 0.8 = 3600000.
    QCOMPARE(screen.encoding, (VideoEncoding{15, 3600000}));
    QVERIFY(!screen.simulcast);
    QVERIFY(screen.layers.isEmpty());
    QVERIFY(screen.backupCodec.isEmpty());
    // Unlike the camera, which gives up resolution to keep moving, a shared screen keeps its
    // resolution under the same default choice.
    QCOMPARE(screen.degradation, Degradation::maintainResolution);
}

void TestStudioProfile::horizontalLayers() {
    // Each side divided as an integer: 853 / 2 is 426, not 427.
    VideoChoice choice{480, 24, 2500, QStringLiteral("h264"), true, true};
    const VideoPublishProfile video = StudioProfile::video(StudioOrientation::horizontal, choice);
    // The full picture is 853x480, so the quarter layer is 213x120 and the half layer 426x240. The
    // small layer keeps 15 fps and 300000 bit/s as with the default choice, while the half layer
    // follows the choice: 24 fps and 2500000 / 4 = 625000.
    QCOMPARE(video.layers,
             (QList<VideoLayer>{{QSize(213, 120), {15, 300000}}, {QSize(426, 240), {24, 625000}}}));
    // Simulcast hangs on the low bandwidth switch; nothing else in the choice changes between the
    // two calls.
    choice.lowBandwidth = false;
    QVERIFY(!StudioProfile::video(StudioOrientation::horizontal, choice).simulcast);
}

void TestStudioProfile::degradation_data() {
    QTest::addColumn<bool>("lowBandwidth");
    QTest::addColumn<bool>("stability");
    QTest::addColumn<Degradation>("degradation");
    // Stability is decided first, so low bandwidth only matters once stability is off. With both
    // off, resolution is what gets kept.
    QTest::newRow("stability wins") << true << true << Degradation::maintainFramerate;
    QTest::newRow("stability alone") << false << true << Degradation::maintainFramerate;
    QTest::newRow("low bandwidth alone") << true << false << Degradation::balanced;
    QTest::newRow("neither") << false << false << Degradation::maintainResolution;
}

void TestStudioProfile::degradation() {
    QFETCH(bool, lowBandwidth);
    QFETCH(bool, stability);
    QFETCH(Degradation, degradation);
    VideoChoice choice;
    choice.lowBandwidth = lowBandwidth;
    choice.stability = stability;
    QCOMPARE(StudioProfile::video(StudioOrientation::vertical, choice).degradation, degradation);
}

void TestStudioProfile::screenBitrateRounds() {
    VideoChoice choice;
    choice.bitrateKbps = 3333;
    // 3333 kbit/s · 800 = 2666400 bit/s. Dropping to whole kbit/s before converting would lose the
    // last 400.
    QCOMPARE(StudioProfile::screen(choice).encoding.maxBitrate, qint64(2666400));
    choice.bitrateKbps = 1;
    QCOMPARE(StudioProfile::screen(choice).encoding.maxBitrate, qint64(800));
}

void TestStudioProfile::audio_data() {
    QTest::addColumn<bool>("studioAudio");
    QTest::addColumn<qint64>("bitrate");
    QTest::addColumn<bool>("dtx");
    // The casts are needed because a row value must have exactly the column's type; a bare 32000
    // is an int and would be rejected.
    QTest::newRow("voice") << false << qint64(32000) << true;
    // Studio audio raises the bitrate fourfold and turns dtx off, while red stays on in both
    // modes.
    QTest::newRow("studio audio") << true << qint64(128000) << false;
}

void TestStudioProfile::audio() {
    QFETCH(bool, studioAudio);
    QFETCH(qint64, bitrate);
    QFETCH(bool, dtx);
    const AudioPublishProfile profile = StudioProfile::audio(studioAudio);
    QCOMPARE(profile.name, QStringLiteral("microphone"));
    QCOMPARE(profile.maxBitrate, bitrate);
    QCOMPARE(profile.dtx, dtx);
    QVERIFY(profile.red);
    QVERIFY(!profile.preConnectBuffer);
}

void TestStudioProfile::microphone() {
    // The two calls flip every boolean argument, so each flag checked in both has to change with
    // them. The third argument is the one echoCancellation agrees with: false here, true in the
    // second call.
    const MicrophoneCaptureProfile on =
        StudioProfile::microphone(true, QStringLiteral("mic-7"), false, true);
    QCOMPARE(on.deviceId, QStringLiteral("mic-7"));
    QVERIFY(on.autoGainControl && !on.echoCancellation && on.noiseSuppression);
    QVERIFY(on.highPassFilter && on.typingNoiseDetection && on.voiceIsolation);
    QVERIFY(on.autoProcessing);
    const MicrophoneCaptureProfile off = StudioProfile::microphone(false, {}, true, false);
    QVERIFY(!off.autoGainControl && off.echoCancellation && !off.noiseSuppression);
    QVERIFY(!off.highPassFilter && !off.typingNoiseDetection && !off.voiceIsolation);
}

// Runs the tests on a core application without a GUI. The include below brings in moc's output,
// which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestStudioProfile)
#include "tst_studio_profile.moc"
