/*
 * Checks money kept as whole minor units: reading what a user types, reading amounts from JSON,
 * writing them for display, and the big integers underneath. The currency rule links these parts,
 * as its exponent decides how many digits form the fraction and its flag whether a zero fraction
 * is shown. Typed input must fit 64 bits and is refused when unclear, whereas JSON amounts can be
 * of greater size and fall back to zero when unreadable.
 */
#include "core/money.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using zo::BigInt;
using zo::Money;

namespace {

// A JSON value exactly as the backend's parser would produce it from text.
QJsonValue json(const char* text) {
    // The value is wrapped in an object because a QJsonDocument is built around an object or
    // array. Malformed text would yield an undefined value, which Money::parse() reads as 0, so a
    // typing slip in a row could pass for a real zero.
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + text + "}")
        .object()
        .value(QStringLiteral("v"));
}

// Use it with digits that fromDecimal() accepts, as the optional is dereferenced directly.
BigInt big(const char* digits) {
    return *BigInt::fromDecimal(QString::fromLatin1(digits));
}

} // namespace

class TestMoney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseMinor_data();
    void parseMinor();
    void format_data();
    void format();
    void parse_data();
    void parse();
    void currencyTable_data();
    void currencyTable();
    void amountsBeyond64BitsStayIntact();
    void bigIntArithmetic();
};

// A comma marks the decimals; a dot can mean either, depending on the digits after it. The result
// is in minor units, so "12,50" in BOB is 12 * 100 + 50 = 1250.
void TestMoney::parseMinor_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<qint64>("expected"); // -1: none
    QTest::newRow("12,50") << QStringLiteral("12,50") << QStringLiteral("BOB") << qint64(1250);
    QTest::newRow("1.234,56") << QStringLiteral("1.234,56") << QStringLiteral("BOB")
                              << qint64(123456);
    // Three digits after a single dot make it a thousands separator: 1234 * 100 = 123400. In "1.5"
    // below the dot is a decimal point, and the 5 is padded to 50, giving 150.
    QTest::newRow("1.234 thousands")
        << QStringLiteral("1.234") << QStringLiteral("BOB") << qint64(123400);
    QTest::newRow("1.5") << QStringLiteral("1.5") << QStringLiteral("BOB") << qint64(150);
    // An empty whole part counts as 0. Likewise "1," further down has an empty fraction and gives
    // 100.
    QTest::newRow(",5") << QStringLiteral(",5") << QStringLiteral("BOB") << qint64(50);
    QTest::newRow("1,2,3") << QStringLiteral("1,2,3") << QStringLiteral("BOB") << qint64(-1);
    // More decimals than the currency has are refused, not rounded. After a comma there is no
    // thousands reading to fall back on, unlike "1.234".
    QTest::newRow("12,345 three decimals")
        << QStringLiteral("12,345") << QStringLiteral("BOB") << qint64(-1);
    // A minus sign is refused, although a plus sign is accepted further down. This leaves -1 free
    // to mean "none" in the expected column.
    QTest::newRow("-5") << QStringLiteral("-5") << QStringLiteral("BOB") << qint64(-1);
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("BOB") << qint64(-1);
    QTest::newRow("empty") << QString() << QStringLiteral("BOB") << qint64(-1);
    QTest::newRow("spaces around and inside")
        << QStringLiteral("  1 000  ") << QStringLiteral("BOB") << qint64(100000);
    // CLP has exponent 0, so 1500 is not multiplied, and "15,5" has a fraction with nowhere to go.
    QTest::newRow("1.500 CLP") << QStringLiteral("1.500") << QStringLiteral("CLP") << qint64(1500);
    QTest::newRow("15,5 CLP") << QStringLiteral("15,5") << QStringLiteral("CLP") << qint64(-1);
    // Beyond the examples.
    QTest::newRow("unknown code uses 2")
        << QStringLiteral("1.25") << QStringLiteral("XXX") << qint64(125);
    QTest::newRow("unknown code 12,5")
        << QStringLiteral("12,5") << QStringLiteral("ZZZ") << qint64(1250);
    QTest::newRow("only spaces") << QStringLiteral("   ") << QStringLiteral("BOB") << qint64(-1);
    QTest::newRow("two dots are thousands")
        << QStringLiteral("1.234.567") << QStringLiteral("BOB") << qint64(123456700);
    QTest::newRow("plain integer") << QStringLiteral("42") << QStringLiteral("BOB") << qint64(4200);
    QTest::newRow("1,") << QStringLiteral("1,") << QStringLiteral("BOB") << qint64(100);
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("PEN") << qint64(0);
    QTest::newRow("plus sign") << QStringLiteral("+3") << QStringLiteral("BOB") << qint64(300);
    QTest::newRow("letters in fraction")
        << QStringLiteral("1,a") << QStringLiteral("BOB") << qint64(-1);
    // QChar::isDigit() also accepts digits of other scripts, so the fraction has to be checked for
    // 0 to 9 explicitly.
    QTest::newRow("other-script digits")
        << QStringLiteral("1,\u0661") << QStringLiteral("BOB") << qint64(-1);
    QTest::newRow("PYG thousands")
        << QStringLiteral("25.000") << QStringLiteral("PYG") << qint64(25000);
    // The result is a qint64, so a number too big for it gives none; clamping or wrapping would
    // produce an amount the user did not type.
    QTest::newRow("beyond 64 bits")
        << QStringLiteral("99999999999999999999") << QStringLiteral("BOB") << qint64(-1);
}

