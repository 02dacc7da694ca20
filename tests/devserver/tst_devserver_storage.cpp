/*
 * Drives the storage endpoints of a running DevServer over HTTP and checks what uploads, public
 * reads, deletes and the brand image call answer. One server, started in initTestCase, serves the
 * whole run, and the demo seller's token and id taken there are what the helpers and test paths
 * build on. Objects stay on that server from one test to the next, so the tests avoid name clashes
 * with fresh names, an upsert or a final delete. Two tests write to a socket instead of using the
 * helpers, to control the exact bytes sent.
 */
#include "devserver_fixture.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using zolvo::testing::DevServer;
using zolvo::testing::HttpReply;

namespace {
// A signature followed by 200 filler bytes, 208 in all. It is no decodable picture, yet it is
// accepted as image/png; sent as image/jpeg, the same bytes get 415 in limits().
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(200, 'p');
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, 'j');
} // namespace

class TestDevserverStorage : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    QString m_token;
    QString m_uid;

    HttpReply upload(const QString& bucket, const QString& rawPath, const QByteArray& bytes,
                     const QByteArray& type, bool upsert = false, const QString& token = {}) {
        const QUrl url(m_server.dataUrl().toString() + u"/storage/v1/object/"_s + bucket + u'/' +
                           rawPath,
                       QUrl::TolerantMode);
        zolvo::testing::Headers h{{"apikey", m_server.dataApiKey().toLatin1()},
                                  {"Content-Type", type},
                                  {"cache-control", "3600"}};
        // Null and empty differ here: a null token, the default, means m_token, while an empty one
        // that is not null stays empty and leaves the Authorization header out below.
        const QString t = token.isNull() ? m_token : token;
        if (!t.isEmpty())
            h.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer " + t.toLatin1())));
        if (upsert)
            h.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
        return m_server.request("POST", url, h, bytes);
    }
    // Passes no key and no token, so a 200 shows that the object is public.
    HttpReply read(const QString& bucket, const QString& path) {
        return m_server.request("GET",
                                QUrl(m_server.dataUrl().toString() +
                                     u"/storage/v1/object/public/"_s + bucket + u'/' + path));
    }
    // The bucket goes in the URL and the object paths in the JSON body. The reply lists the
    // objects that were removed, so a path that was skipped shows only by its absence.
    HttpReply remove(const QString& bucket, const QStringList& paths) {
        QUrl url = m_server.dataUrl();
        url.setPath(u"/storage/v1/object/"_s + bucket);
        return m_server.request(
            "DELETE", url,
            {{"apikey", m_server.dataApiKey().toLatin1()},
             {"Authorization", "Bearer " + m_token.toLatin1()},
             {"Content-Type", "application/json"}},
            QJsonDocument(QJsonObject{{u"prefixes"_s, QJsonArray::fromStringList(paths)}})
                .toJson());
    }

