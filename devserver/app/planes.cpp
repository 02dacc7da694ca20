/*
 * Routes the requests of the control and data listeners to the code that answers them. The control
 * plane offers a health check and the authentication endpoints; the data plane adds public object
 * reads, the session exchange, functions, storage, RPC calls and table reads. A data request
 * normally passes the API key check, then has its caller resolved, then is dispatched by path
 * prefix. controlHeadCheck() and dataHeadCheck() make the same key and caller checks from the
 * request head alone, so their exemptions must stay in step with the handlers. Authentication
 * endpoints report errors through authError(), the others through restError(), and the two JSON
 * shapes differ.
 */
#include "planes.h"

#include "auth/jwt.h"
#include "data/tables.h"
#include "functions/functions.h"
#include "storage/storage.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// 1 << 20 is 1 MiB and 8 << 20 is 8 MiB; dataBodyLimit() picks between these and the storage limit
// of the bucket.
constexpr qint64 kJsonBodyLimit = 1 << 20;
constexpr qint64 kFunctionBodyLimit = 8 << 20;

// Here "code" is the numeric HTTP status and the symbolic name goes in "error_code", whereas
// restError() puts its symbolic code in "code".
HttpResponse authError(const AuthError& e) {
    return HttpResponse::json(
        e.status,
        QJsonObject{{u"code"_s, e.status}, {u"error_code"_s, e.errorCode}, {u"msg"_s, e.msg}});
}