void TestMoney::parseMinor() {
    QFETCH(QString, typed);
    QFETCH(QString, currency);
    QFETCH(qint64, expected);
    const std::optional<qint64> result = zo::parseMinor(typed, currency);
    if (expected < 0) {
        // Prints the unexpected amount on failure; value_or keeps the message valid when the
        // result is empty, since its arguments may be evaluated either way.
        QVERIFY2(!result.has_value(), qPrintable(QString::number(result.value_or(0))));
    } else {
        QCOMPARE(result, std::optional<qint64>(expected));
    }
}

void TestMoney::format_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("written");
    // Split by 100 into 1234 and 56, then the whole part is grouped with dots and joined to the
    // fraction by a comma.
    QTest::newRow("123456 BOB") << QStringLiteral("123456") << QStringLiteral("BOB")
                                << QStringLiteral("Bs. 1.234,56");
    // BOB drops a fraction of zeros, while PEN in the next row keeps it as "12,00".
    QTest::newRow("1200 BOB") << QStringLiteral("1200") << QStringLiteral("BOB")
                              << QStringLiteral("Bs. 12");
    QTest::newRow("1200 PEN") << QStringLiteral("1200") << QStringLiteral("PEN")
                              << QStringLiteral("S/ 12,00");
    QTest::newRow("15000 CLP") << QStringLiteral("15000") << QStringLiteral("CLP")
                               << QStringLiteral("$ 15.000");
    // The sign goes before the symbol, not between the symbol and the digits.
    QTest::newRow("-250 BOB") << QStringLiteral("-250") << QStringLiteral("BOB")
                              << QStringLiteral("-Bs. 2,50");
    QTest::newRow("0 BOB") << QStringLiteral("0") << QStringLiteral("BOB")
                           << QStringLiteral("Bs. 0");
    QTest::newRow("0 PEN") << QStringLiteral("0") << QStringLiteral("PEN")
                           << QStringLiteral("S/ 0,00");
    // An unknown code has no symbol and no leading space either. The remainder 5 is padded to two
    // digits, since "0,5" would be ten times as much.
    QTest::newRow("5 unknown") << QStringLiteral("5") << QStringLiteral("XYZ")
                               << QStringLiteral("0,05");
    // Beyond the examples.
    QTest::newRow("-5 unknown") << QStringLiteral("-5") << QStringLiteral("XYZ")
                                << QStringLiteral("-0,05");
    QTest::newRow("PYG") << QStringLiteral("1500000") << QStringLiteral("PYG")
                         << QStringLiteral("₲ 1.500.000");
    QTest::newRow("USD") << QStringLiteral("199") << QStringLiteral("USD")
                         << QStringLiteral("$ 1,99");
    QTest::newRow("UYU") << QStringLiteral("100000") << QStringLiteral("UYU")
                         << QStringLiteral("$U 1.000,00");
    QTest::newRow("BRL") << QStringLiteral("123456789") << QStringLiteral("BRL")
                         << QStringLiteral("R$ 1.234.567,89");
    QTest::newRow("ARS drops zero")
        << QStringLiteral("500") << QStringLiteral("ARS") << QStringLiteral("$ 5");
    // The fraction is dropped when it is zero as a whole, not digit by digit: 1205 leaves 5,
    // written "05".
    QTest::newRow("BOB keeps non-zero")
        << QStringLiteral("1205") << QStringLiteral("BOB") << QStringLiteral("Bs. 12,05");
    QTest::newRow("negative CLP") << QStringLiteral("-15000") << QStringLiteral("CLP")
                                  << QStringLiteral("-$ 15.000");
    QTest::newRow("empty code") << QStringLiteral("123") << QStringLiteral("")
                                << QStringLiteral("1,23");
    // Exceeds both 64 bits and the precision of a double, so the text must be built from the big
    // integer itself.
    QTest::newRow("beyond 64 bits, exact")
        << QStringLiteral("123456789012345678901234") << QStringLiteral("BOB")
        << QStringLiteral("Bs. 1.234.567.890.123.456.789.012,34");
}

