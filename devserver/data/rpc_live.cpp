/*
 * Handles the calls a seller's studio makes about live broadcasts: planning, starting, ending and
 * cancelling them, pinning products, reading offers and chat, and accepting rules. A session is
 * inserted as scheduled and then moves to live and ended, or straight to cancelled; the handlers
 * share this state only through the live_sessions table. Handlers that work on a store resolve it
 * first with c.store() and use its id to limit what they read or change. A call that can't go on
 * leaves through refuse, which doesn't return, so code after a check may rely on it.
 * registerLiveRpcs binds the handlers to their public names and parameters.
 */
#include "rpc.h"

#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Title bounds are inclusive and compared with QString::size() after trimming, which counts UTF-16
// units, so an emoji outside the basic plane counts as two.
constexpr int kTitleMin = 3;
constexpr int kTitleMax = 120;
// The refusal texts in scheduleLiveSession spell out 120 and 100 by hand, so a change to either
// limit must be made there too.
constexpr int kMaxProducts = 100;

// The accepted values of broadcast_source, stored exactly as written here; the match is
// case-sensitive.
const QStringList kSources = {u"desktop_camera"_s, u"mobile_camera"_s, u"encoder"_s};

// Turns the status that blocked a call into a 409 with its own reason code. Callers test the
// status first and come here only when it doesn't suit them. Any status not named, scheduled
// included, falls through to live_not_started, which is how ending a session that is still
// scheduled gets its answer.
[[noreturn]] void stateConflict(const QString& status) {
    if (status == "live"_L1)
        refuse(409, u"Este vivo ya está al aire."_s, codes::conflict, u"live_already_on_air"_s);
    if (status == "ended"_L1)
        refuse(409, u"Este vivo ya terminó."_s, codes::conflict, u"live_ended"_s);
    if (status == "cancelled"_L1)
        refuse(409, u"Este vivo fue cancelado."_s, codes::conflict, u"live_cancelled"_s);
    refuse(409, u"Este vivo todavía no salió al aire."_s, codes::conflict, u"live_not_started"_s);
}

// A session that is still open (scheduled or live); ended and cancelled ones are refused.
Row openSession(RpcCall& c, const QString& storeId) {
    // The lookup takes the store id as well as the session id, so the status test below runs on a
    // session sought within the caller's store.
    Row s = c.b.ownSession(storeId, c.text(u"p_session_id"_s));
    const QString status = s.value(u"status"_s).toString();
    if (status != "scheduled"_L1 && status != "live"_L1)
        stateConflict(status);
    return s;
}

// Runs both when a live is scheduled and when it starts, so a hold placed in between still keeps
// the seller off the air. Ending and cancelling don't call it, so a seller on hold can still close
// a session.
void refuseWhenOnHold(RpcCall& c) {
    const Row hold = c.b.activeHold(c.caller.userId);
    if (hold.isEmpty())
        return;
    // A reason made only of spaces counts as missing and gets the general text; otherwise the
    // stored reason is shown to the seller as it is.
    const QString reason = hold.value(u"reason"_s).toString().trimmed();
    refuse(403,
           reason.isEmpty()
               ? u"Tu cuenta está en pausa para transmitir. Escribinos para saber más."_s
               : reason,
           codes::forbidden, u"seller_on_hold"_s);
}

// The one JSON shape for a session, shared by liveSession and studioLiveSessions, so a field added
// here reaches both. The accept_offers column is a number and becomes a real boolean.
QJsonObject sessionRow(const Row& s) {
    return QJsonObject{{u"id"_s, s.value(u"id"_s).toString()},
                       {u"title"_s, s.value(u"title"_s).toString()},
                       {u"status"_s, s.value(u"status"_s).toString()},
                       {u"viewer_count"_s, s.value(u"viewer_count"_s).toLongLong()},
                       {u"peak_viewers"_s, s.value(u"peak_viewers"_s).toLongLong()},
                       {u"accept_offers"_s, s.value(u"accept_offers"_s).toLongLong() != 0},
                       {u"broadcast_source"_s, jsonFromVariant(s.value(u"broadcast_source"_s))},
                       {u"scheduled_for"_s, isoTime(s.value(u"scheduled_for"_s))},
                       {u"started_at"_s, isoTime(s.value(u"started_at"_s))},
                       {u"ended_at"_s, isoTime(s.value(u"ended_at"_s))}};
}