// sodium_memcmp takes the same time wherever the bytes differ, so timing does not tell how much of
// a key matched. It reads one length from both buffers, so the sizes must be compared first.
bool sameText(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QString bearerOf(const HttpRequest& req) {
    const QByteArray h = req.header("authorization");
    // The scheme is matched in any letter case, and mid(7) skips "bearer " with its space. An
    // empty result means that no bearer was sent.
    if (!h.toLower().startsWith("bearer "))
        return {};
    return QString::fromLatin1(h.mid(7).trimmed());
}

// Parses a JSON object body; an empty body is an empty object.
bool jsonObjectBody(const HttpRequest& req, QJsonObject* out) {
    if (req.body.trimmed().isEmpty()) {
        *out = {};
        return true;
    }
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(req.body, &error);
    // On failure *out is left as it was, so callers must return before using it.
    if (error.error != QJsonParseError::NoError || !d.isObject())
        return false;
    *out = d.object();
    return true;
}

// The control plane's API key is an HS256 token with role "anon" (or "service_role") signed
// with the control plane's secret.
bool controlApiKeyValid(Backend& b, const HttpRequest& req) {
    QJsonObject claims;
    const QString key = QString::fromLatin1(req.header("apikey"));
    // The role is read only after the signature has checked out, since until then the claims are
    // just the sender's text.
    if (jwt::verify(key, b.settings.controlJwtSecret, b.clock.nowSecs(), &claims) != jwt::Check::Ok)
        return false;
    const QString role = claims.value("role"_L1).toString();
    return role == "anon"_L1 || role == "service_role"_L1;
}

bool dataApiKeyValid(Backend& b, const HttpRequest& req) {
    return sameText(req.header("apikey"), b.settings.dataApiKey.toUtf8());
}

// The data plane's key: missing or wrong refuses the request.
std::optional<HttpResponse> apiKeyRefusal(Backend& b, const HttpRequest& req) {
    // An absent key and a wrong key both give 401, but with different messages, so a client can
    // tell a forgotten header from a bad value.
    if (req.header("apikey").isEmpty())
        return restError({401,
                          u"No API key found in request"_s,
                          u"401"_s,
                          u"Send the plane's API key in the apikey header."_s,
                          {}});
    if (!dataApiKeyValid(b, req))
        return restError({401, u"Invalid API key"_s, u"401"_s, {}, {}});
    return std::nullopt;
}

// The caller: a valid data-plane token, or nobody (no token, or the API key as bearer). A token
// that does not check out refuses the request.
std::optional<HttpResponse> callerOf(Backend& b, const HttpRequest& req,
                                     std::optional<Caller>* caller) {
    // There are three outcomes: a refusal is returned, or nullopt with *caller set, or nullopt
    // with *caller empty for someone not signed in. The reset makes sure an earlier value does not
    // survive the last case.
    caller->reset();
    const QString bearer = bearerOf(req);
    // A client that is not signed in may send the API key as its bearer too; parsing that as a
    // user token would refuse it.
    if (bearer.isEmpty() || sameText(bearer.toUtf8(), b.settings.dataApiKey.toUtf8()))
        return std::nullopt;
    try {
        *caller = b.auth.authenticate(b.settings.planeCode, bearer);
    } catch (const AuthError& e) {
        // Whatever status the AuthError carries, the data plane answers 401 in the REST error
        // shape.
        return restError({401, e.msg, u"PGRST301"_s, {}, {}});
    }
    return std::nullopt;
}

const QString kPublicPrefix = QStringLiteral("/storage/v1/object/public/");

// The shared authentication endpoints of both planes.
HttpResponse handleAuth(Backend& b, const QString& plane, const HttpRequest& req,
                        RequestNote& note) {
    // Keeps the slash, so "/auth/v1/token" becomes "/token". Both callers have already checked the
    // prefix.
    const QString path = req.path.mid(QStringLiteral("/auth/v1").size());
    try {
        if (path == "/token"_L1) {
            if (req.method != "POST")
                return authError({405, u"method_not_allowed"_s, u"Method not allowed"_s});
            QJsonObject body;
            if (!jsonObjectBody(req, &body))
                return authError({400, u"bad_json"_s, u"Could not parse request body as JSON"_s});
            // The grant type comes from the query string, while the credentials come from the JSON
            // body.
            const QString grant = req.queryValue(u"grant_type"_s);
            if (grant == "password"_L1) {
                const QJsonValue email = body.value("email"_L1);
                const QJsonValue password = body.value("password"_L1);
                // An empty email is refused here, but an empty password goes on to the sign-in
                // check.
                if (!email.isString() || !password.isString() || email.toString().isEmpty())
                    return authError({400, u"validation_failed"_s,
                                      u"An email address and a password are required"_s});
                // The password is checked off the event loop; the answer follows when ready.
                HttpResponse r;
                // The email, password and plane are captured by value because the body is gone
                // when this runs. Only the Backend is held by reference, so it must outlive the
                // pending answer.
                r.later = [&b, plane, email = email.toString(),
                           password = password.toString()](auto done) {
                    b.auth.signInLater(
                        plane, email, password, [done](AuthService::SignInResult result) {
                            // A failed sign-in arrives as a value in the result, because the try
                            // block around this code has been left by the time the callback runs.
                            if (const auto* e = std::get_if<AuthError>(&result))
                                done(authError(*e));
                            else
                                done(HttpResponse::json(200, std::get<QJsonObject>(result)));
                        });
                };
                return r;
            }
            if (grant == "refresh_token"_L1) {
                const QJsonValue token = body.value("refresh_token"_L1);
                if (!token.isString())
                    return authError(
                        {400, u"validation_failed"_s, u"A refresh_token is required"_s});
                return HttpResponse::json(200, b.auth.refresh(plane, token.toString()));
            }
            return authError({400, u"unsupported_grant_type"_s,
                              u"grant_type must be password or refresh_token"_s});
        }
        if (path == "/logout"_L1) {
            if (req.method != "POST")
                return authError({405, u"method_not_allowed"_s, u"Method not allowed"_s});
            const Caller c = b.auth.authenticate(plane, bearerOf(req));
            // Noted before logout(), so the call log names the user even if logout() throws.
            note.userId = c.userId;
            b.auth.logout(c);
            return HttpResponse::empty(204);
        }
        if (path == "/user"_L1) {
            if (req.method != "GET")
                return authError({405, u"method_not_allowed"_s, u"Method not allowed"_s});
            const Caller c = b.auth.authenticate(plane, bearerOf(req));
            note.userId = c.userId;
            return HttpResponse::json(200, b.auth.userJson(c.userId));
        }
        // The control plane does not redeem exchanges; there this path falls through to the 404
        // below.
        if (path == "/verify"_L1 && plane != kControlPlane) {
            if (req.method != "POST")
                return authError({405, u"method_not_allowed"_s, u"Method not allowed"_s});
            QJsonObject body;
            if (!jsonObjectBody(req, &body))
                return authError({400, u"bad_json"_s, u"Could not parse request body as JSON"_s});
            if (body.value("type"_L1).toString() != "magiclink"_L1)
                return authError({400, u"validation_failed"_s,
                                  u"Only the magiclink verification type is supported"_s});
            const QJsonValue hash = body.value("token_hash"_L1);
            if (!hash.isString())
                return authError({400, u"validation_failed"_s, u"A token_hash is required"_s});
            const QJsonObject session = b.auth.redeemExchange(plane, hash.toString());
            // This request is not identified by a bearer, so the user for the call log is taken
            // from the session just created.
            note.userId = session.value("user"_L1).toObject().value("id"_L1).toString();
            return HttpResponse::json(200, session);
        }
        return authError({404, u"not_found"_s, u"Not found"_s});
    } catch (const AuthError& e) {
        // Catches what authenticate(), refresh(), logout() and redeemExchange() throw, so the
        // endpoints above need no handling of their own.
        return authError(e);
    }
}

} // namespace

