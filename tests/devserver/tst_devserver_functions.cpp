#include "live_helpers.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

namespace {

// Encodes a small one-colour picture in memory, so that tests which are not about the image format
// send a real JPEG. QImage needs no QGuiApplication, so the guiless main at the end is enough.
QByteArray jpeg() {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(qRgb(200, 120, 40));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 80);
    return out;
}

// The claims of an HS256 token, when its signature checks with the secret.
QJsonObject verifiedClaims(const QString& token, const QByteArray& secret) {
    const QList<QByteArray> parts = token.toLatin1().split('.');
    // A malformed token and a wrong signature both give an empty object, so callers test isEmpty()
    // before they trust a claim.
    if (parts.size() != 3)
        return {};
    // The signature covers the first two parts exactly as received, still encoded and joined by
    // the dot. The digest is then written as unpadded base64url, the form JWT uses; with padding
    // the comparison below would not match.
    const QByteArray sig =
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], secret,
                                         QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (sig != parts[2])
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding))
        .object();
}

} // namespace

class TestDevserverFunctions : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    // m_owner and m_stranger hold data-plane access tokens, not names or ids. The owner's user id
    // is kept apart in m_ownerId, because the grant's subject is built from it.
    QString m_owner;
    QString m_stranger;
    // Id of the one live that all slots work on, owned by the demo seller.
    QString m_live;
    QString m_ownerId;

    // The type is declared as image/jpeg whatever the bytes are. The "not a jpeg" row therefore
    // gets its 400 for the content and not for the declared type.
    HttpReply check(const QString& token, const QString& session, const QByteArray& image) {
        return m_server.function(token, u"live-frame-check"_s,
                                 {{u"session_id"_s, session},
                                  {u"image"_s, QString::fromLatin1(image.toBase64())},
                                  {u"mime"_s, u"image/jpeg"_s}});
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_owner = m_server.demoDataToken();
        m_stranger = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        m_ownerId = m_server.userId(m_server.demoEmail());
        // Needs the owner's token from above. An empty id means that no live was started, and the
        // check below then stops the run before the slots.
        m_live = goLive(m_server, m_owner);
        QVERIFY(!m_live.isEmpty());
    }

    void publishGrantForTheOwner() {
        const HttpReply r = m_server.function(
            m_owner, u"live-token"_s, {{u"session_id"_s, m_live}, {u"purpose"_s, u"publish"_s}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("role"_L1).toString(), u"broadcaster"_s);
        QCOMPARE(r.object().value("server_url"_L1).toString(), u"ws://127.0.0.1:7880"_s);
        // The claims are read only after the signature has been checked with the server's signing
        // secret, so a grant signed with another key fails at the next line.
        const QJsonObject claims =
            verifiedClaims(r.object().value("token"_L1).toString(), "secret");
        QVERIFY(!claims.isEmpty());
        QCOMPARE(claims.value("iss"_L1).toString(), u"devkey"_s);
        // Subject and room are a fixed prefix plus an id: a session id of "abc" would give the
        // room "live-abc".
        QCOMPARE(claims.value("sub"_L1).toString(), QString(u"seller-"_s + m_ownerId));
        // Only the order of the two times is checked, not how long the grant lasts.
        QVERIFY(claims.value("exp"_L1).toDouble() > claims.value("nbf"_L1).toDouble());
        const QJsonObject video = claims.value("video"_L1).toObject();
        QCOMPARE(video.value("room"_L1).toString(), QString(u"live-"_s + m_live));
        QCOMPARE(video.value("roomJoin"_L1).toBool(), true);
        QCOMPARE(video.value("canPublish"_L1).toBool(), true);
        QCOMPARE(video.value("canSubscribe"_L1).toBool(), true);
    }

    void grantRefusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<int>("status");
        QTest::newRow("another seller") << u"stranger"_s << u"publish"_s << 403;
        QTest::newRow("no data-plane token") << u"anon"_s << u"publish"_s << 401;
        QTest::newRow("unknown purpose") << u"owner"_s << u"record"_s << 400;
        QTest::newRow("unknown session") << u"owner:unknown"_s << u"publish"_s << 403;
    }
    void grantRefusals() {
        QFETCH(QString, who);
        QFETCH(QString, purpose);
        QFETCH(int, status);
        // The who column carries both caller and session: "owner:unknown" starts with "owner" and
        // so uses the owner's token, while its ending swaps in a well-formed id of no known
        // session. "anon" matches neither test and sends an empty token.
        const QString token = who.startsWith("owner"_L1) ? m_owner
                              : who == "stranger"_L1     ? m_stranger
                                                         : QString();
        const QString session =
            who.endsWith(":unknown"_L1) ? u"00000000-0000-4000-8000-000000000000"_s : m_live;
        const HttpReply r = m_server.function(
            token, u"live-token"_s, {{u"session_id"_s, session}, {u"purpose"_s, purpose}});
        QCOMPARE(r.status, status);
        QVERIFY(!r.object().value("message"_L1).toString().isEmpty());
        // Another seller's session and an unknown one get the same status and the same text, so
        // the reply does not tell the caller whether the id exists.
        if (status == 403)
            QCOMPARE(r.object().value("message"_L1).toString(),
                     u"Esta cuenta no puede transmitir en esta emisión."_s);
    }

    // The seller refused for publishing in grantRefusals may still watch the same live: the
    // purpose "view" yields a viewer role without the right to publish.
    void viewerGrantCannotPublish() {
        const HttpReply r = m_server.function(
            m_stranger, u"live-token"_s, {{u"session_id"_s, m_live}, {u"purpose"_s, u"view"_s}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("role"_L1).toString(), u"viewer"_s);
        const QJsonObject video = verifiedClaims(r.object().value("token"_L1).toString(), "secret")
                                      .value("video"_L1)
                                      .toObject();
        QCOMPARE(video.value("canPublish"_L1).toBool(), false);
    }

    // In the room a viewer goes by their own name, never by the store's.
    void viewerGrantCarriesTheViewersName() {
        const HttpReply r = m_server.function(
            m_stranger, u"live-token"_s, {{u"session_id"_s, m_live}, {u"purpose"_s, u"view"_s}});
        QCOMPARE(r.status, 200);
        const QString name = verifiedClaims(r.object().value("token"_L1).toString(), "secret")
                                 .value("name"_L1)
                                 .toString();
        const QJsonArray own =
            m_server.table(m_stranger, u"seller_me?select=display_name&limit=1"_s).array();
        const QString expected = own.isEmpty()
                                     ? DevServer::otherEmail().section(u'@', 0, 0)
                                     : own.first().toObject().value("display_name"_L1).toString();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(name, expected);
        const HttpReply owner = m_server.function(
            m_owner, u"live-token"_s, {{u"session_id"_s, m_live}, {u"purpose"_s, u"publish"_s}});
        QCOMPARE(verifiedClaims(owner.object().value("token"_L1).toString(), "secret")
                     .value("name"_L1)
                     .toString(),
                 u"Tienda Luna"_s);
        QVERIFY(name != u"Tienda Luna"_s);
    }

    void frameVerdicts_data() {
        QTest::addColumn<QJsonObject>("verdict");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QJsonObject{{u"action"_s, u"none"_s}} << 200;
        QTest::newRow("warned phone") << QJsonObject{{u"action"_s, u"warned"_s},
                                                     {u"contact_type"_s, u"phone"_s},
                                                     {u"grace_seconds"_s, 20}}
                                      << 200;
        QTest::newRow("grace attire") << QJsonObject{{u"action"_s, u"grace"_s},
                                                     {u"contact_type"_s, u"suggestive"_s},
                                                     {u"grace_seconds"_s, 0}}
                                      << 200;
        QTest::newRow("skipped") << QJsonObject{{u"action"_s, u"skipped"_s}} << 200;
        // The one verdict here that turns into an HTTP error, so the test stops after the status
        // and compares no body.
        QTest::newRow("paused") << QJsonObject{{u"action"_s, u"paused"_s}} << 503;
    }
    void frameVerdicts() {
        QFETCH(QJsonObject, verdict);
        QFETCH(int, status);
        QVERIFY(m_server.setNextFrameVerdicts({verdict}));
        const HttpReply r = check(m_owner, m_live, jpeg());
        QCOMPARE(r.status, status);
        if (status != 200)
            return;
        QCOMPARE(r.object().value("action"_L1), verdict.value("action"_L1));
        // Compared as raw JSON values, so a verdict queued without contact_type must also come
        // back without it. The grace seconds go through toInt(), where a missing key and 0 count
        // as equal.
        QCOMPARE(r.object().value("contact_type"_L1), verdict.value("contact_type"_L1));
        QCOMPARE(r.object().value("grace_seconds"_L1).toInt(),
                 verdict.value("grace_seconds"_L1).toInt());
        // The queue is spent: the default rule answers next.
        QCOMPARE(check(m_owner, m_live, jpeg()).object().value("action"_L1).toString(), u"none"_s);
    }

    // Each row has one thing wrong. The first two come from the owner, so only the image can cause
    // the 400; the last two carry a real JPEG, so only the caller can cause the 403 or 401.
    void frameRefusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("status");
        QTest::newRow("not a jpeg") << u"owner"_s << QByteArray("GIF89a not really") << 400;
        QTest::newRow("empty image") << u"owner"_s << QByteArray() << 400;
        QTest::newRow("another seller's live") << u"stranger"_s << jpeg() << 403;
        QTest::newRow("no token") << u"anon"_s << jpeg() << 401;
    }
    void frameRefusals() {
        QFETCH(QString, who);
        QFETCH(QByteArray, image);
        QFETCH(int, status);
        const QString token = who == "owner"_L1      ? m_owner
                              : who == "stranger"_L1 ? m_stranger
                                                     : QString();
        QCOMPARE(check(token, m_live, image).status, status);
    }

    // Last: ends the live.
    void endedVerdictEndsTheLive() {
        // The queued verdict must do more than appear in the reply: the session read back below
        // has to be ended as well.
        QVERIFY(m_server.setNextFrameVerdicts(
            {QJsonObject{{u"action"_s, u"ended"_s}, {u"contact_type"_s, u"nudity"_s}}}));
        const HttpReply r = check(m_owner, m_live, jpeg());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("action"_L1).toString(), u"ended"_s);
        QCOMPARE(r.object().value("contact_type"_L1).toString(), u"nudity"_s);
        QCOMPARE(m_server.rpc(m_owner, u"live_session"_s, session(m_live))
                     .array()
                     .first()
                     .toObject()
                     .value("status"_L1)
                     .toString(),
                 u"ended"_s);
        // Owner, token and image are the same as in the accepted call above, so the 409 comes from
        // the state of the session. live-token refuses an ended live with the same status.
        QCOMPARE(check(m_owner, m_live, jpeg()).status, 409);
        QCOMPARE(m_server.function(m_owner, u"live-token"_s, {{u"session_id"_s, m_live}}).status,
                 409);
    }
};

QTEST_GUILESS_MAIN(TestDevserverFunctions)
#include "tst_devserver_functions.moc"
