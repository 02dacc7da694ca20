/*
 * Does exact integer arithmetic on a sign and a list of base 1000000000 limbs, lowest limb first.
 * The signed operators choose a sign and leave the magnitudes to addAbs, subAbs and compareAbs,
 * which know nothing of signs. Results pass through normalize, which keeps one form per value: no
 * zero limbs at the top and no negative zero. Equality, ordering and isZero all depend on that
 * form.
 */
#include "core/big_int.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zo {

BigInt::BigInt(qint64 value) {
    m_negative = value < 0;
    // Through unsigned arithmetic so that the smallest 64-bit value negates safely.
    std::uint64_t magnitude =
        m_negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Splits off nine digits at a time: 1234567890123 gives the limbs 567890123 and 1234.
    while (magnitude != 0) {
        m_limbs.push_back(static_cast<std::uint32_t>(magnitude % kBase));
        magnitude /= kBase;
    }
    normalize();
}

std::optional<BigInt> BigInt::fromDecimal(QStringView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    // Catches a lone sign as well as empty text.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    BigInt result;
    // Groups are cut from the right so that they line up with the limbs: "1234567890" gives
    // 234567890, then 1.
    for (qsizetype end = text.size(); end > 0; end -= 9) {
        const qsizetype start = std::max<qsizetype>(0, end - 9);
        std::uint32_t limb = 0;
        for (qsizetype i = start; i < end; ++i) {
            limb = limb * 10 + static_cast<std::uint32_t>(text[i].unicode() - '0');
        }
        result.m_limbs.push_back(limb);
    }
    result.m_negative = negative;
    // Removes limbs made by leading zeros and turns "-0" into plain zero.
    result.normalize();
    return result;
}

std::optional<BigInt> BigInt::fromIntegralDouble(double value) {
    if (!std::isfinite(value) || std::trunc(value) != value) {
        return std::nullopt;
    }
    // The bound lies below 2^63 (about 9.22e18), so the cast can't overflow.
    if (std::fabs(value) < 9.0e18) {
        return BigInt(static_cast<qint64>(value));
    }
    // value = mantissa * 2^exponent with a 53-bit integer mantissa.
    int exponent = 0;
    // For 1e19, frexp gives exponent 64 and the mantissa is 4882812500000000; 64 - 53 = 11
    // doublings restore the value. Values that get here have an exponent of at least 63, so the
    // mantissa is never scaled down.
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<qint64>(std::ldexp(fraction, 53));
    BigInt result(mantissa);
    const BigInt two(2);
    for (int i = 0; i < exponent - 53; ++i) {
        result = result * two;
    }
    return value < 0 ? -result : result;
}

BigInt BigInt::abs() const {
    BigInt r = *this;
    r.m_negative = false;
    return r;
}

bool BigInt::fitsInt64() const {
    static const BigInt lowest(std::numeric_limits<qint64>::min());
    static const BigInt highest(std::numeric_limits<qint64>::max());
    return *this >= lowest && *this <= highest;
}