void TestMoney::format() {
    QFETCH(QString, amount);
    QFETCH(QString, currency);
    QFETCH(QString, written);
    const Money money(*BigInt::fromDecimal(amount), currency);
    QCOMPARE(money.format(), written);
    QCOMPARE(money.toString(), written);
}

// The JSON type decides the rounding. A text is cut at its dot, so "12.99" gives 12 and "-3.7"
// gives -3; a number is rounded with halves going away from zero, so 12.5 gives 13 and -12.5 gives
// -13.
void TestMoney::parse_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("amount");
    QTest::newRow("text 12.99 drops the fraction")
        << QJsonValue(QStringLiteral("12.99")) << QStringLiteral("12");
    QTest::newRow("text 12.75") << QJsonValue(QStringLiteral("12.75")) << QStringLiteral("12");
    QTest::newRow("number 12.5 rounds up") << json("12.5") << QStringLiteral("13");
    QTest::newRow("number -12.5 rounds away from zero") << json("-12.5") << QStringLiteral("-13");
    QTest::newRow("number 12.75") << json("12.75") << QStringLiteral("13");
    QTest::newRow("number 12.4") << json("12.4") << QStringLiteral("12");
    QTest::newRow("integer") << json("123456") << QStringLiteral("123456");
    QTest::newRow("negative integer") << json("-250") << QStringLiteral("-250");
    QTest::newRow("text integer") << QJsonValue(QStringLiteral("1500")) << QStringLiteral("1500");
    QTest::newRow("text negative") << QJsonValue(QStringLiteral("-3.7")) << QStringLiteral("-3");
    QTest::newRow("text beyond 64 bits") << QJsonValue(QStringLiteral("123456789012345678901234.5"))
                                         << QStringLiteral("123456789012345678901234");
    // Unreadable text, null, an absent field and other JSON types give 0 without throwing, so a
    // caller cannot tell them from a true zero. Even true gives 0, not 1.
    QTest::newRow("text not a number") << QJsonValue(QStringLiteral("abc")) << QStringLiteral("0");
    QTest::newRow("text starting with dot")
        << QJsonValue(QStringLiteral(".5")) << QStringLiteral("0");
    QTest::newRow("empty text") << QJsonValue(QString()) << QStringLiteral("0");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral("0");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("0");
    QTest::newRow("boolean") << QJsonValue(true) << QStringLiteral("0");
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}})
                            << QStringLiteral("0");
    // Beyond the qint64 range, so the rounded double must be turned into digits without passing
    // through a 64-bit integer.
    QTest::newRow("large float") << json("1e20") << QStringLiteral("100000000000000000000");
}

void TestMoney::parse() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, amount);
    const Money money = Money::parse(value, QStringLiteral("BOB"));
    QCOMPARE(money.amount().toString(), amount);
    QCOMPARE(money.currency(), QStringLiteral("BOB"));
}