HttpResponse restError(const ApiError& e) {
    return HttpResponse::json(
        e.status, QJsonObject{{u"message"_s, e.message},
                              {u"code"_s, e.code},
                              {u"details"_s, e.details},
                              {u"hint"_s, e.hint.isEmpty() ? QJsonValue() : QJsonValue(e.hint)}});
}

HttpResponse handleControl(Backend& b, const HttpRequest& req, RequestNote& note) {
    if (req.path == "/health"_L1)
        return HttpResponse::json(200, QJsonObject{{u"status"_s, u"ok"_s}});
    if (!req.path.startsWith("/auth/v1/"_L1))
        return authError({404, u"not_found"_s, u"Not found"_s});
    // Runs the same check as the listener's head check, so the key requirement also holds when
    // handleControl() is called without it.
    if (auto refusal = controlHeadCheck(b, req))
        return *refusal;
    return handleAuth(b, kControlPlane, req, note);
}

std::optional<HttpResponse> controlHeadCheck(Backend& b, const HttpRequest& head) {
    // Other paths pass, because handleControl() answers them without a key: the health check, or a
    // 404.
    if (!head.path.startsWith("/auth/v1/"_L1))
        return std::nullopt;
    if (head.header("apikey").isEmpty())
        return authError({401, u"no_api_key"_s, u"No API key found in request"_s});
    if (!controlApiKeyValid(b, head))
        return authError({401, u"invalid_api_key"_s, u"Invalid API key"_s});
    return std::nullopt;
}

qint64 dataBodyLimit(const HttpRequest& head) {
    // The prefix is 19 characters long, so "/storage/v1/object/photos/a.jpg" leaves "photos/a.jpg"
    // and the limit asked for is that of "photos".
    if (head.path.startsWith("/storage/v1/object/"_L1))
        return Storage::maxBodyBytes(head.path.mid(19).section(u'/', 0, 0));
    if (head.path.startsWith("/functions/v1/"_L1))
        return kFunctionBodyLimit;
    return kJsonBodyLimit;
}

