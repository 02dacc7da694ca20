// The audio mix's JSON form and the meters' level curve.
#include "studio/audio_mix.h"

#include <QJsonObject>
#include <QTest>

#include <cmath>

using namespace zo;

// Checks how an audio mix is written as JSON, how a changed copy is made and how a level and a
// gain become a meter reading. Two of the checks are tables: Qt Test runs the slot once for each
// row of the slot with the same name plus _data. Each row is complete in itself and nothing is
// shared between slots, so rows can be added or moved freely.
class TestAudioMix : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void json_data() {
        QTest::addColumn<AudioMix>("mix");
        QTest::addColumn<double>("micDb");
        QTest::addColumn<double>("musicDb");
        QTest::addColumn<bool>("micMuted");
        QTest::addColumn<bool>("musicMuted");
        QTest::newRow("the default") << AudioMix() << 0.0 << -18.0 << false << false;
        QTest::newRow("-17.6 dB is sent as -18")
            << AudioMix(-17.6, -17.6) << -18.0 << -18.0 << false << false;
        // Rounding halves to even would give 2 and -2, and always rounding up would give -2 for
        // the second, so this pair pins the direction for both signs.
        QTest::newRow("halves away from zero")
            << AudioMix(2.5, -2.5) << 3.0 << -3.0 << false << false;
        QTest::newRow("5.4 dB is sent as 5") << AudioMix(5.4, 0.4) << 5.0 << 0.0 << false << false;
        QTest::newRow("mutes") << AudioMix(0, -18, true, true) << 0.0 << -18.0 << true << true;
    }

    void json() {
        QFETCH(AudioMix, mix);
        QFETCH(double, micDb);
        QFETCH(double, musicDb);
        QFETCH(bool, micMuted);
        QFETCH(bool, musicMuted);
        const QJsonObject json = mix.toJson();
        QCOMPARE(json.size(), 4);
        QVERIFY(json.value(QStringLiteral("mic_db")).isDouble());
        QCOMPARE(json.value(QStringLiteral("mic_db")).toDouble(), micDb);
        QCOMPARE(json.value(QStringLiteral("music_db")).toDouble(), musicDb);
        QCOMPARE(json.value(QStringLiteral("mic_muted")).toBool(), micMuted);
        QCOMPARE(json.value(QStringLiteral("music_muted")).toBool(), musicMuted);
    }

    void copyWithKeepsWhatIsNotNamed() {
        const AudioMix mix(3, -12, false, true);
        QCOMPARE(mix.copyWith({}), mix);
        QCOMPARE(mix.copyWith({.micMuted = true}), AudioMix(3, -12, true, true));
        QCOMPARE(mix.copyWith({.micDb = -6.0, .musicMuted = false}),
                 AudioMix(-6, -12, false, false));
        // Zero counts as a named value: the music goes from -12 to 0 and is not taken as left out.
        QCOMPARE(mix.copyWith({.musicDb = 0.0}), AudioMix(3, 0, false, true));
    }

    void meterLevel_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("db");
        QTest::addColumn<double>("expected");
        QTest::newRow("silence") << 0.0 << 0.0 << 0.0;
        QTest::newRow("silence with gain") << 0.0 << 12.0 << 0.0;
        QTest::newRow("0.01 at 0 dB") << 0.01 << 0.0 << 0.24;
        // +20 dB multiplies the level by 10, so 0.01 becomes 0.1 before the square root: about
        // 0.759.
        QTest::newRow("0.01 at +20 dB") << 0.01 << 20.0 << std::sqrt(0.1) * 2.4;
        QTest::newRow("0.01 at -20 dB") << 0.01 << -20.0 << std::sqrt(0.001) * 2.4;
        QTest::newRow("loud is clamped to 1") << 0.5 << 0.0 << 1.0;
        // The square root of a negative number is NaN, which would fail the comparison below, so
        // the reading has to be cut to 0 first.
        QTest::newRow("a negative reading is silence") << -0.2 << 0.0 << 0.0;
    }

    void meterLevel() {
        QFETCH(double, level);
        QFETCH(double, db);
        QFETCH(double, expected);
        // The slot hides the free function of the same name, so the zo:: is needed.
        QVERIFY2(std::fabs(zo::meterLevel(level, db) - expected) < 1e-9,
                 qPrintable(QString::number(zo::meterLevel(level, db))));
    }
};

QTEST_GUILESS_MAIN(TestAudioMix)
#include "tst_audio_mix.moc"
