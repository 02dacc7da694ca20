#include "demo_analytics.h"

#include "data/orders_store.h"
#include "demo_data.h"
#include "sim/audience.h"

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
    const qint64 peak = qMax<qint64>(8, s.value(u"peak_viewers"_s).toLongLong());
    if (ended <= started)
        return;
    std::mt19937_64 gen(seedOf(id));
    const auto uniform = [&gen] { return double(gen() >> 11) * (1.0 / 9007199254740992.0); };
    const Curve curve{0.2 + 0.25 * uniform(), 0.35 + 0.3 * uniform(), 0.55 + 0.3 * uniform(),
                      0.2 + 0.25 * uniform()};
    const QString market = s.value(u"market"_s).toString();

    const QList<Row> products = b.db.select(
        "SELECT p.listing_id, l.title, l.price_minor, l.currency, (SELECT md.storage_path FROM "
        "listing_media md WHERE md.listing_id = l.id AND md.kind = 'image' ORDER BY md.position "
        "LIMIT 1) AS image FROM live_session_products p JOIN listings l ON l.id = p.listing_id "
        "WHERE p.session_id = ? ORDER BY p.position",
        {id});

    const double length = double(ended - started);
    qint64 highest = 0;
    for (qint64 at = started; at < ended; at += kStepMs) {
        const double x = double(at - started) / length;
        const double noise = 0.94 + 0.12 * uniform();
        const qint64 viewers = std::lround(double(peak) * shape(curve, x) * noise);
        highest = std::max(highest, viewers);
        audience::step(b, id, market, started, at, viewers, uniform);
        // Interest: carts and purchases follow the audience.
        if (uniform() < double(viewers) * 0.004)
            audience::cart(b, id, uniform);
        if (uniform() < double(viewers) * 0.0012)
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

    // The orders of those who bought, when the live has none yet.
    if (products.isEmpty() || buyers.isEmpty() ||
        b.db.scalar("SELECT COUNT(*) FROM orders WHERE live_session_id = ?", {id}).toLongLong() > 0)
        return;
    const qint64 buyersInLive =
        b.db.scalar("SELECT COUNT(*) FROM live_audience WHERE session_id = ? AND bought = 1", {id})
            .toLongLong();
    static const QStringList kStatuses{u"delivered"_s, u"completed"_s, u"delivered"_s,
                                       u"shipped"_s,   u"paid"_s,      u"preparing"_s,
                                       u"delivered"_s, u"cancelled"_s};
    for (qint64 n = 0; n < buyersInLive; ++n) {
        NewOrder o;
        o.storeId = storeId;
        o.buyerId = buyers[int(gen() % quint64(buyers.size()))];
        o.liveSessionId = id;
        o.currency = products.first().value(u"currency"_s).toString();
        o.status = kStatuses[int(gen() % quint64(kStatuses.size()))];
        o.payment = o.status == "cancelled"_L1 ? u"unpaid"_s : u"paid"_s;
        o.shippingMinor = 1500;
        o.recipient = demo::buyerNames()[int(n % demo::buyerNames().size())];
        o.city = u"La Paz"_s;
        o.country = market.toUpper();
        // The products shown first sell more.
        const int items = uniform() < 0.2 ? 2 : 1;
        for (int i = 0; i < items; ++i) {
            const double u = uniform();
            const Row& p = products[int(u * u * double(products.size())) % products.size()];
            o.items.push_back({p.value(u"listing_id"_s).toString(),
                               {},
                               p.value(u"title"_s).toString(),
                               {},
                               uniform() < 0.25 ? 2 : 1,
                               p.value(u"price_minor"_s).toLongLong(),
                               p.value(u"image"_s).toString()});
        }
        createOrder(b.db, o, started + qint64(uniform() * length));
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