// Every check comes before the first insert, so a refused call leaves no rows behind. Returns the
// new session's id.
QJsonValue scheduleLiveSession(RpcCall& c) {
    const Row store = c.store();
    refuseWhenOnHold(c);
    const QString title = c.text(u"p_title"_s).trimmed();
    if (title.size() < kTitleMin)
        refuse(400, u"Escribí el título del vivo."_s, codes::invalidParameter);
    if (title.size() > kTitleMax)
        refuse(400, u"El título del vivo puede tener hasta 120 letras."_s, codes::invalidParameter);
    // A negative result marks text that couldn't be read as a time; zero and above are accepted as
    // milliseconds.
    const qint64 when = parseIsoTime(c.text(u"p_scheduled_for"_s));
    if (when < 0)
        refuse(400, u"La fecha del vivo no es válida."_s, codes::invalidParameter);
    // Drops repeats but keeps the order of first appearance, since the index becomes the product's
    // position: A, B, A gives A at 0 and B at 1. The count limits below apply after this, so 101
    // ids with one repeat still pass.
    QStringList ids;
    for (const QString& id : c.textList(u"p_listing_ids"_s))
        if (!ids.contains(id))
            ids.append(id);
    if (ids.isEmpty())
        refuse(400, u"Elegí al menos un producto para mostrar."_s, codes::invalidParameter);
    if (ids.size() > kMaxProducts)
        refuse(400, u"Un vivo puede mostrar hasta 100 productos."_s, codes::invalidParameter);
    const QString storeId = store.value(u"id"_s).toString();
    // The first listing that fails stops the whole call. One that is unknown, archived or in
    // another store gets the same 404, so the answer doesn't tell these cases apart; one that is
    // the store's own but not active or not yet past moderation gets a 400.
    for (const QString& id : ids) {
        const Row l = c.b.db.one("SELECT status, moderation_passed_at FROM listings WHERE id = ? "
                                 "AND store_id = ? AND archived_at IS NULL",
                                 {id, storeId});
        if (l.isEmpty())
            refuse(404, u"No encontramos ese producto en tu tienda."_s, codes::notFound);
        if (l.value(u"status"_s).toString() != "active"_L1 ||
            l.value(u"moderation_passed_at"_s).isNull())
            refuse(400, u"Sólo se muestran en vivo productos aprobados y activos."_s,
                   codes::invalidParameter, u"listing_not_showable"_s);
    }
    const QString id = newUuid();
    const qint64 now = c.b.clock.nowMs();
    // The session and its products are written as one unit, so a session can't be seen with only
    // part of its list.
    Transaction t(c.b.db);
    c.b.db.exec("INSERT INTO live_sessions (id, store_id, seller_id, title, status, scheduled_for, "
                "created_at) VALUES (?, ?, ?, ?, 'scheduled', ?, ?)",
                {id, storeId, c.caller.userId, title, when, now});
    for (int i = 0; i < ids.size(); ++i)
        c.b.db.exec("INSERT INTO live_session_products (session_id, listing_id, position) VALUES "
                    "(?, ?, ?)",
                    {id, ids[i], i});
    t.commit();
    return id;
}

