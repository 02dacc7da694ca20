/*
 * Checks how JSON values from replies become C++ values: lists, timestamps, plain text and the
 * fields that RowReader reads from one object. Most tests are pairs in which the _data slot fills
 * a table and Qt Test runs the slot of the same name once per row. The timestamp tests depend on
 * the time zone that initTestCase sets before any of them runs. Together they fix which odd inputs
 * fall back to a default, which throw ReplyError and which are held to a range.
 */
#include "core/json_read.h"
#include "hosted/errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <limits>

using zo::RowReader;

class TestJsonRead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void list_data();
    void list();
    void timestamps_data();
    void timestamps();
    void utcIsShownInLocalTime();
    void rowReaderDefaults();
    void rowReaderWrongTypes_data();
    void rowReaderWrongTypes();
    void jsonText_data();
    void jsonText();
    void hugeNumbersAreHeldToTheRange_data();
    void hugeNumbersAreHeldToTheRange();
};

// Qt Test calls this once before the first test and its data, so the expected local times below
// are computed in this zone too.
void TestJsonRead::initTestCase() {
    // A zone with an offset, so that UTC and local time differ.
    qputenv("TZ", "America/La_Paz");
}

void TestJsonRead::list_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("size");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
    // Undefined is what QJsonObject::value returns for a key that is not there, so a missing list
    // reads like an empty one.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
    QTest::newRow("empty array") << QJsonValue(QJsonArray{}) << 0;
    // A lone object is not wrapped into a list of one row.
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}) << 0;
    QTest::newRow("number") << QJsonValue(3) << 0;
    // The empty object counts as a row; nothing is filtered out.
    QTest::newRow("two rows") << QJsonValue(QJsonArray{QJsonObject{},
                                                       QJsonObject{{QStringLiteral("a"), 1}}})
                              << 2;
}

void TestJsonRead::list() {
    QFETCH(QJsonValue, value);
    QFETCH(int, size);
    QCOMPARE(zo::jsonList(value).size(), size);
}

void TestJsonRead::timestamps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("utc");
    const QDateTime base(QDate(2025, 3, 14), QTime(15, 9, 26), Qt::UTC);
    QTest::newRow("Z") << QStringLiteral("2025-03-14T15:09:26Z") << true << base;
    // Digits beyond milliseconds are cut, not rounded: .535897 gives 535 ms, not 536.
    QTest::newRow("fraction and Z")
        << QStringLiteral("2025-03-14T15:09:26.535897Z") << true << base.addMSecs(535);
    // The date and time may be parted by a space and the offset may be hours alone.
    QTest::newRow("space and +00") << QStringLiteral("2025-03-14 15:09:26+00") << true << base;
    QTest::newRow("offset -04:00") << QStringLiteral("2025-03-14T11:09:26-04:00") << true << base;
    // 20:39:26 less 5 h 30 min is 15:09:26 UTC, the same instant as base; the colon in the offset
    // is optional.
    QTest::newRow("offset +0530") << QStringLiteral("2025-03-14T20:39:26+0530") << true << base;
    QTest::newRow("no offset is local")
        << QStringLiteral("2025-03-14T11:09:26") << true
        << QDateTime(QDate(2025, 3, 14), QTime(11, 9, 26), Qt::LocalTime).toUTC();
    // In the zone set above, midnight is 04:00 UTC on the same day.
    QTest::newRow("date only is local midnight")
        << QStringLiteral("2025-03-14") << true
        << QDateTime(QDate(2025, 3, 14), QTime(0, 0), Qt::LocalTime).toUTC();
    QTest::newRow("empty") << QString() << false << QDateTime();
    QTest::newRow("words") << QStringLiteral("ayer") << false << QDateTime();
    // Well-formed but out of range: month 13 here and hour 25 below give no value instead of
    // rolling over into the next year or day.
    QTest::newRow("bad month") << QStringLiteral("2025-13-01T00:00:00Z") << false << QDateTime();
    QTest::newRow("bad hour") << QStringLiteral("2025-01-01T25:00:00Z") << false << QDateTime();
}

void TestJsonRead::timestamps() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QDateTime, utc);
    const auto parsed = zo::parseTimestamp(text);
    QCOMPARE(parsed.has_value(), valid);
    // An empty optional must not be dereferenced. When the comparison above fails, QCOMPARE has
    // already returned from the function.
    if (valid) {
        // Checked apart from the instant, because QDateTime values with different time specs
        // compare equal when they mean the same moment.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(parsed->toUTC(), utc);
    }
}

void TestJsonRead::utcIsShownInLocalTime() {
    const auto parsed = zo::parseTimestamp(QStringLiteral("2025-03-14T15:00:00Z"));
    // QVERIFY returns on failure, so the dereference below is reached only with a value.
    QVERIFY(parsed);
    // La Paz is UTC-4 all year.
    QCOMPARE(parsed->time(), QTime(11, 0));
}

