/*
 * Builds order choices (stage, payment, time, live) and passes them to seedOrder, which shares the
 * same random source. Fixed seeds repeat the draws, while the order times are counted back from
 * the backend clock or placed inside a past live. The store's products and ended lives must exist
 * first, since the lives are read from the database.
 */
#include "seed/demo_orders.h"

#include "sim/order_purchases.h"

#include <random>

using namespace Qt::StringLiterals;

namespace devserver::orders {

namespace {

constexpr qint64 kMinuteMs = 60000;
constexpr qint64 kDayMs = 86400000;

// Keeps the top 53 bits and scales them by 2^-53, so results lie in [0, 1) and an index such as
// int(u * n) never reaches n. The returned function holds a reference to the generator, which must
// outlive it.
Uniform uniformOf(std::mt19937_64& gen) {
    return [&gen] { return double(gen() >> 11) * (1.0 / 9007199254740992.0); };
}

} // namespace

void seedDemoOrders(Backend& b, const QString& storeId) {
    std::mt19937_64 gen(20250214);
    const Uniform uniform = uniformOf(gen);
    const qint64 now = b.clock.nowMs();
    // Every stage, newest first: (status, payment, minutes ago, shared).
    struct Spec {
        const char* status;
        const char* payment;
        qint64 minutesAgo;
        bool shared;
    };
    // The last entry is 144000 minutes old, which is 100 days.
    const Spec specs[] = {{"pending_payment", "unpaid", 12, false},
                          {"pending_payment", "claimed", 45, false},
                          {"pending_payment", "unpaid", 140, true},
                          {"paid", "paid", 70, false},
                          {"paid", "paid", 300, false},
                          {"paid", "paid", 900, true},
                          {"preparing", "paid", 1500, false},
                          {"preparing", "paid", 2600, false},
                          {"shipped", "paid", 3000, false},
                          {"in_transit", "paid", 5000, false},
                          {"ready_for_pickup", "paid", 4200, false},
                          {"delivered", "paid", 9000, false},
                          {"completed", "paid", 20000, false},
                          {"cancelled", "cancelled", 7000, false},
                          {"delivered", "paid", 100 * 24 * 60, false}};
    for (const Spec& s : specs) {
        SeedChoice c;
        c.status = QString::fromLatin1(s.status);
        c.payment = QString::fromLatin1(s.payment);
        c.shared = s.shared;
        seedOrder(b, uniform, storeId, c, now - s.minutesAgo * kMinuteMs);
    }
    // The past lives' sales, bought while they ran; the older, the further along.
    const QList<Row> lives = b.db.select(
        "SELECT id, started_at, ended_at FROM live_sessions WHERE store_id = ? AND status = "
        "'ended' ORDER BY started_at DESC",
        {storeId});
    static const char* const later[] = {"paid", "preparing", "shipped", "delivered", "completed"};
    for (int l = 0; l < lives.size(); ++l) {
        const qint64 started = lives[l].value(u"started_at"_s).toLongLong();
        const qint64 ended = lives[l].value(u"ended_at"_s).toLongLong();
        // Gives 2, 3 or 4 orders per live.
        const int count = 2 + int(uniform() * 3);
        for (int i = 0; i < count; ++i) {
            SeedChoice c;
            c.liveSessionId = lives[l].value(u"id"_s).toString();
            // Index 0 is the latest live, so its orders are paid or preparing; the fourth live
            // gives delivered or completed, and from the fifth on the cap at 4 makes them all
            // completed.
            const int step = qMin(4, l + int(uniform() * 2));
            c.status = QString::fromLatin1(later[step]);
            if (l == 0 && i == 0)
                c.status = u"pending_payment"_s;
            // The purchase falls between start and end; the minimum span of 1 ms covers a live
            // whose end is not after its start.
            const qint64 at =
                started + qint64(uniform() * double(qMax<qint64>(ended - started, 1)));
            seedOrder(b, uniform, storeId, c, at);
        }
    }
}

int seedManyOrders(Backend& b, const QString& storeId, int count, int days, quint64 seed) {
    std::mt19937_64 gen(seed);
    const Uniform uniform = uniformOf(gen);
    const qint64 now = b.clock.nowMs();
    static const char* const statuses[] = {"pending_payment", "paid",       "preparing",
                                           "shipped",         "in_transit", "delivered",
                                           "completed",       "cancelled"};
    int made = 0;
    for (int i = 0; i < count; ++i) {
        SeedChoice c;
        c.status = QString::fromLatin1(statuses[int(uniform() * std::size(statuses))]);
        // The second draw happens only for unpaid orders, so the status decides how many numbers
        // an order consumes.
        if (c.status == "pending_payment"_L1 && uniform() < 0.3)
            c.payment = u"claimed"_s;
        c.shared = uniform() < 0.08;
        const qint64 at = now - qint64(uniform() * double(days) * double(kDayMs));
        // An empty result means that no order was made, so it is not counted.
        if (!seedOrder(b, uniform, storeId, c, at).isEmpty())
            ++made;
    }
    return made;
}

} // namespace devserver::orders
