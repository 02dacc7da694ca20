/*
 * Runs the simulated life of every live, one tick at a time, from the timer or a direct call to
 * step. step keeps a Live state per session in memory and hands it to stepSession, which moves the
 * viewer count, then plays activity, chat, purchases and offers in that order, passing each on to
 * its own module. Rates build up as fractional debts in the Live state, and an event happens for
 * each whole unit. Results go to the database, and the next tick reads the viewer count back from
 * there.
 */
#include "simulator.h"

#include "audience.h"
#include "data/chat.h"
#include "seed/demo_data.h"
#include "sim/offer_buyers.h"
#include "sim/order_purchases.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver {

// The timer is set up but not started; ticks begin with setRunning(true).
Simulator::Simulator(Backend& b, QObject* parent)
    : QObject(parent)
    , m_b(b) {
    m_timer.setInterval(b.settings.simTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

// Starting a timer that already runs restarts its interval, so repeated calls put off the next
// tick.
void Simulator::setRunning(bool on) {
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

// Returns the number of lives stepped. It can be called with the timer stopped, and each call
// counts as one full tick.
int Simulator::step() {
    const QList<Row> lives = m_b.db.select(
        "SELECT s.id, s.store_id, s.started_at, s.viewer_count, s.peak_viewers, st.owner_id, "
        "st.market FROM "
        "live_sessions "
        "s JOIN stores st ON st.id = s.store_id WHERE s.status = 'live' ORDER BY s.started_at, "
        "s.id");
    QSet<QString> current;
    for (const Row& s : lives) {
        const QString id = s.value(u"id"_s).toString();
        current.insert(id);
        auto it = m_lives.find(id);
        // A live gets its state when first seen. Every live starts from the same seed, and the XOR
        // gives the second generator a different stream.
        if (it == m_lives.end())
            it = m_lives.insert(id, Live{std::mt19937_64(m_b.settings.simSeed),
                                         std::mt19937_64(m_b.settings.simSeed ^ 0xA0D1E7CEu)});
        // One transaction per live, so its changes are committed together. The early returns in
        // stepSession still reach the commit.
        Transaction t(m_b.db);
        stepSession(s, it.value());
        t.commit();
    }
    // Drops the state of lives no longer running. erase returns the next iterator, so the loop
    // must not advance again after it.
    for (auto it = m_lives.begin(); it != m_lives.end();)
        it = current.contains(it.key()) ? std::next(it) : m_lives.erase(it);
    // The setting only governs the marketplace steps; the lives above are stepped either way.
    if (m_b.settings.simulate) {
        Transaction t(m_b.db);
        orders::advanceMarketplace(m_b);
        t.commit();
    }
    return int(lives.size());
}

// Stores text keys, not text: "offer.new" becomes notify.offer.new.title and
// notify.offer.new.body, with params kept as compact JSON.
void Simulator::notify(const QString& userId, const QString& type, const QString& key,
                       const QJsonObject& params) {
    m_b.db.exec("INSERT INTO notifications (id, user_id, type, title_key, body_key, params, "
                "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {newUuid(), userId, type, QString(u"notify."_s + key + u".title"_s),
                 QString(u"notify."_s + key + u".body"_s),
                 QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)),
                 m_b.clock.nowMs()});
}

