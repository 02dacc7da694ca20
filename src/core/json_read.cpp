/*
 * Converts JSON values of uncertain type into Qt values. The free functions answer unsuitable
 * input with an empty or limited result, while RowReader separates absent or null, which gives
 * none or a fallback, from a wrong type, which mostly throws through wrongType(). The plain
 * getters build on the optional ones: text() and requiredText() on optText(), integer() on
 * optInteger(), and optTimestamp() on optText() and parseTimestamp().
 */
#include "core/json_read.h"

#include "hosted/errors.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace zo {

QList<QJsonObject> jsonList(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) {
        return out;
    }
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& v : array) {
        out.append(v.toObject());
    }
    return out;
}

std::optional<QDateTime> parseTimestamp(const QString& text) {
    // Groups 1 to 3 are the date, 4 to 7 the time and its fraction, 8 the "Z", 9 to 11 the offset.
    // The zone is nested in the time part, so a date followed directly by "Z" does not match.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"
                       "(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"
                       "\\s*(?:([Zz])|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // \d also matches digits of other scripts; only ASCII digits make a timestamp.
    for (int i = 1; i <= m.lastCapturedIndex(); ++i) {
        for (QChar c : m.capturedView(i)) {
            if (c.unicode() > 127) {
                return std::nullopt;
            }
        }
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.hasCaptured(7)) {
        // Cut or padded to milliseconds: "5" becomes 500 and "123456" becomes 123, without
        // rounding.
        ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    }
    const QTime time(m.hasCaptured(4) ? m.captured(4).toInt() : 0,
                     m.hasCaptured(5) ? m.captured(5).toInt() : 0,
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
    // The pattern checks digit counts alone; month 13, 30 February or hour 24 are turned away
    // here.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    if (m.hasCaptured(8)) {
        return QDateTime(date, time, Qt::UTC).toLocalTime();
    }
    if (m.hasCaptured(9)) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        // The sign covers hours and minutes together: "-04:30" is -(14400 + 1800) = -16200 s.
        const int offset = sign * (hours * 3600 + minutes * 60);
        return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
    }
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) {
        return std::nullopt;
    }
    return local;
}

QString jsonText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Integers are taken as 64-bit values, because a double would turn 9007199254740993 into
        // 9007199254740992.
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            return QString::number(v.toLongLong());
        }
        const double d = value.toDouble();
        // Below this limit a whole double is exact and is written without an exponent.
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15) {
            return QString::number(qint64(d));
        }
        // 17 digits bring back the same double when read again, at the price of 0.1 appearing as
        // 0.10000000000000001.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Lists and objects also end up as empty text.
    default:
        return {};
    }
}

RowReader::RowReader(const QJsonObject& row, QString record)
    : m_row(row)
    , m_record(std::move(record)) {}

// Never returns, which callers rely on: requiredText() dereferences its value right after the
// check, and idText() ends with this call. A record "order" with key "total" reads: order: "total"
// is not a number.
void RowReader::wrongType(const QString& key, const char* expected) const {
    throw hosted::ReplyError(
        QStringLiteral("%1: \"%2\" is not %3").arg(m_record, key, QLatin1String(expected)));
}

bool RowReader::has(const QString& key) const {
    const QJsonValue v = m_row.value(key);
    return !v.isUndefined() && !v.isNull();
}

// The fallback replaces an absent or null field, not an empty text.
QString RowReader::text(const QString& key, const QString& fallback) const {
    return optText(key).value_or(fallback);
}

std::optional<QString> RowReader::optText(const QString& key) const {
    const QJsonValue v = m_row.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    if (!v.isString()) {
        wrongType(key, "a text");
    }
    return v.toString();
}

// Absent and null throw as well; an empty text passes.
QString RowReader::requiredText(const QString& key) const {
    const auto v = optText(key);
    if (!v) {
        wrongType(key, "a text");
    }
    return *v;
}

QString RowReader::idText(const QString& key) const {
    const QJsonValue v = m_row.value(key);
    if (v.isString() || v.isDouble()) {
        return jsonText(v);
    }
    if (v.isUndefined() || v.isNull()) {
        return {};
    }
    wrongType(key, "an id");
}

qint64 RowReader::integer(const QString& key, qint64 fallback) const {
    return optInteger(key).value_or(fallback);
}

qint64 saturatedInteger(double value) {
    // 2^63 is exact as a double; every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    // Tested first, since comparisons with NaN are false and it would otherwise reach the
    // conversion.
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    // Strictly less, unlike the upper test: -2^63 itself fits in qint64, 2^63 does not.
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

// 2.5 gives 3 and -2.5 gives -3, where saturatedInteger() alone would give 2 and -2.
qint64 saturatedRounded(double value) {
    return saturatedInteger(std::round(value));
}

std::optional<qint64> RowReader::optInteger(const QString& key) const {
    const QJsonValue v = m_row.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    if (!v.isDouble()) {
        wrongType(key, "a number");
    }
    // Whole numbers skip the double, so large ids and amounts keep all their digits; the rest are
    // truncated, 2.9 to 2.
    const QVariant n = v.toVariant();
    if (n.typeId() == QMetaType::LongLong || n.typeId() == QMetaType::Int) {
        return n.toLongLong();
    }
    return saturatedInteger(v.toDouble());
}

std::optional<qint64> RowReader::optRounded(const QString& key) const {
    const QJsonValue v = m_row.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    if (!v.isDouble()) {
        wrongType(key, "a number");
    }
    return saturatedRounded(v.toDouble());
}

double RowReader::number(const QString& key, double fallback) const {
    const QJsonValue v = m_row.value(key);
    if (v.isUndefined() || v.isNull()) {
        return fallback;
    }
    if (!v.isDouble()) {
        wrongType(key, "a number");
    }
    return v.toDouble();
}

// A wrong type reads as false here, whereas optFlag() throws for it.
bool RowReader::flag(const QString& key) const {
    const QJsonValue v = m_row.value(key);
    return v.isBool() && v.toBool();
}

std::optional<bool> RowReader::optFlag(const QString& key) const {
    const QJsonValue v = m_row.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    if (!v.isBool()) {
        wrongType(key, "a boolean");
    }
    return v.toBool();
}

// A text that is no timestamp gives none, the same as an absent field; a value that is not text
// throws.
std::optional<QDateTime> RowReader::optTimestamp(const QString& key) const {
    const auto text = optText(key);
    if (!text) {
        return std::nullopt;
    }
    return parseTimestamp(*text);
}

QStringList RowReader::texts(const QString& key) const {
    const QJsonValue v = m_row.value(key);
    if (v.isUndefined() || v.isNull()) {
        return {};
    }
    if (!v.isArray()) {
        wrongType(key, "a list");
    }
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        // One element of another type fails the whole list; it is not skipped.
        if (!item.isString()) {
            wrongType(key, "a list of texts");
        }
        out.append(item.toString());
    }
    return out;
}

} // namespace zo
