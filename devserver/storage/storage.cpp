/*
 * Keeps uploaded images as files named by a fresh id, with a database row that maps bucket and
 * path to the file and holds its type, size and cache rule. Reads and removals go through the row
 * to find the file. The order of steps protects that link: a file is fully written before a row
 * names it, and a file is deleted only after no row does. Uploads pass through bucket, caller,
 * path, size and content checks before anything is written.
 */
#include "storage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The status goes out twice, as the HTTP status and as a string in the body's statusCode.
HttpResponse storageError(int status, const QString& error, const QString& message) {
    return HttpResponse::json(status, QJsonObject{{u"statusCode"_s, QString::number(status)},
                                                  {u"error"_s, error},
                                                  {u"message"_s, message}});
}

// Compares the leading bytes with the declared type, so a renamed file of another kind is refused.
// In WebP the four bytes after "RIFF" hold a length and are skipped; in AVIF the brand at offset 8
// need only begin with "avi", so both "avif" and "avis" pass. A type without a branch here never
// matches, so a type added to a bucket needs one too.
bool contentMatches(const QString& mime, const QByteArray& b) {
    if (mime == "image/jpeg"_L1)
        return b.size() > 3 && b.startsWith("\xFF\xD8\xFF");
    if (mime == "image/png"_L1)
        return b.size() > 8 && b.startsWith("\x89PNG\r\n\x1A\n");
    if (mime == "image/webp"_L1)
        return b.size() > 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP";
    if (mime == "image/avif"_L1)
        return b.size() > 12 && b.mid(4, 4) == "ftyp" && b.mid(8, 3) == "avi";
    return false;
}

// The Cache-Control kept with an object and echoed on public reads: "max-age=<seconds>" only
// (a bare number of seconds is taken as that); anything else gets the default.
QString storedCacheControl(const QByteArray& asked) {
    // "60" becomes "max-age=60", while "public, max-age=60" or a ten-digit number gets the
    // default. Only digits from the request survive into the stored value.
    static const QRegularExpression form(u"^(?:max-age=)?([0-9]{1,9})$"_s);
    const auto m = form.match(QString::fromLatin1(asked.trimmed()));
    return m.hasMatch() ? u"max-age="_s + m.captured(1) : u"max-age=3600"_s;
}

} // namespace

Storage::Storage(Backend& backend, const QString& folder)
    : m_b(backend)
    , m_dir(folder) {
    m_dir.mkpath(u"."_s);
}

// The one list of buckets, with each one's size limit and accepted types; an unknown name gives
// nullopt, which callers turn into a 404.
std::optional<Storage::Bucket> Storage::bucket(const QString& name) {
    if (name == "listing-media-public"_L1)
        return Bucket{52428800,
                      {u"image/jpeg"_s, u"image/png"_s, u"image/webp"_s, u"image/avif"_s}};
    if (name == "seller-brand-public"_L1)
        return Bucket{2097152, {u"image/png"_s, u"image/jpeg"_s}};
    return std::nullopt;
}

// Equals the largest limit in bucket(); raising a limit there above this number means changing it
// here as well.
qint64 Storage::maxBodyBytes() {
    return 52428800;
}

qint64 Storage::maxBodyBytes(const QString& name) {
    const auto b = bucket(name);
    return b ? b->maxBytes : maxBodyBytes();
}

// Repeats the first checks of upload() in the same order and with the same texts, so a client sees
// the same refusal whether it comes before or after the body.
std::optional<HttpResponse> Storage::refuseUploadHead(const HttpRequest& head,
                                                      const std::optional<Caller>& caller,
                                                      const QString& bucketName) {
    const auto b = bucket(bucketName);
    if (!b)
        return storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
    if (!caller)
        return storageError(401, u"Unauthorized"_s, u"Not signed in: sign in to upload files"_s);
    bool ok = false;
    const qint64 declared = head.header("content-length").trimmed().toLongLong(&ok);
    // A missing or unreadable Content-Length leaves ok false and is let through; upload() then
    // measures the body itself.
    if (ok && declared > b->maxBytes)
        return storageError(413, u"Payload too large"_s,
                            u"The object exceeded the maximum allowed size"_s);
    return std::nullopt;
}

