/*
 * Builds the responses that handlers return and supplies the status texts the server writes on the
 * wire. The factories fill in only status, content type and body; extra headers, delay, drop and
 * the HEAD flag keep their defaults until someone sets them on the result.
 */
#include "http_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace devserver {

// Percent escapes are fully decoded, so "a%20b" gives "a b", but a plus sign stays a plus sign. A
// missing key gives an empty string, just like a key with an empty value.
QString HttpRequest::queryValue(const QString& key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

HttpResponse HttpResponse::json(int status, const QJsonValue& value) {
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument holds only objects and arrays; wrap a scalar and cut the brackets.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // For the string "x", the wrapped text is ["x"] and dropping its first and last byte
        // leaves "x" with its quotes.
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

HttpResponse HttpResponse::bytes(int status, const QByteArray& contentType,
                                 const QByteArray& body) {
    HttpResponse r;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    return r;
}

// With no content type set, the server leaves out the Content-Type header.
HttpResponse HttpResponse::empty(int status) {
    HttpResponse r;
    r.status = status;
    return r;
}

// Codes not listed here, such as 304, get the placeholder "Status", so the status line still has a
// reason text.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 520:
        return "Unknown Error";
    default:
        return "Status";
    }
}

} // namespace devserver
