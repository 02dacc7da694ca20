#pragma once

#include "app/backend.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <random>

namespace devserver {

// Simulated buyers: while a session is live, viewers come and go, buyers join, like, buy, chat
// in Spanish (through the chat's filters, answering the seller now and then) and make offers on
// the live's products, and the seller gets notifications. The chat rate drives the events. Each
// live has its own generator seeded from the simulation seed, so a run with the same seed repeats
// itself.
class Simulator : public QObject {
    Q_OBJECT
public:
    explicit Simulator(Backend& b, QObject* parent = nullptr);

    void setRunning(bool on);
    bool running() const { return m_timer.isActive(); }
    // One step for every live session; returns the number of sessions stepped.
    int step();

private:
    struct Live {
        std::mt19937_64 gen;
        std::mt19937_64 audienceGen; // the audience's own, so the rest repeats as before
        double chatDebt = 0;
        double eventDebt = 0;
        double purchaseDebt = 0;
        double offerDebt = 0;
        qint64 lastHostLine = 0; // the seller's last chat line already reacted to
        qint64 steps = 0;
    };
    void stepSession(const Row& session, Live& live);
    static double uniformOf(std::mt19937_64& gen) {
        return double(gen() >> 11) * (1.0 / 9007199254740992.0);
    }
    double uniform(Live& live) { return uniformOf(live.gen); }
    int upTo(Live& live, int n) { return n <= 0 ? 0 : int(live.gen() % quint64(n)); }
    void notify(const QString& userId, const QString& type, const QString& key,
                const QJsonObject& params);

    Backend& m_b;
    QTimer m_timer;
    QHash<QString, Live> m_lives;
};

} // namespace devserver
