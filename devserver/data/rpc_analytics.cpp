// studio_live_analytics: a live's figures as they were recorded — the simulated audience
// person by person and minute by minute, the chat's lines, the live's orders and offers — and
// the same numbers for the store's previous live.
#include "rpc.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The orders the Pedidos section counts for a live: all but the closed ones.
const char* const kOpenOrder =
    "o.status IN ('pending_payment', 'paid', 'preparing', 'shipped', 'in_transit', "
    "'ready_for_pickup', 'delivered', 'completed')";

// The queries given to it aggregate without GROUP BY, so each yields one row with a number even
// when the live has no audience.
qint64 count(Backend& b, const QByteArray& sql, const Args& args) {
    return b.db.scalar(sql.constData(), args).toLongLong();
}

// `minute` is the index from which the answers derive seconds, so minute 3 is sent as 180.
// `viewers` stays fractional and is rounded only on output.
struct Minute {
    qint64 minute = 0;
    double viewers = 0; // the minute's average
};

// Minutes without samples are absent rather than zero: the filter keeps the division defined, and
// averages over the list weigh sampled minutes only. A viewer_sum of 90 over 4 samples gives 22.5.
QList<Minute> viewerMinutes(Backend& b, const QString& id) {
    QList<Minute> minutes;
    for (const Row& r : b.db.select("SELECT minute, viewer_sum, samples FROM live_viewer_minutes "
                                    "WHERE session_id = ? AND samples > 0 ORDER BY minute",
                                    {id}))
        minutes.append({r.value(u"minute"_s).toLongLong(),
                        r.value(u"viewer_sum"_s).toDouble() / r.value(u"samples"_s).toDouble()});
    return minutes;
}

// A live without ended_at counts as running until now, so figures that depend on its end grow from
// one call to the next.
qint64 endOf(Backend& b, const Row& s) {
    return s.value(u"ended_at"_s).isNull() ? b.clock.nowMs() : s.value(u"ended_at"_s).toLongLong();
}

// Null when there is nothing to divide by, which keeps "no audience" apart from a true 0. 3 of 12
// gives 0.25.
QJsonValue fraction(qint64 part, qint64 whole) {
    return whole > 0 ? QJsonValue(double(part) / double(whole)) : QJsonValue();
}

// The totals of one live.
QJsonObject numbers(Backend& b, const Row& s) {
    const QString id = s.value(u"id"_s).toString();
    const QList<Minute> minutes = viewerMinutes(b, id);
    double sum = 0;
    for (const Minute& m : minutes)
        sum += m.viewers;
    // Mean of the minute averages, so each sampled minute weighs the same however many samples it
    // had. Minutes of 10, 20 and 25.5 add up to 55.5, and 55.5 / 3 = 18.5 rounds to 19.
    const qint64 concurrent = minutes.isEmpty() ? 0 : std::lround(sum / double(minutes.size()));

    const qint64 unique = count(b, "SELECT COUNT(*) FROM live_audience WHERE session_id = ?", {id});
    const qint64 carted =
        count(b, "SELECT COUNT(*) FROM live_audience WHERE session_id = ? AND carted = 1", {id});
    const qint64 bought =
        count(b, "SELECT COUNT(*) FROM live_audience WHERE session_id = ? AND bought = 1", {id});
    // Someone without left_at is measured up to the live's end, the first bound value. The inner
    // MAX turns a negative stay into 0, the outer COALESCE covers a live with no audience, and the
    // CAST drops the fraction: 90900 ms becomes 90 seconds.
    const qint64 avgWatch = count(b,
                                  "SELECT CAST(COALESCE(AVG(MAX(0, COALESCE(left_at, ?) - "
                                  "joined_at)), 0) / 1000 AS INTEGER) FROM live_audience "
                                  "WHERE session_id = ?",
                                  {endOf(b, s), id});
    // kOpenOrder names its column through the alias `o`, so a statement that appends it must call
    // the orders table that way.
    static const QByteArray ordersSql =
        QByteArray("SELECT COUNT(*) AS n, COALESCE(SUM(o.subtotal_minor), 0) AS gmv FROM orders o "
                   "WHERE o.live_session_id = ? AND ") +
        kOpenOrder;
    const Row orders = b.db.one(ordersSql.constData(), {id});
    // conversion and cart_rate divide people by people, while orders counts orders, so conversion
    // can't be worked out from the orders figure.
    return QJsonObject{
        {u"peak_viewers"_s, s.value(u"peak_viewers"_s).toLongLong()},
        {u"concurrent"_s, concurrent},
        {u"gmv_minor"_s, orders.value(u"gmv"_s).toLongLong()},
        {u"orders"_s, orders.value(u"n"_s).toLongLong()},
        {u"conversion"_s, fraction(bought, unique)},
        {u"offers_accepted"_s,
         count(b, "SELECT COUNT(*) FROM live_offers WHERE session_id = ? AND status = 'accepted'",
               {id})},
        {u"cart_rate"_s, fraction(carted, unique)},
        {u"avg_watch_seconds"_s, avgWatch},
        {u"unique_viewers"_s, unique},
        {u"messages"_s,
         count(b, "SELECT COUNT(*) FROM live_messages WHERE session_id = ? AND hidden_at IS NULL",
               {id})},
    };
}