// Allowed while scheduled and also while live, because openSession accepts both. A repeated call
// overwrites the earlier choice.
QJsonValue setBroadcastSource(RpcCall& c) {
    const Row store = c.store();
    const Row s = openSession(c, store.value(u"id"_s).toString());
    const QString source = c.text(u"p_source"_s);
    if (!kSources.contains(source))
        refuse(400, u"Esa fuente de transmisión no existe."_s, codes::invalidParameter);
    c.b.db.exec("UPDATE live_sessions SET broadcast_source = ? WHERE id = ?",
                {source, s.value(u"id"_s)});
    return QJsonValue();
}

// Checks run in order: session state, hold, then rules. A session that is already live is
// therefore refused as a conflict even if the seller is also on hold.
QJsonValue startLiveSession(RpcCall& c) {
    const Row store = c.store();
    const QString storeId = store.value(u"id"_s).toString();
    const Row s = c.b.ownSession(storeId, c.text(u"p_session_id"_s));
    const QString status = s.value(u"status"_s).toString();
    if (status != "scheduled"_L1)
        stateConflict(status);
    refuseWhenOnHold(c);
    // Acceptance is looked up for the current version only, so publishing a new one makes sellers
    // accept again before their next start. With no current rules there is nothing to accept and
    // the check is skipped.
    const Row rules = c.b.currentRules();
    if (!rules.isEmpty() &&
        c.b.db
            .scalar("SELECT 1 FROM rules_acceptances WHERE user_id = ? AND version = ?",
                    {c.caller.userId, rules.value(u"version"_s)})
            .isNull())
        refuse(403, u"Aceptá las reglas de los vivos antes de salir al aire."_s, codes::forbidden,
               u"live_rules_not_accepted"_s);
    // Read once, so the replaced live's ended_at equals the new one's started_at.
    const qint64 now = c.b.clock.nowMs();
    // Both updates commit together; otherwise a failure between them could take the old live off
    // the air without putting the new one on.
    Transaction t(c.b.db);
    // One store, one live: a live left on air by a studio that lost its connection ends here.
    c.b.db.exec("UPDATE live_sessions SET status = 'ended', ended_at = ?, end_reason = "
                "'replaced', viewer_count = 0 WHERE store_id = ? AND status = 'live' AND id <> ?",
                {now, storeId, s.value(u"id"_s)});
    // The viewer count starts from zero; peak_viewers is left untouched.
    c.b.db.exec("UPDATE live_sessions SET status = 'live', started_at = ?, viewer_count = 0 WHERE "
                "id = ?",
                {now, s.value(u"id"_s)});
    t.commit();
    return QJsonValue();
}

// Only a live session can end. A scheduled one is refused as live_not_started and has to be
// cancelled instead.
QJsonValue endLiveSession(RpcCall& c) {
    const Row store = c.store();
    const Row s = c.b.ownSession(store.value(u"id"_s).toString(), c.text(u"p_session_id"_s));
    const QString status = s.value(u"status"_s).toString();
    if (status != "live"_L1)
        stateConflict(status);
    // The end_reason 'seller' tells this ending apart from 'replaced', which startLiveSession
    // writes when another live takes over.
    c.b.db.exec("UPDATE live_sessions SET status = 'ended', ended_at = ?, end_reason = 'seller', "
                "viewer_count = 0 WHERE id = ?",
                {c.b.clock.nowMs(), s.value(u"id"_s)});
    return QJsonValue();
}

QJsonValue cancelLiveSession(RpcCall& c) {
    const Row store = c.store();
    const Row s = c.b.ownSession(store.value(u"id"_s).toString(), c.text(u"p_session_id"_s));
    const QString status = s.value(u"status"_s).toString();
    // Handled before stateConflict so the message can point the seller to ending the live; the
    // reason code is the same one stateConflict uses.
    if (status == "live"_L1)
        refuse(409, u"Este vivo ya está al aire: terminalo en lugar de cancelarlo."_s,
               codes::conflict, u"live_already_on_air"_s);
    if (status != "scheduled"_L1)
        stateConflict(status);
    // A cancelled session gets its closing time in ended_at too, so that column being set doesn't
    // mean the live was ever on air; started_at tells that.
    c.b.db.exec("UPDATE live_sessions SET status = 'cancelled', ended_at = ? WHERE id = ?",
                {c.b.clock.nowMs(), s.value(u"id"_s)});
    return QJsonValue();
}

