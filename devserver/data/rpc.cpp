/*
 * Typed readers for the parameters of a call. Each looks up one name and either returns the value
 * or throws an ApiError with status 400 through wrongType, so a handler can use the result without
 * checking it again. An absent parameter reads as undefined and is refused like a wrong type,
 * except by optionalText and isNull.
 */
#include "rpc.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

[[noreturn]] void wrongType(const QString& name, const QString& what) {
    refuse(400, u"El parámetro "_s + name + u" tiene que ser "_s + what + u"."_s,
           codes::invalidParameter);
}

} // namespace

QString RpcCall::text(const QString& name) const {
    const QJsonValue v = params.value(name);
    if (!v.isString())
        wrongType(name, u"un texto"_s);
    return v.toString();
}

// Null, absent and "" all come back as an empty text; a caller that must tell null from "" has to
// ask isNull.
QString RpcCall::optionalText(const QString& name) const {
    const QJsonValue v = params.value(name);
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isString())
        wrongType(name, u"un texto"_s);
    return v.toString();
}

bool RpcCall::boolean(const QString& name) const {
    const QJsonValue v = params.value(name);
    if (!v.isBool())
        wrongType(name, u"verdadero o falso"_s);
    return v.toBool();
}

qint64 RpcCall::integer(const QString& name) const {
    const QJsonValue v = params.value(name);
    const double d = v.toDouble();
    // JSON numbers are doubles, so 3.0 passes and 3.5 does not. The bound of 9e15 lies just below
    // 2^53, where doubles still hold each whole number exactly, and keeps the cast in range.
    if (!v.isDouble() || std::floor(d) != d || std::fabs(d) > 9e15)
        wrongType(name, u"un número entero"_s);
    return qint64(d);
}

double RpcCall::number(const QString& name) const {
    const QJsonValue v = params.value(name);
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        wrongType(name, u"un número"_s);
    return v.toDouble();
}

QJsonObject RpcCall::object(const QString& name) const {
    const QJsonValue v = params.value(name);
    if (!v.isObject())
        wrongType(name, u"un objeto"_s);
    return v.toObject();
}

QStringList RpcCall::textList(const QString& name) const {
    const QJsonValue v = params.value(name);
    if (!v.isArray())
        wrongType(name, u"una lista de textos"_s);
    QStringList out;
    // One item that is not text refuses the whole list; an empty list is accepted.
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString())
            wrongType(name, u"una lista de textos"_s);
        out.append(item.toString());
    }
    return out;
}

bool RpcCall::isNull(const QString& name) const {
    const QJsonValue v = params.value(name);
    return v.isNull() || v.isUndefined();
}

} // namespace devserver
