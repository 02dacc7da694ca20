/*
 * Answers requests for a small public site by matching the path against fixed routes, first match
 * wins. The two transfer endpoints come first because they have method rules of their own; a
 * shared GET and HEAD gate follows, then the translation files, then the HTML pages under the
 * market's prefix, and a 404 page closes the list. The body limit is a separate question, decided
 * from the request's head alone.
 */
#include "site.h"

#include "core/settings.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

constexpr qint64 kMaxDown = 64 << 20;
constexpr qint64 kMaxUp = 32 << 20;

HttpResponse page(int status, const QString& title, const QString& body) {
    const QString html =
        u"<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>"_s + title +
        u" · Zolvo</title></head><body style=\"font-family:sans-serif;"
        "max-width:40em;margin:3em auto\"><h1>"_s +
        title + u"</h1>"_s + body + u"</body></html>"_s;
    return HttpResponse::bytes(status, "text/html; charset=utf-8", html.toUtf8());
}

HttpResponse notFound() {
    return page(404, u"No encontramos esa página"_s,
                u"<p>Revisá la dirección o volvé al inicio.</p>"_s);
}

} // namespace

// Chosen by path only, whatever the method: /__up may carry 33554432 bytes, every other path
// 65536.
qint64 siteBodyLimit(const HttpRequest& head) {
    return head.path == "/__up"_L1 ? kMaxUp : 64 * 1024;
}

HttpResponse handleSite(const Settings& settings, const HttpRequest& req) {
    const QString& path = req.path;
    if (path == "/__down"_L1) {
        if (req.method != "GET" && req.method != "HEAD")
            return HttpResponse::empty(405);
        bool ok = false;
        const QString text = req.queryValue(u"bytes"_s);
        // An absent or empty value counts as 0 and leaves ok false, which is why the check below
        // looks at ok only when there is text. So "abc" gets a 400, 67108864 is accepted and
        // 67108865 is refused.
        const qint64 n = text.isEmpty() ? 0 : text.toLongLong(&ok);
        if ((!text.isEmpty() && !ok) || n < 0 || n > kMaxDown)
            return HttpResponse::json(
                400,
                QJsonObject{{u"message"_s, QString(u"bytes tiene que ser un número entre 0 y "_s +
                                                   QString::number(kMaxDown) + u"."_s)}});
        // Produced as the client reads it: a client that stops reading holds no memory.
        HttpResponse r = HttpResponse::bytes(200, "application/octet-stream", {});
        // The offset is ignored because every byte is zero, so any piece can be made from its size
        // alone.
        r.stream = [](qint64, qint64 size) { return QByteArray(size, '\0'); };
        r.streamLength = n;
        r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
        return r;
    }
    if (path == "/__up"_L1) {
        if (req.method != "POST")
            return HttpResponse::empty(405);
        return HttpResponse::json(200, QJsonObject{{u"received"_s, qint64(req.body.size())}});
    }
    // Must stay below /__up, which takes POST and would otherwise get a 405 here.
    if (req.method != "GET" && req.method != "HEAD")
        return HttpResponse::empty(405);

    // The name admits no dot or slash, so the resource path built from it cannot leave the folder.
    // A name that does not fit, such as one with capitals, falls through to the 404 page.
    static const QRegularExpression i18n(u"^/i18n/es/([a-z0-9_-]{1,64})\\.json$"_s);
    const auto m = i18n.match(path);
    if (m.hasMatch()) {
        QFile f(u":/site/i18n/es/"_s + m.captured(1) + u".json"_s);
        if (!f.open(QIODevice::ReadOnly))
            return HttpResponse::json(404,
                                      QJsonObject{{u"message"_s, u"No existe ese archivo."_s}});
        HttpResponse r = HttpResponse::bytes(200, "application/json; charset=utf-8", f.readAll());
        r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=300")));
        return r;
    }

    // With a plane code of "BO" the prefix is "/bo". The request path is compared as it came, so
    // "/BO/vender" is not found.
    const QString market = u"/"_s + settings.planeCode.toLower();
    if (path == market + u"/vender"_s)
        return page(200, u"Vendé en Zolvo"_s,
                    u"<p>Abrí tu tienda en Zolvo: completá tus datos y los de tu negocio. "
                    "Revisamos cada pedido en hasta 7 días y te avisamos por correo.</p>"_s);
    if (path == market + u"/recuperar"_s)
        return page(200, u"Recuperá tu contraseña"_s,
                    u"<p>Escribí el correo de tu cuenta y te mandamos un enlace para elegir una "
                    "contraseña nueva.</p>"_s);
    if (path == "/"_L1 || path == market)
        return page(200, u"Zolvo"_s,
                    u"<p>El mercado que vende en vivo.</p><p><a href=\""_s + market +
                        u"/vender\">Vendé en Zolvo</a></p>"_s);
    return notFound();
}

} // namespace devserver
