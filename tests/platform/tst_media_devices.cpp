// The GStreamer media layer with its virtual devices: lists and their changes, camera and
// microphone tracks, preview and still frames, the level probe.
#include "await_helpers.h"
#include "media/create_media_devices.h"

#include <QSignalSpy>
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
        QTest::qWait(200);
        const QImage later = QCoro::waitFor(track->captureFrame());
        QVERIFY(later != still);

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

    void levelProbeHearsTheVirtualMicrophone() {
        auto devices = createMediaDevices(virtualOptions(true));
        auto mic = QCoro::waitFor(devices->openMicrophone({}));
        QVERIFY(mic);
        QCOMPARE(mic->source(), TrackSource::microphone);
        auto probe = devices->startLevelProbe(*mic, false);
        QVERIFY(probe);
        QSignalSpy levels(probe.get(), &LevelProbe::level);
        QTRY_VERIFY_WITH_TIMEOUT(levels.count() >= 12, 4000);
        double loudest = 0;
        double quietest = 1;
        for (const auto& args : levels) {
            const double v = args.first().toDouble();
            QVERIFY(v >= 0 && v <= 1);
            loudest = std::max(loudest, v);
            quietest = std::min(quietest, v);
        }
        // Speech-like: loud syllables and pauses.
        QVERIFY2(loudest > 0.05, qPrintable(QString::number(loudest)));
        QVERIFY2(quietest < 0.004, qPrintable(QString::number(quietest)));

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
