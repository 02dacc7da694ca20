// Client of a hosted object storage service: upload, removal and the public URL of
// an object in a public bucket.
#pragma once

#include "hosted/rest_client.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace zo::hosted {

class StorageClient {
public:
    // Uses the REST client's address, API key and bearer token.
    explicit StorageClient(RestClient& rest, HttpClient& http);

    // Stores data under bucket/path and returns the service's key ("bucket/path").
    // Throws ServiceError when refused. `cacheControl` in seconds ("3600") is kept with
    // the object and sent back on public reads; empty leaves the service's default.
    QCoro::Task<QString> upload(QString bucket, QString path, QByteArray data, QString contentType,
                                bool upsert = false, QString cacheControl = {});
    // Removes the objects; returns the service's list of what it removed.
    QCoro::Task<QJsonArray> remove(QString bucket, QStringList paths);
    // <base>/storage/v1/object/public/<bucket>/<path>, joined as plain text.
    QString publicUrl(const QString& bucket, const QString& path) const;

private:
    // Sends with the API key and token; the body of a 2xx answer, else ServiceError.
    QCoro::Task<QByteArray> exchange(HttpRequest request);
    QString objectUrl(const QString& bucket, const QString& path) const;

    RestClient* m_rest;
    HttpClient* m_http;
};

} // namespace zo::hosted
