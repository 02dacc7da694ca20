// The admin interface's order hooks: the marketplace's side of the workflow and seeds.
#include "admin/admin_orders.h"

#include "app/app.h"
#include "core/api_error.h"
#include "core/util.h"
#include "data/order_rows.h"
#include "seed/demo_orders.h"
#include "sim/order_purchases.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <random>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Being noreturn lets callers use the value they were checking straight after the call, and lets
// routeOrdersAdmin end on a refusal without a return value.
[[noreturn]] void bad(int status, const QString& message) {
    throw ApiError{status, message, {}, {}, QJsonValue()};
}

QJsonObject bodyOf(const HttpRequest& req) {
    // A blank body counts as {}, so the refusal comes from the first required field and not from
    // the JSON parser.
    if (req.body.trimmed().isEmpty())
        return {};
    const QJsonDocument d = QJsonDocument::fromJson(req.body);
    // Malformed JSON gives a null document, which is not an object either, so syntax errors and
    // arrays share this 400.
    if (!d.isObject())
        bad(400, u"The body must be a JSON object"_s);
    return d.object();
}

QString textOf(const QJsonObject& o, const char* key) {
    // toString() gives an empty string for any value that is not a string, so {"order_id": 12} is
    // refused as if the key were absent.
    const QString v = o.value(QLatin1StringView(key)).toString();
    if (v.isEmpty())
        bad(400, QLatin1StringView(key) + u" is required"_s);
    return v;
}

// The store named by "store_id", or by its owner's "email".
QString storeOf(Backend& b, const QJsonObject& o) {
    QString id = o.value("store_id"_L1).toString();
    // The email is looked at only when store_id gives nothing; with both present, store_id wins.
    if (id.isEmpty() && o.value("email"_L1).isString())
        id = b.storeIdOfUser(b.auth.userIdByEmail(o.value("email"_L1).toString()));
    // An id taken from store_id is still unchecked here, so the row is looked up before a hook
    // writes anything for it.
    if (id.isEmpty() || b.db.scalar("SELECT 1 FROM stores WHERE id = ?", {id}).isNull())
        bad(404, u"No such store (give store_id or email)"_s);
    return id;
}

} // namespace

// Once the prefix matches, the request is this function's: it answers or throws, and does not
// return nullopt.
std::optional<HttpResponse> routeOrdersAdmin(App& app, const HttpRequest& req) {
    Backend& b = app.backend();
    const QString& path = req.path;
    if (!path.startsWith("/admin/orders"_L1))
        return std::nullopt;
    if (req.method != "POST")
        bad(405, u"The order hooks take POST"_s);
    const QJsonObject o = bodyOf(req);

    if (path == "/admin/orders/confirm-payment"_L1) {
        // The commit comes last, so a throw from textOf or confirmPayment leaves the transaction
        // uncommitted.
        Transaction t(b.db);
        orders::confirmPayment(b, textOf(o, "order_id"));
        t.commit();
        return HttpResponse::json(200, QJsonObject{{u"status"_s, u"paid"_s}});
    }
    if (path == "/admin/orders/move"_L1) {
        const QString to = textOf(o, "to");
        Transaction t(b.db);
        orders::marketplaceMove(b, textOf(o, "order_id"), to);
        t.commit();
        return HttpResponse::json(200, QJsonObject{{u"status"_s, to}});
    }
    if (path == "/admin/orders/seed"_L1) {
        // The default of -1 lies outside the accepted range, so an absent count or a fraction such
        // as 2.5 is refused, while an explicit 0 passes.
        const int count = o.value("count"_L1).toInt(-1);
        const int days = o.value("days"_L1).toInt(30);
        if (count < 0 || count > 20000 || days < 1 || days > 365)
            bad(400, u"count must be 0 to 20000 and days 1 to 365"_s);
        Transaction t(b.db);
        const int made = orders::seedManyOrders(b, storeOf(b, o), count, days,
                                                quint64(o.value("seed"_L1).toInt(7)));
        t.commit();
        return HttpResponse::json(201, QJsonObject{{u"created"_s, made}});
    }
    if (path == "/admin/orders"_L1) {
        // One order in a chosen stage: {email|store_id, status, payment, shared,
        // delivery_mode, live_session_id, minutes_ago or placed_at, seed}.
        const QString storeId = storeOf(b, o);
        orders::SeedChoice c;
        c.status = o.value("status"_L1).toString(u"pending_payment"_s);
        c.payment = o.value("payment"_L1).toString(u"unpaid"_s);
        c.shared = o.value("shared"_L1).toBool(false);
        c.deliveryMode = o.value("delivery_mode"_L1).toString();
        c.liveSessionId = o.value("live_session_id"_L1).toString();
        std::mt19937_64 gen(quint64(o.value("seed"_L1).toInt(11)));
        const orders::Uniform uniform = [&gen] {
            // Keeps the top 53 bits of the draw and divides by 2^53, which a double holds exactly.
            // The result runs from 0 up to but not including 1.
            return double(gen() >> 11) * (1.0 / 9007199254740992.0);
        };
        // Fractions of a minute count: 1.5 places the order 90000 ms before now. A placed_at
        // string replaces this value.
        qint64 placed = b.clock.nowMs() - qint64(o.value("minutes_ago"_L1).toDouble(0) * 60000);
        if (o.value("placed_at"_L1).isString()) {
            placed = parseIsoTime(o.value("placed_at"_L1).toString());
            if (placed < 0)
                bad(400, u"placed_at must be an ISO 8601 time"_s);
        }
        Transaction t(b.db);
        const QString id = orders::seedOrder(b, uniform, storeId, c, placed);
        // This refusal comes before the commit, so nothing is committed for a store that cannot be
        // given an order.
        if (id.isEmpty())
            bad(409, u"The store has no product with a price"_s);
        t.commit();
        const QVariant number = b.db.scalar("SELECT number FROM orders WHERE id = ?", {id});
        return HttpResponse::json(201,
                                  QJsonObject{{u"id"_s, id}, {u"number"_s, number.toString()}});
    }
    bad(404, u"No such order hook"_s);
}

} // namespace devserver
