/*
 * Builds object addresses and sends uploads and removals, borrowing the base address and
 * credentials of the REST client. Both operations prepare a request and pass it to exchange, which
 * authorizes and sends it and throws on a refusal, so they only read bodies of successful answers.
 * The public address is put together locally, without a request.
 */
#include "hosted/storage_client.h"

#include "hosted/errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace zo::hosted {

namespace {

// Encodes each segment separately so that the slashes survive as separators: "a b/c#d" becomes
// "a%20b/c%23d".
QString encodePath(const QString& path) {
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments) {
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return segments.join(QLatin1Char('/'));
}

} // namespace

StorageClient::StorageClient(RestClient& rest, HttpClient& http)
    : m_rest(&rest)
    , m_http(&http) {}

// An empty path gives the address of the bucket itself, without a trailing slash; remove relies on
// this.
QString StorageClient::objectUrl(const QString& bucket, const QString& path) const {
    return m_rest->baseUrl().toString(QUrl::StripTrailingSlash) +
           QStringLiteral("/storage/v1/object/") + encodePath(bucket) +
           (path.isEmpty() ? QString() : QLatin1Char('/') + encodePath(path));
}

QCoro::Task<QByteArray> StorageClient::exchange(HttpRequest request) {
    // The client goes with its HTTP client; a request still waiting for its token then
    // ends as cancelled.
    QPointer<HttpClient> http(m_http);
    // The REST client is used only up to this await; afterwards the local pointer decides whether
    // sending is still possible.
    HttpRequest ready = co_await m_rest->authorize(std::move(request));
    if (!http) {
        throw cancelledRequest();
    }
    const HttpResponse answer = co_await http->send(std::move(ready));
    if (!answer.isSuccess()) {
        throw ServiceError::fromAnswer(answer.status, answer.body);
    }
    QByteArray body = answer.body;
    co_return body;
}

QString StorageClient::publicUrl(const QString& bucket, const QString& path) const {
    return m_rest->baseUrl().toString(QUrl::StripTrailingSlash) +
           QStringLiteral("/storage/v1/object/public/") + bucket + QLatin1Char('/') + path;
}

QCoro::Task<QString> StorageClient::upload(QString bucket, QString path, QByteArray data,
                                           QString contentType, bool upsert, QString cacheControl) {
    HttpRequest r;
    r.method = "POST";
    // The path is already percent-encoded, so strict mode keeps QUrl from trying to correct it.
    r.url = QUrl(objectUrl(bucket, path), QUrl::StrictMode);
    r.body = std::move(data);
    r.setHeader("Content-Type", contentType.toUtf8());
    if (upsert) {
        r.setHeader("x-upsert", "true");
    }
    if (!cacheControl.isEmpty()) {
        r.setHeader("Cache-Control", "max-age=" + cacheControl.toLatin1());
    }
    const QByteArray answer = co_await exchange(std::move(r));
    const QString key =
        QJsonDocument::fromJson(answer).object().value(QLatin1String("Key")).toString();
    // A body that is not a JSON object, or has no text under Key, yields an empty key; the result
    // is then built from the arguments, "b" and "x/y.png" giving "b/x/y.png".
    co_return key.isEmpty() ? bucket + QLatin1Char('/') + path : key;
}

QCoro::Task<QJsonArray> StorageClient::remove(QString bucket, QStringList paths) {
    HttpRequest r;
    r.method = "DELETE";
    r.url = QUrl(objectUrl(bucket, QString()), QUrl::StrictMode);
    r.setHeader("Content-Type", "application/json");
    // The paths travel in the JSON body rather than the address, so they are not percent-encoded.
    r.body =
        QJsonDocument(QJsonObject{{QLatin1String("prefixes"), QJsonArray::fromStringList(paths)}})
            .toJson(QJsonDocument::Compact);
    const QByteArray answer = co_await exchange(std::move(r));
    // An answer that is not a JSON array comes back as an empty list.
    co_return QJsonDocument::fromJson(answer).array();
}

} // namespace zo::hosted