// Unknown codes get exponent 2, no symbol and a kept fraction. Lookup is case-sensitive, so "bob"
// is unknown too. For currencies with exponent 0 the drop flag has no fraction to act on.
void TestMoney::currencyTable_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("drop");
    QTest::newRow("BOB") << QStringLiteral("BOB") << 2 << QStringLiteral("Bs.") << true;
    QTest::newRow("CLP") << QStringLiteral("CLP") << 0 << QStringLiteral("$") << true;
    QTest::newRow("PEN") << QStringLiteral("PEN") << 2 << QStringLiteral("S/") << false;
    QTest::newRow("COP") << QStringLiteral("COP") << 0 << QStringLiteral("$") << true;
    QTest::newRow("PYG") << QStringLiteral("PYG") << 0 << QStringLiteral("₲") << true;
    QTest::newRow("BRL") << QStringLiteral("BRL") << 2 << QStringLiteral("R$") << false;
    QTest::newRow("USD") << QStringLiteral("USD") << 2 << QStringLiteral("$") << false;
    QTest::newRow("UYU") << QStringLiteral("UYU") << 2 << QStringLiteral("$U") << false;
    QTest::newRow("ARS") << QStringLiteral("ARS") << 2 << QStringLiteral("$") << true;
    QTest::newRow("MXN") << QStringLiteral("MXN") << 2 << QStringLiteral("$") << false;
    QTest::newRow("unknown") << QStringLiteral("EUR") << 2 << QString() << false;
    QTest::newRow("lower case is unknown") << QStringLiteral("bob") << 2 << QString() << false;
}

void TestMoney::currencyTable() {
    QFETCH(QString, code);
    QFETCH(int, exponent);
    QFETCH(QString, symbol);
    QFETCH(bool, drop);
    const zo::CurrencyRule rule = zo::currencyRule(code);
    QCOMPARE(rule.exponent, exponent);
    QCOMPARE(rule.symbol, symbol);
    QCOMPARE(rule.dropZeroFraction, drop);
    // The shortcut has to agree with the full rule, or parsing and formatting could scale the same
    // amount differently.
    QCOMPARE(zo::currencyExponent(code), exponent);
}

void TestMoney::amountsBeyond64BitsStayIntact() {
    const Money a =
        Money::parse(QJsonValue(QStringLiteral("92233720368547758080")), QStringLiteral("BOB"));
    const Money b =
        Money::parse(QJsonValue(QStringLiteral("92233720368547758081")), QStringLiteral("BOB"));
    // The two amounts differ by 1 in the twentieth digit. As doubles they would be the same
    // number, so this fails if any step goes through floating point.
    QVERIFY(a != b);
    QVERIFY(a.amount() < b.amount());
    QCOMPARE(a.amount().toString(), QStringLiteral("92233720368547758080"));
    QVERIFY(!a.amount().fitsInt64());
    // The amount is about ten times the largest qint64, so narrowing it stops at the maximum and
    // does not wrap.
    QCOMPARE(a.amount().toInt64Clamped(), std::numeric_limits<qint64>::max());
    QCOMPARE(b.amount() - a.amount(), BigInt(1));
}

void TestMoney::bigIntArithmetic() {
    // The carry has to run through all eighteen nines and add a nineteenth digit.
    QCOMPARE((big("999999999999999999") + BigInt(1)).toString(),
             QStringLiteral("1000000000000000000"));
    // Subtracting the larger number must swap the operands internally or otherwise turn the sign:
    // 5 - 1000000000000 = -999999999995.
    QCOMPARE((BigInt(5) - big("1000000000000")).toString(), QStringLiteral("-999999999995"));
    QCOMPARE((big("123456789123456789") * big("-1000000000")).toString(),
             QStringLiteral("-123456789123456789000000000"));
    // The magnitude of the smallest qint64 is one more than the largest, so plain negation would
    // overflow. It must print correctly and also convert back unclamped.
    QCOMPARE(BigInt(std::numeric_limits<qint64>::min()).toString(),
             QStringLiteral("-9223372036854775808"));
    QCOMPARE(BigInt(std::numeric_limits<qint64>::min()).toInt64Clamped(),
             std::numeric_limits<qint64>::min());
    // Zero has no sign; otherwise "-0" would print with a minus and differ from BigInt(0).
    QCOMPARE(big("-0").toString(), QStringLiteral("0"));
    QVERIFY(big("-0") == BigInt(0));
    // Between negatives the larger magnitude is the smaller number, so comparing magnitudes alone
    // gives the wrong order.
    QVERIFY(BigInt(-2) < BigInt(-1));
    // Strict, unlike Money::parse(): trailing letters or a lone sign give no value instead of 0.
    QVERIFY(!BigInt::fromDecimal(QStringLiteral("1a")));
    QVERIFY(!BigInt::fromDecimal(QStringLiteral("-")));
    // Dividing by 100 splits minor units into whole units and cents: 123456789012 gives 1234567890
    // and 12.
    const auto division = big("123456789012").divideAbs(100);
    QCOMPARE(division.quotient.toString(), QStringLiteral("1234567890"));
    QCOMPARE(division.remainder, 12u);
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