void TestJsonRead::rowReaderDefaults() {
    const RowReader r(QJsonObject{{QStringLiteral("n"), 2.9},
                                  {QStringLiteral("neg"), -2.9},
                                  {QStringLiteral("half"), 2.5},
                                  {QStringLiteral("id"), 42},
                                  {QStringLiteral("flag"), true},
                                  {QStringLiteral("textflag"), QStringLiteral("true")},
                                  {QStringLiteral("nulltext"), QJsonValue::Null}},
                      QStringLiteral("Row"));
    // integer() cuts towards zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would give
    // -3. optRounded() takes 2.5 to 3, which rounding to even would make 2.
    QCOMPARE(r.integer(QStringLiteral("n")), qint64(2));
    QCOMPARE(r.integer(QStringLiteral("neg")), qint64(-2));
    QCOMPARE(r.optRounded(QStringLiteral("half")), std::optional<qint64>(3));
    QCOMPARE(r.integer(QStringLiteral("missing"), 7), qint64(7));
    QCOMPARE(r.idText(QStringLiteral("id")), QStringLiteral("42"));
    QVERIFY(r.flag(QStringLiteral("flag")));
    // The text "true" is no boolean: flag() answers false without throwing, while optFlag() throws
    // on a text in the test below.
    QVERIFY(!r.flag(QStringLiteral("textflag")));
    QVERIFY(!r.flag(QStringLiteral("missing")));
    // A JSON null counts as absent, so the fallback is returned.
    QCOMPARE(r.text(QStringLiteral("nulltext"), QStringLiteral("x")), QStringLiteral("x"));
    QVERIFY(!r.optText(QStringLiteral("missing")));
    QVERIFY(r.texts(QStringLiteral("missing")).isEmpty());
}

// The reader column holds the case number of the switch in rowReaderWrongTypes(), so the two have
// to change together. The second row is the odd one out: its key is absent, which only the
// required reader treats as an error here.
void TestJsonRead::rowReaderWrongTypes_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("reader");
    QTest::newRow("text given a number") << QStringLiteral("number") << 0;
    QTest::newRow("required text absent") << QStringLiteral("missing") << 1;
    QTest::newRow("number given a text") << QStringLiteral("text") << 2;
    QTest::newRow("boolean given a text") << QStringLiteral("text") << 3;
    QTest::newRow("list given a text") << QStringLiteral("text") << 4;
}

void TestJsonRead::rowReaderWrongTypes() {
    QFETCH(QString, key);
    QFETCH(int, reader);
    const RowReader r(
        QJsonObject{{QStringLiteral("number"), 1}, {QStringLiteral("text"), QStringLiteral("a")}},
        QStringLiteral("Row"));
    switch (reader) {
    case 0:
        QVERIFY_THROWS_EXCEPTION(zo::hosted::ReplyError, r.text(key));
        break;
    case 1:
        QVERIFY_THROWS_EXCEPTION(zo::hosted::ReplyError, r.requiredText(key));
        break;
    case 2:
        QVERIFY_THROWS_EXCEPTION(zo::hosted::ReplyError, r.integer(key));
        break;
    case 3:
        QVERIFY_THROWS_EXCEPTION(zo::hosted::ReplyError, r.optFlag(key));
        break;
    // Stands for reader 4, the list; any further number would land here too.
    default:
        QVERIFY_THROWS_EXCEPTION(zo::hosted::ReplyError, r.texts(key));
    }
}

void TestJsonRead::jsonText_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QJsonValue(QStringLiteral("abc")) << QStringLiteral("abc");
    // 2^53 + 1, the first whole number a double cannot hold. Passing through a double would turn
    // the final 3 into a 2.
    QTest::newRow("integer") << QJsonValue(qint64(9007199254740993LL))
                             << QStringLiteral("9007199254740993");
    QTest::newRow("integral double") << QJsonValue(12.0) << QStringLiteral("12");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
}

void TestJsonRead::jsonText() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    QCOMPARE(zo::jsonText(value), text);
}

// A reply may carry any JSON number; integers beyond qint64 are held at its bounds (converting
// them is undefined behaviour, which the sanitizer run reports).
void TestJsonRead::hugeNumbersAreHeldToTheRange_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<qint64>("rounded");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("1e300") << 1e300 << max << max;
    QTest::newRow("-1e300") << -1e300 << min << min;
    // One more than the largest qint64. That maximum itself becomes 2^63 when converted to double,
    // so a check for "greater than max" done in doubles would let this value through.
    QTest::newRow("2^63") << 9223372036854775808.0 << max << max;
    // Exactly the smallest qint64, so it is in range and comes back unchanged.
    QTest::newRow("-2^63") << -9223372036854775808.0 << min << min;
    QTest::newRow("1.77778e28") << 1.77778e28 << max << max;
    // Shows that values in range keep their own rule: -12.6 is cut to -12 by integer() and rounded
    // to -13 by optRounded().
    QTest::newRow("ordinary") << -12.6 << qint64(-12) << qint64(-13);
}

void TestJsonRead::hugeNumbersAreHeldToTheRange() {
    QFETCH(double, number);
    QFETCH(qint64, integer);
    QFETCH(qint64, rounded);
    const RowReader r(QJsonObject{{QStringLiteral("n"), number}}, QStringLiteral("Row"));
    QCOMPARE(r.integer(QStringLiteral("n")), integer);
    QCOMPARE(r.optRounded(QStringLiteral("n")), std::optional<qint64>(rounded));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"
