#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace devserver {

// HS256 JSON Web Tokens.
namespace jwt {

QString sign(const QJsonObject& claims, const QByteArray& secret);

enum class Check { Ok, Malformed, BadSignature, Expired, NotYetValid };

// Verifies the signature (HS256 only) and, when present, "exp" and "nbf" against nowSecs.
Check verify(const QString& token, const QByteArray& secret, qint64 nowSecs,
             QJsonObject* claims = nullptr);

} // namespace jwt
} // namespace devserver
