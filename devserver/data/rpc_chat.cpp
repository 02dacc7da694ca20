/*
 * Serves the seller's side of a live's chat: it reads lines, figures and activity, writes the
 * store's own lines, hides and pins, and keeps quick replies, blocked words and restrictions on
 * buyers. Each handler starts from the caller's store and reaches rows through its id or through a
 * session or message found with it. A restriction begins at a message, whose row tells which buyer
 * it falls on. Hidden lines stay in the table but leave the chat view and lose their pin. Nothing
 * but prepared SQL text is kept between calls; the state is in the database.
 */
#include "chat.h"
#include "rpc.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Used when the caller sends no p_limit; a value that is sent is forced into 1 to kMaxLimit
// instead of being refused.
constexpr qint64 kDefaultLimit = 80;
constexpr qint64 kMaxLimit = 200;
constexpr int kActivityLimit = 100;
// Lengths are counted in UTF-16 units after trimming. The refusals repeat these maximums in their
// text, so both must change together.
constexpr int kBodyMax = 500;
constexpr int kReplyMax = 300;
constexpr int kMaxReplies = 50;
constexpr int kWordMin = 2;
constexpr int kWordMax = 40;
constexpr int kMaxWords = 200;

QString storeIdOf(RpcCall& c) {
    return c.store().value(u"id"_s).toString();
}

// One refusal for an id that isn't a number, an unknown one and another store's, so the answer
// doesn't tell them apart.
[[noreturn]] void missingMessage() {
    refuse(404, u"No encontramos ese mensaje en tus vivos."_s, codes::notFound);
}

// A message of one of the store's lives; another store's message answers like a missing one.
Row ownMessage(RpcCall& c, const QString& storeId, bool visibleOnly) {
    // Message ids travel as text and are row numbers in the table; "12a" fails the conversion and
    // counts as missing.
    bool ok = false;
    const qint64 id = c.text(u"p_message_id"_s).toLongLong(&ok);
    if (!ok)
        missingMessage();
    Row m = c.b.db.one("SELECT m.* FROM live_messages m JOIN live_sessions s "
                       " ON s.id = m.session_id WHERE m.id = ? AND s.store_id = ?",
                       {id, storeId});
    // Pinning asks for visible lines only, since a hidden one must not come back at the top.
    // Hiding and restricting accept hidden ones: hiding twice is harmless, and the author of a
    // hidden line can still be muted or blocked.
    if (m.isEmpty() || (visibleOnly && !m.value(u"hidden_at"_s).isNull()))
        missingMessage();
    return m;
}

// The columns of a chat line, its author, membership, purchase and attached product.
const char* const kLineSelect =
    "SELECT m.id, m.buyer_id, m.author_name, m.is_seller, m.body, m.created_at, m.pinned_at, "
    "m.listing_id, b.username, b.avatar_url, "
    "EXISTS (SELECT 1 FROM store_members sm WHERE sm.store_id = s.store_id AND "
    " sm.buyer_id = m.buyer_id) AS is_member, "
    "(SELECT a.what FROM live_activity a WHERE a.session_id = m.session_id AND "
    " a.buyer_id = m.buyer_id AND a.kind = 'purchased' ORDER BY a.id DESC LIMIT 1) AS bought, "
    "l.title AS product_title, l.price_minor AS product_price, l.currency AS product_currency, "
    "(SELECT md.storage_path FROM listing_media md WHERE md.listing_id = l.id AND "
    " md.kind = 'image' AND md.blocked_at IS NULL ORDER BY md.position LIMIT 1) AS product_image "
    "FROM live_messages m JOIN live_sessions s ON s.id = m.session_id "
    "LEFT JOIN buyers b ON b.id = m.buyer_id LEFT JOIN listings l ON l.id = m.listing_id ";

