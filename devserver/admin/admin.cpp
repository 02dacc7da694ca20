/*
 * Answers the development server's admin requests, which set up accounts, stores, listings, chat,
 * faults and time for tests and let them read the results back. A request enters at handleAdmin,
 * which checks the peer address and the bearer token, then goes to route, where the first branch
 * that matches replies. Offer, catalogue and order requests are tried through handlers that return
 * nothing when a request is not theirs. Helpers refuse bad input by throwing, and handleAdmin
 * turns the exception into a JSON reply. The branches work on the App and its Backend directly, so
 * a change to the clock, settings, faults or verdicts outlasts the request.
 */
#include "admin/admin_catalog.h"
#include "admin/admin_offers.h"
#include "admin/admin_orders.h"
#include "app/app.h"
#include "auth/passwords.h"
#include "data/chat.h"
#include "data/rpc.h"
#include "seed/demo_seed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Thrown by the helpers and by route to end a request early with this status and message. It does
// not derive from std::exception, so handleAdmin needs its own catch clause for it.
struct AdminError {
    int status;
    QString message;
};

// Gives refusals in this interface one shape, an object with a single "message" field, whether
// they are returned directly or come from a caught exception.
HttpResponse fail(int status, const QString& message) {
    return HttpResponse::json(status, QJsonObject{{u"message"_s, message}});
}

// An empty or blank body counts as an empty object, so endpoints whose fields are all optional can
// be called without one. Malformed JSON, and valid JSON that is not an object, such as a list, is
// refused with 400.
QJsonObject body(const HttpRequest& req) {
    if (req.body.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(req.body, &error);
    if (error.error != QJsonParseError::NoError || !d.isObject())
        throw AdminError{400, u"The body must be a JSON object"_s};
    return d.object();
}

// Refuses a field that is missing, not a string, or only white space. Trimming serves the test
// alone: the text is returned as it was sent, so " a " keeps its spaces.
QString requiredText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (!v.isString() || v.toString().trimmed().isEmpty())
        throw AdminError{400, QLatin1StringView(key) + u" is required"_s};
    return v.toString();
}

// A user named by "user_id" or "email".
QString userOf(Backend& b, const QJsonObject& o) {
    // A non-empty "user_id" wins and "email" is then ignored. The lookup in users runs for both
    // ways of naming the user, so callers can rely on the returned id having a row.
    QString id = o.value("user_id"_L1).toString();
    if (id.isEmpty() && o.value("email"_L1).isString())
        id = b.auth.userIdByEmail(o.value("email"_L1).toString());
    if (id.isEmpty() || b.db.scalar("SELECT 1 FROM users WHERE id = ?", {id}).isNull())
        throw AdminError{404, u"No such user (give user_id or email)"_s};
    return id;
}

// A buyer named by "buyer_id" or "buyer_name".
QString buyerOf(Backend& b, const QJsonObject& o) {
    // When "buyer_id" is a string the name is not tried, even if the id is unknown. Display names
    // may be shared, so ordering by id makes the same buyer come back each time.
    const QVariant id =
        o.value("buyer_id"_L1).isString()
            ? b.db.scalar("SELECT id FROM buyers WHERE id = ?", {o.value("buyer_id"_L1).toString()})
            : b.db.scalar("SELECT id FROM buyers WHERE display_name = ? ORDER BY id LIMIT 1",
                          {o.value("buyer_name"_L1).toString()});
    if (id.isNull())
        throw AdminError{404, u"No such buyer (give buyer_id or buyer_name)"_s};
    return id.toString();
}