// Runs inside the transaction opened by step. Without buyers it ends after the viewer update, and
// without products it ends after the chat, before purchases, offers and the buyers' answers.
void Simulator::stepSession(const Row& s, Live& live) {
    const QString sessionId = s.value(u"id"_s).toString();
    const QString ownerId = s.value(u"owner_id"_s).toString();
    const QString storeId = s.value(u"store_id"_s).toString();
    // The nominal tick length, not the time really elapsed.
    const double dt = m_b.settings.simTickMs / 1000.0;
    const qint64 now = m_b.clock.nowMs();
    ++live.steps;

    // Viewers: an audience that grows towards a plateau, with people coming and going.
    const int maxViewers = m_b.settings.simMaxViewers;
    const double plateau = maxViewers * (0.55 + 0.45 * uniform(live));
    // Closes in on the plateau with a time constant of 90 seconds. With a maximum of 100 and a
    // draw of 0.5 the plateau is 77.5, and after 90 seconds the target is about 49.
    const double target = plateau * (1.0 - std::exp(-double(live.steps) * dt / 90.0));
    qint64 viewers = s.value(u"viewer_count"_s).toLongLong();
    const int swing = qMax(1, int(std::lround(std::sqrt(qMax(1.0, target)) / 2)));
    // Goes a fifth of the way to the target, plus noise between -swing and +swing. From 20 viewers
    // towards 50 that is 6, give or take half the square root of the target.
    viewers +=
        qint64(std::lround((target - double(viewers)) * 0.2)) + upTo(live, 2 * swing + 1) - swing;
    viewers = qBound(qint64(0), viewers, qint64(maxViewers));
    m_b.db.exec("UPDATE live_sessions SET viewer_count = ?, peak_viewers = MAX(peak_viewers, ?) "
                "WHERE id = ?",
                {viewers, viewers, sessionId});
    // The audience draws from its own generator, so a change in how many it needs does not shift
    // the chat, purchases and offers.
    const audience::Uniform people = [&live] { return uniformOf(live.audienceGen); };
    audience::step(m_b, sessionId, s.value(u"market"_s).toString(),
                   s.value(u"started_at"_s).toLongLong(), now, viewers, dt, people);

    const QList<Row> products = m_b.db.select(
        "SELECT p.listing_id, p.pinned, l.title, l.price_minor, l.currency FROM "
        "live_session_products p JOIN listings l ON l.id = p.listing_id WHERE p.session_id = ? "
        "ORDER BY p.position",
        {sessionId});
    const QList<Row> buyers = m_b.db.select("SELECT id, display_name FROM buyers ORDER BY id");
    if (buyers.isEmpty())
        return;
    const Row* pinned = nullptr;
    // If several products are pinned, the last by position wins. The pointer refers into products,
    // so that list must stay unchanged.
    for (const Row& p : products)
        if (p.value(u"pinned"_s).toLongLong() != 0)
            pinned = &p;

    // People come in and like the live.
    const double rate = m_b.settings.simChatPerMinute / 60.0 * dt;
    // At 12 chat lines a minute and a 2 second tick, rate is 0.4 and this adds 0.24 on average,
    // about one event every four ticks. The remainder carries over, so slow rates still produce
    // events.
    live.eventDebt += rate * 0.6 * (0.5 + uniform(live));
    while (live.eventDebt >= 1.0) {
        live.eventDebt -= 1.0;
        const Row& buyer = buyers[upTo(live, int(buyers.size()))];
        chat::recordActivity(m_b, sessionId, buyer.value(u"id"_s).toString(),
                             uniform(live) < 0.55 ? u"joined"_s : u"liked"_s);
    }

    // Chat: questions, greetings and talk about the products, through the same filters as
    // any buyer's message.
    const auto post = [&](const Row& buyer, const QString& body) {
        // An id above 0 is taken as a posted message.
        return chat::postBuyerMessage(m_b, sessionId, buyer.value(u"id"_s).toString(), body).id > 0;
    };
    live.chatDebt += rate * (0.5 + uniform(live));
    while (live.chatDebt >= 1.0) {
        live.chatDebt -= 1.0;
        const Row& buyer = buyers[upTo(live, int(buyers.size()))];
        // With products, 35 percent talk about one, 10 percent ask a question and the rest is
        // general talk. Without products the questions take the whole 45 percent.
        const double kind = uniform(live);
        if (!products.isEmpty() && kind < 0.35) {
            const Row& p = pinned && uniform(live) < 0.7
                               ? *pinned
                               : products[upTo(live, int(products.size()))];
            const QStringList& lines = demo::productChatLines();
            post(buyer, lines[upTo(live, int(lines.size()))].arg(p.value(u"title"_s).toString()));
        } else if (kind < 0.45) {
            const QStringList& lines = demo::questionLines();
            const QString body = lines[upTo(live, int(lines.size()))];
            // The seller is told only of questions that were really posted.
            if (post(buyer, body))
                notify(ownerId, u"chat_question"_s, u"chat.question"_s,
                       QJsonObject{{u"buyer"_s, buyer.value(u"display_name"_s).toString()},
                                   {u"text"_s, body}});
        } else {
            const QStringList& lines = demo::chatLines();
            post(buyer, lines[upTo(live, int(lines.size()))]);
        }
    }

    // Now and then someone answers what the seller wrote.
    const QList<Row> hostLines =
        m_b.db.select("SELECT id FROM live_messages WHERE session_id = ? AND is_seller = 1 AND "
                      "id > ? ORDER BY id",
                      {sessionId, live.lastHostLine});
    for (const Row& line : hostLines) {
        // Moved on before the draw, so each seller line gets one chance of an answer even if
        // nobody takes it.
        live.lastHostLine = line.value(u"id"_s).toLongLong();
        if (uniform(live) < 0.6) {
            const QStringList& lines = demo::reactionLines();
            post(buyers[upTo(live, int(buyers.size()))], lines[upTo(live, int(lines.size()))]);
        }
    }

    if (products.isEmpty())
        return;

    // Interest in the product on screen.
    if (pinned) {
        // With 50 viewers this adds 0 to 6 views in a tick.
        const int views = upTo(live, qMax(2, int(viewers / 10) + 2));
        const int carts = uniform(live) < 0.08 ? 1 : 0;
        if (carts > 0)
            audience::cart(m_b, sessionId, people);
        m_b.db.exec("UPDATE live_session_products SET views = views + ?, carts = carts + ? WHERE "
                    "session_id = ? AND listing_id = ?",
                    {views, carts, sessionId, pinned->value(u"listing_id"_s)});
    }

    // Purchases, some of them told in the chat.
    live.purchaseDebt += rate * 0.08 * (0.5 + uniform(live));
    // Purchases follow the chat rate: 12 lines a minute gives about 0.96 purchases a minute.
    while (live.purchaseDebt >= 1.0) {
        live.purchaseDebt -= 1.0;
        const Row& p =
            pinned && uniform(live) < 0.6 ? *pinned : products[upTo(live, int(products.size()))];
        const Row& buyer = buyers[upTo(live, int(buyers.size()))];
        const QString title = p.value(u"title"_s).toString();
        chat::recordActivity(m_b, sessionId, buyer.value(u"id"_s).toString(), u"purchased"_s,
                             title);
        // Marks someone in the audience as a buyer. That row is not tied to the buyer account
        // chosen above, which the order uses.
        audience::buy(m_b, sessionId, people);
        m_b.db.exec("UPDATE live_session_products SET purchases = purchases + 1 WHERE "
                    "session_id = ? AND listing_id = ?",
                    {sessionId, p.value(u"listing_id"_s)});
        orders::livePurchase(
            m_b, [&] { return uniform(live); }, sessionId, storeId, buyer.value(u"id"_s).toString(),
            p.value(u"listing_id"_s).toString());
        if (uniform(live) < 0.5) {
            const QStringList& lines = demo::purchaseLines();
            post(buyer, lines[upTo(live, int(lines.size()))].arg(title));
        }
    }

    // Offers.
    live.offerDebt += m_b.settings.simOffersPerMinute / 60.0 * dt * (0.5 + uniform(live));
    // The debt is taken off before any continue below, so a skipped offer uses up its turn and the
    // loop still ends.
    while (live.offerDebt >= 1.0) {
        live.offerDebt -= 1.0;
        const Row& p =
            pinned && uniform(live) < 0.6 ? *pinned : products[upTo(live, int(products.size()))];
        const qint64 listed = p.value(u"price_minor"_s).toLongLong();
        if (listed <= 0)
            continue;
        const Row& buyer = buyers[upTo(live, int(buyers.size()))];
        if (!chat::mayMakeOffers(m_b, storeId, buyer.value(u"id"_s).toString()))
            continue;
        // Offers run from 60 to 95 percent of the listed price.
        const QString offerId = offers::simulatedOffer(
            m_b, sessionId, buyer.value(u"id"_s).toString(), p.value(u"listing_id"_s).toString(),
            listed, 60 + upTo(live, 36), [&] { return uniform(live); });
        if (offerId.isEmpty())
            continue;
        // Read back because simulatedOffer may have rounded the amount. 13500 is then shown as
        // 135,00 after the currency.
        const qint64 offer =
            m_b.db.scalar("SELECT offer_minor FROM live_offers WHERE id = ?", {offerId})
                .toLongLong();
        const QString amount = p.value(u"currency"_s).toString() + u' ' +
                               QLocale(QLocale::Spanish).toString(double(offer) / 100.0, 'f', 2);
        notify(ownerId, u"offer_received"_s, u"offer.new"_s,
               QJsonObject{{u"buyer"_s, buyer.value(u"display_name"_s).toString()},
                           {u"product"_s, p.value(u"title"_s).toString()},
                           {u"amount"_s, amount},
                           {u"offer_id"_s, offerId}});
    }
    // Runs on each tick that gets this far, with or without new offers, since answers to older
    // ones fall due over time.
    offers::simulateBuyerAnswers(m_b, sessionId);
}

} // namespace devserver