// Expects a row of kLineSelect. The listing comes through a LEFT JOIN, so a line can keep a
// listing_id whose listing is gone; without a title the product is sent as null.
QJsonObject lineJson(const Row& r) {
    QJsonValue product;
    if (!r.value(u"listing_id"_s).isNull() && !r.value(u"product_title"_s).isNull())
        product = QJsonObject{{u"id"_s, r.value(u"listing_id"_s).toString()},
                              {u"title"_s, r.value(u"product_title"_s).toString()},
                              {u"price_minor"_s, jsonFromVariant(r.value(u"product_price"_s))},
                              {u"currency"_s, r.value(u"product_currency"_s).toString()},
                              {u"image_path"_s, jsonFromVariant(r.value(u"product_image"_s))}};
    // The store's own lines never carry the member mark or a purchase, whatever the joined columns
    // say.
    const bool host = r.value(u"is_seller"_s).toLongLong() != 0;
    return QJsonObject{{u"id"_s, r.value(u"id"_s).toString()},
                       {u"author"_s, r.value(u"author_name"_s).toString()},
                       {u"username"_s, jsonFromVariant(r.value(u"username"_s))},
                       {u"avatar_url"_s, jsonFromVariant(r.value(u"avatar_url"_s))},
                       {u"is_host"_s, host},
                       {u"is_member"_s, !host && r.value(u"is_member"_s).toLongLong() != 0},
                       {u"bought"_s, host ? QJsonValue() : jsonFromVariant(r.value(u"bought"_s))},
                       {u"body"_s, r.value(u"body"_s).toString()},
                       {u"pinned"_s, !r.value(u"pinned_at"_s).isNull()},
                       {u"product"_s, product},
                       {u"at"_s, isoTime(r.value(u"created_at"_s))}};
}

