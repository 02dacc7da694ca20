/*
 * Formats durations, counts, fractions and past times as short texts. Rounding and zero trimming
 * sit in fixed and trimZeros, which percent and deltaText chain, while compact does integer
 * arithmetic only. The functions hold no state, and the relative times depend on the `now` they
 * are given.
 */
#include "ui/format/format.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace zo::ui {
namespace {

// Pads to two digits but never cuts, so 100 hours stay "100".
QString two(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString spanishDate(const QDateTime& time, const QString& pattern) {
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(time, pattern);
}

// Tenths of a non-negative integer ratio, halves rounded up: exact for every qint64.
QString tenths(quint64 n, quint64 unit) {
    // Splitting off the whole part first avoids overflow from n * 10. For 1250 and unit 1000: 1 *
    // 10 + (2500 + 500) / 1000 = 13, printed "1.3".
    const quint64 t = (n / unit) * 10 + ((n % unit) * 10 + unit / 2) / unit;
    QString s = QString::number(t / 10);
    if (t % 10 != 0)
        s += QLatin1Char('.') + QString::number(t % 10);
    return s;
}

} // namespace

QString clock(std::chrono::milliseconds duration) {
    // Part seconds are dropped, not rounded: 1999 ms reads as one second.
    const qint64 total = std::max<qint64>(0, duration.count() / 1000);
    return two(total / 3600) % QLatin1Char(':') % two(total / 60 % 60) % QLatin1Char(':') %
           two(total % 60);
}

QString minutesClock(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    // For 3725 seconds this is 62 % 60 = 2 and 3725 % 60 = 5, "02:05"; the hour put before it
    // gives "1:02:05".
    const QString ms = two(seconds / 60 % 60) % QLatin1Char(':') % two(seconds % 60);
    if (seconds < 3600)
        return ms;
    return QString::number(seconds / 3600) % QLatin1Char(':') % ms;
}

QString compact(qint64 n) {
    // Negating as unsigned keeps the smallest qint64 valid, whose positive value does not fit a
    // qint64.
    const quint64 m = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString sign = n < 0 ? QStringLiteral("-") : QString();
    if (m < 1000)
        return QString::number(n);
    if (m < 1000000)
        return sign % tenths(m, 1000) % QLatin1Char('K');
    return sign % tenths(m, 1000000) % QLatin1Char('M');
}

QString fixed(double x, int decimals) {
    if (!std::isfinite(x))
        return QStringLiteral("0");
    // Qt rounds the exact binary value, halves away from zero: 1.25 -> 1.3, 0.125 -> 0.13.
    return QString::number(x, 'f', std::max(0, decimals));
}

QString trimZeros(const QString& number) {
    // Without this check the zeros of a whole number such as "100" would be removed too.
    if (!number.contains(QLatin1Char('.')))
        return number;
    QString s = number;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString percent(double x, int decimals) {
    return trimZeros(fixed(x * 100, decimals)) % QLatin1Char('%');
}

QString ago(const QDateTime& time, const QDateTime& now) {
    // A time in the future gives a negative s and so reads "Ahora".
    const qint64 s = time.secsTo(now);
    if (s < 45)
        return QObject::tr("Ahora");
    if (s < 3600)
        return QObject::tr("Hace %1 min").arg(std::max<qint64>(1, s / 60));
    if (s < 86400)
        return QObject::tr("Hace %1 h").arg(s / 3600);
    const qint64 days = s / 86400;
    // Counts elapsed time, not calendar days: from 24 up to 48 hours.
    if (days == 1)
        return QObject::tr("Ayer");
    if (days < 7)
        return QObject::tr("Hace %1 días").arg(days);
    return spanishDate(time, QStringLiteral("d MMM"));
}

QString agoLong(const QDateTime& time, const QDateTime& now) {
    const qint64 s = time.secsTo(now);
    if (s < 45)
        return QObject::tr("Hace un momento");
    if (s < 3600) {
        // Between 45 and 59 seconds this still reads one minute, never "0 minuto".
        const qint64 n = std::max<qint64>(1, s / 60);
        return QObject::tr("Hace %1 %2")
            .arg(n)
            .arg(n == 1 ? QObject::tr("minuto") : QObject::tr("minutos"));
    }
    if (s < 86400) {
        const qint64 n = s / 3600;
        return QObject::tr("Hace %1 %2")
            .arg(n)
            .arg(n == 1 ? QObject::tr("hora") : QObject::tr("horas"));
    }
    // From 24 hours on this goes straight to a date, with no count of days as in ago.
    return spanishDate(time, QStringLiteral("d 'de' MMM, HH:mm"));
}

DeltaText deltaText(std::optional<double> value, bool invert, bool badge, bool points) {
    DeltaText d;
    if (!value || !std::isfinite(*value)) {
        d.text = QStringLiteral("—");
        d.empty = true;
        return d;
    }
    const double v = *value;
    // Zero counts as up, hence as good normally and as not good when inverted.
    d.up = v >= 0;
    d.good = invert ? !d.up : d.up;
    const double magnitude = std::abs(v) * 100;
    if (points) {
        // Points carry no sign even for a badge; the caller shows the direction from d.up.
        d.text = trimZeros(fixed(magnitude, 1)) % QStringLiteral(" p.p.");
        return d;
    }
    // One decimal below 10 %, none from there on: 0.034 gives "3.4", 0.256 gives "26".
    const QString number = trimZeros(fixed(magnitude, std::abs(v) < 0.1 ? 1 : 0));
    d.text = number % QLatin1Char('%');
    if (badge)
        d.text = (d.up ? QStringLiteral("+") : QStringLiteral("-")) % d.text;
    return d;
}

} // namespace zo::ui