HttpResponse handleData(Backend& b, const RpcRegistry& rpcs, const HttpRequest& req,
                        RequestNote& note) {
    const QString& path = req.path;
    if (path == "/health"_L1)
        return HttpResponse::json(200, QJsonObject{{u"status"_s, u"ok"_s}});

    // Public storage reads need no key: the buckets are public.
    if (path.startsWith(kPublicPrefix)) {
        if (req.method != "GET" && req.method != "HEAD")
            return restError({405, u"Método no permitido."_s, u"405"_s, {}, {}});
        // The first segment is the bucket and the rest, slashes included, is the object path:
        // "photos/a/b.jpg" gives "photos" and "a/b.jpg".
        const QString rest = path.mid(kPublicPrefix.size());
        return b.storage->readPublic(rest.section(u'/', 0, 0), rest.section(u'/', 1));
    }

    // The exchange takes the control plane's session, without the data plane's key.
    if (path == "/functions/v1/country-session"_L1)
        return functions::countrySession(b, req, note);

    if (auto refusal = apiKeyRefusal(b, req))
        return *refusal;

    // Comes before callerOf() on purpose: a client whose access token has expired must still be
    // able to refresh or sign in, and callerOf() would refuse it for the stale bearer.
    if (path.startsWith("/auth/v1/"_L1))
        return handleAuth(b, b.settings.planeCode, req, note);

    std::optional<Caller> caller;
    if (auto refusal = callerOf(b, req, &caller))
        return *refusal;
    if (caller)
        note.userId = caller->userId;

    try {
        if (path.startsWith("/functions/v1/"_L1))
            return functions::handle(b, req, caller, path.mid(14), note);
        if (path.startsWith("/storage/v1/object/"_L1)) {
            const QString rest = path.mid(19);
            const QString bucket = rest.section(u'/', 0, 0);
            const QString objectPath = rest.section(u'/', 1);
            // Deletion addresses the bucket alone, and remove() gets the whole request. A DELETE
            // that names an object in its path ends in the 405 below.
            if (req.method == "DELETE" && objectPath.isEmpty())
                return b.storage->remove(req, caller, bucket);
            // PUT always sets the last argument; POST sets it only when x-upsert is "true", in any
            // letter case.
            if (req.method == "POST" || req.method == "PUT")
                return b.storage->upload(req, caller, bucket, objectPath,
                                         req.method == "PUT" ||
                                             req.header("x-upsert").toLower() == "true");
            return restError({405, u"Método no permitido."_s, u"405"_s, {}, {}});
        }
        // Must be tested before "/rest/v1/", which is a prefix of it; otherwise a call to
        // "/rest/v1/rpc/x" would be taken for a read of a table "rpc/x".
        if (path.startsWith("/rest/v1/rpc/"_L1)) {
            const QString name = path.mid(13);
            // Noted before the checks, so refused calls also appear in the log under the name that
            // was asked for.
            note.rpc = name;
            if (req.method != "POST")
                return restError({405, u"Las funciones se llaman con POST."_s, u"405"_s, {}, {}});
            const QByteArray profile = req.header("content-profile");
            // Without the header the api schema is assumed; naming any other schema is refused.
            if (!profile.isEmpty() && profile != "api")
                return restError({406, u"El esquema tiene que ser api."_s, u"PGRST106"_s, {}, {}});
            static const QRegularExpression validName(u"^[a-z0-9_]{1,63}$"_s);
            // A name of the wrong form is not looked up and gets the same 404 as an unknown one.
            // The message repeats at most 63 characters of it.
            const RpcDef* def = validName.match(name).hasMatch() ? rpcs.find(name) : nullptr;
            if (!def)
                return restError({404,
                                  u"No existe la función api."_s + name.left(63) + u"."_s,
                                  codes::unknownFunction,
                                  {},
                                  {}});
            QJsonObject params;
            if (!jsonObjectBody(req, &params))
                return restError({400,
                                  u"El cuerpo de la llamada no es un objeto JSON válido."_s,
                                  codes::badJson,
                                  {},
                                  {}});
            // Unknown parameters are reported before absent ones, and only the first offender is
            // named. A misspelled required parameter is therefore reported as unknown, not as
            // absent.
            for (auto it = params.begin(); it != params.end(); ++it)
                if (!def->required.contains(it.key()) && !def->optional.contains(it.key()))
                    return restError({400,
                                      u"La función "_s + name + u" no tiene el parámetro "_s +
                                          it.key().left(63) + u"."_s,
                                      codes::invalidParameter,
                                      {},
                                      {}});
            for (const QString& p : def->required)
                if (!params.contains(p))
                    return restError({400,
                                      u"Falta el parámetro "_s + p + u" de "_s + name + u"."_s,
                                      codes::invalidParameter,
                                      {},
                                      {}});
            // The sign-in check comes after the parameter checks, so a malformed call gets its 400
            // even from someone not signed in. Past this point *caller can be read, so every RPC
            // runs with a signed-in user.
            if (!caller)
                return restError({401,
                                  u"Tu sesión venció: entrá de nuevo a tu cuenta."_s,
                                  codes::notAuthenticated,
                                  u"not_signed_in"_s,
                                  {}});
            RpcCall call{b, *caller, params};
            return HttpResponse::json(200, def->run(call));
        }
        if (path.startsWith("/rest/v1/"_L1)) {
            if (req.method != "GET" && req.method != "HEAD")
                return restError({405, u"Las tablas se leen con GET."_s, u"405"_s, {}, {}});
            const QByteArray profile = req.header("accept-profile");
            if (!profile.isEmpty() && profile != "api")
                return restError({406, u"El esquema tiene que ser api."_s, u"PGRST106"_s, {}, {}});
            // The caller may be empty here: unlike an RPC, a table read is passed on without a
            // sign-in, and tables::read() is told so by the empty optional.
            return HttpResponse::json(200, tables::read(b, caller, path.mid(9), req.query));
        }
        return restError({404, u"No existe esa dirección."_s, u"404"_s, {}, {}});
    } catch (const ApiError& e) {
        return restError(e);
    }
}

std::optional<HttpResponse> dataHeadCheck(Backend& b, const HttpRequest& head) {
    const QString& path = head.path;
    // These are the paths that handleData() answers before its key check; a new path without a key
    // has to be added in both places.
    if (path == "/health"_L1 || path.startsWith(kPublicPrefix) ||
        path == "/functions/v1/country-session"_L1)
        return std::nullopt;
    if (auto refusal = apiKeyRefusal(b, head))
        return refusal;
    // The bearer is not examined for these paths, for the same reason as in handleData(): an
    // expired token must not block a refresh.
    if (path.startsWith("/auth/v1/"_L1))
        return std::nullopt;
    std::optional<Caller> caller;
    if (auto refusal = callerOf(b, head, &caller))
        return refusal;
    // An upload can be refused here on its headers, caller and bucket, without its body. Other
    // storage methods have no such check and are judged in handleData().
    if (path.startsWith("/storage/v1/object/"_L1) &&
        (head.method == "POST" || head.method == "PUT"))
        return Storage::refuseUploadHead(head, caller, path.mid(19).section(u'/', 0, 0));
    return std::nullopt;
}

} // namespace devserver
