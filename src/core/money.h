// Money: an exact integer amount of minor units of a currency, the currency table,
// the one display format, and the readers of amounts from the backend and from what
// the seller types. No floating-point arithmetic is done on amounts.
#pragma once

#include "core/big_int.h"

#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <optional>

namespace zo {

struct CurrencyRule {
    int exponent = 2;
    QString symbol;
    bool dropZeroFraction = false;
};

// The rule of an ISO 4217 code; the fallback (2, no symbol, keep zero fraction) for a
// code not in the table.
CurrencyRule currencyRule(const QString& code);
// The number of minor-unit digits of a currency; 2 for an unknown code.
int currencyExponent(const QString& code);

class Money {
public:
    Money() = default;
    Money(BigInt amount, QString currency);

    // Reads an amount as the backend sends it: a JSON integer; a numeric text, whose
    // part after the first "." is dropped; a decimal JSON number, rounded half away
    // from zero; anything else is zero. The currency is kept as given.
    static Money parse(const QJsonValue& value, const QString& currency);

    const BigInt& amount() const { return m_amount; }
    const QString& currency() const { return m_currency; }

    // "Bs. 1.234,56", "-Bs. 2,50", "$ 15.000", "0,05" (no symbol for an unknown code).
    QString format() const;
    QString toString() const { return format(); }

    friend bool operator==(const Money&, const Money&) = default;

private:
    BigInt m_amount;
    QString m_currency;
};

// Reads an amount typed by the seller in major units ("12,50", "1.234,56", "1 000")
// and returns minor units; none when the text is not a valid non-negative amount (or
// does not fit 64 bits).
std::optional<qint64> parseMinor(const QString& text, const QString& code);

} // namespace zo

Q_DECLARE_METATYPE(zo::Money)
