/*
 * Signs and checks compact tokens of the form header.payload.signature with a shared secret. Both
 * directions run mac over the two encoded parts joined by a dot, so the signature covers the text
 * as sent and not JSON written out again. The time claims count only once the signature has
 * matched.
 */
#include "jwt.h"

#include "core/util.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace devserver::jwt {

namespace {

QByteArray mac(const QByteArray& input, const QByteArray& secret) {
    return QMessageAuthenticationCode::hash(input, secret, QCryptographicHash::Sha256);
}

} // namespace

QString sign(const QJsonObject& claims, const QByteArray& secret) {
    const QByteArray header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64UrlEncode(jsonBytes(claims));
    const QByteArray input = header + '.' + payload;
    return QString::fromLatin1(input + '.' + base64UrlEncode(mac(input, secret)));
}

Check verify(const QString& token, const QByteArray& secret, qint64 nowSecs, QJsonObject* claims) {
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    if (parts.size() != 3 || raw.size() > 16384)
        return Check::Malformed;
    QByteArray headerJson, payloadJson, signature;
    if (!base64UrlDecode(parts[0], &headerJson) || !base64UrlDecode(parts[1], &payloadJson) ||
        !base64UrlDecode(parts[2], &signature))
        return Check::Malformed;
    const QJsonDocument header = QJsonDocument::fromJson(headerJson);
    const QJsonDocument payload = QJsonDocument::fromJson(payloadJson);
    if (!header.isObject() || !payload.isObject())
        return Check::Malformed;
    // Only HS256: a token that names another algorithm (or "none") is never trusted.
    if (header.object().value("alg"_L1).toString() != "HS256"_L1)
        return Check::BadSignature;
    const QByteArray expected = mac(parts[0] + '.' + parts[1], secret);
    // sodium_memcmp reads the same number of bytes from both buffers, so the sizes must agree
    // first; its running time does not tell where the bytes differ.
    if (signature.size() != expected.size() ||
        sodium_memcmp(signature.constData(), expected.constData(), size_t(expected.size())) != 0)
        return Check::BadSignature;
    const QJsonObject c = payload.object();
    // An exp equal to nowSecs has already expired, and one that is not a number is treated the
    // same way.
    if (c.contains("exp"_L1) &&
        (!c.value("exp"_L1).isDouble() || qint64(c.value("exp"_L1).toDouble()) <= nowSecs))
        return Check::Expired;
    // Allows 60 seconds of clock difference: at 1000, an nbf of 1060 passes and 1061 does not.
    if (c.contains("nbf"_L1) && qint64(c.value("nbf"_L1).toDouble()) > nowSecs + 60)
        return Check::NotYetValid;
    // The caller's object stays untouched on a failed check.
    if (claims)
        *claims = c;
    return Check::Ok;
}

} // namespace devserver::jwt