// Gives an array of one session, or an empty one when the id is unknown or belongs to another
// store. Unlike the handlers that change a session, it doesn't refuse, and it returns sessions in
// any status.
QJsonValue liveSession(RpcCall& c) {
    const Row store = c.store();
    const Row s = c.b.db.one("SELECT * FROM live_sessions WHERE id = ? AND store_id = ?",
                             {c.text(u"p_session_id"_s), store.value(u"id"_s)});
    return s.isEmpty() ? QJsonArray() : QJsonArray{sessionRow(s)};
}

QJsonValue liveSessionProducts(RpcCall& c) {
    const Row store = c.store();
    // liveProductRows filters by session alone, so ownership has to be settled here before calling
    // it.
    const Row s = c.b.db.one("SELECT id FROM live_sessions WHERE id = ? AND store_id = ?",
                             {c.text(u"p_session_id"_s), store.value(u"id"_s)});
    if (s.isEmpty())
        return QJsonArray();
    return liveProductRows(c.b, s.value(u"id"_s).toString());
}

// Newest offers first, at most 200, with the id breaking ties so the order is stable.
QJsonValue liveOfferInbox(RpcCall& c) {
    const Row store = c.store();
    // The join to live_sessions carries the store check: another store's session matches nothing
    // and gives an empty list. The LEFT JOIN keeps offers whose buyer row is missing, with an
    // empty buyer_name.
    const QList<Row> rows = c.b.db.select(
        "SELECT o.*, l.title AS title, b.display_name AS buyer_name FROM live_offers o "
        "JOIN live_sessions s ON s.id = o.session_id JOIN listings l ON l.id = o.listing_id "
        "LEFT JOIN buyers b ON b.id = o.buyer_id "
        "WHERE o.session_id = ? AND s.store_id = ? ORDER BY o.created_at DESC, o.id LIMIT 200",
        {c.text(u"p_session_id"_s), store.value(u"id"_s)});
    const qint64 now = c.b.clock.nowMs();
    QJsonArray out;
    for (const Row& r : rows) {
        const qint64 listed = r.value(u"listed_minor"_s).toLongLong();
        const qint64 offer = r.value(u"offer_minor"_s).toLongLong();
        const QVariant floor = r.value(u"floor_minor"_s);
        // Amounts go out as text in minor units, which avoids rounding as JSON doubles; a missing
        // counter-offer is null. Listed at 10000 with an offer of 8500, discount_percent is 15.0;
        // an offer above the listed price makes it negative, and a listed price of zero gives 0
        // instead of dividing by it. An offer equal to the floor clears it, as does any offer when
        // no floor is set. Waiting time drops the fraction, so 2500 ms is 2, and a creation time
        // ahead of the clock gives 0.
        QJsonObject o{{u"offer_id"_s, r.value(u"id"_s).toString()},
                      {u"listing_id"_s, r.value(u"listing_id"_s).toString()},
                      {u"title"_s, r.value(u"title"_s).toString()},
                      {u"buyer_name"_s, r.value(u"buyer_name"_s).toString()},
                      {u"listed_text"_s, QString::number(listed)},
                      {u"offer_text"_s, QString::number(offer)},
                      {u"counter_text"_s, r.value(u"counter_minor"_s).isNull()
                                              ? QJsonValue()
                                              : QJsonValue(r.value(u"counter_minor"_s).toString())},
                      {u"currency"_s, r.value(u"currency"_s).toString()},
                      {u"quantity"_s, r.value(u"quantity"_s).toLongLong()},
                      {u"discount_percent"_s,
                       listed > 0 ? double(listed - offer) * 100.0 / double(listed) : 0.0},
                      {u"attempt_no"_s, r.value(u"attempt_no"_s).toLongLong()},
                      {u"clears_floor"_s, floor.isNull() || offer >= floor.toLongLong()},
                      {u"waiting_seconds"_s,
                       qMax<qint64>(0, (now - r.value(u"created_at"_s).toLongLong()) / 1000)},
                      {u"status"_s, r.value(u"status"_s).toString()},
                      {u"created_at"_s, isoTime(r.value(u"created_at"_s))}};
        out.append(o);
    }
    return out;
}