private Q_SLOTS:
    // The token and the id come from the running server, so start() has to come first. A failure
    // here makes Qt Test skip the tests, which need that state.
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
        m_uid = m_server.userId(m_server.demoEmail());
        // With an empty id, "{uid}/logo.png" would turn into "/logo.png" and the folder tests
        // would check something else.
        QVERIFY(!m_uid.isEmpty());
    }

    // Only "max-age=<seconds>" is kept (a bare number is taken as that); anything else is
    // replaced by the default, so nothing a client wrote is echoed on public reads.
    void cacheControlIsKeptOnlyInItsPlainForm_data() {
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<QByteArray>("served");
        QTest::newRow("seconds") << QByteArray("120") << QByteArray("max-age=120");
        QTest::newRow("max-age") << QByteArray("max-age=60") << QByteArray("max-age=60");
        QTest::newRow("other directives")
            << QByteArray("no-store, must-revalidate") << QByteArray("max-age=3600");
        // A valid start is not enough: 3600 rather than 60 shows that the whole value is replaced,
        // not cut at the comma. The next row checks the same for a semicolon.
        QTest::newRow("max-age and more")
            << QByteArray("max-age=60, public") << QByteArray("max-age=3600");
        QTest::newRow("header injection attempt")
            << QByteArray("max-age=60;X-Evil: 1") << QByteArray("max-age=3600");
    }
    void cacheControlIsKeptOnlyInItsPlainForm() {
        QFETCH(QByteArray, asked);
        QFETCH(QByteArray, served);
        // The row's name makes the path unique, since without x-upsert a second upload to one path
        // would be refused with 409. Spaces become dashes because a path with a space is refused:
        // "max-age and more" gives "cache-max-age-and-more.png".
        const QString path = m_uid + u"/cache-"_s +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') +
                             u".png"_s;
        const QUrl url(m_server.dataUrl().toString() +
                       u"/storage/v1/object/seller-brand-public/"_s + path);
        const HttpReply up = m_server.request("POST", url,
                                              {{"apikey", m_server.dataApiKey().toLatin1()},
                                               {"Authorization", "Bearer " + m_token.toLatin1()},
                                               {"Content-Type", "image/png"},
                                               {"cache-control", asked}},
                                              kPng);
        QCOMPARE(up.status, 200);
        const HttpReply got = read(u"seller-brand-public"_s, path);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.header("Cache-Control"), served);
    }

    void uploadReadReplaceRemove() {
        const QString path = m_uid + u"/logo-1.png"_s;
        const HttpReply up = upload(u"seller-brand-public"_s, path, kPng, "image/png");
        QCOMPARE(up.status, 200);
        QCOMPARE(up.object().value("Key"_L1).toString(), QString(u"seller-brand-public/"_s + path));
        const HttpReply got = read(u"seller-brand-public"_s, path);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, kPng);
        QCOMPARE(got.header("Content-Type"), QByteArray("image/png"));
        QCOMPARE(got.header("Cache-Control"), QByteArray("max-age=3600"));

        const HttpReply duplicate = upload(u"seller-brand-public"_s, path, kPng, "image/png");
        QCOMPARE(duplicate.status, 409);
        // The JPEG goes to a name ending in .png and is accepted, so the extension plays no part
        // in the type check.
        QCOMPARE(upload(u"seller-brand-public"_s, path, kJpeg, "image/jpeg", true).status, 200);
        QCOMPARE(read(u"seller-brand-public"_s, path).body, kJpeg);

        const HttpReply removed = remove(u"seller-brand-public"_s, {path});
        QCOMPARE(removed.status, 200);
        QCOMPARE(removed.array().size(), 1);
        QCOMPARE(removed.array().first().toObject().value("name"_L1).toString(), path);
        QCOMPARE(read(u"seller-brand-public"_s, path).status, 404);
    }

    // The store's logo points only at an object of the seller's own folder that exists;
    // clearing it leaves the object.
    void brandImageRules() {
        // The previous test removed this object; the upsert lets the upload pass whether or not it
        // is there.
        const QString path = m_uid + u"/logo-1.png"_s;
        QCOMPARE(upload(u"seller-brand-public"_s, path, kPng, "image/png", true).status, 200);
        const auto set = [this](const QJsonValue& p) {
            return m_server.rpc(m_token, u"studio_set_brand_image"_s, {{u"p_path"_s, p}});
        };
        QCOMPARE(set(path).status, 200);
        QCOMPARE(m_server.rpc(m_token, u"studio_settings"_s)
                     .object()
                     .value("brand_image_path"_L1)
                     .toString(),
                 path);
        const HttpReply others = set(u"someone-else/logo-1.png"_s);
        QCOMPARE(others.status, 400);
        QCOMPARE(others.object().value("message"_L1).toString(), u"Ese logo no es de tu cuenta."_s);
        QCOMPARE(set(QString(u"../"_s + path)).status, 400);
        const HttpReply missing = set(QString(m_uid + u"/logo-2.png"_s));
        QCOMPARE(missing.status, 400);
        QCOMPARE(missing.object().value("message"_L1).toString(),
                 u"No encontramos ese logo: subilo de nuevo."_s);
        QCOMPARE(set(QJsonValue(42)).status, 400);
        // The four refused calls must leave the path set at the start untouched.
        QCOMPARE(m_server.rpc(m_token, u"studio_settings"_s)
                     .object()
                     .value("brand_image_path"_L1)
                     .toString(),
                 path);
        QCOMPARE(set(QJsonValue::Null).status, 200);
        QVERIFY(m_server.rpc(m_token, u"studio_settings"_s)
                    .object()
                    .value("brand_image_path"_L1)
                    .isNull());
        QCOMPARE(read(u"seller-brand-public"_s, path).status, 200);
    }

    // Follows the seeded data from a live session to its product stats and on to a photo. If a
    // step returns an empty array, the value read from it is an empty string and the folder check
    // below fails, so no separate size checks are needed.
    void seededPhotosArePublic() {
        const QJsonArray sessions =
            m_server.rpc(m_token, u"studio_live_sessions"_s, {{u"p_limit"_s, 1}}).array();
        const QString id = sessions.first().toObject().value("id"_L1).toString();
        const QJsonArray stats =
            m_server.rpc(m_token, u"studio_live_product_stats"_s, {{u"p_session_id"_s, id}})
                .array();
        const QString image = stats.first().toObject().value("image_path"_L1).toString();
        QVERIFY(image.startsWith(m_uid + u'/'));
        const HttpReply got = read(u"listing-media-public"_s, image);
        QCOMPARE(got.status, 200);
        QVERIFY(got.body.startsWith("\xFF\xD8\xFF"));
    }

    // 400 is for a path that is malformed in itself, 403 for a well-formed one that is not a file
    // inside the seller's own folder.
    void confinement_data() {
        QTest::addColumn<QString>("rawPath");
        QTest::addColumn<int>("status");
        QTest::newRow("another seller's folder") << u"someone-else/logo.png"_s << 403;
        QTest::newRow("parent segments") << u"{uid}/../someone-else/logo.png"_s << 400;
        // Percent escapes have to be decoded, in either case, before the segments are checked;
        // otherwise "%2e%2e" would pass as a plain name.
        QTest::newRow("encoded parent segments") << u"{uid}/%2e%2e/%2E%2E/etc/passwd"_s << 400;
        QTest::newRow("encoded slash parent") << u"{uid}%2F..%2Fx.png"_s << 400;
        QTest::newRow("empty segment") << u"{uid}//logo.png"_s << 400;
        QTest::newRow("absolute path") << u"/etc/passwd"_s << 400;
        QTest::newRow("space in a segment") << u"{uid}/a b.png"_s << 400;
        QTest::newRow("backslash") << u"{uid}\\..\\x.png"_s << 400;
        QTest::newRow("folder only") << u"{uid}"_s << 403;
    }
    // Sent byte for byte, so that no client library tidies the path first.
    void confinement() {
        QFETCH(QString, rawPath);
        QFETCH(int, status);
        rawPath.replace(u"{uid}"_s, m_uid);
        QTcpSocket socket;
        socket.connectToHost(m_server.dataUrl().host(), quint16(m_server.dataUrl().port()));
        QVERIFY(socket.waitForConnected(5000));
        // Content-Length has to match the body, and Connection: close asks the server to hang up
        // after answering, which ends the read loop before its timeout.
        socket.write("POST /storage/v1/object/seller-brand-public/" + rawPath.toUtf8() +
                     " HTTP/1.1\r\nHost: x\r\napikey: " + m_server.dataApiKey().toLatin1() +
                     "\r\nAuthorization: Bearer " + m_token.toLatin1() +
                     "\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(kPng.size()) + "\r\n\r\n" + kPng);
        QByteArray answer;
        while (socket.waitForReadyRead(3000))
            answer += socket.readAll();
        QVERIFY2(answer.startsWith(QByteArray("HTTP/1.1 " + QByteArray::number(status))),
                 answer.constData());
        QVERIFY(answer.contains("\"message\""));
        // The first two rows aim at this object, so a 404 shows that the refused upload stored
        // nothing there.
        QCOMPARE(read(u"seller-brand-public"_s, u"someone-else/logo.png"_s).status, 404);
    }

    void limits_data() {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("fragment");
        // The 208 bytes of kPng come on top of 2097152, so this body is 208 bytes over the limit;
        // the next row counts them in and lands exactly on it, which is still allowed.
        QTest::newRow("logo over 2 MiB")
            << u"seller-brand-public"_s << (kPng + QByteArray(2097152, 'x'))
            << QByteArray("image/png") << 413 << u"maximum allowed size"_s;
        QTest::newRow("logo of exactly 2 MiB")
            << u"seller-brand-public"_s << (kPng + QByteArray(2097152 - kPng.size(), 'x'))
            << QByteArray("image/png") << 200 << QString();
        QTest::newRow("gif") << u"listing-media-public"_s << QByteArray("GIF89a....")
                             << QByteArray("image/gif") << 415 << u"mime type"_s;
        QTest::newRow("webp on the logo bucket")
            << u"seller-brand-public"_s << QByteArray("RIFF....WEBPVP8 ")
            << QByteArray("image/webp") << 415 << u"mime type"_s;
        QTest::newRow("content does not match")
            << u"listing-media-public"_s << kPng << QByteArray("image/jpeg") << 415
            << u"mime type"_s;
        QTest::newRow("empty") << u"listing-media-public"_s << QByteArray()
                               << QByteArray("image/png") << 400 << QString();
        QTest::newRow("unknown bucket") << u"private-stuff"_s << kPng << QByteArray("image/png")
                                        << 404 << u"Bucket not found"_s;
    }
    void limits() {
        QFETCH(QString, bucket);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        QFETCH(QString, fragment);
        // A new number for each row, as in "l/1.bin" and "l/2.bin", keeps one row's upload from
        // meeting another's with a 409.
        static int n = 0;
        const HttpReply r =
            upload(bucket, m_uid + u"/l/"_s + QString::number(++n) + u".bin"_s, bytes, type);
        QCOMPARE(r.status, status);
        if (!fragment.isEmpty())
            QVERIFY2(r.object().value("message"_L1).toString().contains(fragment),
                     r.body.constData());
    }

    // Announces 60000000 bytes and sends none of them, so a 413 can only have been decided from
    // the headers.
    void listingBodyOverTheLimitIsRefusedBeforeReading() {
        QTcpSocket socket;
        socket.connectToHost(m_server.dataUrl().host(), quint16(m_server.dataUrl().port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /storage/v1/object/listing-media-public/" + m_uid.toLatin1() +
                     "/big.jpg HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\napikey: " +
                     m_server.dataApiKey().toLatin1() + "\r\nAuthorization: Bearer " +
                     m_token.toLatin1() + "\r\nContent-Length: 60000000\r\n\r\n");
        QByteArray answer;
        // No Connection: close was sent, so the loop stops at the blank line after the headers
        // instead of waiting for the connection to end.
        while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.constData());
    }

    void signedOutCannotUploadOrRemoveOthers() {
        QCOMPARE(
            upload(u"seller-brand-public"_s, m_uid + u"/x.png"_s, kPng, "image/png", false, u""_s)
                .status,
            401);
        const QString other = m_server.userId(DevServer::otherEmail());
        const QString otherToken =
            m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        const QString path = other + u"/logo.png"_s;
        QCOMPARE(
            upload(u"seller-brand-public"_s, path, kPng, "image/png", false, otherToken).status,
            200);
        // remove() acts with the demo seller's token, so both paths lie outside what it may delete
        // and neither is reported as removed.
        QCOMPARE(remove(u"seller-brand-public"_s, {path, u"../"_s + path}).array().size(), 0);
        // The empty list only says that nothing was reported; this read shows the object is still
        // there.
        QCOMPARE(read(u"seller-brand-public"_s, path).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestDevserverStorage)
#include "tst_devserver_storage.moc"