// Rates use whole numbers and count hidden lines too. After a live of 600 seconds, 45 messages
// give 45 * 60 / 600 = 4 a minute. One shorter than a minute is taken as a full one, so 12
// messages in 30 seconds give 12 and not 24.
QJsonObject kpis(Backend& b, const Row& s, bool live) {
    const QString id = s.value(u"id"_s).toString();
    const qint64 now = b.clock.nowMs();
    const qint64 started = s.value(u"started_at"_s).toLongLong();
    // The `||` binds before the `?`, so a live on air, or one without an end time, is measured up
    // to now.
    const qint64 ended =
        live || s.value(u"ended_at"_s).isNull() ? now : s.value(u"ended_at"_s).toLongLong();
    // A live that never started lasts 0 seconds, which also makes its rate and watch time 0. An
    // end before the start is raised to 0.
    const qint64 seconds = started > 0 ? qMax<qint64>(0, (ended - started) / 1000) : 0;
    const auto count = [&](const char* sql, const Args& args) {
        return b.db.scalar(sql, args).toLongLong();
    };
    // On air: the last minute; afterwards: the average over the whole live.
    const qint64 perMin =
        live ? count("SELECT COUNT(*) FROM live_messages WHERE session_id = ? AND created_at > ?",
                     {id, now - 60'000})
             : (seconds > 0
                    ? count("SELECT COUNT(*) FROM live_messages WHERE session_id = ?", {id}) * 60 /
                          qMax<qint64>(60, seconds)
                    : 0);
    // Watch time is not tracked per viewer: a typical share of the live's length.
    const qint64 avgWatch = seconds * 2 / 5;
    // viewers and peak are read from the session row as stored; likes and purchases are counted
    // from the activity. Of a 600-second live, avg_watch_seconds is 240.
    return QJsonObject{
        {u"viewers"_s, s.value(u"viewer_count"_s).toLongLong()},
        {u"peak"_s, s.value(u"peak_viewers"_s).toLongLong()},
        {u"likes"_s, count("SELECT COUNT(*) FROM live_activity WHERE session_id = ? AND "
                           "kind = 'liked'",
                           {id})},
        {u"purchases"_s, count("SELECT COUNT(*) FROM live_activity WHERE session_id = ? AND "
                               "kind = 'purchased'",
                               {id})},
        {u"messages_per_min"_s, perMin},
        {u"avg_watch_seconds"_s, avgWatch}};
}

// Gathers the whole chat panel in one answer: figures, pinned line, latest lines and latest
// activity. Any live of the store can be read, on air or not.
QJsonValue liveChat(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    const Row s = c.b.ownSession(storeId, c.text(u"p_session_id"_s));
    const QString sessionId = s.value(u"id"_s).toString();
    // A p_limit of 0 becomes 1 and 500 becomes 200.
    const qint64 limit = c.isNull(u"p_limit"_s)
                             ? kDefaultLimit
                             : qBound(qint64(1), c.integer(u"p_limit"_s), kMaxLimit);
    const bool live = s.value(u"status"_s).toString() == "live"_L1;

    // The pinned line has its own query because it may be older than the lines in the window.
    // kLineSelect ends in a space, so a WHERE can be attached directly.
    static const QByteArray pinnedSql = QByteArray(kLineSelect) +
                                        "WHERE m.session_id = ? AND m.hidden_at IS NULL AND "
                                        "m.pinned_at IS NOT NULL ORDER BY m.pinned_at DESC LIMIT 1";
    // The newest lines, answered oldest first.
    static const QByteArray linesSql = "SELECT * FROM (" + QByteArray(kLineSelect) +
                                       "WHERE m.session_id = ? AND m.hidden_at IS NULL ORDER BY "
                                       "m.id DESC LIMIT ?) ORDER BY id ASC";
    const Row pinned = c.b.db.one(pinnedSql.constData(), {sessionId});
    QJsonArray messages;
    const QList<Row> rows = c.b.db.select(linesSql.constData(), {sessionId, limit});
    for (const Row& r : rows)
        messages.append(lineJson(r));

    QJsonArray activity;
    // Same shape as the lines: the inner query takes the newest 100, the outer one puts them
    // oldest first. The LEFT JOIN keeps events whose buyer isn't found, shown as "Alguien".
    const QList<Row> events = c.b.db.select(
        "SELECT * FROM (SELECT a.id, a.kind, a.what, a.created_at, b.display_name, b.avatar_url "
        "FROM live_activity a LEFT JOIN buyers b ON b.id = a.buyer_id WHERE a.session_id = ? "
        "ORDER BY a.id DESC LIMIT ?) ORDER BY id ASC",
        {sessionId, kActivityLimit});
    for (const Row& e : events)
        activity.append(
            QJsonObject{{u"kind"_s, e.value(u"kind"_s).toString()},
                        {u"who"_s, e.value(u"display_name"_s).isNull()
                                       ? QJsonValue(u"Alguien"_s)
                                       : QJsonValue(e.value(u"display_name"_s).toString())},
                        {u"what"_s, jsonFromVariant(e.value(u"what"_s))},
                        {u"at"_s, isoTime(e.value(u"created_at"_s))},
                        {u"avatar_url"_s, jsonFromVariant(e.value(u"avatar_url"_s))}});

    // online drops to 0 when the live isn't on air, while the viewers figure inside kpis keeps the
    // stored count.
    return QJsonObject{{u"kpis"_s, kpis(c.b, s, live)},
                       {u"online"_s, live ? s.value(u"viewer_count"_s).toLongLong() : 0},
                       {u"pinned"_s, pinned.isEmpty() ? QJsonValue() : lineJson(pinned)},
                       {u"messages"_s, messages},
                       {u"activity"_s, activity}};
}

// Order of the checks: the live must be the store's and on air, then the text must fit, then the
// product must be the store's. Nothing is written until all of them pass.
QJsonValue sendMessage(RpcCall& c) {
    const Row store = c.store();
    const QString storeId = store.value(u"id"_s).toString();
    const Row s = c.b.ownSession(storeId, c.text(u"p_session_id"_s));
    if (s.value(u"status"_s).toString() != "live"_L1)
        refuse(409, u"Para escribir en el chat tenés que estar en vivo."_s, codes::conflict,
               u"live_not_on_air"_s);
    // Trimmed before both checks, so a message of spaces counts as empty and spaces around the
    // text don't use up its length.
    const QString body = c.text(u"p_body"_s).trimmed();
    if (body.isEmpty())
        refuse(400, u"Escribí un mensaje."_s, codes::invalidParameter);
    if (body.size() > kBodyMax)
        refuse(400, u"Un mensaje puede tener hasta 500 letras."_s, codes::invalidParameter);
    // Stays null when no product is attached. The id saved is the one of the listing found for
    // this store, not the text that was sent.
    QVariant listing;
    if (!c.isNull(u"p_listing_id"_s))
        listing = c.b.ownListing(storeId, c.text(u"p_listing_id"_s)).value(u"id"_s);
    // The name is copied into the line, so renaming the store doesn't alter older messages. A
    // blank name becomes "Tienda".
    const QString author = store.value(u"display_name"_s).toString().trimmed();
    c.b.db.exec("INSERT INTO live_messages (session_id, buyer_id, author_name, is_seller, body, "
                "created_at, listing_id) VALUES (?, NULL, ?, 1, ?, ?, ?)",
                {s.value(u"id"_s), author.isEmpty() ? u"Tienda"_s : author, body, c.b.clock.nowMs(),
                 listing});
    // SQLite keeps the last row id per connection, so no other insert may come between. It is
    // returned as text, the form ownMessage reads back.
    return c.b.db.scalar("SELECT last_insert_rowid()").toString();
}

// The row is kept and only marked. COALESCE preserves the first hiding time on a repeat, and the
// pin goes in the same update so that a hidden line can't stay pinned.
QJsonValue hideMessage(RpcCall& c) {
    const Row m = ownMessage(c, storeIdOf(c), false);
    c.b.db.exec("UPDATE live_messages SET hidden_at = COALESCE(hidden_at, ?), pinned_at = NULL "
                "WHERE id = ?",
                {c.b.clock.nowMs(), m.value(u"id"_s)});
    return QJsonValue();
}

QJsonValue pinMessage(RpcCall& c) {
    const Row m = ownMessage(c, storeIdOf(c), true);
    const bool pin = c.boolean(u"p_pin"_s);
    // Clearing the old pin and setting the new one are committed together; otherwise a failure
    // between them could leave the live without its pinned line.
    Transaction t(c.b.db);
    if (pin) {
        // One pinned line per live: pinning replaces the previous one.
        c.b.db.exec("UPDATE live_messages SET pinned_at = NULL WHERE session_id = ? AND "
                    "pinned_at IS NOT NULL",
                    {m.value(u"session_id"_s)});
        c.b.db.exec("UPDATE live_messages SET pinned_at = ? WHERE id = ?",
                    {c.b.clock.nowMs(), m.value(u"id"_s)});
    } else {
        // Unpinning touches this line only: if another one is pinned, it stays.
        c.b.db.exec("UPDATE live_messages SET pinned_at = NULL WHERE id = ?", {m.value(u"id"_s)});
    }
    t.commit();
    return QJsonValue();
}

// Counts only, without the lists. Mutes that ran out may still have a row, so they are left out by
// comparing `until` with the current time.
QJsonValue moderationSummary(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    const qint64 now = c.b.clock.nowMs();
    const auto count = [&](const char* sql, const Args& args) {
        return c.b.db.scalar(sql, args).toLongLong();
    };
    // Read once and sent under two names: moderation_mode and auto_filters can't differ.
    const bool on = chat::moderationMode(c.b, storeId);
    return QJsonObject{
        {u"moderation_mode"_s, on},
        {u"quick_replies"_s,
         count("SELECT COUNT(*) FROM quick_replies WHERE store_id = ?", {storeId})},
        {u"blocked_words"_s,
         count("SELECT COUNT(*) FROM blocked_words WHERE store_id = ?", {storeId})},
        {u"muted"_s, count("SELECT COUNT(*) FROM chat_restrictions WHERE store_id = ? AND "
                           "kind = 'muted' AND (until IS NULL OR until > ?)",
                           {storeId, now})},
        {u"blocked"_s, count("SELECT COUNT(*) FROM chat_restrictions WHERE store_id = ? AND "
                             "kind = 'blocked'",
                             {storeId})},
        {u"auto_filters"_s, on}};
}

// The seller points at a message and the buyer is taken from its row, so only someone who has
// written in one of the store's lives can be restricted this way.
QJsonValue restrictAuthor(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    const Row m = ownMessage(c, storeId, false);
    const QString kind = c.text(u"p_kind"_s);
    if (kind != "muted"_L1 && kind != "blocked"_L1)
        refuse(400, u"El tipo de restricción tiene que ser muted o blocked."_s,
               codes::invalidParameter);
    // 10 minutes when none are given; the range is 1 to 7 * 24 * 60 = 10080. It is checked for a
    // block as well, though a block has no end and doesn't use it.
    const qint64 minutes = c.isNull(u"p_minutes"_s) ? 10 : c.integer(u"p_minutes"_s);
    if (minutes < 1 || minutes > 7 * 24 * 60)
        refuse(400, u"Se silencia de 1 minuto a 7 días."_s, codes::invalidParameter);
    // sendMessage stores the seller's lines with a null buyer, which reads as empty text here.
    // Without a buyer there is no one to restrict.
    const QString buyerId = m.value(u"buyer_id"_s).toString();
    if (m.value(u"is_seller"_s).toLongLong() != 0 || buyerId.isEmpty())
        refuse(400, u"Ese mensaje es tuyo."_s, codes::invalidParameter, u"own_message"_s);
    const qint64 now = c.b.clock.nowMs();
    // For a block, the restriction and the hiding of the buyer's messages take effect together.
    Transaction t(c.b.db);
    // There is one row per store and buyer, so a block overwrites a mute and drops its end time. A
    // mute ends `minutes` * 60000 ms from now: 10 minutes are 600000 ms. It hides nothing already
    // written.
    if (kind == "blocked"_L1) {
        c.b.db.exec("INSERT INTO chat_restrictions (store_id, buyer_id, kind, until, created_at) "
                    "VALUES (?, ?, 'blocked', NULL, ?) ON CONFLICT (store_id, buyer_id) DO "
                    "UPDATE SET kind = 'blocked', until = NULL, created_at = excluded.created_at",
                    {storeId, buyerId, now});
        // A blocked buyer's messages go away for everyone, in every live of the store.
        c.b.db.exec("UPDATE live_messages SET hidden_at = ?, pinned_at = NULL WHERE buyer_id = ? "
                    "AND hidden_at IS NULL AND session_id IN (SELECT id FROM live_sessions "
                    "WHERE store_id = ?)",
                    {now, buyerId, storeId});
    } else {
        // A mute never softens a block.
        c.b.db.exec("INSERT INTO chat_restrictions (store_id, buyer_id, kind, until, created_at) "
                    "VALUES (?, ?, 'muted', ?, ?) ON CONFLICT (store_id, buyer_id) DO UPDATE "
                    "SET until = excluded.until, created_at = excluded.created_at "
                    "WHERE kind = 'muted'",
                    {storeId, buyerId, now + minutes * 60'000, now});
    }
    t.commit();
    return QJsonValue();
}

// Rows as JSON objects keyed by their column names.
QJsonArray rowsJson(const QList<Row>& rows) {
    // The selected column names become the keys of the answer, so changing a column or alias in a
    // calling query changes what the client receives.
    QJsonArray out;
    for (const Row& r : rows) {
        QJsonObject o;
        for (auto it = r.begin(); it != r.end(); ++it)
            o.insert(it.key(), jsonFromVariant(it.value()));
        out.append(o);
    }
    return out;
}

// Oldest first; the id settles replies saved in the same millisecond, so the order is stable
// between calls.
QJsonValue quickReplies(RpcCall& c) {
    return rowsJson(c.b.db.select("SELECT id, body FROM quick_replies WHERE store_id = ? "
                                  "ORDER BY created_at, id",
                                  {storeIdOf(c)}));
}

[[noreturn]] void missingReply() {
    refuse(404, u"No encontramos esa respuesta rápida."_s, codes::notFound);
}

// Creates a reply without p_id and rewrites an existing one with it; both return the id. The text
// is checked the same way in both cases.
QJsonValue saveQuickReply(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    const QString body = c.text(u"p_body"_s).trimmed();
    if (body.isEmpty())
        refuse(400, u"Escribí la respuesta."_s, codes::invalidParameter);
    if (body.size() > kReplyMax)
        refuse(400, u"Una respuesta rápida puede tener hasta 300 letras."_s,
               codes::invalidParameter);
    if (c.isNull(u"p_id"_s)) {
        // Applies to new replies only, so a full store can still edit its own. With 49 saved
        // another one fits; with 50 it is refused.
        if (c.b.db.scalar("SELECT COUNT(*) FROM quick_replies WHERE store_id = ?", {storeId})
                .toLongLong() >= kMaxReplies)
            refuse(409, u"Podés guardar hasta 50 respuestas rápidas."_s, codes::conflict);
        const QString id = newUuid();
        c.b.db.exec("INSERT INTO quick_replies (id, store_id, body, created_at) VALUES "
                    "(?, ?, ?, ?)",
                    {id, storeId, body, c.b.clock.nowMs()});
        return id;
    }
    const QString id = c.text(u"p_id"_s);
    // No row touched means that the id is unknown or belongs to another store. SQLite counts a
    // matched row even if the text is the same, so saving without changes isn't taken for a
    // missing reply.
    if (c.b.db.exec("UPDATE quick_replies SET body = ? WHERE id = ? AND store_id = ?",
                    {body, id, storeId}) == 0)
        missingReply();
    return id;
}

// The store is part of the condition, so another store's reply is neither deleted nor told apart
// from a missing one.
QJsonValue deleteQuickReply(RpcCall& c) {
    if (c.b.db.exec("DELETE FROM quick_replies WHERE id = ? AND store_id = ?",
                    {c.text(u"p_id"_s), storeIdOf(c)}) == 0)
        missingReply();
    return QJsonValue();
}

// NOCASE ignores case for the ASCII letters only, so accented initials sort after z.
QJsonValue blockedWords(RpcCall& c) {
    return rowsJson(c.b.db.select("SELECT word FROM blocked_words WHERE store_id = ? "
                                  "ORDER BY word COLLATE NOCASE",
                                  {storeIdOf(c)}));
}

QJsonValue setBlockedWord(RpcCall& c) {
    const QString storeId = storeIdOf(c);
    // Trims and reduces inner runs of whitespace to one space: "  dos   palabras " becomes "dos
    // palabras". Adding and removing share this form, so a word typed with other spacing is still
    // found.
    const QString word = c.text(u"p_word"_s).simplified();
    const bool blocked = c.boolean(u"p_blocked"_s);
    // Removing skips the length checks and succeeds even when the word isn't on the list, so it
    // can be repeated.
    if (!blocked) {
        c.b.db.exec("DELETE FROM blocked_words WHERE store_id = ? AND word = ?", {storeId, word});
        return QJsonValue();
    }
    if (word.size() < kWordMin || word.size() > kWordMax)
        refuse(400, u"Una palabra de 2 a 40 letras."_s, codes::invalidParameter);
    if (c.b.db.scalar("SELECT COUNT(*) FROM blocked_words WHERE store_id = ?", {storeId})
            .toLongLong() >= kMaxWords)
        refuse(409, u"Podés bloquear hasta 200 palabras."_s, codes::conflict);
    // OR IGNORE makes a repeated word a quiet no-op where the table already holds it, instead of
    // an error.
    c.b.db.exec("INSERT OR IGNORE INTO blocked_words (store_id, word, created_at) VALUES "
                "(?, ?, ?)",
                {storeId, word, c.b.clock.nowMs()});
    return QJsonValue();
}

// Blocks are listed whatever their `until`; mutes only while they last or when they have no end.
// The newest comes first, and a buyer who isn't found appears as "Usuario" but keeps the id needed
// to lift the restriction.
QJsonValue chatRestrictions(RpcCall& c) {
    QJsonArray out;
    const QList<Row> rows = c.b.db.select(
        "SELECT r.buyer_id, r.kind, r.until, b.display_name, b.avatar_url FROM "
        "chat_restrictions r LEFT JOIN buyers b ON b.id = r.buyer_id WHERE r.store_id = ? AND "
        "(r.kind = 'blocked' OR r.until IS NULL OR r.until > ?) "
        "ORDER BY r.created_at DESC, r.buyer_id",
        {storeIdOf(c), c.b.clock.nowMs()});
    for (const Row& r : rows)
        out.append(QJsonObject{{u"global_user_id"_s, r.value(u"buyer_id"_s).toString()},
                               {u"name"_s, r.value(u"display_name"_s).isNull()
                                               ? QJsonValue(u"Usuario"_s)
                                               : QJsonValue(r.value(u"display_name"_s).toString())},
                               {u"kind"_s, r.value(u"kind"_s).toString()},
                               {u"until"_s, isoTime(r.value(u"until"_s))},
                               {u"avatar_url"_s, jsonFromVariant(r.value(u"avatar_url"_s))}});
    return out;
}

// Removes a mute or a block alike, as there is one row for either. Messages hidden by a block stay
// hidden. An expired mute whose row remains still counts as found.
QJsonValue liftRestriction(RpcCall& c) {
    if (c.b.db.exec("DELETE FROM chat_restrictions WHERE store_id = ? AND buyer_id = ?",
                    {storeIdOf(c), c.text(u"p_user"_s)}) == 0)
        refuse(404, u"Esa persona no tiene restricciones en tus vivos."_s, codes::notFound);
    return QJsonValue();
}

// The first call creates the store's settings row and later ones update it, so no earlier setup is
// needed.
QJsonValue setModerationMode(RpcCall& c) {
    c.b.db.exec("INSERT INTO chat_settings (store_id, moderation_mode) VALUES (?, ?) "
                "ON CONFLICT (store_id) DO UPDATE SET moderation_mode = excluded.moderation_mode",
                {storeIdOf(c), c.boolean(u"p_on"_s) ? 1 : 0});
    return QJsonValue();
}

} // namespace

// Each entry gives the required parameters, the optional ones and the handler. Optional ones such
// as p_limit, p_minutes and p_id are those the handlers test with isNull before reading; moving
// one between the lists has to go with that test.
void registerChatRpcs(RpcRegistry& r) {
    const QStringList message{u"p_message_id"_s};
    r.add(u"studio_live_chat"_s, {{u"p_session_id"_s}, {u"p_limit"_s}, liveChat});
    r.add(u"studio_send_message"_s,
          {{u"p_session_id"_s, u"p_body"_s}, {u"p_listing_id"_s}, sendMessage});
    r.add(u"hide_live_message"_s, {message, {}, hideMessage});
    r.add(u"studio_pin_message"_s, {{u"p_message_id"_s, u"p_pin"_s}, {}, pinMessage});
    r.add(u"studio_moderation_summary"_s, {{}, {}, moderationSummary});
    r.add(u"studio_restrict_author"_s,
          {{u"p_message_id"_s, u"p_kind"_s}, {u"p_minutes"_s}, restrictAuthor});
    r.add(u"studio_quick_replies"_s, {{}, {}, quickReplies});
    r.add(u"studio_save_quick_reply"_s, {{u"p_body"_s}, {u"p_id"_s}, saveQuickReply});
    r.add(u"studio_delete_quick_reply"_s, {{u"p_id"_s}, {}, deleteQuickReply});
    r.add(u"studio_blocked_words"_s, {{}, {}, blockedWords});
    r.add(u"studio_set_blocked_word"_s, {{u"p_word"_s, u"p_blocked"_s}, {}, setBlockedWord});
    r.add(u"studio_chat_restrictions"_s, {{}, {}, chatRestrictions});
    r.add(u"studio_lift_restriction"_s, {{u"p_user"_s}, {}, liftRestriction});
    r.add(u"studio_set_moderation_mode"_s, {{u"p_on"_s}, {}, setModerationMode});
}

} // namespace devserver