bool Storage::validPath(const QString& path) {
    if (path.isEmpty() || path.size() > 512 || path.startsWith(u'/'))
        return false;
    for (QChar ch : path)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch == u'\\')
            return false;
    // Splitting keeps empty parts, so "a//b" and "a/" are both refused by the loop below.
    const QStringList segments = path.split(u'/');
    for (const QString& s : segments)
        if (s.isEmpty() || s == "."_L1 || s == ".."_L1)
            return false;
    return true;
}

// QSaveFile writes to a temporary file and renames it on commit. A failed write makes commit
// return false, so the result of write() needs no check of its own and no half-written file
// appears under the id.
bool Storage::writeFile(const QString& fileId, const QByteArray& bytes) {
    QSaveFile f(m_dir.filePath(fileId));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

// Makes none of upload()'s checks on bucket, path, owner or type, so the caller must pass values
// that already obey them. It always inserts a new row and does not replace an object as an upsert
// does.
bool Storage::put(const QString& bucketName, const QString& path, const QString& ownerId,
                  const QString& mime, const QByteArray& bytes) {
    const QString fileId = newUuid();
    if (!writeFile(fileId, bytes))
        return false;
    const qint64 now = m_b.clock.nowMs();
    m_b.db.exec("INSERT INTO storage_objects (bucket, path, file_id, owner_id, mime_type, size, "
                "cache_control, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'max-age=3600', "
                "?, ?)",
                {bucketName, path, fileId, ownerId, mime, qint64(bytes.size()), now, now});
    return true;
}

HttpResponse Storage::upload(const HttpRequest& req, const std::optional<Caller>& caller,
                             const QString& bucketName, const QString& path, bool upsert) {
    const auto b = bucket(bucketName);
    if (!b)
        return storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
    if (!caller)
        return storageError(401, u"Unauthorized"_s, u"Not signed in: sign in to upload files"_s);
    if (!validPath(path))
        return storageError(400, u"InvalidKey"_s, u"Invalid object path"_s);
    // The first segment must be the caller's id, with something after it: for user "u1",
    // "u1/a.png" passes, while "u1" and "u2/a.png" are refused.
    if (path.section(u'/', 0, 0) != caller->userId || !path.contains(u'/'))
        return storageError(403, u"Unauthorized"_s,
                            u"Objects may only be stored under your own folder"_s);
    if (req.body.size() > b->maxBytes)
        return storageError(413, u"Payload too large"_s,
                            u"The object exceeded the maximum allowed size"_s);
    if (req.body.isEmpty())
        return storageError(400, u"InvalidRequest"_s, u"The object is empty"_s);
    // Parameters and case are dropped: "Image/PNG; charset=x" is compared and stored as
    // "image/png".
    const QString mime =
        QString::fromLatin1(req.header("content-type").split(';').first().trimmed().toLower());
    if (!b->mimes.contains(mime))
        return storageError(415, u"invalid_mime_type"_s,
                            u"mime type "_s + mime.left(64) + u" is not supported"_s);
    if (!contentMatches(mime, req.body))
        return storageError(415, u"invalid_mime_type"_s,
                            u"mime type "_s + mime + u" does not match the file's content"_s);

    const Row existing =
        m_b.db.one("SELECT file_id, owner_id FROM storage_objects WHERE bucket = ? AND path = ?",
                   {bucketName, path});
    if (!existing.isEmpty() && !upsert)
        return storageError(409, u"Duplicate"_s, u"The resource already exists"_s);
    // The folder check above covers the path only; the row's owner is checked too because put()
    // can store an object under any owner.
    if (!existing.isEmpty() && existing.value(u"owner_id"_s).toString() != caller->userId)
        return storageError(403, u"Unauthorized"_s,
                            u"Objects may only be stored under your own folder"_s);

    const QString cacheControl = storedCacheControl(req.header("cache-control"));

    // A replacement also gets a new id, so the old file stays whole and readable until the row is
    // switched. If the write fails, the existing object is untouched.
    const QString fileId = newUuid();
    if (!writeFile(fileId, req.body))
        return storageError(500, u"InternalError"_s, u"The object could not be stored"_s);
    const qint64 now = m_b.clock.nowMs();
    if (existing.isEmpty()) {
        m_b.db.exec(
            "INSERT INTO storage_objects (bucket, path, file_id, owner_id, mime_type, "
            "size, cache_control, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {bucketName, path, fileId, caller->userId, mime, qint64(req.body.size()), cacheControl,
             now, now});
    } else {
        // owner_id and created_at are left out on purpose of the update: they keep the values of
        // the first upload.
        m_b.db.exec("UPDATE storage_objects SET file_id = ?, mime_type = ?, size = ?, "
                    "cache_control = ?, updated_at = ? WHERE bucket = ? AND path = ?",
                    {fileId, mime, qint64(req.body.size()), cacheControl, now, bucketName, path});
        // Only now does no row name the old file; removing it earlier would leave the path
        // pointing at nothing if a later step failed.
        QFile::remove(m_dir.filePath(existing.value(u"file_id"_s).toString()));
    }
    return HttpResponse::json(
        200, QJsonObject{{u"Key"_s, QString(bucketName + u'/' + path)}, {u"Id"_s, fileId}});
}

