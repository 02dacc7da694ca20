/*
 * Keeps one live_audience row per simulated viewer, where an empty left_at means still watching,
 * and brings the number of such rows to the count the caller asks for. step swaps a few of those
 * present for newcomers, joins or removes the difference, then adds the count to the current
 * minute's row. cart and buy flag people still watching, and close ends the open rows. The state
 * is all in the database and the chance all comes from the caller's generator, so the same draws
 * over the same rows give the same audience.
 */
#include "audience.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver::audience {

namespace {

// A null key stands for the market itself. Weights are relative to the list's sum and need not add
// up to 100.
struct Share {
    const char* key;
    double weight;
};

// Where the viewers of a market's lives come from: mostly the market itself, its neighbours,
// the diaspora, and some whose country is not known.
QList<Share> countryMix(const QString& market) {
    // The neighbour table is keyed in upper case, so "bo" and "BO" must give the same mix.
    const QString home = market.toUpper();
    static const QHash<QString, QList<Share>> neighbours{
        {u"BO"_s, {{"AR", 8}, {"PE", 7}, {"CL", 5}, {"BR", 4}, {"ES", 3}, {"US", 3}, {"PY", 2}}},
        {u"PE"_s, {{"BO", 6}, {"CL", 5}, {"EC", 5}, {"CO", 4}, {"US", 4}, {"ES", 3}, {"AR", 2}}},
        {u"AR"_s, {{"UY", 6}, {"PY", 5}, {"CL", 5}, {"BO", 4}, {"ES", 4}, {"BR", 3}, {"US", 2}}},
    };
    // For BO the neighbours add 32 and the tail 5, so the total is 99 and home gets 62/99.
    QList<Share> mix{{nullptr, 62}}; // home
    const QList<Share> others =
        neighbours.value(home, {{"US", 8}, {"ES", 7}, {"MX", 6}, {"AR", 4}, {"CO", 4}, {"BR", 3}});
    mix += others;
    mix.append({"??", 3});
    mix.append({"IT", 1});
    mix.append({"DE", 1});
    return mix;
}

const QList<Share>& sourceMix() {
    static const QList<Share> mix{{"for_you", 44},       {"following", 22}, {"external", 10},
                                  {"notifications", 12}, {"profile", 8},    {"other", 4}};
    return mix;
}

// Walks the list, taking off weights until the point falls inside one. With the BO mix (total 99),
// u = 0.7 gives 69.3; less 62 for home leaves 7.3, below 8, so AR.
QString pick(const QList<Share>& mix, double u, const QString& home) {
    double total = 0;
    for (const Share& s : mix)
        total += s.weight;
    double at = u * total;
    for (const Share& s : mix) {
        if (at < s.weight)
            return s.key ? QString::fromLatin1(s.key) : home;
        at -= s.weight;
    }
    // Reached when the list is empty or the point is not below the total, as with u = 1.
    return home;
}

qint64 watching(Backend& b, const QString& sessionId) {
    return b.db
        .scalar("SELECT COUNT(*) FROM live_audience WHERE session_id = ? AND left_at IS NULL",
                {sessionId})
        .toLongLong();
}

void join(Backend& b, const QString& sessionId, const QString& market, qint64 at, qint64 n,
          const Uniform& uniform) {
    // Numbering goes on from the highest number ever given in the session, leavers included, so a
    // number is not reused. The first viewer is 1.
    qint64 next =
        b.db.scalar("SELECT COALESCE(MAX(viewer_no), 0) FROM live_audience WHERE session_id = ?",
                    {sessionId})
            .toLongLong();
    const QList<Share> countries = countryMix(market);
    for (qint64 i = 0; i < n; ++i)
        b.db.exec("INSERT INTO live_audience (session_id, viewer_no, country, source, joined_at) "
                  "VALUES (?, ?, ?, ?, ?)",
                  {sessionId, ++next, pick(countries, uniform(), market.toUpper()),
                   pick(sourceMix(), uniform(), u"other"_s), at});
}

// Some of those watching, chosen at random; `where` narrows who may be chosen.
QList<qint64> someWatching(Backend& b, const QString& sessionId, qint64 n, const Uniform& uniform,
                           const char* where = "") {
    QList<qint64> ids;
    // `where` becomes part of the SQL text, so it must be a constant condition starting with AND.
    // The fixed order makes equal draws choose equal people.
    const QByteArray sql = QByteArray("SELECT viewer_no FROM live_audience WHERE session_id = ? "
                                      "AND left_at IS NULL ") +
                           where + " ORDER BY viewer_no";
    const QList<Row> rows = b.db.select(sql.constData(), {sessionId});
    QList<qint64> pool;
    for (const Row& r : rows)
        pool.append(r.value(u"viewer_no"_s).toLongLong());
    // takeAt removes the chosen one, so nobody comes up twice, and an empty pool ends the loop
    // with fewer than n. The remainder keeps a draw of 1 inside the pool.
    while (n-- > 0 && !pool.isEmpty())
        ids.append(pool.takeAt(qsizetype(uniform() * double(pool.size())) % pool.size()));
    return ids;
}

void leave(Backend& b, const QString& sessionId, qint64 at, qint64 n, const Uniform& uniform) {
    for (const qint64 no : someWatching(b, sessionId, n, uniform))
        b.db.exec("UPDATE live_audience SET left_at = ? WHERE session_id = ? AND viewer_no = ?",
                  {at, sessionId, no});
}

} // namespace

