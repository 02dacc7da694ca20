/*
 * Answers the function endpoints: a control-plane bearer token is exchanged for a token hash, a
 * signed-in user gets a LiveKit token for a live session's room, and a store owner has a picture
 * of a running session checked. handle() picks the function by name, while countrySession() stands
 * apart because it authenticates the bearer token itself. The handlers test their input step by
 * step and return at the first failure, so each later step relies on what the earlier ones
 * established. The result of a picture check comes from the verdict queue in Backend, not from
 * what the picture shows.
 */
#include "functions.h"

#include "auth/jwt.h"
#include "frame_verdicts.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace devserver::functions {

namespace {

// 5,242,880 bytes, measured on the decoded picture; its Base64 text may be about a third longer.
// The shift is done in int, so a value of 2048 or more here would overflow before it is widened.
constexpr qint64 kMaxImageBytes = 5 << 20;

HttpResponse message(int status, const QString& text, const QString& code = {}) {
    QJsonObject o{{u"message"_s, text}};
    if (!code.isEmpty())
        o.insert(u"code"_s, code);
    return HttpResponse::json(status, o);
}

// An empty body or a top-level array counts as a failure too, and then the output object is left
// as it was.
bool jsonBody(const HttpRequest& req, QJsonObject* out) {
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(req.body, &error);
    if (error.error != QJsonParseError::NoError || !d.isObject())
        return false;
    *out = d.object();
    return true;
}

// Broadcaster and viewers meet only because both tokens take the room name from here: session "42"
// gives "live-42".
QString roomOf(const QString& sessionId) {
    return u"live-"_s + sessionId;
}

HttpResponse liveToken(Backend& b, const HttpRequest& req, const std::optional<Caller>& caller) {
    if (!caller)
        return message(401, u"Entrá a tu cuenta para pedir el permiso de transmitir."_s,
                       u"not_signed_in"_s);
    QJsonObject body;
    if (!jsonBody(req, &body))
        return message(400, u"El pedido no es un objeto JSON válido."_s, u"bad_json"_s);
    const QJsonValue sessionId = body.value("session_id"_L1);
    // A number is refused rather than converted, since toString() on it would give an empty text.
    if (!sessionId.isString() || sessionId.toString().isEmpty())
        return message(400, u"Falta el vivo (session_id)."_s, u"invalid_parameter"_s);
    // A missing or non-text purpose counts as "publish", the one that requires owning the store.
    const QString purpose = body.value("purpose"_L1).toString(u"publish"_s);
    if (purpose != "publish"_L1 && purpose != "view"_L1)
        return message(400, u"El propósito tiene que ser publish o view."_s,
                       u"invalid_parameter"_s);
    const Row s =
        b.db.one("SELECT s.id, s.status, s.seller_id, st.owner_id, st.display_name "
                 "FROM live_sessions s JOIN stores st ON st.id = s.store_id WHERE s.id = ?",
                 {sessionId.toString()});
    // An unknown session makes this false, so a publish request for it gets 403; only a view
    // request goes on to the 404 below.
    const bool owner = !s.isEmpty() && s.value(u"owner_id"_s).toString() == caller->userId;
    if (purpose == "publish"_L1 && !owner)
        return message(403, u"Esta cuenta no puede transmitir en esta emisión."_s,
                       u"not_broadcaster"_s);
    if (s.isEmpty())
        return message(404, u"No encontramos ese vivo."_s, u"not_found"_s);
    const QString status = s.value(u"status"_s).toString();
    // From here on the session is scheduled or live. Any closed status other than "ended" is
    // worded as cancelled.
    if (status != "scheduled"_L1 && status != "live"_L1)
        return message(
            409, status == "ended"_L1 ? u"Este vivo ya terminó."_s : u"Este vivo fue cancelado."_s,
            u"live_closed"_s);
    const bool publish = purpose == "publish"_L1;
    // The prefix gives one user two identities, such as "seller-7" and "viewer-7". LiveKit
    // disconnects the earlier participant when the same identity joins again, so an owner can
    // broadcast and watch at once.
    const QString identity =
        publish ? u"seller-"_s + caller->userId : u"viewer-"_s + caller->userId;
    const QString room = roomOf(s.value(u"id"_s).toString());
    // Read once, so that the token's own expiry and the expires_at in the answer agree.
    const qint64 now = b.clock.nowSecs();
    // The name others see in the room: the store's for its broadcaster, the viewer's own
    // otherwise (their store's name when they have one, else their e-mail's local part).
    QString name = s.value(u"display_name"_s).toString();
    if (!publish) {
        // Limited to the market this server stands for; an empty result falls back to the e-mail.
        const QString ownStore =
            b.db.scalar("SELECT display_name FROM stores WHERE owner_id = ? AND market = ?",
                        {caller->userId, b.settings.planeCode})
                .toString();
        name = !ownStore.isEmpty() ? ownStore : caller->email.section(u'@', 0, 0);
    }
    // The clock value is in seconds and isoTimeText() gets milliseconds: 1000 plus a lifetime of
    // 600 becomes 1,600,000.
    return HttpResponse::json(
        200,
        QJsonObject{{u"role"_s, publish ? u"broadcaster"_s : u"viewer"_s},
                    {u"server_url"_s, b.settings.livekitUrl},
                    {u"token"_s, livekitToken(b.settings, now, room, identity, name, publish)},
                    {u"room"_s, room},
                    {u"identity"_s, identity},
                    {u"expires_at"_s, isoTimeText((now + b.settings.livekitTokenTtl) * 1000)}});
}

HttpResponse frameCheck(Backend& b, const HttpRequest& req, const std::optional<Caller>& caller) {
    if (!caller)
        return message(401, u"Entrá a tu cuenta."_s, u"not_signed_in"_s);
    QJsonObject body;
    if (!jsonBody(req, &body))
        return message(400, u"El pedido no es un objeto JSON válido."_s, u"bad_json"_s);
    const Row s = b.db.one("SELECT s.id, s.status, st.owner_id FROM live_sessions s JOIN stores st "
                           "ON st.id = s.store_id WHERE s.id = ?",
                           {body.value("session_id"_L1).toString()});
    // An unknown session and one of another store get the same answer, so the caller can't tell
    // them apart.
    if (s.isEmpty() || s.value(u"owner_id"_s).toString() != caller->userId)
        return message(403, u"Ese vivo no es de tu tienda."_s, u"not_owner"_s);
    if (s.value(u"status"_s).toString() != "live"_L1)
        return message(409, u"Este vivo no está al aire."_s, u"not_live"_s);
    const QString mime = body.value("mime"_L1).toString(u"image/jpeg"_s);
    if (mime != "image/jpeg"_L1)
        return message(415, u"Sólo se revisan imágenes JPEG."_s, u"invalid_mime"_s);
    const QByteArray base64 = body.value("image"_L1).toString().toLatin1();
    // Without the abort flag Qt would skip invalid characters and decode the rest. A missing image
    // gives an empty result, which the next test refuses.
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return message(400, u"La imagen no está en Base64."_s, u"bad_image"_s);
    if (decoded.decoded.size() > kMaxImageBytes)
        return message(413, u"La imagen es demasiado grande (máximo 5 MB)."_s, u"too_large"_s);
    // The buffer works on the decoded bytes in place, so they must outlive the reader.
    QBuffer buffer(&decoded.decoded);
    QImageReader reader(&buffer, "jpeg");
    // In megabytes of decoded pixels, because a small JPEG can declare huge dimensions. At 4 bytes
    // a pixel, 256 allows about 8192 by 8192; a larger picture comes back null and gets the 400
    // below.
    reader.setAllocationLimit(256);
    const QImage image = reader.read();
    if (image.isNull())
        return message(400, u"La imagen no es un JPEG válido."_s, u"bad_image"_s);

    // Asked for only after every check has passed, so a malformed request does not use up a queued
    // verdict.
    const QJsonObject verdict = b.verdicts->next();
    const QString action = verdict.value("action"_L1).toString();
    if (action == "paused"_L1)
        return message(503, u"La revisión de imágenes está en pausa."_s, u"paused"_s);
    // The status is tested again in the statement, so a session that is no longer live keeps the
    // end time and reason it has.
    if (action == "ended"_L1)
        b.db.exec("UPDATE live_sessions SET status = 'ended', ended_at = ?, end_reason = "
                  "'frame_check', viewer_count = 0 WHERE id = ? AND status = 'live'",
                  {b.clock.nowMs(), s.value(u"id"_s)});
    // A verdict without contact_type leaves that key out, as QJsonObject stores no undefined
    // value, while a missing grace_seconds becomes 0.
    return HttpResponse::json(
        200, QJsonObject{{u"action"_s, action},
                         {u"contact_type"_s, verdict.value("contact_type"_L1)},
                         {u"grace_seconds"_s, verdict.value("grace_seconds"_L1).toInt(0)},
                         {u"width"_s, image.width()},
                         {u"height"_s, image.height()},
                         {u"checked_at"_s, isoTimeText(b.clock.nowMs())}});
}

} // namespace

