/*
 * Carries out the studio's actions on a live session and turns the replies into typed records.
 * Procedure calls go through call() to the session's data-plane client, and table reads build a
 * query on that same client. Edge functions are posted by function() over m_http with a token from
 * the session. Rows then pass through firstRow or jsonList into the records' fromRow, and function
 * bodies through decodeObject. The coroutines take their arguments by value, because a caller's
 * temporaries may be gone by the time a body resumes after a co_await.
 */
#include "live/live_api.h"

#include "core/api_exception.h"
#include "core/json_read.h"
#include "core/remote_call.h"
#include "core/reply_failures.h"
#include "core/session.h"
#include "hosted/http_client.h"

#include <QJsonDocument>
#include <QPointer>

#include <utility>

namespace zo {

namespace {

// The parameter object shared by the session-scoped procedures; callers that need more keys insert
// them into the returned object.
QJsonObject sessionParam(const QString& id) {
    return QJsonObject{{QStringLiteral("p_session_id"), id}};
}

// `what` only names the function in the error text. An empty body fails as well, since it is not
// valid JSON.
QJsonObject decodeObject(const QByteArray& body, const char* what) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        throwMalformedReply(QStringLiteral("The answer of %1 is not a JSON object: %2")
                                .arg(QLatin1String(what), error.errorString()));
    }
    return doc.object();
}

// Rows after the first are ignored. An empty list becomes nullopt, so callers can report "nothing
// there" without treating it as a failure.
std::optional<QJsonObject> firstRow(const QJsonValue& value) {
    const QList<QJsonObject> rows = jsonList(value);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.first();
}

} // namespace

// Uses the default timeouts: 20 s for the publish grant and 30 s for a frame check.
LiveApi::LiveApi(ZolvoSession& session, QObject* parent)
    : LiveApi(session, Options{}, parent) {}

