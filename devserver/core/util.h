#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <atomic>

namespace devserver {

// The server's clock: the system clock plus an offset the admin interface may move forward,
// so that expiry can be tested without waiting.
class Clock {
public:
    qint64 nowMs() const;
    qint64 nowSecs() const { return nowMs() / 1000; }
    void advance(qint64 ms) { m_offsetMs += ms; }
    qint64 offsetMs() const { return m_offsetMs; }

private:
    std::atomic<qint64> m_offsetMs{0};
};

// ISO 8601 in UTC with milliseconds and "Z"; null for an invalid time.
QJsonValue isoTime(const QVariant& ms);
QString isoTimeText(qint64 ms);
// Parses ISO 8601 (with "Z", an offset, or none = UTC); -1 when it does not parse.
qint64 parseIsoTime(const QString& text);

QString newUuid();
// Cryptographically secure random bytes as unpadded base64url text.
QString randomToken(int bytes);
QString sha256Hex(const QByteArray& data);
QByteArray base64UrlEncode(const QByteArray& data);
bool base64UrlDecode(const QByteArray& text, QByteArray* out);

QByteArray jsonBytes(const QJsonObject& o);
// A JSON value from a database value: integers stay integers.
QJsonValue jsonFromVariant(const QVariant& v);
QJsonValue jsonFromText(const QVariant& text);

} // namespace devserver
