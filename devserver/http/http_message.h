#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>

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

    static HttpResponse json(int status, const QJsonValue& value);
    static HttpResponse bytes(int status, const QByteArray& contentType, const QByteArray& body);
    static HttpResponse empty(int status);
};

QByteArray reasonPhrase(int status);

} // namespace devserver