QJsonValue liveMessages(RpcCall& c) {
    const Row store = c.store();
    // Without a limit 40 messages are returned; a given one is forced into 1 to 200, so 0 becomes
    // 1 and 500 becomes 200.
    const qint64 limit =
        c.isNull(u"p_limit"_s) ? 40 : qBound(qint64(1), c.integer(u"p_limit"_s), qint64(200));
    // The inner query takes the newest messages and the outer one puts them back in reading order.
    // With ids 1 to 100 and a limit of 40, the result runs from 61 to 100; a single ascending
    // query would return 1 to 40. Hidden messages are left out before the limit, so they don't use
    // up places.
    const QList<Row> rows = c.b.db.select(
        "SELECT * FROM (SELECT m.id, m.author_name, m.is_seller, m.body, m.created_at, m.buyer_id "
        "FROM live_messages m JOIN live_sessions s ON s.id = m.session_id "
        "WHERE m.session_id = ? AND s.store_id = ? AND m.hidden_at IS NULL ORDER BY m.id DESC "
        "LIMIT ?) ORDER BY id ASC",
        {c.text(u"p_session_id"_s), store.value(u"id"_s), limit});
    QJsonArray out;
    for (const Row& r : rows)
        out.append(QJsonObject{{u"id"_s, r.value(u"id"_s).toLongLong()},
                               {u"author_name"_s, r.value(u"author_name"_s).toString()},
                               {u"is_seller"_s, r.value(u"is_seller"_s).toLongLong() != 0},
                               {u"body"_s, r.value(u"body"_s).toString()},
                               {u"buyer_id"_s, jsonFromVariant(r.value(u"buyer_id"_s))},
                               {u"created_at"_s, isoTime(r.value(u"created_at"_s))}});
    return out;
}

QJsonValue pinLiveProduct(RpcCall& c) {
    const Row store = c.store();
    const Row s = openSession(c, store.value(u"id"_s).toString());
    const QString listingId = c.text(u"p_listing_id"_s);
    const QString sessionId = s.value(u"id"_s).toString();
    // Without this check, an id outside the session would clear the current pin below and then set
    // none.
    if (c.b.db
            .scalar("SELECT 1 FROM live_session_products WHERE session_id = ? AND listing_id = ?",
                    {sessionId, listingId})
            .isNull())
        refuse(404, u"Ese producto no está en este vivo."_s, codes::notFound);
    Transaction t(c.b.db);
    // At most one product is pinned: pinning one unpins the others.
    c.b.db.exec("UPDATE live_session_products SET pinned = 0 WHERE session_id = ?", {sessionId});
    // Must follow the clearing update, which covers every product of the session and would wipe
    // the new pin if it ran second.
    c.b.db.exec("UPDATE live_session_products SET pinned = 1, pinned_at = ? WHERE session_id = ? "
                "AND listing_id = ?",
                {c.b.clock.nowMs(), sessionId, listingId});
    t.commit();
    return QJsonValue();
}

// Clears the pin whichever product holds it, and succeeds when nothing is pinned. The pinned_at
// value stays as it was, so pinned is the column to trust.
QJsonValue unpinLiveProduct(RpcCall& c) {
    const Row store = c.store();
    const Row s = openSession(c, store.value(u"id"_s).toString());
    c.b.db.exec("UPDATE live_session_products SET pinned = 0 WHERE session_id = ?",
                {s.value(u"id"_s)});
    return QJsonValue();
}