// Collects a session's row, its studio state, its products and its message and offer counts into
// one object. An unknown id ends in 404 before the other tables are read.
QJsonObject sessionDetail(Backend& b, const QString& id) {
    const Row s = b.db.one("SELECT * FROM live_sessions WHERE id = ?", {id});
    if (s.isEmpty())
        throw AdminError{404, u"No such live session"_s};
    QJsonObject o;
    // Copies whatever columns the row has, so a new column shows up without a change here. Times
    // are recognised by name alone: a new time column must end in "_at" or be added to this test,
    // or it comes out as its raw stored value.
    for (auto it = s.begin(); it != s.end(); ++it)
        o.insert(it.key(), it.key().endsWith("_at"_L1) || it.key() == "scheduled_for"_L1
                               ? isoTime(it.value())
                               : jsonFromVariant(it.value()));
    const Row st = b.db.one("SELECT * FROM studio_state WHERE session_id = ?", {id});
    // A session without a studio row gets null here, which tells it apart from one whose studio
    // fields are merely empty.
    o.insert(u"studio_state"_s,
             st.isEmpty() ? QJsonValue()
                          : QJsonObject{{u"scene"_s, jsonFromVariant(st.value(u"scene"_s))},
                                        {u"overlays"_s, jsonFromText(st.value(u"overlays"_s))},
                                        {u"mix"_s, jsonFromText(st.value(u"mix"_s))},
                                        {u"look"_s, jsonFromText(st.value(u"look"_s))},
                                        {u"pause_message"_s,
                                         jsonFromVariant(st.value(u"pause_message"_s))}});
    o.insert(u"products"_s, liveProductRows(b, id));
    o.insert(
        u"messages"_s,
        b.db.scalar("SELECT COUNT(*) FROM live_messages WHERE session_id = ?", {id}).toLongLong());
    o.insert(
        u"offers"_s,
        b.db.scalar("SELECT COUNT(*) FROM live_offers WHERE session_id = ?", {id}).toLongLong());
    return o;
}