qint64 BigInt::toInt64Clamped() const {
    if (!fitsInt64()) {
        return m_negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    // Rebuilds the magnitude from the top limb down. It is at most 2^63 here, which fits unsigned;
    // for the lowest value, 0 - 2^63 wraps to the bit pattern of that same value.
    std::uint64_t magnitude = 0;
    for (auto it = m_limbs.rbegin(); it != m_limbs.rend(); ++it) {
        magnitude = magnitude * kBase + *it;
    }
    return m_negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
}

QString BigInt::toString() const {
    if (m_limbs.empty()) {
        return QStringLiteral("0");
    }
    QString out = m_negative ? QStringLiteral("-") : QString();
    out += QString::number(m_limbs.back());
    // Limbs below the top one are padded to nine digits; without this, limbs 5 and 1 would print
    // as "15" instead of "1000000005".
    for (auto it = m_limbs.rbegin() + 1; it != m_limbs.rend(); ++it) {
        out += QStringLiteral("%1").arg(*it, 9, 10, QLatin1Char('0'));
    }
    return out;
}

// Long division from the top limb, ignoring the sign, which the caller must put back.
// 1234567890123 by 100: 1234 gives 12 and carries 34, then 34567890123 gives 345678901 and
// remainder 23. The divisor must not be zero. The carried remainder is below the divisor, so each
// quotient part stays below kBase.
BigInt::SmallDivision BigInt::divideAbs(std::uint32_t divisor) const {
    SmallDivision result;
    result.quotient.m_limbs.resize(m_limbs.size());
    std::uint64_t remainder = 0;
    for (std::size_t i = m_limbs.size(); i-- > 0;) {
        const std::uint64_t current = remainder * kBase + m_limbs[i];
        result.quotient.m_limbs[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    result.quotient.normalize();
    result.remainder = static_cast<std::uint32_t>(remainder);
    return result;
}

BigInt BigInt::operator-() const {
    BigInt r = *this;
    r.m_negative = !m_negative;
    // Keeps the negation of zero from becoming a negative zero, which would not equal zero.
    r.normalize();
    return r;
}

// Equal signs add magnitudes; otherwise the smaller is taken from the larger, whose sign wins: 5 +
// (-7) compares 5 with 7 and gives -2.
BigInt operator+(const BigInt& a, const BigInt& b) {
    BigInt r;
    if (a.m_negative == b.m_negative) {
        r.m_limbs = BigInt::addAbs(a.m_limbs, b.m_limbs);
        r.m_negative = a.m_negative;
    } else if (BigInt::compareAbs(a.m_limbs, b.m_limbs) >= 0) {
        r.m_limbs = BigInt::subAbs(a.m_limbs, b.m_limbs);
        r.m_negative = a.m_negative;
    } else {
        r.m_limbs = BigInt::subAbs(b.m_limbs, a.m_limbs);
        r.m_negative = b.m_negative;
    }
    r.normalize();
    return r;
}

BigInt operator-(const BigInt& a, const BigInt& b) {
    return a + (-b);
}

BigInt operator*(const BigInt& a, const BigInt& b) {
    if (a.isZero() || b.isZero()) {
        return {};
    }
    // Schoolbook multiplication. Each cell is reduced below kBase at once, so cell, carry and limb
    // product together stay below kBase squared, within 64 bits. The inner loop runs past the end
    // of b until the carry is spent.
    std::vector<std::uint64_t> acc(a.m_limbs.size() + b.m_limbs.size() + 1, 0);
    for (std::size_t i = 0; i < a.m_limbs.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.m_limbs.size() || carry != 0; ++j) {
            const std::uint64_t product =
                acc[i + j] + carry +
                (j < b.m_limbs.size() ? std::uint64_t(a.m_limbs[i]) * b.m_limbs[j] : 0);
            acc[i + j] = product % BigInt::kBase;
            carry = product / BigInt::kBase;
        }
    }
    BigInt r;
    r.m_limbs.assign(acc.begin(), acc.end());
    r.m_negative = a.m_negative != b.m_negative;
    r.normalize();
    return r;
}

std::strong_ordering operator<=>(const BigInt& a, const BigInt& b) {
    if (a.m_negative != b.m_negative) {
        return a.m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    const int byMagnitude = BigInt::compareAbs(a.m_limbs, b.m_limbs);
    // Among negatives the larger magnitude is the smaller number: -3 against -2 compares as 1,
    // flipped to -1.
    const int signedOrder = a.m_negative ? -byMagnitude : byMagnitude;
    return signedOrder <=> 0;
}

// Gives 1 for zero or a negative n.
BigInt BigInt::powerOfTen(int n) {
    BigInt r(1);
    const BigInt ten(10);
    for (int i = 0; i < n; ++i) {
        r = r * ten;
    }
    return r;
}

// Comparing lengths first is valid only for normalized limbs, since a zero limb at the top would
// make a number look larger.
int BigInt::compareAbs(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

std::vector<std::uint32_t> BigInt::addAbs(const std::vector<std::uint32_t>& a,
                                          const std::vector<std::uint32_t>& b) {
    std::vector<std::uint32_t> r;
    std::uint32_t carry = 0;
    // The carry can add a limb: 999999999 + 1 gives 0, then 1.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
        std::uint64_t sum =
            std::uint64_t(carry) + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        carry = sum >= kBase ? 1 : 0;
        r.push_back(static_cast<std::uint32_t>(sum % kBase));
    }
    return r;
}

// Needs a to be at least b, because a borrow left after the top limb is dropped. 1000000000 - 1
// borrows into 999999999 and leaves a zero limb on top for the caller to normalize away.
std::vector<std::uint32_t> BigInt::subAbs(const std::vector<std::uint32_t>& a,
                                          const std::vector<std::uint32_t>& b) {
    std::vector<std::uint32_t> r(a.size());
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int64_t diff = std::int64_t(a[i]) - borrow - (i < b.size() ? std::int64_t(b[i]) : 0);
        borrow = diff < 0 ? 1 : 0;
        r[i] = static_cast<std::uint32_t>(diff < 0 ? diff + kBase : diff);
    }
    return r;
}

void BigInt::normalize() {
    while (!m_limbs.empty() && m_limbs.back() == 0) {
        m_limbs.pop_back();
    }
    if (m_limbs.empty()) {
        m_negative = false;
    }
}

} // namespace zo