// The session is borrowed and must outlive this object. The HTTP client belongs to this object
// alone.
LiveApi::LiveApi(ZolvoSession& session, Options options, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_options(options)
    , m_http(std::make_unique<hosted::HttpClient>()) {}

// Defined here because the unique_ptr needs HttpClient as a complete type to delete it, and the
// header only forward-declares it.
LiveApi::~LiveApi() {
    // Function calls still running end as cancelled while this object is whole.
    m_http.reset();
}

// Asked of the session each time and not cached, so a new request uses the client the session
// holds at that moment.
hosted::ServiceClient& LiveApi::db() const {
    return m_session->country();
}

QString LiveApi::planeCurrency() const {
    return m_session->plane().currency;
}

// Not a coroutine itself: the client is picked when this is called, and remoteCall's task is
// returned as it is, so its failures surface at the caller's co_await.
QCoro::Task<QJsonValue> LiveApi::call(QString name, QJsonObject params) {
    return remoteCall(db(), std::move(name), std::move(params));
}

QList<QJsonObject> LiveApi::list(const QJsonValue& value) {
    return jsonList(value);
}

QCoro::Task<QString> LiveApi::scheduleNow(QString title, QStringList listingIds) {
    // Parameters are built before the co_await: g++ 12 rejects some braced
    // temporaries inside a co_await expression.
    QJsonObject params;
    params.insert(QStringLiteral("p_title"), title);
    // The start time is the session clock's current instant, converted to UTC so that the text
    // carries its zone: 14:05:09.120 at UTC+2 is sent as 12:05:09.120Z.
    params.insert(QStringLiteral("p_scheduled_for"),
                  m_session->clock().now().toUTC().toString(Qt::ISODateWithMs));
    params.insert(QStringLiteral("p_listing_ids"), QJsonArray::fromStringList(listingIds));
    const QJsonValue id = co_await call(QStringLiteral("schedule_live_session"), params);
    // The id is expected as a bare JSON string, not as a row. Without this check toString() would
    // turn null or an object into an empty id.
    if (!id.isString()) {
        throwMalformedReply(QStringLiteral("schedule_live_session did not answer a session id"));
    }
    QString sessionId = id.toString();
    co_return sessionId;
}

QCoro::Task<> LiveApi::useDesktopCamera(QString id) {
    QJsonObject params = sessionParam(id);
    params.insert(QStringLiteral("p_source"), QStringLiteral("desktop_camera"));
    // The reply is discarded here and in the other commands that return nothing; success means
    // that no exception was thrown.
    co_await call(QStringLiteral("set_live_broadcast_source"), params);
}

QCoro::Task<> LiveApi::goOnAir(QString id) {
    co_await call(QStringLiteral("start_live_session"), sessionParam(id));
}

QCoro::Task<> LiveApi::end(QString id) {
    co_await call(QStringLiteral("end_live_session"), sessionParam(id));
}

QCoro::Task<> LiveApi::cancel(QString id) {
    co_await call(QStringLiteral("cancel_live_session"), sessionParam(id));
}

QCoro::Task<std::optional<LiveState>> LiveApi::state(QString id) {
    const QJsonValue reply = co_await call(QStringLiteral("live_session"), sessionParam(id));
    const auto row = firstRow(reply);
    // No row stays distinct from a default LiveState, which would look like a session with zero
    // viewers.
    if (!row) {
        co_return std::nullopt;
    }
    co_return LiveState::fromRow(*row);
}

QCoro::Task<QList<LiveProduct>> LiveApi::products(QString id) {
    // Read before the wait: the market may change while the call runs, and the prices belong to
    // the plane that was asked.
    const QString currency = planeCurrency();
    const QJsonValue reply =
        co_await call(QStringLiteral("live_session_products"), sessionParam(id));
    QList<LiveProduct> out;
    // Ids already added to `out`. Rows A, B, A give A, B; the repeated row is parsed before it is
    // skipped, so a malformed duplicate still fails the whole read.
    QSet<QString> seen;
    for (const QJsonObject& row : jsonList(reply)) {
        LiveProduct product = LiveProduct::fromRow(row, currency);
        // The first row of a listing wins; order of first appearance is kept.
        if (seen.contains(product.listingId)) {
            continue;
        }
        seen.insert(product.listingId);
        out.append(std::move(product));
    }
    co_return out;
}

QCoro::Task<QList<LiveOffer>> LiveApi::inbox(QString id) {
    const QString currency = planeCurrency();
    const QJsonValue reply = co_await call(QStringLiteral("live_offer_inbox"), sessionParam(id));
    QList<LiveOffer> out;
    // Offers keep the reply's order and are not filtered by status; isPending() tells the open
    // ones apart.
    for (const QJsonObject& row : jsonList(reply)) {
        out.append(LiveOffer::fromRow(row, currency));
    }
    co_return out;
}

QCoro::Task<QList<LiveMessage>> LiveApi::messages(QString id) {
    QJsonObject params = sessionParam(id);
    // The limit is applied by the server; nothing here trims or reorders what comes back.
    params.insert(QStringLiteral("p_limit"), 40);
    const QJsonValue reply = co_await call(QStringLiteral("live_messages"), params);
    QList<LiveMessage> out;
    for (const QJsonObject& row : jsonList(reply)) {
        out.append(LiveMessage::fromRow(row));
    }
    co_return out;
}

QCoro::Task<> LiveApi::pin(QString id, QString listingId) {
    QJsonObject params = sessionParam(id);
    params.insert(QStringLiteral("p_listing_id"), listingId);
    co_await call(QStringLiteral("pin_live_product"), params);
}

QCoro::Task<> LiveApi::unpin(QString id) {
    co_await call(QStringLiteral("unpin_live_product"), sessionParam(id));
}

QCoro::Task<std::optional<LiveRules>> LiveApi::rules() {
    const QJsonValue reply = co_await call(QStringLiteral("live_rules"));
    const auto row = firstRow(reply);
    // ensureLiveRulesAccepted treats this empty result as "nothing to accept" and lets the seller
    // through.
    if (!row) {
        co_return std::nullopt;
    }
    co_return LiveRules::fromRow(*row);
}

// The version has to be that of the rules the seller was shown; LiveRulesForm passes it from the
// record it displays.
QCoro::Task<> LiveApi::acceptRules(QString version) {
    QJsonObject params;
    params.insert(QStringLiteral("p_version"), version);
    co_await call(QStringLiteral("accept_live_rules"), params);
}

QCoro::Task<std::optional<QString>> LiveApi::holdReason() {
    const QJsonValue reply = co_await call(QStringLiteral("my_live_hold"));
    const auto row = firstRow(reply);
    if (!row) {
        co_return std::nullopt;
    }
    const RowReader r(*row, QStringLiteral("LiveHold"));
    // The flag decides before the reason is read, so a row with on_hold false gives none even if
    // it still carries a reason.
    if (!r.flag(QStringLiteral("on_hold"))) {
        co_return std::nullopt;
    }
    co_return r.optText(QStringLiteral("reason"));
}

QCoro::Task<std::optional<QString>> LiveApi::storeName() {
    auto query = db().from(QStringLiteral("seller_me"));
    query.select(QStringLiteral("display_name"));
    const std::optional<QJsonObject> row = co_await remoteRow(std::move(query));
    if (!row) {
        co_return std::nullopt;
    }
    co_return RowReader(*row, QStringLiteral("seller_me")).text(QStringLiteral("display_name"));
}

QCoro::Task<QList<ShowableListing>> LiveApi::showableListings() {
    const QString currency = planeCurrency();
    auto query = db().from(QStringLiteral("seller_listings"));
    // The server does the filtering: only active listings with a moderation pass time come back.
    // Nulls::last puts rows without an update time after the most recently updated ones.
    query.select(QStringLiteral("id,title,status,moderation_passed_at,price_minor,currency"))
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .notNull(QStringLiteral("moderation_passed_at"))
        .order(QStringLiteral("updated_at"), hosted::TableQuery::Order::descending,
               hosted::TableQuery::Nulls::last);
    const QJsonArray rows = co_await remoteRows(std::move(query));
    QList<ShowableListing> out;
    for (const QJsonObject& row : jsonList(rows)) {
        out.append(ShowableListing::fromRow(row, currency));
    }
    co_return out;
}

// Returns the status and raw body whatever the status is, because callers read them differently:
// publishGrant takes a message from a refusal, checkFrame gives 503 its own meaning.
QCoro::Task<LiveApi::FunctionAnswer> LiveApi::function(QString name, QJsonObject body,
                                                       std::chrono::milliseconds timeout) {
    // This object can be destroyed while the token is awaited, and m_http could not be used after
    // that.
    QPointer<LiveApi> self(this);
    // Read now: the plane may change while the token is being obtained.
    const CountryPlane plane = m_session->plane();
    const std::optional<QString> token = co_await m_session->countryAccessToken();
    if (!self) {
        throwCancelled();
    }
    hosted::HttpRequest r;
    r.method = "POST";
    // Drops one trailing slash so that the join has exactly one: "host/" and "host" both give
    // "host/functions/v1/live-token".
    const QString base = plane.url.endsWith(QLatin1Char('/')) ? plane.url.chopped(1) : plane.url;
    r.url = QUrl(base + QStringLiteral("/functions/v1/") + name);
    // Without an access token the plane's key also serves as the bearer; the apikey header carries
    // it in both cases.
    r.setHeader("Authorization", "Bearer " + (token ? *token : plane.apiKey).toUtf8());
    r.setHeader("apikey", plane.apiKey.toUtf8());
    r.setHeader("Content-Type", "application/json");
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    r.timeout = timeout;
    // No member is used after this wait, so `self` needs no second check.
    const hosted::HttpResponse answer = co_await m_http->send(std::move(r));
    co_return FunctionAnswer{answer.status, answer.body};
}

QCoro::Task<PublishGrant> LiveApi::publishGrant(QString id) {
    QJsonObject body;
    body.insert(QStringLiteral("session_id"), id);
    body.insert(QStringLiteral("purpose"), QStringLiteral("publish"));
    const FunctionAnswer answer =
        co_await function(QStringLiteral("live-token"), body, m_options.grantTimeout);
    // Decoded before the status is examined, because a refusal carries its message in the same
    // JSON. A body that is not an object therefore fails as malformed under any status.
    const QJsonObject reply = decodeObject(answer.body, "live-token");
    const RowReader r(reply, QStringLiteral("PublishGrant"));
    if (answer.status == 200) {
        // A 200 is not enough: a different role, or none (toString() then gives ""), is refused
        // before the token is handed on.
        if (reply.value(QStringLiteral("role")).toString() != QLatin1String("broadcaster")) {
            throw SellerApiException(tr("Esta cuenta no puede transmitir en esta emisión."));
        }
        co_return PublishGrant{r.requiredText(QStringLiteral("server_url")),
                               r.requiredText(QStringLiteral("token"))};
    }
    // A missing, empty or non-string message falls back to the generic text.
    const QJsonValue message = reply.value(QStringLiteral("message"));
    throw SellerApiException(message.isString() && !message.toString().isEmpty()
                                 ? message.toString()
                                 : tr("No se pudo pedir el permiso para transmitir."));
}

QCoro::Task<std::optional<FrameVerdict>> LiveApi::checkFrame(QString id, QString imageBase64) {
    QJsonObject body;
    body.insert(QStringLiteral("session_id"), id);
    body.insert(QStringLiteral("image"), imageBase64);
    body.insert(QStringLiteral("mime"), QStringLiteral("image/jpeg"));
    // The try spans the request, the decoding and the reading of the verdict, so a timeout, a
    // cancellation or a malformed answer all end as none.
    try {
        const FunctionAnswer answer = co_await function(QStringLiteral("live-frame-check"), body,
                                                        m_options.frameCheckTimeout);
        // Kept apart from other failures so that the caller can tell a paused service from a frame
        // that was not judged.
        if (answer.status == 503) {
            co_return FrameVerdict::paused();
        }
        if (answer.status != 200) {
            co_return std::nullopt;
        }
        co_return FrameVerdict::fromJson(decodeObject(answer.body, "live-frame-check"));
    } catch (...) {
        // A frame that could not be checked is simply not judged.
    }
    co_return std::nullopt;
}

} // namespace zo
