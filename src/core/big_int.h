// An arbitrary-precision signed integer for money amounts: exact for any number of
// digits, so that an amount beyond 64 bits is never corrupted when stored, compared
// or written.
#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace zo {

class BigInt {
public:
    BigInt() = default;
    BigInt(qint64 value); // NOLINT: amounts mix freely with plain integers

    // An optional "+" or "-" followed by decimal digits; none for anything else.
    static std::optional<BigInt> fromDecimal(QStringView text);
    // The integer value of a finite double that holds an integer; none otherwise.
    static std::optional<BigInt> fromIntegralDouble(double value);

    bool isZero() const { return m_limbs.empty(); }
    bool isNegative() const { return m_negative; }
    BigInt abs() const;
    // Whether the value lies within the 64-bit signed range.
    bool fitsInt64() const;
    // The value, clamped to the 64-bit signed range.
    qint64 toInt64Clamped() const;
    QString toString() const;

    // Quotient and remainder of the absolute value by a small positive divisor.
    struct SmallDivision;
    SmallDivision divideAbs(std::uint32_t divisor) const;

    BigInt operator-() const;
    friend BigInt operator+(const BigInt& a, const BigInt& b);
    friend BigInt operator-(const BigInt& a, const BigInt& b);
    friend BigInt operator*(const BigInt& a, const BigInt& b);
    BigInt& operator+=(const BigInt& b) { return *this = *this + b; }
    BigInt& operator-=(const BigInt& b) { return *this = *this - b; }

    friend bool operator==(const BigInt& a, const BigInt& b) = default;
    friend std::strong_ordering operator<=>(const BigInt& a, const BigInt& b);

    // 10 to the power n.
    static BigInt powerOfTen(int n);

private:
    static constexpr std::uint32_t kBase = 1000000000; // nine decimal digits per limb

    static int compareAbs(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);
    static std::vector<std::uint32_t> addAbs(const std::vector<std::uint32_t>& a,
                                             const std::vector<std::uint32_t>& b);
    // a - b with |a| >= |b|.
    static std::vector<std::uint32_t> subAbs(const std::vector<std::uint32_t>& a,
                                             const std::vector<std::uint32_t>& b);
    void normalize();

    bool m_negative = false;
    // Least significant limb first; empty for zero.
    std::vector<std::uint32_t> m_limbs;
};

struct BigInt::SmallDivision {
    BigInt quotient;
    std::uint32_t remainder = 0;
};

} // namespace zo
