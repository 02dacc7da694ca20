// What the live status pill says for each phase, and the first thing missing to go live
// for a studio that has nothing yet.
#include "hub_fixture.h"
#include "shell/live_actions.h"
#include "studio/studio_controller.h"

#include <QTest>

using namespace zo;
using namespace std::chrono_literals;

// Checks the live status in two ways. A data table feeds phase, scene and a fixed elapsed time
// straight into liveStatus, with no studio behind it, and a second test asks a real hub and its
// controller. Both enums are declared as metatypes because the table's columns carry them through
// QVariant.
Q_DECLARE_METATYPE(zo::StudioPhase)
Q_DECLARE_METATYPE(zo::LiveStatus::Tone)

class TestLiveStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void status_data();
    void status();
    void aFreshStudioMissesItsCamera();
};

void TestLiveStatus::status_data() {
    QTest::addColumn<StudioPhase>("phase");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<LiveStatus::Tone>("tone");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("clock"); // "-" for none
    const QString camera = Scene::camera;
    QTest::newRow("setup") << StudioPhase::setup << camera << LiveStatus::Tone::working
                           << QStringLiteral("Preparando") << QStringLiteral("-");
    QTest::newRow("connecting") << StudioPhase::connecting << camera << LiveStatus::Tone::working
                                << QStringLiteral("Conectando…") << QStringLiteral("-");
    QTest::newRow("on air") << StudioPhase::onAir << camera << LiveStatus::Tone::onAir
                            << QStringLiteral("En vivo") << QStringLiteral("01:05:09");
    // Differs from the row above only in its scene, so the label must change while the tone and
    // the running clock stay the same.
    QTest::newRow("on air in the pause scene")
        << StudioPhase::onAir << Scene::pause << LiveStatus::Tone::onAir
        << QStringLiteral("En pausa") << QStringLiteral("01:05:09");
    QTest::newRow("ending") << StudioPhase::ending << camera << LiveStatus::Tone::working
                            << QStringLiteral("Terminando…") << QStringLiteral("-");
    // Uses the pause scene on purpose: a cut live must say so instead of "En pausa", so the scene
    // changes the label on air but not here.
    QTest::newRow("cut") << StudioPhase::cut << Scene::pause << LiveStatus::Tone::cut
                         << QStringLiteral("Vivo cortado") << QStringLiteral("-");
}

void TestLiveStatus::status() {
    QFETCH(StudioPhase, phase);
    QFETCH(QString, scene);
    // Each row gets the same 3909 seconds, shown as 01:05:09 on air; a "-" row therefore proves
    // that the phase hides the clock, not a lack of elapsed time.
    const LiveStatus s = liveStatus(phase, scene, 1h + 5min + 9s);
    QTEST(s.tone, "tone");
    QTEST(s.label, "label");
    QTEST(s.clock.value_or(QStringLiteral("-")), "clock");
}

void TestLiveStatus::aFreshStudioMissesItsCamera() {
    test::HubFixture fx;
    QVERIFY(fx.start());
    auto hub = fx.makeHub();
    StudioController& studio = hub->studio();
    QCOMPARE(liveStatus(studio).label, QStringLiteral("Preparando"));
    QCOMPARE(whatIsMissing(*hub), std::optional<QString>(LiveTexts::noCamera));
    // The title and the products come after the camera.
    studio.setTitle(QStringLiteral("Ofertas de invierno"));
    // With a title set the answer is still the camera, this time through the overload that takes
    // the controller.
    QCOMPARE(whatIsMissing(studio), std::optional<QString>(LiveTexts::noCamera));
    QVERIFY(!studio.canGoLive());
}

// Runs on QCoreApplication, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TestLiveStatus)
#include "tst_live_status.moc"
