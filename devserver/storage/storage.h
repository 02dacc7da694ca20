#pragma once

#include "app/backend.h"
#include "http/http_message.h"

#include <QDir>
#include <QString>

#include <optional>

namespace devserver {

// Object storage for the public buckets. Objects live in files named by a random id under the
// data folder; the object path only ever appears in the database, never in a file name.
class Storage {
public:
    Storage(Backend& backend, const QString& folder);

    static qint64 maxBodyBytes();
    // The largest body an upload to `bucket` may carry (the largest of all for an unknown one).
    static qint64 maxBodyBytes(const QString& bucket);
    // The refusal of an upload that its head already decides (no such bucket, nobody signed
    // in, a declared length over the bucket's limit), so that its body is never read.
    static std::optional<HttpResponse> refuseUploadHead(const HttpRequest& head,
                                                        const std::optional<Caller>& caller,
                                                        const QString& bucket);
    // A path made of non-empty segments without ".", "..", backslashes or control characters.
    static bool validPath(const QString& path);

    HttpResponse upload(const HttpRequest& req, const std::optional<Caller>& caller,
                        const QString& bucket, const QString& path, bool upsert);
    HttpResponse remove(const HttpRequest& req, const std::optional<Caller>& caller,
                        const QString& bucket);
    HttpResponse readPublic(const QString& bucket, const QString& path);

    // Stores an object directly (seeding); false when it cannot be written.
    bool put(const QString& bucket, const QString& path, const QString& ownerId,
             const QString& mime, const QByteArray& bytes);

private:
    struct Bucket {
        qint64 maxBytes;
        QStringList mimes;
    };
    static std::optional<Bucket> bucket(const QString& name);
    bool writeFile(const QString& fileId, const QByteArray& bytes);

    Backend& m_b;
    QDir m_dir;
};

} // namespace devserver
