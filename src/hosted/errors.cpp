/*
 * Turns failed exchanges into exceptions, chiefly by reading a service's JSON error body into a
 * message and a code. Both fromAnswer functions take the HTTP status and the raw bytes, try keys
 * in a fixed order and fall back when a key gives no text. The constructors hand the message down
 * to Error, which keeps it as a QString and as UTF-8.
 */
#include "hosted/errors.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace zo::hosted {

namespace {

// A number becomes decimal text, so 404 gives "404". Null, booleans, arrays, objects and absent
// keys give an empty string, which the callers take as a sign to try the next source.
QString textOf(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toInteger());
    }
    return {};
}

} // namespace

// m_what is built from m_message because the parameter has already been moved from, so m_message
// must stay declared first. It is stored because what() returns a pointer into it.
Error::Error(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8()) {}

NetworkError::NetworkError(Kind kind, QString message)
    : Error(std::move(message))
    , m_kind(kind) {}

NetworkError cancelledRequest() {
    return NetworkError(NetworkError::Kind::cancelled, QStringLiteral("Request cancelled"));
}

TimeoutError::TimeoutError(QString message)
    : NetworkError(Kind::timeout, std::move(message)) {}

AuthError::AuthError(QString message, QString status, QString code)
    : Error(std::move(message))
    , m_status(std::move(status))
    , m_code(std::move(code)) {}

AuthError AuthError::fromAnswer(int httpStatus, const QByteArray& body) {
    // A body that is not a JSON object becomes an empty object here, so every lookup below comes
    // back empty and the fallbacks take over.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    QString message;
    // The first non-empty text wins: with error "invalid_grant" and error_description "Bad login"
    // the message is "Bad login".
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        message = textOf(o.value(QLatin1String(key)));
        if (!message.isEmpty()) {
            break;
        }
    }
    if (message.isEmpty()) {
        message = QString::fromUtf8(body).trimmed();
    }
    if (message.isEmpty()) {
        message = QStringLiteral("Authentication request failed with status %1").arg(httpStatus);
    }
    QString code = textOf(o.value(QLatin1String("error_code")));
    // Only a textual "code" counts. A body with code 400 as a number leaves the code empty, since
    // textOf would have turned it into "400".
    if (code.isEmpty() && o.value(QLatin1String("code")).isString()) {
        code = o.value(QLatin1String("code")).toString();
    }
    return AuthError(message, QString::number(httpStatus), code);
}

ServiceError::ServiceError(int status, QString message, QString code, QString details,
                           std::optional<QString> hint, QByteArray body)
    : Error(std::move(message))
    , m_status(status)
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
    , m_body(std::move(body)) {}

ServiceError ServiceError::fromAnswer(int httpStatus, const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        return ServiceError(httpStatus, QString::fromUtf8(body), {}, {}, std::nullopt, body);
    }
    const QJsonObject o = doc.object();
    QString message = textOf(o.value(QLatin1String("message")));
    // "error" replaces the message only when the "message" key is absent; a message that is
    // present but null or empty stays empty.
    if (message.isEmpty() && !o.contains(QLatin1String("message"))) {
        message = textOf(o.value(QLatin1String("error")));
    }
    QString code = textOf(o.value(QLatin1String("code")));
    // A body without "code", such as error "not_found" with message "Object not found", gets
    // "not_found" as its code.
    if (code.isEmpty()) {
        code = textOf(o.value(QLatin1String("error")));
    }
    // Stays nullopt for an absent or null hint, which keeps that apart from an empty text.
    std::optional<QString> hint;
    if (o.value(QLatin1String("hint")).isString()) {
        hint = o.value(QLatin1String("hint")).toString();
    }
    return ServiceError(httpStatus, message, code, textOf(o.value(QLatin1String("details"))),
                        std::move(hint), body);
}

ReplyError::ReplyError(QString message)
    : Error(std::move(message)) {}

} // namespace zo::hosted
