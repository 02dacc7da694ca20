/*
 * Fixes the exact texts of the functions that format durations, counts, percentages, elapsed times
 * and changes. Each _data function fills a table whose rows Qt feeds one by one to the test of the
 * same name, so a new case is just a new row. Elapsed times are measured against a fixed moment
 * passed in as an argument, which keeps the results independent of the day the tests run.
 */
#include "ui/format/format.h"

#include <QtTest>

using namespace std::chrono_literals;
using zo::ui::DeltaText;

// The fixed `now` is Friday 14 March 2025, 15:30. The calendar dates expected in ago_data() and
// agoLong_data() are counted back from it, so changing it means recomputing them.
class TestFormat : public QObject {
    Q_OBJECT

    const QDateTime now{QDate(2025, 3, 14), QTime(15, 30, 0)};

private Q_SLOTS:
    void clock_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
        QTest::newRow("example") << qint64((3600 + 5 * 60 + 9) * 1000)
                                 << QStringLiteral("01:05:09");
        // Milliseconds are cut off, not rounded: 59,999 ms is still 59 seconds.
        QTest::newRow("fraction dropped") << qint64(59'999) << QStringLiteral("00:00:59");
        // Two digits are a minimum for the hours, not a limit, and they do not wrap into days.
        QTest::newRow("over 99 hours")
            << qint64(100LL * 3600 * 1000) << QStringLiteral("100:00:00");
        // A negative duration is held at zero.
        QTest::newRow("negative") << qint64(-5000) << QStringLiteral("00:00:00");
    }
    void clock() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(zo::ui::clock(std::chrono::milliseconds(ms)), text);
    }

    // Takes seconds, unlike clock(). The hours appear only from 3600 on and are not padded, while
    // minutes and seconds keep two digits: 36,062 s is 10 h, 1 min and 2 s.
    void minutesClock_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("under a minute") << qint64(9) << QStringLiteral("00:09");
        QTest::newRow("last before an hour") << qint64(3599) << QStringLiteral("59:59");
        QTest::newRow("one hour") << qint64(3600) << QStringLiteral("1:00:00");
        QTest::newRow("hours unpadded") << qint64(10 * 3600 + 62) << QStringLiteral("10:01:02");
    }
    void minutesClock() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(zo::ui::minutesClock(seconds), text);
    }

    void compact_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << qint64(999) << QStringLiteral("999");
        QTest::newRow("1000") << qint64(1000) << QStringLiteral("1K");
        QTest::newRow("-1500") << qint64(-1500) << QStringLiteral("-1.5K");
        // 1.25 is an exact tie and goes up to 1.3; rounding half to even would give 1.2.
        QTest::newRow("1250000") << qint64(1250000) << QStringLiteral("1.3M");
        QTest::newRow("1500") << qint64(1500) << QStringLiteral("1.5K");
        QTest::newRow("2000000") << qint64(2000000) << QStringLiteral("2M");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
        QTest::newRow("-999") << qint64(-999) << QStringLiteral("-999");
        QTest::newRow("1049 rounds down") << qint64(1049) << QStringLiteral("1K");
        QTest::newRow("1050 rounds up") << qint64(1050) << QStringLiteral("1.1K");
        // The unit is chosen before rounding. 999,999 is below a million, so it is divided by
        // 1000, and 999.999 then rounds to 1000 with its ".0" dropped.
        QTest::newRow("999999 stays in K") << qint64(999999) << QStringLiteral("1000K");
        // M is the largest unit, so billions simply grow more digits.
        QTest::newRow("billions in M") << qint64(3'456'000'000) << QStringLiteral("3456M");
        // The lowest qint64 has no positive counterpart, so code that negates it as a qint64 to
        // get its magnitude overflows. The expected text is -9,223,372,036,854.775808 rounded to
        // one decimal.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min()
                                << QStringLiteral("-9223372036854.8M");
    }
    void compact() {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(zo::ui::compact(n), text);
    }

    // The input is a fraction, so 0.125 stands for 12.5%. The decimals are an upper limit: 0.5
    // with one decimal gives "50%", not "50.0%".
    void percent_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 0.5 << 1 << QStringLiteral("50%");
        QTest::newRow("eighth") << 0.125 << 1 << QStringLiteral("12.5%");
        QTest::newRow("zero") << 0.0 << 1 << QStringLiteral("0%");
        QTest::newRow("one") << 1.0 << 1 << QStringLiteral("100%");
        // 12.5 is a tie again and goes away from zero, to 13.
        QTest::newRow("no decimals rounds") << 0.125 << 0 << QStringLiteral("13%");
        QTest::newRow("two decimals") << 0.12345 << 2 << QStringLiteral("12.35%");
        QTest::newRow("trailing zero dropped") << 0.1203 << 2 << QStringLiteral("12.03%");
        QTest::newRow("negative") << -0.25 << 1 << QStringLiteral("-25%");
    }
    void percent() {
        QFETCH(double, x);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(zo::ui::percent(x, decimals), text);
    }

    void ago_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 s") << qint64(30) << QStringLiteral("Ahora");
        QTest::newRow("44 s") << qint64(44) << QStringLiteral("Ahora");
        // A time ahead of `now`, as when two clocks disagree, reads as the present instead of
        // giving a negative age.
        QTest::newRow("in the future") << qint64(-600) << QStringLiteral("Ahora");
        // The first minute is announced from 45 s on, yet 90 s still gives 1 min and 59 min 59 s
        // gives 59, so later values are cut down, not rounded.
        QTest::newRow("45 s") << qint64(45) << QStringLiteral("Hace 1 min");
        QTest::newRow("90 s") << qint64(90) << QStringLiteral("Hace 1 min");
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << QStringLiteral("Hace 59 min");
        QTest::newRow("1 h") << qint64(3600) << QStringLiteral("Hace 1 h");
        QTest::newRow("23 h") << qint64(23 * 3600 + 3599) << QStringLiteral("Hace 23 h");
        QTest::newRow("26 h") << qint64(26 * 3600) << QStringLiteral("Ayer");
        // "Ayer" follows elapsed hours, not the calendar: 47 hours before `now` is 12 March at
        // 16:30, two dates back. At 48 hours the count of days takes over.
        QTest::newRow("47 h") << qint64(47 * 3600) << QStringLiteral("Ayer");
        QTest::newRow("2 days") << qint64(2 * 86400) << QStringLiteral("Hace 2 días");
        QTest::newRow("6 days") << qint64(6 * 86400 + 100) << QStringLiteral("Hace 6 días");
        // From seven full days on, the date replaces the count.
        QTest::newRow("a week") << qint64(7 * 86400) << QStringLiteral("7 mar");
        QTest::newRow("months") << qint64(190 * 86400) << QStringLiteral("5 sept");
    }
    void ago() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        QCOMPARE(zo::ui::ago(now.addSecs(-secondsAgo), now), text);
    }

    void agoLong_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 s") << qint64(30) << QStringLiteral("Hace un momento");
        QTest::newRow("50 s") << qint64(50) << QStringLiteral("Hace 1 minuto");
        QTest::newRow("90 s") << qint64(90) << QStringLiteral("Hace 1 minuto");
        QTest::newRow("2 min") << qint64(120) << QStringLiteral("Hace 2 minutos");
        // An hour and a half is cut down to one hour, which also takes the singular.
        QTest::newRow("1 h") << qint64(3600 + 1800) << QStringLiteral("Hace 1 hora");
        QTest::newRow("5 h") << qint64(5 * 3600) << QStringLiteral("Hace 5 horas");
        // The long form has no "yesterday" and no count of days: from 24 hours on it gives the
        // date and time.
        QTest::newRow("a day") << qint64(86400) << QStringLiteral("13 de mar, 15:30");
        // Three days back is 11 March at 15:30, and another 17 h 45 min leads to 21:45 on the
        // 10th.
        QTest::newRow("evening") << qint64(3 * 86400 + 17 * 3600 + 45 * 60)
                                 << QStringLiteral("10 de mar, 21:45");
    }
    void agoLong() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        QCOMPARE(zo::ui::agoLong(now.addSecs(-secondsAgo), now), text);
    }

    void delta_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("good");
        // The last two columns only fill the row here; delta() does not compare them when there is
        // no value.
        QTest::newRow("no value") << 0.0 << false << false << false << false << QStringLiteral("—")
                                  << true << true;
        QTest::newRow("0.05") << 0.05 << true << false << false << false << QStringLiteral("5%")
                              << true << true;
        QTest::newRow("-0.25 badge")
            << -0.25 << true << false << true << false << QStringLiteral("-25%") << false << false;
        // Zero counts as up and good, and a badge gives it a plus sign.
        QTest::newRow("zero badge")
            << 0.0 << true << false << true << false << QStringLiteral("+0%") << true << true;
        QTest::newRow("small keeps a decimal")
            << 0.034 << true << false << false << false << QStringLiteral("3.4%") << true << true;
        // 34.6 loses its decimal and becomes 35, while the smaller 3.4 above keeps it.
        QTest::newRow("large has none")
            << 0.346 << true << false << false << false << QStringLiteral("35%") << true << true;
        // Inverting changes only the judgement, for figures where growth is bad: `up` still tells
        // the real direction.
        QTest::newRow("inverted up is bad")
            << 0.2 << true << true << false << false << QStringLiteral("20%") << true << false;
        QTest::newRow("inverted down is good")
            << -0.2 << true << true << true << false << QStringLiteral("-20%") << false << true;
        QTest::newRow("points") << 0.012 << true << false << false << true
                                << QStringLiteral("1.2 p.p.") << true << true;
        // Points carry no sign even as a badge, so a fall of 0.03 reads "3 p.p." and only `up`
        // shows its direction.
        QTest::newRow("whole points")
            << -0.03 << true << false << true << true << QStringLiteral("3 p.p.") << false << false;
    }
    void delta() {
        QFETCH(double, value);
        QFETCH(bool, hasValue);
        QFETCH(bool, invert);
        QFETCH(bool, badge);
        QFETCH(bool, points);
        QFETCH(QString, text);
        QFETCH(bool, up);
        QFETCH(bool, good);
        // The table cannot leave a cell empty, so hasValue decides whether the number or an empty
        // optional is passed on.
        const DeltaText d = zo::ui::deltaText(hasValue ? std::optional(value) : std::nullopt,
                                              invert, badge, points);
        QCOMPARE(d.text, text);
        QCOMPARE(d.empty, !hasValue);
        if (hasValue) {
            QCOMPARE(d.up, up);
            QCOMPARE(d.good, good);
        }
    }
};

// The functions under test are called directly and need no event loop, so no application object is
// created.
QTEST_APPLESS_MAIN(TestFormat)
#include "tst_format.moc"
