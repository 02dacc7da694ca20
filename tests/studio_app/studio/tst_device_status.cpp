// Short device names and the microphone status over time.
#include "studio/studio_controller.h"

#include <QTest>

using namespace zo;

// Checks two pure rules of the studio: how a system's device label is cut down to a name worth
// showing, and which status a microphone has, given its track, its mute and the time it was last
// heard. Both are tables of rows fed to the slot of the same name. The status rows give an age in
// milliseconds, which the slot turns into a moment before a fixed present, so no real clock is
// involved.
class TestDeviceStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortName_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Micrófono, device and USB id")
            << QStringLiteral("Micrófono (Blue Yeti) (046d:0a38)") << QStringLiteral("Blue Yeti");
        QTest::newRow("headset microphone in any case")
            << QStringLiteral("HEADSET Microphone (Jabra Evolve 40)")
            << QStringLiteral("Jabra Evolve 40");
        // The name has parentheses of its own: it must run to the last closing one, as stopping at
        // the first would leave "Realtek(R".
        QTest::newRow("microphone array") << QStringLiteral("Microphone Array (Realtek(R) Audio)")
                                          << QStringLiteral("Realtek(R) Audio");
        QTest::newRow("micrófono interno")
            << QStringLiteral("Micrófono interno (MacBook Pro)") << QStringLiteral("MacBook Pro");
        // Ignoring case has to cover the accented Ó as well as plain ASCII letters.
        QTest::newRow("MICRÓFONO in capitals")
            << QStringLiteral("MICRÓFONO (Rode NT-USB)") << QStringLiteral("Rode NT-USB");
        QTest::newRow("entrada de línea")
            << QStringLiteral("Entrada de línea (Focusrite)") << QStringLiteral("Focusrite");
        QTest::newRow("a camera keeps its name without the USB id")
            << QStringLiteral("HD Pro Webcam C920 (046d:082d)")
            << QStringLiteral("HD Pro Webcam C920");
        QTest::newRow("a plain label stays") << QStringLiteral("Cámara virtual de Zolvo")
                                             << QStringLiteral("Cámara virtual de Zolvo");
        // Without the id only a space is left, so the label comes back unchanged, its leading
        // space included.
        QTest::newRow("nothing left: the label as given")
            << QStringLiteral(" (046d:082d)") << QStringLiteral(" (046d:082d)");
        // The parentheses stay too: (X) is neither a USB id nor a name behind a known microphone
        // word.
        QTest::newRow("a word that only starts like mic")
            << QStringLiteral("Microfonía (X)") << QStringLiteral("Microfonía (X)");
    }

    void shortName() {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(StudioController::shortName(label), expected);
    }

    void micStatus_data() {
        QTest::addColumn<bool>("track");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<int>("heardMsAgo"); // -1: never
        QTest::addColumn<MicStatus>("expected");
        // The age is 0, as if just heard, so this row and the next show that a missing track and a
        // mute both win over recent sound.
        QTest::newRow("no track") << false << false << 0 << MicStatus::missing;
        QTest::newRow("muted") << true << true << 0 << MicStatus::muted;
        QTest::newRow("never heard") << true << false << -1 << MicStatus::silent;
        QTest::newRow("just heard") << true << false << 0 << MicStatus::hearing;
        // 1999 ms is the last age that counts as hearing; at 2000 ms the status is already quiet.
        QTest::newRow("1.9 s ago") << true << false << 1999 << MicStatus::hearing;
        QTest::newRow("2 s ago") << true << false << 2000 << MicStatus::quiet;
        // This limit is inclusive, unlike the one at 2 s: 12000 ms is still quiet and 12001 ms is
        // silent.
        QTest::newRow("12 s ago") << true << false << 12000 << MicStatus::quiet;
        QTest::newRow("12.001 s ago") << true << false << 12001 << MicStatus::silent;
        QTest::newRow("a minute ago") << true << false << 60000 << MicStatus::silent;
    }

    void micStatus() {
        QFETCH(bool, track);
        QFETCH(bool, muted);
        QFETCH(int, heardMsAgo);
        QFETCH(MicStatus, expected);
        // Any fixed moment will do, since only the distance between heard and now matters; it
        // keeps the limits exact to the millisecond.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        const std::optional<QDateTime> heard =
            heardMsAgo < 0 ? std::nullopt : std::optional<QDateTime>(now.addMSecs(-heardMsAgo));
        QCOMPARE(micStatusAt(track, muted, heard, now), expected);
    }
};

QTEST_GUILESS_MAIN(TestDeviceStatus)
#include "tst_device_status.moc"