QJsonValue liveRules(RpcCall& c) {
    const Row rules = c.b.currentRules();
    if (rules.isEmpty())
        return QJsonArray();
    // The same lookup startLiveSession makes, so accepted tells the client whether the rules check
    // would let this user start.
    const bool accepted =
        !c.b.db
             .scalar("SELECT 1 FROM rules_acceptances WHERE user_id = ? AND version = ?",
                     {c.caller.userId, rules.value(u"version"_s)})
             .isNull();
    return QJsonArray{QJsonObject{{u"version"_s, rules.value(u"version"_s).toString()},
                                  {u"title"_s, rules.value(u"title"_s).toString()},
                                  {u"sections"_s, jsonFromText(rules.value(u"sections"_s))},
                                  {u"published_at"_s, isoTime(rules.value(u"published_at"_s))},
                                  {u"accepted"_s, accepted}}};
}

// The caller names the version it accepts, so agreement given to an older text can't be recorded
// against a newer one.
QJsonValue acceptLiveRules(RpcCall& c) {
    const QString version = c.text(u"p_version"_s);
    const Row rules = c.b.currentRules();
    if (rules.isEmpty())
        refuse(404, u"No hay reglas de vivos para aceptar."_s, codes::notFound);
    if (version != rules.value(u"version"_s).toString()) {
        // Separates a version that never existed (404) from one that did but is no longer current
        // (409), where the client should show the new text and ask again.
        if (c.b.db.scalar("SELECT 1 FROM live_rules WHERE version = ?", {version}).isNull())
            refuse(404, u"Esa versión de las reglas no existe."_s, codes::notFound);
        refuse(409, u"Zolvo publicó una versión nueva de las reglas. Leela y aceptala de nuevo."_s,
               codes::conflict, u"live_rules_outdated"_s);
    }
    // OR IGNORE skips a row that clashes with a unique key instead of failing or replacing it, so
    // the first acceptance time survives such a clash.
    c.b.db.exec("INSERT OR IGNORE INTO rules_acceptances (user_id, version, accepted_at) VALUES "
                "(?, ?, ?)",
                {c.caller.userId, version, c.b.clock.nowMs()});
    return QJsonValue();
}

// Always returns one entry, so a user with no hold row gets the same shape as one whose hold was
// lifted.
QJsonValue myLiveHold(RpcCall& c) {
    const Row r =
        c.b.db.one("SELECT on_hold, reason, updated_at FROM seller_holds WHERE user_id = ?",
                   {c.caller.userId});
    if (r.isEmpty())
        return QJsonArray{QJsonObject{
            {u"on_hold"_s, false}, {u"reason"_s, QJsonValue()}, {u"since"_s, QJsonValue()}}};
    // A row can remain with on_hold at zero. Its reason and time are then sent as null, so a past
    // hold isn't shown as a current one.
    const bool onHold = r.value(u"on_hold"_s).toLongLong() != 0;
    return QJsonArray{
        QJsonObject{{u"on_hold"_s, onHold},
                    {u"reason"_s, onHold ? jsonFromVariant(r.value(u"reason"_s)) : QJsonValue()},
                    {u"since"_s, onHold ? isoTime(r.value(u"updated_at"_s)) : QJsonValue()}}};
}

QJsonValue studioLiveSessions(RpcCall& c) {
    const Row store = c.store();
    const qint64 limit =
        c.isNull(u"p_limit"_s) ? 40 : qBound(qint64(1), c.integer(u"p_limit"_s), qint64(200));
    // Sorts by the actual start if there is one, then the planned time, then creation: a live
    // planned for 1000 but started at 1200 sorts at 1200. Sessions planned for the future
    // therefore come above past ones.
    const QList<Row> rows = c.b.db.select(
        "SELECT * FROM live_sessions WHERE store_id = ? "
        "ORDER BY COALESCE(started_at, scheduled_for, created_at) DESC, created_at DESC LIMIT ?",
        {store.value(u"id"_s), limit});
    QJsonArray out;
    for (const Row& r : rows)
        out.append(sessionRow(r));
    return out;
}

} // namespace