// Tries the endpoints in order and returns from the first that matches. Most branches test path
// and method together, so a known path with another method falls through to the later ones.
// Refusals may leave as AdminError or ApiError, so call it only from inside handleAdmin's try
// block.
HttpResponse route(App& app, const HttpRequest& req) {
    Backend& b = app.backend();
    const QString& path = req.path;
    const QByteArray& m = req.method;

    // An empty optional means the request belongs to someone else, and the search goes on. A
    // refusal inside the handler is thrown and so never reaches the branches below.
    if (auto offers = handleAdminOffers(b, req))
        return *offers;
    if (auto catalog = catalogAdmin(b, req))
        return *catalog;
    if (path == "/admin/health"_L1)
        return HttpResponse::json(200, QJsonObject{{u"status"_s, u"ok"_s}});

    if (path == "/admin/sellers"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        const QString email = requiredText(o, "email");
        const QString password = requiredText(o, "password");
        if (!email.contains(u'@'))
            throw AdminError{400, u"email must be an e-mail address"_s};
        // Checked ahead of the transaction and the password hashing, so a taken address costs
        // neither and gets a clear 409.
        if (!b.auth.userIdByEmail(email).isEmpty())
            throw AdminError{409, u"That e-mail is taken"_s};
        // Seller and optional store belong together: commit comes after both, so an exception from
        // createStore skips it and the seller is not kept alone.
        Transaction t(b.db);
        // Only the hash of the password is passed on. The account counts as confirmed unless the
        // request says "confirmed": false.
        const QString id = accounts::createSeller(b, email, passwords::hash(password),
                                                  o.value("confirmed"_L1).toBool(true));
        QJsonObject out{{u"user_id"_s, id}, {u"email"_s, email.trimmed()}};
        // Without a "store" object the seller is created with no store and the reply has no
        // "store_id". Inside it, the name falls back to the e-mail address and the status to
        // approved.
        if (o.value("store"_L1).isObject()) {
            const QJsonObject store = o.value("store"_L1).toObject();
            out.insert(u"store_id"_s,
                       accounts::createStore(b, id, store.value("display_name"_L1).toString(email),
                                             store.value("status"_L1).toString(u"approved"_s)));
        }
        t.commit();
        return HttpResponse::json(201, out);
    }
    if (path == "/admin/stores"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        const QString userId = userOf(b, o);
        const QString status = o.value("status"_L1).toString(u"approved"_s);
        if (status != "approved"_L1 && status != "pending"_L1 && status != "rejected"_L1)
            throw AdminError{400, u"status must be approved, pending or rejected"_s};
        // The lookup covers owner and market together, with the market taken from
        // settings.planeCode. A match turns the request into an update answered with 200;
        // otherwise a store is created and the answer is 201.
        const Row existing = b.db.one("SELECT id FROM stores WHERE owner_id = ? AND market = ?",
                                      {userId, b.settings.planeCode});
        if (!existing.isEmpty()) {
            // A null first argument makes COALESCE keep the stored name, so a request can change
            // the status alone. On creation there is no old name to keep, which is why
            // "display_name" is required there.
            b.db.exec("UPDATE stores SET status = ?, display_name = COALESCE(?, display_name) "
                      "WHERE id = ?",
                      {status,
                       o.value("display_name"_L1).isString()
                           ? QVariant(o.value("display_name"_L1).toString())
                           : QVariant(),
                       existing.value(u"id"_s)});
            return HttpResponse::json(
                200, QJsonObject{{u"store_id"_s, existing.value(u"id"_s).toString()}});
        }
        return HttpResponse::json(
            201,
            QJsonObject{{u"store_id"_s, accounts::createStore(
                                            b, userId, requiredText(o, "display_name"), status)}});
    }
    if (path == "/admin/listings"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        // Goes through the user to the store. An empty result means there is no approved store to
        // hold the listing, hence 409 rather than 404.
        const QString storeId = b.storeIdOfUser(userOf(b, o));
        if (storeId.isEmpty())
            throw AdminError{409, u"That user has no approved store"_s};
        // Everything but the title has a default: active, moderated, a price of 10000 minor units
        // and a stock of 10. toInteger also falls back for numbers that are not whole, so a
        // price_minor of 12.5 becomes 10000.
        accounts::ListingSpec spec;
        spec.title = requiredText(o, "title");
        spec.description = o.value("description"_L1).toString();
        spec.categorySlug = o.value("category_slug"_L1).toString();
        spec.status = o.value("status"_L1).toString(u"active"_s);
        spec.moderated = o.value("moderated"_L1).toBool(true);
        spec.priceMinor = o.value("price_minor"_L1).toInteger(10000);
        spec.stock = o.value("stock"_L1).toInteger(10);
        return HttpResponse::json(
            201, QJsonObject{{u"listing_id"_s, accounts::createListing(b, storeId, spec)}});
    }
    if (path == "/admin/holds"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        const QString userId = userOf(b, o);
        // The flag must be a real boolean. toBool would read a missing or misspelt value as false,
        // and the request would then pass for one that lifts the hold.
        if (!o.value("on_hold"_L1).isBool())
            throw AdminError{400, u"on_hold must be true or false"_s};
        accounts::setHold(b, userId, o.value("on_hold"_L1).toBool(),
                          o.value("reason"_L1).toString());
        return HttpResponse::json(200, QJsonObject{{u"user_id"_s, userId}});
    }
    if (path == "/admin/rules"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        if (!o.value("sections"_L1).isArray())
            throw AdminError{400, u"sections must be a list"_s};
        accounts::publishRules(b, requiredText(o, "version"), requiredText(o, "title"),
                               o.value("sections"_L1).toArray());
        return HttpResponse::json(200, QJsonObject{{u"version"_s, o.value("version"_L1)}});
    }
    // POST changes the queue and the default, GET only reads, and both end in the same reply
    // showing the state that results. The steps run in a fixed order: clear, default, then new
    // entries, so one request can replace the whole queue.
    if (path == "/admin/frame-verdicts"_L1) {
        FrameVerdicts& v = app.verdicts();
        if (m == "POST") {
            const QJsonObject o = body(req);
            QString error;
            if (o.value("clear"_L1).toBool(false))
                v.clearQueue();
            if (o.contains("default"_L1)) {
                const QJsonObject d = o.value("default"_L1).toObject();
                if (!FrameVerdicts::validate(d, &error))
                    throw AdminError{400, error};
                v.setDefault(d);
            }
            const QJsonArray next = o.value("next"_L1).toArray();
            // The whole list is validated before anything is queued. With one loop, a bad third
            // item would leave the first two in the queue behind a 400 reply.
            for (const QJsonValue& item : next)
                if (!FrameVerdicts::validate(item.toObject(), &error))
                    throw AdminError{400, error};
            for (const QJsonValue& item : next)
                v.enqueue(item.toObject());
        } else if (m != "GET") {
            return fail(405, u"Method not allowed"_s);
        }
        return HttpResponse::json(
            200, QJsonObject{{u"queued"_s, v.queued()}, {u"default"_s, v.defaultVerdict()}});
    }
    if (path == "/admin/faults"_L1) {
        if (m == "POST") {
            QString error;
            // An empty result means the description was refused, and the parser's own text becomes
            // the 400 message.
            const auto f = Faults::fromJson(body(req), &error);
            if (!f)
                throw AdminError{400, error};
            return HttpResponse::json(201, QJsonObject{{u"id"_s, app.faults().add(*f)}});
        }
        if (m == "DELETE") {
            app.faults().clear();
            return HttpResponse::empty(204);
        }
        // Reached by GET and by any other method that is neither POST nor DELETE.
        QJsonArray list;
        for (const Faults::Fault& f : app.faults().list())
            list.append(Faults::toJson(f));
        return HttpResponse::json(200, QJsonObject{{u"faults"_s, list}});
    }
    if (path == "/admin/calls"_L1) {
        if (m == "DELETE") {
            app.calls().clear();
            return HttpResponse::empty(204);
        }
        // Text that is not a number converts to 0.
        const qint64 since = req.queryValue(u"since"_s).toLongLong();
        QJsonArray list;
        for (const CallLog::Entry& e : app.calls().since(since))
            list.append(CallLog::toJson(e));
        // "next" is one less than nextSeq(): 41 when nextSeq() is 42.
        return HttpResponse::json(
            200, QJsonObject{{u"calls"_s, list}, {u"next"_s, app.calls().nextSeq() - 1}});
    }
    if (path == "/admin/clock"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        // The default of -1 sends a missing or non-numeric value into the range check below, so it
        // is refused instead of being taken as zero.
        const double seconds = o.value("advance_seconds"_L1).toDouble(-1);
        // Time can only move forward. The upper limit is ten years of 365 days, 315,360,000
        // seconds, which also keeps the conversion to milliseconds far inside qint64.
        if (seconds < 0 || seconds > 10 * 365 * 86400.0)
            throw AdminError{400, u"advance_seconds must be a positive number"_s};
        // Fractions of a second count down to the millisecond: 1.5 advances the clock by 1500.
        b.clock.advance(qint64(seconds * 1000));
        return HttpResponse::json(200, QJsonObject{{u"offset_ms"_s, b.clock.offsetMs()},
                                                   {u"now"_s, isoTimeText(b.clock.nowMs())}});
    }
    if (path == "/admin/simulate"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        // Left out or not a boolean, "running" leaves the simulator as it is, so a request can
        // step it or change the rate alone.
        if (o.value("running"_L1).isBool())
            app.simulator().setRunning(o.value("running"_L1).toBool());
        if (o.contains("chat_per_minute"_L1)) {
            // Once the key is present it must hold a number; anything else becomes -1 and is
            // refused. Zero is accepted.
            const double rate = o.value("chat_per_minute"_L1).toDouble(-1);
            if (rate < 0 || rate > 6000)
                throw AdminError{400, u"chat_per_minute must be a number from 0 to 6000"_s};
            b.settings.simChatPerMinute = rate;
        }
        // Out-of-range counts are clamped, not refused: -5 gives 0 and 20000 gives 10000. The
        // steps run inside this request, so the cap bounds how long the caller waits.
        const int steps = qBound(0, o.value("steps"_L1).toInt(0), 10000);
        // Adds up what step() returns, so "stepped" need not equal the number of steps asked for.
        int stepped = 0;
        for (int i = 0; i < steps; ++i)
            stepped += app.simulator().step();
        return HttpResponse::json(200,
                                  QJsonObject{{u"running"_s, app.simulator().running()},
                                              {u"stepped"_s, stepped},
                                              {u"chat_per_minute"_s, b.settings.simChatPerMinute}});
    }
    if (path == "/admin/chat/messages"_L1 && m == "POST") {
        // A buyer's message, through the same restrictions and filters as any other.
        const QJsonObject o = body(req);
        const QString sessionId = requiredText(o, "session_id");
        const QString buyerId = buyerOf(b, o);
        Transaction t(b.db);
        // A message held back by a filter is a normal result, not an error: the reply is still
        // 200, with the cause in "stopped". When nothing was stopped that field is null.
        const chat::Posted posted =
            chat::postBuyerMessage(b, sessionId, buyerId, requiredText(o, "body"));
        t.commit();
        // The id goes out as text, which keeps all its digits for readers that hold JSON numbers
        // as doubles. It is null when posted.id is not positive.
        return HttpResponse::json(
            200, QJsonObject{{u"id"_s, posted.id > 0 ? QJsonValue(QString::number(posted.id))
                                                     : QJsonValue()},
                             {u"stopped"_s, posted.stop == chat::Stop::none
                                                ? QJsonValue()
                                                : QJsonValue(chat::stopName(posted.stop))},
                             {u"buyer_id"_s, buyerId}});
    }
    if (path == "/admin/chat/activity"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        const QString sessionId = requiredText(o, "session_id");
        // Looked up here so that an unknown session gets a plain 404 before anything is recorded.
        if (b.db.scalar("SELECT 1 FROM live_sessions WHERE id = ?", {sessionId}).isNull())
            throw AdminError{404, u"No such live session"_s};
        const QString kind = requiredText(o, "kind");
        chat::recordActivity(b, sessionId, buyerOf(b, o), kind, o.value("what"_L1).toString());
        return HttpResponse::json(201, QJsonObject{{u"kind"_s, kind}});
    }
    // The session id is whatever follows the prefix, which is 21 characters long; change the two
    // together.
    if (path.startsWith("/admin/live-sessions/"_L1) && m == "GET")
        return HttpResponse::json(200, sessionDetail(b, path.mid(21)));
    if (path == "/admin/users"_L1 && m == "GET") {
        const QString id = b.auth.userIdByEmail(req.queryValue(u"email"_s));
        if (id.isEmpty())
            throw AdminError{404, u"No such user"_s};
        return HttpResponse::json(
            200, QJsonObject{{u"user_id"_s, id}, {u"store_id"_s, b.storeIdOfUser(id)}});
    }
    if (path == "/admin/storage"_L1 && m == "GET") {
        // The paths kept in a bucket, for tests that check what an upload left behind.
        QJsonArray paths;
        for (const Row& r : b.db.select("SELECT path FROM storage_objects WHERE bucket = ? "
                                        "ORDER BY path",
                                        {req.queryValue(u"bucket"_s)}))
            paths.append(r.value(u"path"_s).toString());
        return HttpResponse::json(200, QJsonObject{{u"paths"_s, paths}});
    }
    if (path == "/admin/notifications"_L1 && m == "POST") {
        const QJsonObject o = body(req);
        const QString id = newUuid();
        // The values are built before exec runs, so an unknown user or a missing "type" throws
        // with nothing inserted. "params" is stored as compact JSON text, and a value that is not
        // an object is stored as {}.
        b.db.exec(
            "INSERT INTO notifications (id, user_id, type, title_key, body_key, params, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, userOf(b, o), requiredText(o, "type"), o.value("title_key"_L1).toString(),
             o.value("body_key"_L1).toString(),
             QString::fromUtf8(
                 QJsonDocument(o.value("params"_L1).toObject()).toJson(QJsonDocument::Compact)),
             b.clock.nowMs()});
        return HttpResponse::json(201, QJsonObject{{u"id"_s, id}});
    }
    if (auto orders = routeOrdersAdmin(app, req))
        return *orders;
    if (path == "/admin/rate-limits"_L1 && m == "DELETE") {
        b.auth.clearSignInFailures();
        return HttpResponse::empty(204);
    }
    // The end for paths that no branch knows, and also for known paths asked with a method their
    // branch does not take.
    return fail(404, u"No such admin endpoint"_s);
}

} // namespace

