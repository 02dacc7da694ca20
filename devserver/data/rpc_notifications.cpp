/*
 * Lets a caller list their notifications, newest first, and mark them as read. Both handlers put
 * c.caller.userId in the WHERE clause, so another user's id matches no row rather than causing a
 * refusal. Registration at the end binds each handler to its RPC name and its one optional
 * parameter.
 */
#include "rpc.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

QJsonValue myNotifications(RpcCall& c) {
    // Null gives 20; anything else is clamped, so 0 becomes 1 and 500 becomes 100.
    const qint64 limit =
        c.isNull(u"p_limit"_s) ? 20 : qBound(qint64(1), c.integer(u"p_limit"_s), qint64(100));
    const QList<Row> rows = c.b.db.select(
        "SELECT id, type, title_key, body_key, params, created_at, read_at FROM notifications "
        "WHERE user_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?",
        {c.caller.userId, limit});
    QJsonArray out;
    for (const Row& r : rows)
        out.append(QJsonObject{{u"id"_s, r.value(u"id"_s).toString()},
                               {u"type"_s, r.value(u"type"_s).toString()},
                               {u"title_key"_s, jsonFromVariant(r.value(u"title_key"_s))},
                               {u"body_key"_s, jsonFromVariant(r.value(u"body_key"_s))},
                               {u"params_json"_s, jsonFromText(r.value(u"params"_s))},
                               {u"created_at"_s, isoTime(r.value(u"created_at"_s))},
                               {u"read_at"_s, isoTime(r.value(u"read_at"_s))}});
    return out;
}

QJsonValue markNotificationsRead(RpcCall& c) {
    const qint64 now = c.b.clock.nowMs();
    // Null means every unread notification of the caller, while an empty list falls through and
    // marks none.
    if (c.isNull(u"p_ids"_s)) {
        c.b.db.exec("UPDATE notifications SET read_at = ? WHERE user_id = ? AND read_at IS NULL",
                    {now, c.caller.userId});
        return QJsonValue();
    }
    const QStringList ids = c.textList(u"p_ids"_s);
    if (ids.size() > 500)
        refuse(400, u"Se pueden marcar hasta 500 avisos a la vez."_s, codes::invalidParameter);
    // One commit covers the batch, and read_at IS NULL keeps the first read time when an id
    // repeats.
    Transaction t(c.b.db);
    for (const QString& id : ids)
        c.b.db.exec("UPDATE notifications SET read_at = ? WHERE id = ? AND user_id = ? AND read_at "
                    "IS NULL",
                    {now, id, c.caller.userId});
    t.commit();
    return QJsonValue();
}

} // namespace

void registerNotificationRpcs(RpcRegistry& r) {
    r.add(u"my_notifications"_s, {{}, {u"p_limit"_s}, myNotifications});
    r.add(u"mark_notifications_read"_s, {{}, {u"p_ids"_s}, markNotificationsRead});
}

} // namespace devserver