// Lists a session's products in the order chosen when scheduling. It sits outside the unnamed
// namespace, so other source files can link to it; it checks neither store nor caller, which is
// left to whoever calls it.
QJsonArray liveProductRows(Backend& b, const QString& sessionId) {
    // The subquery picks the image with the lowest position that isn't blocked, so blocking the
    // first image brings up the next; with none left, image_path is null and the product still
    // appears.
    const QList<Row> rows = b.db.select(
        "SELECT p.listing_id, p.pinned, p.position, l.title, l.price_minor, l.currency, l.stock, "
        "(SELECT storage_path FROM listing_media m WHERE m.listing_id = l.id AND m.kind = 'image' "
        " AND m.blocked_at IS NULL ORDER BY m.position LIMIT 1) AS image_path "
        "FROM live_session_products p JOIN listings l ON l.id = p.listing_id "
        "WHERE p.session_id = ? ORDER BY p.position",
        {sessionId});
    QJsonArray out;
    for (const Row& r : rows) {
        const QVariant price = r.value(u"price_minor"_s);
        // A missing price is sent as null rather than as zero, and negative stock is shown as 0
        // available.
        out.append(QJsonObject{
            {u"listing_id"_s, r.value(u"listing_id"_s).toString()},
            {u"title"_s, r.value(u"title"_s).toString()},
            {u"price_text"_s, price.isNull() ? QJsonValue() : QJsonValue(price.toString())},
            {u"currency"_s, r.value(u"currency"_s).toString()},
            {u"available"_s, qMax<qint64>(0, r.value(u"stock"_s).toLongLong())},
            {u"pinned"_s, r.value(u"pinned"_s).toLongLong() != 0},
            {u"position"_s, r.value(u"position"_s).toLongLong()},
            {u"image_path"_s, jsonFromVariant(r.value(u"image_path"_s))}});
    }
    return out;
}

// Each entry gives the public name, the parameters its handler reads without testing, those it
// first tests with isNull, and the handler. Handlers fetch parameters by these same strings, so
// renaming one means changing both places.
void registerLiveRpcs(RpcRegistry& r) {
    const QStringList session{u"p_session_id"_s};
    r.add(u"schedule_live_session"_s,
          {{u"p_title"_s, u"p_scheduled_for"_s, u"p_listing_ids"_s}, {}, scheduleLiveSession});
    r.add(u"set_live_broadcast_source"_s,
          {{u"p_session_id"_s, u"p_source"_s}, {}, setBroadcastSource});
    r.add(u"start_live_session"_s, {session, {}, startLiveSession});
    r.add(u"end_live_session"_s, {session, {}, endLiveSession});
    r.add(u"cancel_live_session"_s, {session, {}, cancelLiveSession});
    r.add(u"live_session"_s, {session, {}, liveSession});
    r.add(u"live_session_products"_s, {session, {}, liveSessionProducts});
    r.add(u"live_offer_inbox"_s, {session, {}, liveOfferInbox});
    r.add(u"live_messages"_s, {session, {u"p_limit"_s}, liveMessages});
    r.add(u"pin_live_product"_s, {{u"p_session_id"_s, u"p_listing_id"_s}, {}, pinLiveProduct});
    r.add(u"unpin_live_product"_s, {session, {}, unpinLiveProduct});
    r.add(u"live_rules"_s, {{}, {}, liveRules});
    r.add(u"accept_live_rules"_s, {{u"p_version"_s}, {}, acceptLiveRules});
    r.add(u"my_live_hold"_s, {{}, {}, myLiveHold});
    r.add(u"studio_live_sessions"_s, {{}, {u"p_limit"_s}, studioLiveSessions});
}

} // namespace devserver
