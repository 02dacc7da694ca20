// The order workflow's rules inside the local backend, without HTTP: the marketplace's own
// steps in the demo and what the list withholds.
#include "app/backend.h"
#include "data/order_rows.h"
#include "db/schema.h"
#include "sim/order_purchases.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace devserver;
using namespace Qt::StringLiterals;

// One instance serves all tests: m_dir and m_gen last for the whole run, while init() gives each
// test its own Backend and database.
class TestDevserverOrderRules : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<Backend> m_b;
    // The fixed seed makes the run repeatable. Seeding and the database names in init() draw from
    // this one sequence, so an extra draw shifts what follows.
    std::mt19937_64 m_gen{5};
    // The top 53 bits divided by 2^53 give a double from 0 up to, but never reaching, 1.
    orders::Uniform m_uniform = [this] { return double(m_gen() >> 11) / 9007199254740992.0; };

    QString order(const QString& status, const QString& payment = u"unpaid"_s,
                  qint64 minutesAgo = 0, bool shared = false) {
        orders::SeedChoice c;
        c.status = status;
        c.payment = payment;
        c.shared = shared;
        c.deliveryMode = u"home_delivery"_s;
        return orders::seedOrder(*m_b, m_uniform, u"s1"_s, c,
                                 m_b->clock.nowMs() - minutesAgo * 60000);
    }
    QString status(const QString& id) {
        return m_b->db.scalar("SELECT status FROM orders WHERE id = ?", {id}).toString();
    }
    // Looks the order up through the list the seller gets, not the table, so withheld fields are
    // really absent. An unknown id gives an empty object, on which every !contains() check would
    // pass.
    QJsonObject row(const QString& id) {
        for (const QJsonValue& r : orders::rows(*m_b, u"s1"_s, 0))
            if (r.toObject().value("id"_L1).toString() == id)
                return r.toObject();
        return {};
    }

private Q_SLOTS:
    void init() {
        m_b = std::make_unique<Backend>();
        QString error;
        // The next random number names the file, so a test does not open the database of the one
        // before it.
        QVERIFY2(m_b->db.open(m_dir.filePath(u"d%1.sqlite"_s.arg(m_gen())), &error),
                 qPrintable(error));
        // The tables must exist before the inserts below, which go from user to store to listing
        // because each names the row before it.
        migrate(m_b->db);
        m_b->db.exec("INSERT INTO users (id, email, password_hash, created_at) VALUES "
                     "('u', 'a@b', 'x', 0)");
        m_b->db.exec("INSERT INTO stores (id, owner_id, market, slug, status, created_at) "
                     "VALUES ('s1', 'u', 'BO', 's1', 'approved', 0)");
        m_b->db.exec("INSERT INTO buyers (id, display_name, city) VALUES ('b1', 'Ana', 'Sucre')");
        m_b->db.exec("INSERT INTO listings (id, store_id, slug, title, status, price_minor, "
                     "currency, created_at, updated_at) VALUES ('l1', 's1', 'p', 'Poncho', "
                     "'active', 15000, 'BOB', 0, 0)");
    }

    void marketplaceMovesOnItsOwn() {
        const QString claimed = order(u"pending_payment"_s, u"claimed"_s);
        const QString unpaid = order(u"pending_payment"_s);
        const QString shipped = order(u"shipped"_s);
        // Seeded orders took their steps in the past; bring the last ones to now.
        m_b->db.exec("UPDATE order_history SET at = ? WHERE order_id = ?",
                     {m_b->clock.nowMs(), shipped});
        m_b->db.exec("UPDATE orders SET updated_at = ? WHERE id = ?",
                     {m_b->clock.nowMs(), claimed});
        // Nothing is due at the moment the orders were stamped.
        QCOMPARE(orders::advanceMarketplace(*m_b), 0);
        // One millisecond past two minutes: the claimed payment is confirmed, and the count of 1
        // shows the unpaid order stayed put.
        m_b->clock.advance(2 * 60000 + 1);
        QCOMPARE(orders::advanceMarketplace(*m_b), 1);
        QCOMPARE(status(claimed), u"paid"_s);
        QCOMPARE(status(unpaid), u"pending_payment"_s);
        m_b->clock.advance(30 * 60000);
        orders::advanceMarketplace(*m_b);
        QCOMPARE(status(shipped), u"in_transit"_s);
        // Three hours and a millisecond after the move to in_transit, the parcel counts as
        // delivered.
        m_b->clock.advance(180 * 60000 + 1);
        orders::advanceMarketplace(*m_b);
        QCOMPARE(status(shipped), u"delivered"_s);
        // Every step is in the history.
        QStringList steps;
        for (const QJsonValue& h : row(shipped).value("history"_L1).toArray())
            steps.append(h.toObject().value("to"_L1).toString());
        // Only the last three steps are compared, since the seeded order also carries the steps
        // that led to shipped.
        QCOMPARE(steps.mid(steps.size() - 3),
                 (QStringList{u"shipped"_s, u"in_transit"_s, u"delivered"_s}));
    }

    void listWithholds() {
        const QString fresh = order(u"paid"_s);
        // 91 days in minutes, 131040, so the order is withheld for its age. The cancelled one
        // below is new and is withheld for its status.
        const QString old = order(u"delivered"_s, u"paid"_s, 91 * 24 * 60);
        const QString closed = order(u"cancelled"_s);
        const QString shared = order(u"paid"_s, u"paid"_s, 0, true);
        QVERIFY(row(fresh).value("buyer"_L1).toObject().contains("phone"_L1));
        QVERIFY(row(fresh).contains("shipping_minor"_L1));
        for (const QString& id : {old, closed}) {
            const QJsonObject buyer = row(id).value("buyer"_L1).toObject();
            QVERIFY(!buyer.contains("phone"_L1) && !buyer.contains("address"_L1) &&
                    !buyer.contains("reference"_L1));
            // The city stays, which also proves the row was found.
            QVERIFY(buyer.contains("city"_L1));
        }
        const QJsonObject s = row(shared);
        QVERIFY(!s.contains("shipping_minor"_L1));
        // With shipping left out, the total has to shrink to the subtotal, or the difference would
        // reveal it.
        QCOMPARE(s.value("total_minor"_L1), s.value("subtotal_minor"_L1));
        // An empty row would pass both checks above, but not this one.
        QVERIFY(s.value("shared"_L1).toBool());
    }
};

QTEST_GUILESS_MAIN(TestDevserverOrderRules)
#include "tst_devserver_order_rules.moc"