// The way in for admin requests. Both checks come before route, so a refused caller changes
// nothing and learns nothing about which endpoints exist: 403 for another machine, 401 for a bad
// token.
HttpResponse handleAdmin(App& app, const HttpRequest& req) {
    if (!req.peer.isLoopback())
        return fail(403, u"The admin interface answers only this machine"_s);
    const QByteArray expected = "Bearer " + app.backend().settings.adminToken.toUtf8();
    const QByteArray given = req.header("authorization");
    // The sizes must be compared first, because sodium_memcmp reads expected.size() bytes from
    // both buffers and would run past a shorter header. It compares in constant time, so the delay
    // does not show how many leading bytes matched.
    if (given.size() != expected.size() ||
        sodium_memcmp(given.constData(), expected.constData(), size_t(expected.size())) != 0)
        return fail(401, u"Admin token missing or wrong"_s);
    // By the time a handler below runs, the transactions opened in route have gone out of scope.
    // The first two keep the status they were thrown with; other standard exceptions become 500
    // with their own text.
    try {
        return route(app, req);
    } catch (const AdminError& e) {
        return fail(e.status, e.message);
    } catch (const ApiError& e) {
        return fail(e.status, e.message);
    } catch (const std::exception& e) {
        return fail(500, QString::fromUtf8(e.what()));
    }
}

} // namespace devserver