// Entries that are invalid, foreign or absent are skipped without an error, so the reply is a 200
// that lists just what was removed, possibly nothing.
HttpResponse Storage::remove(const HttpRequest& req, const std::optional<Caller>& caller,
                             const QString& bucketName) {
    if (!bucket(bucketName))
        return storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
    if (!caller)
        return storageError(401, u"Unauthorized"_s, u"Not signed in: sign in to remove files"_s);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(req.body, &parseError);
    if (!doc.isObject() || !doc.object().value("prefixes"_L1).isArray())
        return storageError(400, u"InvalidRequest"_s,
                            u"The body must be an object with a list \"prefixes\""_s);
    const QJsonArray prefixes = doc.object().value("prefixes"_L1).toArray();
    if (prefixes.size() > 1000)
        return storageError(400, u"InvalidRequest"_s, u"At most 1000 objects at once"_s);
    QJsonArray removed;
    for (const QJsonValue& v : prefixes) {
        // An entry that is not a string becomes an empty path, which validPath() refuses. A path
        // listed twice is removed once, as the second lookup finds no row.
        const QString path = v.toString();
        // Only the caller's own objects; anything else is left alone, as if absent.
        if (!validPath(path) || path.section(u'/', 0, 0) != caller->userId)
            continue;
        const Row r = m_b.db.one("SELECT file_id, mime_type, size, created_at FROM storage_objects "
                                 "WHERE bucket = ? AND path = ? AND owner_id = ?",
                                 {bucketName, path, caller->userId});
        if (r.isEmpty())
            continue;
        // The row goes before the file, so a file that cannot be deleted is merely left over, and
        // no row remains for it.
        m_b.db.exec("DELETE FROM storage_objects WHERE bucket = ? AND path = ?",
                    {bucketName, path});
        QFile::remove(m_dir.filePath(r.value(u"file_id"_s).toString()));
        removed.append(QJsonObject{
            {u"name"_s, path},
            {u"bucket_id"_s, bucketName},
            {u"id"_s, r.value(u"file_id"_s).toString()},
            {u"created_at"_s, isoTime(r.value(u"created_at"_s))},
            {u"metadata"_s, QJsonObject{{u"size"_s, r.value(u"size"_s).toLongLong()},
                                        {u"mimetype"_s, r.value(u"mime_type"_s).toString()}}}});
    }
    return HttpResponse::json(200, removed);
}

// Takes no caller: whoever knows the path can read the object. A missing row and a file that
// cannot be opened give the same 404.
HttpResponse Storage::readPublic(const QString& bucketName, const QString& path) {
    if (!bucket(bucketName))
        return storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
    if (!validPath(path))
        return storageError(400, u"InvalidKey"_s, u"Invalid object path"_s);
    const Row r = m_b.db.one("SELECT file_id, mime_type, cache_control FROM storage_objects WHERE "
                             "bucket = ? AND path = ?",
                             {bucketName, path});
    if (r.isEmpty())
        return storageError(404, u"not_found"_s, u"Object not found"_s);
    QFile f(m_dir.filePath(r.value(u"file_id"_s).toString()));
    if (!f.open(QIODevice::ReadOnly))
        return storageError(404, u"not_found"_s, u"Object not found"_s);
    HttpResponse resp =
        HttpResponse::bytes(200, r.value(u"mime_type"_s).toString().toLatin1(), f.readAll());
    resp.headers.append(
        qMakePair(QByteArray("Cache-Control"), r.value(u"cache_control"_s).toString().toLatin1()));
    // Tells browsers to keep to the stored type and not guess another from the content.
    resp.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    return resp;
}

} // namespace devserver