// The issuer names the API key whose secret signs the token. Everyone may subscribe, but the one
// flag governs both media and data messages, so a viewer can send neither. With a clock of 1000
// and a lifetime of 600 the token expires at 1600.
QString livekitToken(const Settings& s, qint64 nowSecs, const QString& room,
                     const QString& identity, const QString& name, bool canPublish) {
    const QJsonObject video{{u"room"_s, room},
                            {u"roomJoin"_s, true},
                            {u"canPublish"_s, canPublish},
                            {u"canSubscribe"_s, true},
                            {u"canPublishData"_s, canPublish}};
    const QJsonObject claims{{u"iss"_s, s.livekitApiKey}, {u"sub"_s, identity},
                             {u"name"_s, name},           {u"nbf"_s, nowSecs},
                             {u"iat"_s, nowSecs},         {u"exp"_s, nowSecs + s.livekitTokenTtl},
                             {u"video"_s, video}};
    return jwt::sign(claims, s.livekitApiSecret);
}

HttpResponse countrySession(Backend& b, const HttpRequest& req, RequestNote& note) {
    if (req.method != "POST")
        return message(405, u"Método no permitido."_s);
    const QByteArray h = req.header("authorization");
    // Lower case is used only to compare the scheme; the token is cut from the original bytes
    // because its case matters. A missing or different scheme hands an empty token to
    // authenticate().
    const QString bearer =
        h.toLower().startsWith("bearer ") ? QString::fromLatin1(h.mid(7).trimmed()) : QString();
    try {
        const Caller c = b.auth.authenticate(kControlPlane, bearer);
        // Noted before the exchange is issued, so the user is on record even if that step throws.
        note.userId = c.userId;
        return HttpResponse::json(
            200, QJsonObject{{u"token_hash"_s, b.auth.issueExchange(c, b.settings.planeCode)}});
    } catch (const AuthError& e) {
        return HttpResponse::json(401,
                                  QJsonObject{{u"message"_s, e.msg}, {u"code"_s, e.errorCode}});
    }
}

HttpResponse handle(Backend& b, const HttpRequest& req, const std::optional<Caller>& caller,
                    const QString& name, RequestNote& note) {
    // Set before any check, so refused requests carry the name as well. The caller may be absent
    // here; each function tests for that itself.
    note.rpc = name;
    if (req.method != "POST")
        return message(405, u"Método no permitido."_s);
    if (name == "live-token"_L1)
        return liveToken(b, req, caller);
    if (name == "live-frame-check"_L1)
        return frameCheck(b, req, caller);
    return message(404, u"No existe esa función."_s, u"not_found"_s);
}

} // namespace devserver::functions
