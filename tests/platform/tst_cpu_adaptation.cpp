// The state machine that makes a published video give way to a busy computer: which steps
// each degradation preference takes, when it steps down and up, and that noise around the
// limits does not make it swing.
#include "cpu_adaptation.h"

#include <QRandomGenerator>
#include <QTest>

using namespace zo::livekit;

namespace {

QString describe(const QList<CpuLevel>& ladder) {
    QStringList out;
    for (const CpuLevel& l : ladder)
        out << (l.topPaused ? QStringLiteral("paused")
                            : QStringLiteral("%1x%2@%3")
                                  .arg(l.topSize.width())
                                  .arg(l.topSize.height())
                                  .arg(l.topFps));
    return out.join(QLatin1Char(' '));
}

CpuAdaptation::Setup vertical1080(DegradationPreference preference, bool layered = true) {
    return {preference, QSize(1080, 1920), 30, layered ? QSize(540, 960) : QSize()};
}

double pixelRate(const CpuLevel& l) {
    return double(l.topSize.width()) * l.topSize.height() * l.topFps;
}

// A computer whose top encoder needs `atTop` of the frame interval at step 0, and less in
// proportion to the pixels per second at the other steps (a paused layer is read as the
// level before it, as the room does).
double loadAt(const CpuAdaptation& a, double atTop) {
    int step = a.step();
    while (step > 0 && a.ladder().at(step).topPaused)
        --step;
    return atTop * pixelRate(a.ladder().at(step)) / pixelRate(a.ladder().first());
}

} // namespace

class TestCpuAdaptation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ladders_data() {
        QTest::addColumn<CpuAdaptation::Setup>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("keep frame rate, 1080 vertical with layers")
            << vertical1080(DegradationPreference::maintainFramerate)
            << QStringLiteral("1080x1920@30 720x1280@30 paused");
        QTest::newRow("keep frame rate, no layers")
            << vertical1080(DegradationPreference::maintainFramerate, false)
            << QStringLiteral("1080x1920@30 720x1280@30 480x852@30");
        QTest::newRow("keep frame rate, 720 horizontal with layers")
            << CpuAdaptation::Setup{DegradationPreference::maintainFramerate, QSize(1280, 720), 30,
                                    QSize(640, 360)}
            << QStringLiteral("1280x720@30 852x480@30 paused");
        QTest::newRow("keep resolution")
            << vertical1080(DegradationPreference::maintainResolution)
            << QStringLiteral("1080x1920@30 1080x1920@24 1080x1920@20 1080x1920@15 1080x1920@10");
        QTest::newRow("shared screen at 15")
            << CpuAdaptation::Setup{DegradationPreference::maintainResolution, QSize(1920, 1080),
                                    15, QSize()}
            << QStringLiteral("1920x1080@15 1920x1080@10 1920x1080@5");
        QTest::newRow("balanced")
            << vertical1080(DegradationPreference::balanced)
            << QStringLiteral("1080x1920@30 1080x1920@24 1080x1920@20 720x1280@20 paused");
    }
    void ladders() {
        QFETCH(CpuAdaptation::Setup, setup);
        QFETCH(QString, expected);
        QCOMPARE(describe(CpuAdaptation::ladderFor(setup)), expected);
    }

    // Overuse for N seconds steps down, not one second earlier; headroom for M steps back.
    void stepsAfterSustainedReadings_data() {
        QTest::addColumn<QList<double>>("loads");
        QTest::addColumn<QList<int>>("steps"); // the step after each reading
        QList<double> over(3, 1.2);
        QTest::newRow("three seconds over") << over << QList<int>{0, 0, 1};
        QTest::newRow("a short spike is ridden out")
            << QList<double>{1.5, 1.5, 0.3, 0.3, 0.3, 0.3} << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("ignores nonsense")
            << QList<double>{1.2, -1, qQNaN(), qInf(), 1.2, 1.2} << QList<int>{0, 0, 0, 0, 0, 1};
        QList<double> downThenIdle = over;
        QList<int> steps{0, 0, 1};
        // After the step the load is read at the new level: idle for ten seconds, then up.
        for (int i = 0; i < 12; ++i) {
            downThenIdle << 0.1;
            steps << (i < 9 ? 1 : 0);
        }
        QTest::newRow("idle steps back after ten seconds") << downThenIdle << steps;
    }
    void stepsAfterSustainedReadings() {
        QFETCH(QList<double>, loads);
        QFETCH(QList<int>, steps);
        CpuAdaptation a(vertical1080(DegradationPreference::maintainFramerate));
        for (qsizetype i = 0; i < loads.size(); ++i) {
            a.feed(loads.at(i));
            QVERIFY2(a.step() == steps.at(i),
                     qPrintable(QStringLiteral("reading %1: step %2, expected %3")
                                    .arg(i)
                                    .arg(a.step())
                                    .arg(steps.at(i))));
        }
    }

    // A simulated computer with noisy readings: where it settles and how often it moves.
    void settlesWithoutSwinging_data() {
        QTest::addColumn<int>("preference");
        QTest::addColumn<double>("atTop");
        QTest::addColumn<int>("finalStep");
        QTest::addColumn<int>("maxChanges");
        const int framerate = int(DegradationPreference::maintainFramerate);
        const int resolution = int(DegradationPreference::maintainResolution);
        const int balanced = int(DegradationPreference::balanced);
        QTest::newRow("fast computer stays on top") << framerate << 0.45 << 0 << 0;
        QTest::newRow("near the limit stays on top") << framerate << 0.7 << 0 << 0;
        QTest::newRow("slow: 720") << framerate << 1.3 << 1 << 1;
        QTest::newRow("very slow: top paused") << framerate << 2.5 << 2 << 2;
        QTest::newRow("slow, keep resolution: 24 fps") << resolution << 0.9 << 1 << 1;
        QTest::newRow("slow, balanced: 20 fps") << balanced << 1.1 << 2 << 2;
        QTest::newRow("slower, balanced: 720 at 20") << balanced << 1.3 << 3 << 3;
    }
    void settlesWithoutSwinging() {
        QFETCH(int, preference);
        QFETCH(double, atTop);
        QFETCH(int, finalStep);
        QFETCH(int, maxChanges);
        CpuAdaptation a(vertical1080(DegradationPreference(preference)));
        QRandomGenerator noise(7);
        int changes = 0;
        for (int second = 0; second < 600; ++second) {
            const double jitter = (noise.generateDouble() - 0.5) * 0.3; // +-15 % of an interval
            if (a.feed(std::max(0.0, loadAt(a, atTop) + jitter)))
                ++changes;
        }
        QCOMPARE(a.step(), finalStep);
        QVERIFY2(changes <= maxChanges, qPrintable(QString::number(changes)));
    }

    // A computer that is only just fast enough for a step up comes back down; the next try
    // waits longer, so it cannot swing every few seconds.
    void failedStepUpWaitsLonger() {
        CpuAdaptation a(vertical1080(DegradationPreference::maintainFramerate));
        int changes = 0;
        for (int second = 0; second < 600; ++second) {
            // Light at 720 (0.25), but heavy at the top however light 720 looked.
            const double load = a.step() == 0 ? 1.4 : 0.25;
            if (a.feed(load))
                ++changes;
        }
        // Ten minutes: down, then tries back up after 10, 20, 40, 80, 160 s.
        QVERIFY2(changes <= 11, qPrintable(QString::number(changes)));
        QCOMPARE(a.step(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCpuAdaptation)
#include "tst_cpu_adaptation.moc"
