/*
 * Small helpers for time, random and hashed text, base64url and JSON. Times travel as milliseconds
 * since the epoch: Clock::nowMs gives them with its offset added, isoTimeText and isoTime write
 * them out, and parseIsoTime reads text back. randomToken builds on base64UrlEncode, and
 * base64UrlDecode uses the same encoder to check its input. Unusable input is reported in the
 * return value, as a JSON null, -1 or false.
 */
#include "util.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUuid>

#include <sodium.h>

namespace devserver {

qint64 Clock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch() + m_offsetMs.load();
}

QString isoTimeText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(Qt::ISODateWithMs);
}

QJsonValue isoTime(const QVariant& ms) {
    if (!ms.isValid() || ms.isNull())
        return QJsonValue();
    return isoTimeText(ms.toLongLong());
}

qint64 parseIsoTime(const QString& text) {
    QString t = text.trimmed();
    // Ten characters are the length of a bare date such as "2024-05-01"; a space right after it
    // becomes the "T" of the ISO format.
    if (t.size() < 10)
        return -1;
    if (t.size() > 10 && t[10] == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        return -1;
    // Text without a zone is parsed as local time; this keeps its clock reading and declares it
    // UTC, so "2024-05-01T10:00:00" is 10:00 UTC whatever the machine's zone.
    if (dt.timeSpec() == Qt::LocalTime)
        dt.setTimeZone(QTimeZone::utc());
    return dt.toMSecsSinceEpoch();
}

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray base64UrlEncode(const QByteArray& data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The byte "A" is spelled "QQ"; "QR" and "QQ==" are refused because they do not re-encode to
// themselves. On failure *out is left unchanged.
bool base64UrlDecode(const QByteArray& text, QByteArray* out) {
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                           QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    // Only the one canonical spelling of the bytes: no padding, no stray trailing bits, so that
    // one token has one text.
    if (base64UrlEncode(*result) != text)
        return false;
    *out = *result;
    return true;
}

QString randomToken(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    return QString::fromLatin1(base64UrlEncode(raw));
}

QString sha256Hex(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QByteArray jsonBytes(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonValue jsonFromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QJsonValue();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
        return QJsonValue(v.toDouble());
    case QMetaType::Bool:
        return QJsonValue(v.toBool());
    default:
        return QJsonValue(v.toString());
    }
}

QJsonValue jsonFromText(const QVariant& text) {
    if (!text.isValid() || text.isNull())
        return QJsonValue();
    // Text that does not parse gives an empty document, which ends as null below.
    const QJsonDocument d = QJsonDocument::fromJson(text.toString().toUtf8());
    if (d.isObject())
        return d.object();
    if (d.isArray())
        return d.array();
    return QJsonValue();
}

} // namespace devserver