void step(Backend& b, const QString& sessionId, const QString& market, qint64 startedAt,
          qint64 nowMs, qint64 viewers, double seconds, const Uniform& uniform) {
    viewers = qMax<qint64>(0, viewers);
    // Counted once: the swap below removes and adds the same number, so this still holds when the
    // difference is worked out.
    const qint64 present = watching(b, sessionId);
    // People come and go even when the count stays: about 4.5 % of the audience a minute.
    const double expected = double(present) * 0.00075 * qBound(0.0, seconds, 600.0) * 2 * uniform();
    // The fraction becomes a chance of one more, so small audiences change too. With 200 present,
    // 10 seconds and a draw of 0.5, expected is 1.5: one person, and half the time a second.
    const qint64 churn =
        qMin(present, qint64(std::floor(expected)) + (uniform() < expected - std::floor(expected)));
    if (churn > 0) {
        // Leaving comes first, so that the newcomers of this swap cannot be picked to go.
        leave(b, sessionId, nowMs, churn, uniform);
        join(b, sessionId, market, nowMs, churn, uniform);
    }
    if (viewers > present)
        join(b, sessionId, market, nowMs, viewers - present, uniform);
    else if (viewers < present)
        leave(b, sessionId, nowMs, present - viewers, uniform);

    // A clock before the start counts as minute 0. Samples of 10 and 14 in one minute leave
    // viewer_sum 24, samples 2 and peak 14, so the average is the sum over the samples.
    const qint64 minute = qMax<qint64>(0, (nowMs - startedAt) / 60000);
    b.db.exec("INSERT INTO live_viewer_minutes (session_id, minute, viewer_sum, samples, peak) "
              "VALUES (?, ?, ?, 1, ?) ON CONFLICT (session_id, minute) DO UPDATE SET "
              "viewer_sum = viewer_sum + excluded.viewer_sum, samples = samples + 1, "
              "peak = MAX(peak, excluded.peak)",
              {sessionId, minute, viewers, viewers});
}

// Flags one viewer at most, and nobody when all those watching have carted already.
void cart(Backend& b, const QString& sessionId, const Uniform& uniform) {
    for (const qint64 no : someWatching(b, sessionId, 1, uniform, "AND carted = 0"))
        b.db.exec("UPDATE live_audience SET carted = 1 WHERE session_id = ? AND viewer_no = ?",
                  {sessionId, no});
}

void buy(Backend& b, const QString& sessionId, const Uniform& uniform) {
    // Most buyers put it in the cart first.
    QList<qint64> who = someWatching(b, sessionId, 1, uniform, "AND carted = 1 AND bought = 0");
    // The second query also takes people without a cart, and is the only source when no cart is
    // waiting.
    if (who.isEmpty() || uniform() < 0.3)
        who = someWatching(b, sessionId, 1, uniform, "AND bought = 0");
    // Sets both flags, so a viewer marked here as bought also counts as carted.
    for (const qint64 no : who)
        b.db.exec("UPDATE live_audience SET carted = 1, bought = 1 WHERE session_id = ? AND "
                  "viewer_no = ?",
                  {sessionId, no});
}

// Those who left earlier keep their own time.
void close(Backend& b, const QString& sessionId, qint64 endedAt) {
    b.db.exec("UPDATE live_audience SET left_at = ? WHERE session_id = ? AND left_at IS NULL",
              {endedAt, sessionId});
}

} // namespace devserver::audience
