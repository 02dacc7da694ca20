#include "demo_analytics.h"

#include "demo_data.h"
#include "sim/audience.h"
#include "sim/order_purchases.h"

#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace devserver::demo {

namespace {

constexpr qint64 kStepMs = 20'000;

quint64 seedOf(const QString& id) {
    quint64 h = 1469598103934665603ull; // FNV-1a: the same numbers on every run
    for (const QChar ch : id) {
        h ^= ch.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

struct Curve {
    double peakAt;    // fraction of the live
    double endShare;  // what is left of the peak at the end
    double dropAt;    // a sudden drop (a slow product), fraction of the live
    double dropDepth; // share of the audience lost there
};

double shape(const Curve& c, double x) {
    const double rise = 1 - std::exp(-x / std::max(0.04, c.peakAt / 2.5));
    const double fall = x <= c.peakAt ? 1 : 1 - (1 - c.endShare) * (x - c.peakAt) / (1 - c.peakAt);
    const double drop = x >= c.dropAt && x < c.dropAt + 0.08 ? 1 - c.dropDepth : 1;
    return std::max(0.0, rise * fall * drop);
}

void seedLive(Backend& b, const Row& s, const QStringList& buyers) {
    const QString id = s.value(u"id"_s).toString();
    const QString storeId = s.value(u"store_id"_s).toString();
    const qint64 started = s.value(u"started_at"_s).toLongLong();
    const qint64 ended = s.value(u"ended_at"_s).toLongLong();
    // A busy shop: the demo's lives draw a crowd.
    const qint64 peak = 90 + qMax<qint64>(0, s.value(u"peak_viewers"_s).toLongLong());
    if (ended <= started)
        return;
    std::mt19937_64 gen(seedOf(id));
    const auto uniform = [&gen] { return double(gen() >> 11) * (1.0 / 9007199254740992.0); };
    const Curve curve{0.2 + 0.25 * uniform(), 0.35 + 0.3 * uniform(), 0.55 + 0.3 * uniform(),
                      0.2 + 0.25 * uniform()};
    const QString market = s.value(u"market"_s).toString();

    const double length = double(ended - started);
    qint64 highest = 0;
    for (qint64 at = started; at < ended; at += kStepMs) {
        const double x = double(at - started) / length;
        const double noise = 0.94 + 0.12 * uniform();
        const qint64 viewers = std::lround(double(peak) * shape(curve, x) * noise);
        highest = std::max(highest, viewers);
        audience::step(b, id, market, started, at, viewers, double(kStepMs) / 1000, uniform);
        // Interest: carts and purchases follow the audience.
        if (uniform() < double(viewers) * 0.0015)
            audience::cart(b, id, uniform);
        if (uniform() < double(viewers) * 0.0004)
            audience::buy(b, id, uniform);
        // The chat: livelier with more people, busiest around the peak.
        const double rate = double(viewers) * 0.02 * (x < curve.peakAt + 0.05 ? 1.6 : 1.0);
        const int lines = std::min(12, int(std::floor(rate * uniform() * 2)));
        for (int i = 0; i < lines && !buyers.isEmpty(); ++i) {
            const int who = int(gen() % quint64(buyers.size()));
            b.db.exec("INSERT INTO live_messages (session_id, buyer_id, author_name, is_seller, "
                      "body, created_at) VALUES (?, ?, ?, 0, ?, ?)",
                      {id, buyers[who], demo::buyerNames()[who % demo::buyerNames().size()],
                       demo::chatLines()[int(gen() % quint64(demo::chatLines().size()))],
                       at + qint64(uniform() * kStepMs)});
        }
    }
    audience::close(b, id, ended);
    b.db.exec("UPDATE live_sessions SET peak_viewers = ? WHERE id = ?", {highest, id});

    // An order for each of those who bought, beyond the orders the live already has.
    if (buyers.isEmpty())
        return;
    const qint64 buyersInLive =
        b.db.scalar("SELECT COUNT(*) FROM live_audience WHERE session_id = ? AND bought = 1", {id})
            .toLongLong();
    const qint64 existing =
        b.db.scalar("SELECT COUNT(*) FROM orders WHERE live_session_id = ?", {id}).toLongLong();
    // Most were delivered long since; a few are still on their way, one was cancelled.
    static const char* const kStatuses[] = {"delivered", "completed", "delivered", "shipped",
                                            "paid",      "preparing", "delivered", "cancelled"};
    for (qint64 n = existing; n < buyersInLive; ++n) {
        orders::SeedChoice choice;
        choice.status = QString::fromLatin1(kStatuses[gen() % std::size(kStatuses)]);
        choice.payment = choice.status == "cancelled"_L1 ? u"cancelled"_s : u"paid"_s;
        choice.liveSessionId = id;
        orders::seedOrder(b, uniform, storeId, choice, started + qint64(uniform() * length));
    }
}

} // namespace

void seedAnalytics(Backend& b) {
    QStringList buyers;
    for (const Row& r : b.db.select("SELECT id FROM buyers ORDER BY id"))
        buyers.append(r.value(u"id"_s).toString());
    const QList<Row> lives = b.db.select(
        "SELECT s.id, s.store_id, s.started_at, s.ended_at, s.peak_viewers, st.market FROM "
        "live_sessions s JOIN stores st ON st.id = s.store_id WHERE s.status = 'ended' AND "
        "s.started_at IS NOT NULL AND s.ended_at IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
        "live_audience a WHERE a.session_id = s.id) ORDER BY s.started_at");
    for (const Row& s : lives)
        seedLive(b, s, buyers);
}

} // namespace devserver::demo
