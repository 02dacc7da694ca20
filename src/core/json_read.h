// Reading the JSON that backend calls return. Missing fields never fail a read; a
// field of the wrong JSON type fails it where the record says so (RowReader).
#pragma once

#include "core/money.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace zo {

// The value as a list of objects when it is an array; any other value gives an empty
// list. Elements that are not objects read as empty objects.
QList<QJsonObject> jsonList(const QJsonValue& value);

// An ISO 8601 timestamp (a date, "T" or a space, the time with optional fractional
// seconds, "Z" or a numeric offset) in local time. Without an offset the time is
// taken as local. None when the text does not parse.
std::optional<QDateTime> parseTimestamp(const QString& text);

// The text form of a JSON value as the readers see it: texts as they are, integers
// without a fraction, null and absent as empty text.
QString jsonText(const QJsonValue& value);

// Reads the keys of one row; wrong JSON types raise hosted::ReplyError.
// A JSON number as a whole number: truncated toward zero, held to the range of qint64 (a
// reply may carry any number, and converting one beyond that range is undefined).
qint64 saturatedInteger(double value);
// The same, rounded to the nearest whole number.
qint64 saturatedRounded(double value);

class RowReader {
public:
    RowReader(const QJsonObject& row, QString record);

    bool has(const QString& key) const; // present and not null
    // Text; the default when absent or null.
    QString text(const QString& key, const QString& fallback = {}) const;
    std::optional<QString> optText(const QString& key) const;
    QString requiredText(const QString& key) const;
    // A text, or a number written as text (ids).
    QString idText(const QString& key) const;
    // Numbers truncated toward zero.
    qint64 integer(const QString& key, qint64 fallback = 0) const;
    std::optional<qint64> optInteger(const QString& key) const;
    // Numbers rounded to the nearest integer, halves away from zero.
    std::optional<qint64> optRounded(const QString& key) const;
    double number(const QString& key, double fallback = 0) const;
    // True only when the value is exactly true.
    bool flag(const QString& key) const;
    std::optional<bool> optFlag(const QString& key) const;
    std::optional<QDateTime> optTimestamp(const QString& key) const;
    QStringList texts(const QString& key) const;
    QJsonValue value(const QString& key) const { return m_row.value(key); }
    const QJsonObject& row() const { return m_row; }

private:
    [[noreturn]] void wrongType(const QString& key, const char* expected) const;

    QJsonObject m_row;
    QString m_record;
};

} // namespace zo
