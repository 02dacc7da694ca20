// Short texts for numbers, durations and times shown all over the studio. Decimal points
// are always "." here: money has its own format.
#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace zo::ui {

// Hours, minutes and seconds, each at least two digits: 01:05:09. Negative durations read 00:00:00.
QString clock(std::chrono::milliseconds duration);

// mm:ss under one hour, otherwise h:mm:ss with the hours unpadded.
QString minutesClock(qint64 seconds);

// 999, 1K, 1.5K, -1.5K, 1.3M.
QString compact(qint64 n);

// A fraction as a percentage with at most `decimals` decimals: 0.5 -> 50%, 0.125 -> 12.5%.
QString percent(double x, int decimals = 1);

// "Ahora", "Hace 5 min", "Hace 3 h", "Ayer", "Hace 4 días", or "d MMM" in Spanish.
QString ago(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

// "Hace un momento", "Hace 5 minutos", "Hace 1 hora", or "d 'de' MMM, HH:mm" in Spanish.
QString agoLong(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

// x with `decimals` decimals, halves rounded away from zero, "." as the point.
QString fixed(double x, int decimals);

// Removes trailing zeros after the point, and the point when nothing is left after it.
QString trimZeros(const QString& number);

// The text of a change indicator for a fraction: "5%", "+0%", "-25%", "1.2 p.p."; "—" without a
// value.
struct DeltaText {
    QString text;
    bool up = true;   // the value is at least 0
    bool good = true; // up, or down when inverted
    bool empty = false;
};
DeltaText deltaText(std::optional<double> value, bool invert = false, bool badge = false,
                    bool points = false);

} // namespace zo::ui
