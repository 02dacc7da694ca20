/*
 * Reads, formats and parses amounts as whole minor units, with the currency table supplying the
 * number of fraction digits, the symbol and the zero-fraction rule. Money::parse takes backend
 * values that are already minor units and falls back to zero, while parseMinor takes typed major
 * units, scales them by the exponent and returns none for a bad text. Both the display and the
 * typed form use "," for the fraction and "." for grouping.
 */
#include "core/money.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace zo {

namespace {

// Plain pointers keep the table constexpr; currencyRule turns a row into a CurrencyRule with a
// QString symbol.
struct TableRow {
    const char* code;
    int exponent;
    const char16_t* symbol;
    bool dropZeroFraction;
};

// The row count is part of the type, so adding a currency means raising it too.
constexpr std::array<TableRow, 10> kCurrencies{{
    {"BOB", 2, u"Bs.", true},
    {"CLP", 0, u"$", true},
    {"PEN", 2, u"S/", false},
    {"COP", 0, u"$", true},
    {"PYG", 0, u"\u20B2", true},
    {"BRL", 2, u"R$", false},
    {"USD", 2, u"$", false},
    {"UYU", 2, u"$U", false},
    {"ARS", 2, u"$", true},
    {"MXN", 2, u"$", false},
}};

// Digits grouped by three with "." (the es_BO grouping), whatever the length.
QString groupDigits(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A dot goes in wherever a multiple of three digits remains: with seven digits, before
        // indexes 1 and 4, giving 1.234.567.
        if (i > 0 && (n - i) % 3 == 0) {
            out += QLatin1Char('.');
        }
        out += digits[i];
    }
    return out;
}

} // namespace

CurrencyRule currencyRule(const QString& code) {
    for (const TableRow& row : kCurrencies) {
        // The match is exact and case-sensitive, so "usd" gets the fallback rule.
        if (code == QLatin1String(row.code)) {
            return CurrencyRule{row.exponent, QString::fromUtf16(row.symbol), row.dropZeroFraction};
        }
    }
    return CurrencyRule{};
}

int currencyExponent(const QString& code) {
    return currencyRule(code).exponent;
}

Money::Money(BigInt amount, QString currency)
    : m_amount(std::move(amount))
    , m_currency(std::move(currency)) {}

Money Money::parse(const QJsonValue& value, const QString& currency) {
    BigInt amount;
    if (value.isDouble()) {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int) {
            amount = BigInt(number.toLongLong());
        } else {
            // std::round rounds halves away from zero.
            amount = BigInt::fromIntegralDouble(std::round(value.toDouble())).value_or(BigInt());
        }
    } else if (value.isString() && !value.toString().isEmpty()) {
        // The text is cut at the dot, not rounded: "12.99" gives 12, while the JSON number 12.99
        // gives 13.
        const QString text = value.toString();
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        const QStringView whole = QStringView(text).left(dot < 0 ? text.size() : dot);
        amount = BigInt::fromDecimal(whole).value_or(BigInt());
    }
    return Money(std::move(amount), currency);
}

QString Money::format() const {
    const CurrencyRule rule = currencyRule(m_currency);
    QString number;
    QString fractionText;
    if (rule.exponent >= 1) {
        // Exponents in the table are small; larger ones split in nine-digit steps.
        BigInt whole = m_amount.abs();
        QString fractionDigits;
        int left = rule.exponent;
        while (left > 0) {
            // Nine digits is the most whose power of ten fits the 32-bit divisor. The lowest
            // digits come out first, so each padded group goes in front: 123456 with exponent 2
            // leaves 1234 and "56".
            const int step = std::min(left, 9);
            const auto division = whole.divideAbs(static_cast<std::uint32_t>(std::pow(10, step)));
            fractionDigits =
                QStringLiteral("%1").arg(division.remainder, step, 10, QLatin1Char('0')) +
                fractionDigits;
            whole = division.quotient;
            left -= step;
        }
        // An amount of 5000 shows as "Bs. 50" in BOB but as "$ 50,00" in USD.
        const bool fractionIsZero = fractionDigits.count(QLatin1Char('0')) == fractionDigits.size();
        if (!rule.dropZeroFraction || !fractionIsZero) {
            fractionText = QLatin1Char(',') + fractionDigits;
        }
        number = groupDigits(whole.toString());
    } else {
        number = groupDigits(m_amount.abs().toString());
    }
    // The digits come from the absolute value, so the sign is added once, before the symbol.
    const QString prefix = m_amount.isNegative() ? QStringLiteral("-") : QString();
    const QString body = number + fractionText;
    if (rule.symbol.isEmpty()) {
        return prefix + body;
    }
    return prefix + rule.symbol + QLatin1Char(' ') + body;
}

std::optional<qint64> parseMinor(const QString& text, const QString& code) {
    const int e = currencyExponent(code);
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) {
        return std::nullopt;
    }
    // A comma settles the reading: dots are grouping and the comma is the decimal mark, so
    // "1.234,56" becomes "1234.56".
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        const qsizetype count = t.count(QLatin1Char('.'));
        const qsizetype last = t.lastIndexOf(QLatin1Char('.'));
        const qsizetype tail = last < 0 ? 0 : t.size() - last - 1;
        // Without a comma, a single dot is decimal only if the digits after it fit the exponent.
        // With exponent 2, "12.50" keeps its dot but "1.234" means 1234; with exponent 0, "15.000"
        // means 15000.
        if (count != 1 || e == 0 || tail > e) {
            t.remove(QLatin1Char('.'));
        }
    }
    const QStringList pieces = t.split(QLatin1Char('.'));
    // Two or more commas, as in "1,2,3", end up here.
    if (pieces.size() >= 3) {
        return std::nullopt;
    }
    const QString wholeText = pieces[0].isEmpty() ? QStringLiteral("0") : pieces[0];
    const auto whole = BigInt::fromDecimal(wholeText);
    if (!whole || whole->isNegative()) {
        return std::nullopt;
    }
    const QString fraction = pieces.size() > 1 ? pieces[1] : QString();
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d*$"));
    // Extra digits are refused rather than rounded, so "12,345" fails with exponent 2 and "12,5"
    // with exponent 0.
    if (fraction.size() > e || !digitsOnly.match(fraction).hasMatch()) {
        return std::nullopt;
    }
    // For "12,5" with exponent 2 this is 12 * 100 = 1200; the fraction is padded on the right to
    // "50" and added, giving 1250.
    BigInt result = *whole * BigInt::powerOfTen(e);
    if (!fraction.isEmpty()) {
        // \d also matches digits of other scripts; only ASCII digits read as a number.
        const auto minor =
            BigInt::fromDecimal(QString(fraction + QString(e - fraction.size(), QLatin1Char('0'))));
        if (!minor) {
            return std::nullopt;
        }
        result += *minor;
    }
    // The sum is built in BigInt, so a large amount is caught here instead of wrapping.
    if (!result.fitsInt64()) {
        return std::nullopt;
    }
    return result.toInt64Clamped();
}

} // namespace zo
