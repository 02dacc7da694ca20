// The GStreamer media layer with its virtual devices: lists and their changes, camera and
// microphone tracks, preview and still frames, the level probe.
#include "await_helpers.h"
#include "media/create_media_devices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace zo::media;

namespace {

MediaOptions virtualOptions(bool on) {
    MediaOptions options;
    options.virtualDevices = on;
    return options;
}

bool hasVirtual(const QList<MediaDeviceInfo>& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& d) { return d.isVirtual; });
}

} // namespace

class TestMediaDevices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsFollowTheVirtualSetting_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("virtual devices on") << true;
        QTest::newRow("virtual devices off") << false;
    }

    void listsFollowTheVirtualSetting() {
        QFETCH(bool, on);
        auto devices = createMediaDevices(virtualOptions(on));
        QCOMPARE(hasVirtual(devices->videoInputs()), on);
        QCOMPARE(hasVirtual(devices->audioInputs()), on);
        for (const auto& d : devices->videoInputs())
            QVERIFY(!d.deviceId.isEmpty() && !d.label.isEmpty());
    }

    void switchingVirtualDevicesNotifiesOnce() {
        auto devices = createMediaDevices(virtualOptions(false));
        QSignalSpy changed(devices.get(), &MediaDevices::devicesChanged);
        const int cameras = int(devices->videoInputs().size());

        QVERIFY(setVirtualDevices(*devices, true));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(devices->videoInputs().size(), cameras + 1);
        QCOMPARE(devices->videoInputs().first().label, QStringLiteral("Cámara virtual de Zolvo"));
        QCOMPARE(devices->audioInputs().first().label,
                 QStringLiteral("Micrófono virtual de Zolvo"));

        QVERIFY(setVirtualDevices(*devices, true)); // no change, no notification
        QCOMPARE(changed.count(), 1);

        QVERIFY(setVirtualDevices(*devices, false));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!hasVirtual(devices->videoInputs()));
    }

    void openingAMissingDeviceFails() {
        auto devices = createMediaDevices(virtualOptions(false));
        CameraOptions options;
        options.deviceId = QStringLiteral("zolvo:virtual-camera");
        QVERIFY(!settle(devices->openCamera(options)).ok());
    }

    void cameraDeliversPreviewAndStillFrames() {
        auto devices = createMediaDevices(virtualOptions(true));
        CameraOptions options;
        options.size = QSize(360, 640);
        options.frameRate = 15;
        auto track = QCoro::waitFor(devices->openCamera(options));
        QVERIFY(track);
        QCOMPARE(track->size(), QSize(360, 640));
        QCOMPARE(track->source(), TrackSource::camera);

        QSignalSpy preview(track.get(), &LocalVideoTrack::previewFrame);
        track->setPreviewSize(QSize(200, 200));
        QVERIFY(preview.wait(3000));
        const QImage small = preview.last().first().value<QImage>();
        QCOMPARE(small.size(), QSize(112, 200));

        const QImage still = QCoro::waitFor(track->captureFrame());
        QCOMPARE(still.size(), QSize(360, 640));

        // The pattern moves: two stills some frames apart differ.
        QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(track->captureFrame()) != still, 3000);

        QVERIFY(track->setCaptureFormat(QSize(640, 360), 15));
        QTRY_COMPARE_WITH_TIMEOUT(QCoro::waitFor(track->captureFrame()).size(), QSize(640, 360),
                                  3000);

        track->setPreviewSize(QSize());
        QTest::qWait(100);
        preview.clear();
        QTest::qWait(300);
        QCOMPARE(preview.count(), 0);
    }

    void muteKeepsCapturing() {
        auto devices = createMediaDevices(virtualOptions(true));
        auto track = QCoro::waitFor(devices->openCamera({{}, QSize(160, 120), 15}));
        QSignalSpy muted(track.get(), &LocalTrack::mutedChanged);
        track->setMuted(true);
        track->setMuted(true);
        QCOMPARE(muted.count(), 1);
        QVERIFY(track->isMuted());
        QSignalSpy preview(track.get(), &LocalVideoTrack::previewFrame);
        track->setPreviewSize(QSize(80, 80));
        QVERIFY(preview.wait(3000));

        QSignalSpy ended(track.get(), &LocalTrack::ended);
        track->stop();
        QCOMPARE(ended.count(), 1);
        QVERIFY(track->isEnded());
        QVERIFY(QCoro::waitFor(track->captureFrame()).size() == QSize(160, 120));
    }

    void switchingDevicesKeepsTheTrackRunning() {
        auto devices = createMediaDevices(virtualOptions(true));
        auto track = QCoro::waitFor(devices->openCamera({{}, QSize(320, 180), 15}));
        QSignalSpy preview(track.get(), &LocalVideoTrack::previewFrame);
        track->setPreviewSize(QSize(160, 90));
        QVERIFY(preview.wait(3000));

        // An unknown device is refused and the capture goes on.
        QVERIFY(!QCoro::waitFor(track->switchDevice(QStringLiteral("dev:/dev/nothing"))));
        preview.clear();
        QVERIFY(preview.wait(3000));

        // A new source under the running track: frames keep coming at the same size.
        QVERIFY(QCoro::waitFor(track->switchDevice(QStringLiteral("zolvo:virtual-camera"))));
        QCOMPARE(track->deviceId(), QStringLiteral("zolvo:virtual-camera"));
        preview.clear();
        QVERIFY(preview.wait(3000));
        QCOMPARE(QCoro::waitFor(track->captureFrame()).size(), QSize(320, 180));
        QVERIFY(!track->isEnded());
    }

    // The page asks for a new preview size whenever the stage is laid out, many times in a
    // row while a window is dragged, and a profile may change the capture format meanwhile;
    // the capture must live through every change.
    void previewSizeChangesKeepTheCaptureRunning() {
        auto devices = createMediaDevices(virtualOptions(true));
        auto track = QCoro::waitFor(devices->openCamera({{}, QSize(1080, 1920), 30}));
        QVERIFY(track);
        QSignalSpy ended(track.get(), &LocalTrack::ended);
        QSignalSpy preview(track.get(), &LocalVideoTrack::previewFrame);
        for (int i = 0; i < 120; ++i) {
            track->setPreviewSize(i % 7 == 6 ? QSize() : QSize(200 + 37 * (i % 11), 300 + 23 * i));
            if (i % 10 == 5)
                QVERIFY(track->setCaptureFormat(i % 20 == 5 ? QSize(720, 1280) : QSize(1080, 1920),
                                                i % 20 == 5 ? 15 : 30));
            QTest::qWait(i % 3);
        }
        QVERIFY(track->setCaptureFormat(QSize(720, 1280), 30));
        track->setPreviewSize(QSize(270, 480));
        QTRY_VERIFY_WITH_TIMEOUT(
            !preview.isEmpty() && preview.last().first().value<QImage>().size() == QSize(270, 480),
            5000);
        QTRY_COMPARE_WITH_TIMEOUT(QCoro::waitFor(track->captureFrame()).size(), QSize(720, 1280),
                                  3000);
        QCOMPARE(ended.count(), 0);
        QVERIFY(!track->isEnded());
    }

    void noProbeOnAnEndedTrack() {
        auto devices = createMediaDevices(virtualOptions(true));
        auto mic = QCoro::waitFor(devices->openMicrophone({}));
        mic->stop();
        QVERIFY(!devices->startLevelProbe(*mic, false));
    }

    void levelProbeHearsTheVirtualMicrophone() {
        auto devices = createMediaDevices(virtualOptions(true));
        auto mic = QCoro::waitFor(devices->openMicrophone({}));
        QVERIFY(mic);
        QCOMPARE(mic->source(), TrackSource::microphone);
        auto probe = devices->startLevelProbe(*mic, false);
        QVERIFY(probe);
        QSignalSpy levels(probe.get(), &LevelProbe::level);
        double loudest = 0;
        double quietest = 1;
        const auto scan = [&] {
            for (const auto& args : levels) {
                const double v = args.first().toDouble();
                if (v < 0 || v > 1)
                    return false;
                loudest = std::max(loudest, v);
                quietest = std::min(quietest, v);
            }
            // Speech-like: loud syllables and pauses.
            return loudest > 0.05 && quietest < 0.004;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(scan(),
                                  qPrintable(QStringLiteral("%1 readings, %2 to %3")
                                                 .arg(levels.count())
                                                 .arg(quietest)
                                                 .arg(loudest)),
                                  8000);

        // Monitoring without a sound output degrades to measuring only.
        probe->setMonitor(true);
        QVERIFY(probe->monitor());
        levels.clear();
        QVERIFY(levels.wait(2000));

        // A muted track hands nothing on.
        mic->setMuted(true);
        QTest::qWait(400);
        levels.clear();
        QTest::qWait(500);
        QCOMPARE(levels.count(), 0);
    }

    void screensAndWindowsOfAVirtualDisplay() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed: screen capture is not covered");
        // Xvfb picks a free display number and tells it on standard output.
        QProcess server;
        server.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x720x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 10000);
        const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
        const QByteArray previous = qgetenv("DISPLAY");
        qputenv("DISPLAY", display.toUtf8());
        auto devices = createMediaDevices(virtualOptions(false));
        Settled<QList<CaptureSource>> sources;
        QTRY_VERIFY_WITH_TIMEOUT((sources = settle(devices->captureSources())).ok(), 5000);
        QVERIFY(!sources.value->isEmpty());
        const CaptureSource& screen = sources.value->first();
        QCOMPARE(screen.type, CaptureSourceType::screen);
        QCOMPARE(screen.id, QStringLiteral("screen:0"));
        QCOMPARE(screen.thumbnail.size(), QSize(320, 180));

        DisplayMediaOptions options;
        options.sourceId = screen.id;
        options.frameRate = 15;
        auto media = settle(devices->openDisplayMedia(options));
        QVERIFY2(media.ok(), qPrintable(media.error));
        QVERIFY(media.value->video);
        QCOMPARE(media.value->video->source(), TrackSource::screenShare);
        QCOMPARE(media.value->video->size(), QSize(1280, 720));
        QCOMPARE(media.value->video->frameRate(), 15);
        QCOMPARE(QCoro::waitFor(media.value->video->captureFrame()).size(), QSize(1280, 720));

        options.sourceId = QStringLiteral("window:1");
        QVERIFY(!settle(devices->openDisplayMedia(options)).ok());

        media.value->video.reset();
        qputenv("DISPLAY", previous);
        server.terminate();
        server.waitForFinished(3000);
    }

    void computerSoundNeedsASoundServer() {
        // Without PulseAudio the computer's sound cannot be captured: asked alone, that is an
        // error; asked with a screen, the screen comes without it.
        if (!QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
            !qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("a sound server is running here");
        auto devices = createMediaDevices(virtualOptions(false));
        DisplayMediaOptions options;
        options.video = false;
        options.audio = true;
        QVERIFY(!settle(devices->openDisplayMedia(options)).ok());
    }

    void selectingAnUnknownInputFails() {
        auto devices = createMediaDevices(virtualOptions(true));
        QVERIFY(!QCoro::waitFor(devices->selectAudioInput(QStringLiteral("nope"))));
        QVERIFY(
            QCoro::waitFor(devices->selectAudioInput(QStringLiteral("zolvo:virtual-microphone"))));
        QCOMPARE(devices->selectedAudioInput(), QStringLiteral("zolvo:virtual-microphone"));
    }
};

QTEST_GUILESS_MAIN(TestMediaDevices)
#include "tst_media_devices.moc"