// The statement must name its label `k` and its count `n` and take the session id as its one
// parameter; `key` is the label's name in the answer.
QJsonArray grouped(Backend& b, const char* sql, const QString& id, const QString& key) {
    QJsonArray rows;
    for (const Row& r : b.db.select(sql, {id}))
        rows.append(QJsonObject{{key, r.value(u"k"_s).toString()},
                                {u"viewers"_s, r.value(u"n"_s).toLongLong()}});
    return rows;
}

// Minutes, chat, sales and audience groups are gathered for the requested live, while numbers()
// runs once for it and once more for the previous one, so both sides of the comparison follow the
// same rules.
QJsonValue analytics(RpcCall& c) {
    const QString storeId = c.store().value(u"id"_s).toString();
    const Row s = c.b.ownSession(storeId, c.text(u"p_session_id"_s));
    const QString id = s.value(u"id"_s).toString();
    // A live that hasn't started reads as 0 here: the chat series then stays empty, and the search
    // for the previous live uses the current time instead.
    const qint64 started = s.value(u"started_at"_s).toLongLong();

    // Viewers minute by minute: the share of the best minute, and the best minute itself.
    const QList<Minute> minutes = viewerMinutes(c.b, id);
    // Points into `minutes`, which must stay unchanged while `best` is in use. The strict
    // comparison keeps the earliest minute on a tie.
    const Minute* best = nullptr;
    double sum = 0;
    for (const Minute& m : minutes) {
        sum += m.viewers;
        if (!best || m.viewers > best->viewers)
            best = &m;
    }
    // The percentage comes from the unrounded averages and keeps one decimal: 37 against a best of
    // 48 is 770.8 per thousand, rounded to 771 and sent as 77.1. If the best minute had no
    // viewers, the share is 0.
    QJsonArray retention;
    for (const Minute& m : minutes)
        retention.append(QJsonObject{
            {u"second"_s, m.minute * 60},
            {u"percent"_s,
             best && best->viewers > 0 ? std::round(m.viewers / best->viewers * 1000) / 10 : 0.0},
            {u"viewers"_s, qint64(std::lround(m.viewers))}});
    // Stays null when no minute was sampled. vs_average is the whole percentage above the mean: a
    // best of 30 against an average of 20 gives 50.
    QJsonValue bestMinute;
    if (best) {
        const double average = sum / double(minutes.size());
        bestMinute = QJsonObject{
            {u"second"_s, best->minute * 60},
            {u"viewers"_s, qint64(std::lround(best->viewers))},
            {u"vs_average"_s,
             average > 0 ? QJsonValue(qint64(std::lround((best->viewers / average - 1) * 100)))
                         : QJsonValue()}};
    }

    // Chat lines per minute, every minute from the first to the last line.
    QJsonArray chat;
    if (started > 0) {
        const QList<Row> perMinute = c.b.db.select(
            "SELECT (created_at - ?) / 60000 AS minute, COUNT(*) AS n FROM live_messages WHERE "
            "session_id = ? AND hidden_at IS NULL AND created_at >= ? GROUP BY minute ORDER BY "
            "minute",
            {started, id, started});
        // `next` is the first minute not yet written. Filling starts at minute 0, so rows for
        // minutes 2 and 4 give five entries, with zeros at 0, 1 and 3.
        qint64 next = 0;
        for (const Row& r : perMinute) {
            const qint64 minute = r.value(u"minute"_s).toLongLong();
            for (; next < minute; ++next)
                chat.append(QJsonObject{{u"second"_s, next * 60}, {u"messages"_s, 0}});
            chat.append(QJsonObject{{u"second"_s, minute * 60},
                                    {u"messages"_s, r.value(u"n"_s).toLongLong()}});
            next = minute + 1;
        }
    }

    QJsonArray sales;
    // Revenue uses the price kept on the order line, not the listing's current one. MAX picks a
    // single title and image when a listing's lines differ, and lines without a listing are left
    // out, so these sums needn't add up to gmv_minor.
    static const QByteArray salesSql =
        QByteArray("SELECT i.listing_id, MAX(i.title) AS title, SUM(i.quantity * i.unit_minor) AS "
                   "revenue, SUM(i.quantity) AS units, MAX(i.image_path) AS image_path FROM "
                   "order_items i JOIN orders o ON o.id = i.order_id WHERE o.live_session_id = ? "
                   "AND i.listing_id IS NOT NULL AND ") +
        kOpenOrder + " GROUP BY i.listing_id ORDER BY revenue DESC, title";
    for (const Row& r : c.b.db.select(salesSql.constData(), {id}))
        sales.append(QJsonObject{{u"listing_id"_s, r.value(u"listing_id"_s).toString()},
                                 {u"title"_s, r.value(u"title"_s).toString()},
                                 {u"revenue_minor"_s, r.value(u"revenue"_s).toLongLong()},
                                 {u"units"_s, r.value(u"units"_s).toLongLong()},
                                 {u"image_path"_s, jsonFromVariant(r.value(u"image_path"_s))}});

    // The store's previous live: the last one that started before this one.
    const Row previous = c.b.db.one(
        "SELECT * FROM live_sessions WHERE store_id = ? AND id <> ? AND started_at IS NOT NULL "
        "AND started_at < ? ORDER BY started_at DESC LIMIT 1",
        {storeId, id, started > 0 ? started : c.b.clock.nowMs()});

    // `now` holds the requested live's totals, even if it ended long ago; `previous` is null for a
    // store's first live.
    return QJsonObject{
        {u"session"_s, QJsonObject{{u"title"_s, jsonFromVariant(s.value(u"title"_s))},
                                   {u"started_at"_s, isoTime(s.value(u"started_at"_s))},
                                   {u"ended_at"_s, isoTime(s.value(u"ended_at"_s))}}},
        {u"now"_s, numbers(c.b, s)},
        {u"previous"_s, previous.isEmpty() ? QJsonValue() : QJsonValue(numbers(c.b, previous))},
        {u"retention"_s, retention},
        {u"chat_per_minute"_s, chat},
        {u"sales_by_product"_s, sales},
        {u"traffic_sources"_s,
         grouped(c.b,
                 "SELECT source AS k, COUNT(*) AS n FROM live_audience WHERE session_id = ? "
                 "GROUP BY source ORDER BY n DESC, k",
                 id, u"source"_s)},
        {u"countries"_s,
         grouped(c.b,
                 "SELECT country AS k, COUNT(*) AS n FROM live_audience WHERE session_id = ? "
                 "GROUP BY country ORDER BY n DESC, k",
                 id, u"country"_s)},
        {u"best_minute"_s, bestMinute},
    };
}

} // namespace

void registerAnalyticsRpcs(RpcRegistry& r) {
    r.add(u"studio_live_analytics"_s, {{u"p_session_id"_s}, {}, analytics});
}

} // namespace devserver
