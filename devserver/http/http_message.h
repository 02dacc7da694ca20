#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>

namespace devserver {

struct HttpRequest {
    QByteArray method;
    QByteArray target;
    QByteArray rawPath; // still percent-encoded
    QString path;       // percent-decoded
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QHostAddress peer;

    QByteArray header(const char* lowerName) const { return headers.value(QByteArray(lowerName)); }
    QString queryValue(const QString& key) const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Fault injection: answer late, or close the connection without answering.
    int delayMs = 0;
    bool drop = false;
    // HEAD answers carry the length of the body they leave out.
    bool headOnly = false;
    // A body produced piece by piece as the client reads it (large downloads): `streamLength`
    // bytes, asked for in slices of at most `size` bytes from `offset`. `body` is then unused.
    std::function<QByteArray(qint64 offset, qint64 size)> stream;
    qint64 streamLength = 0;
    // An answer worked out off the event loop (password checks): the connection hands over a
    // callback, which the producer calls once, on the event loop's thread, with the answer.
    std::function<void(std::function<void(HttpResponse)> done)> later;

    static HttpResponse json(int status, const QJsonValue& value);
    static HttpResponse bytes(int status, const QByteArray& contentType, const QByteArray& body);
    static HttpResponse empty(int status);
};

QByteArray reasonPhrase(int status);

} // namespace devserver
