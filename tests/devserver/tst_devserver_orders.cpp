/*
 * Each test creates orders through the admin endpoint with make(), acts on them as the seller
 * through call() or advance(), and reads the result back with find(), which fetches the list
 * again. One server process serves the whole run and orders are not removed between tests. Checks
 * therefore follow an order by its id or compare counts before and after, instead of expecting a
 * fixed total. Refused calls are checked by status code or by their exact Spanish text, and often
 * by reading the order again to see that it did not move.
 */
#include "live_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

// The order workflow over HTTP against a real server: the list's layout, the seller's moves
// and their refusals, payment reports, cancellations, the marketplace's hooks, purchases in a
// simulated live and two sellers apart.
class TestDevserverOrders : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    QString m_token;

    HttpReply call(const QString& name, const QJsonObject& params) {
        return m_server.rpc(m_token, name, params);
    }
    // 180 days is the longest period the call accepts, so find() searches as far back as the list
    // can go.
    QJsonArray list(int days = 180) {
        return call(u"studio_orders"_s, {{u"p_days"_s, days}}).array();
    }
    // Fetches the list on every call, so the result is a snapshot: after a move, call it again. An
    // unknown id gives an empty object, whose fields read as empty strings.
    QJsonObject find(const QString& id) {
        for (const QJsonValue& o : list())
            if (o.toObject().value("id"_L1).toString() == id)
                return o.toObject();
        return {};
    }
    // An order of the demo store in the given stage.
    QString make(const QString& status, const QJsonObject& extra = {}) {
        QJsonObject body{{u"email"_s, m_server.demoEmail()}, {u"status"_s, status}};
        // insert() replaces an existing key, so extra can also override the email or the status.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        const HttpReply r = m_server.admin("POST", u"/admin/orders"_s, body);
        // A refused creation shows up here as an empty id, not as a failed check.
        return r.object().value("id"_L1).toString();
    }
    // Returns the whole reply, because callers test refusals as well as successful moves.
    HttpReply advance(const QString& id, const QString& to) {
        return call(u"seller_advance_order"_s, {{u"p_order_id"_s, id}, {u"p_to"_s, to}});
    }
    static QString message(const HttpReply& r) { return r.object().value("message"_L1).toString(); }

private Q_SLOTS:
    void initTestCase() {
        // Qt Test runs this once before the other tests and skips them if it fails.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
        QVERIFY(!m_token.isEmpty());
    }

    void init() {
        // A fresh token now and then: tests move the clock.
        m_token = m_server.demoDataToken();
    }

    // Slots run in the order they are declared, so this one sees the demo data before other tests
    // add orders.
    void demoOrdersInEveryStage() {
        const QJsonArray orders = list();
        QVERIFY(orders.size() >= 20);
        QSet<QString> statuses;
        // Starts at the largest value so that the first order passes the newest-first check.
        qint64 lastPlaced = std::numeric_limits<qint64>::max();
        bool fromLive = false;
        for (const QJsonValue& v : orders) {
            const QJsonObject o = v.toObject();
            const QString status = o.value("status"_L1).toString();
            statuses.insert(status);
            const QJsonObject buyer = o.value("buyer"_L1).toObject();
            QVERIFY(!buyer.value("name"_L1).toString().isEmpty());
            QVERIFY(o.value("items"_L1).isArray());
            QVERIFY(o.value("history"_L1).toArray().size() >= 1);
            for (const QJsonValue& i : o.value("items"_L1).toArray())
                QVERIFY(i.toObject().value("attributes"_L1).isObject());
            const qint64 placed =
                QDateTime::fromString(o.value("placed_at"_L1).toString(), Qt::ISODateWithMs)
                    .toMSecsSinceEpoch();
            QVERIFY(placed <= lastPlaced); // newest first
            lastPlaced = placed;
            // 90 days are 7776000000 ms, too many for 32 bits, hence the LL. The limit comes from
            // this process's clock, so it must agree with the clock behind placed_at.
            const bool old = placed < QDateTime::currentMSecsSinceEpoch() - 90LL * 86400000;
            const bool closed = status == "cancelled"_L1;
            // Either reason alone hides the contact details; an open order from the last 90 days
            // must show a phone.
            if (closed || old) {
                QVERIFY2(!buyer.contains("phone"_L1) && !buyer.contains("address"_L1),
                         qPrintable(status));
            } else {
                QVERIFY(buyer.value("phone"_L1).isString());
            }
            // A shared order hides its shipping cost, so its total may only cover the subtotal.
            if (o.value("shared"_L1).toBool()) {
                QVERIFY(!o.contains("shipping_minor"_L1));
                QCOMPARE(o.value("total_minor"_L1), o.value("subtotal_minor"_L1));
            }
            // An order from outside a live has no string here, so one purchase made in a live is
            // enough to set the flag.
            fromLive = fromLive || o.value("live_session_id"_L1).isString();
        }
        // Passing s as the message makes a failure name the stage that is absent.
        for (const char* s : {"pending_payment", "paid", "preparing", "shipped", "in_transit",
                              "ready_for_pickup", "delivered", "completed", "cancelled"})
            QVERIFY2(statuses.contains(QString::fromLatin1(s)), s);
        QVERIFY(fromLive);
        // The period filters, within 1 to 180 days.
        QVERIFY(list(1).size() < orders.size());
        // The first values outside the range on either side: they are refused, not clamped.
        for (const int days : {0, 181})
            QCOMPARE(call(u"studio_orders"_s, {{u"p_days"_s, days}}).status, 400);
    }

    void paidToPreparingToShippedWithTracking() {
        const QString id = make(u"paid"_s, {{u"seed"_s, 3}});
        QVERIFY(!id.isEmpty());
        // The delivery mode decides which final step is allowed, so it is read from the order
        // instead of assumed.
        const bool pickup = find(id).value("delivery_mode"_L1).toString() == "pickup_point"_L1;
        // A paid order cannot skip preparing.
        QCOMPARE(advance(id, u"shipped"_s).status, 409);
        QCOMPARE(advance(id, u"preparing"_s).status, 200);
        QCOMPARE(find(id).value("status"_L1).toString(), u"preparing"_s);
        // Only the link is at fault here: the call below also sends a number and passes with an
        // https address.
        const HttpReply insecure = call(
            u"studio_set_tracking"_s,
            {{u"p_order_id"_s, id}, {u"p_number"_s, u"123"_s}, {u"p_url"_s, u"http://t.bo/1"_s}});
        QCOMPARE(insecure.status, 400);
        QCOMPARE(message(insecure), u"El enlace de seguimiento empieza con https://"_s);
        // The number goes out with a space on each side and is read back below as 123456789, so
        // the server trims it.
        QCOMPARE(call(u"studio_set_tracking"_s, {{u"p_order_id"_s, id},
                                                 {u"p_number"_s, u" 123456789 "_s},
                                                 {u"p_url"_s, u"https://t.bo/123456789"_s}})
                     .status,
                 200);
        const QString target = pickup ? u"ready_for_pickup"_s : u"shipped"_s;
        const QString wrong = pickup ? u"shipped"_s : u"ready_for_pickup"_s;
        // The step meant for the other delivery mode is a conflict, even though the order is in
        // the right stage to leave.
        QCOMPARE(advance(id, wrong).status, 409);
        QCOMPARE(advance(id, target).status, 200);
        const QJsonObject o = find(id);
        QCOMPARE(o.value("status"_L1).toString(), target);
        // Tracking was saved while the order was in preparing and has to survive the move.
        QCOMPARE(o.value("tracking_number"_L1).toString(), u"123456789"_s);
        QCOMPARE(o.value("tracking_url"_L1).toString(), u"https://t.bo/123456789"_s);
        QStringList steps;
        for (const QJsonValue& h : o.value("history"_L1).toArray()) {
            steps.append(h.toObject().value("to"_L1).toString());
            QVERIFY(h.toObject().value("at"_L1).isString());
        }
        // Compares the tail only, because the seeded order may have earlier steps in its history.
        QCOMPARE(steps.mid(steps.size() - 3), (QStringList{u"paid"_s, u"preparing"_s, target}));
        // Beyond the seller's steps.
        QCOMPARE(advance(id, u"preparing"_s).status, 409);
    }

    // Each row gives a starting stage, whether the order is shared, the step asked for and the
    // exact refusal shown to the seller. Changing a text on the server means changing it here.
    void refusals_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");
        // The same step from paid to preparing succeeds on an order that is not shared, so sharing
        // is the sole reason for this refusal.
        QTest::newRow("shared paid") << u"paid"_s << true << u"preparing"_s
                                     << u"Este pedido tiene productos de otra tienda: lo mueve "
                                        u"Zolvo."_s;
        QTest::newRow("pending payment")
            << u"pending_payment"_s << false << u"preparing"_s
            << u"Este pedido todavía no está pagado: pasa a Pagados cuando Zolvo confirma el "
               u"pago."_s;
        QTest::newRow("delivered") << u"delivered"_s << false << u"shipped"_s
                                   << u"Este pedido ya no avanza desde el estudio."_s;
        // delivered is a real stage but not one the seller can ask for; the text lists the three
        // that are.
        QTest::newRow("no such step") << u"paid"_s << false << u"delivered"_s
                                      << u"Ese paso no existe: preparing, shipped o "
                                         u"ready_for_pickup."_s;
    }

    void refusals() {
        QFETCH(QString, status);
        QFETCH(bool, shared);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        const QString id = make(status, {{u"shared"_s, shared}});
        const HttpReply r = advance(id, to);
        // The exact code is left open; the message is what tells the cases apart.
        QVERIFY(r.status >= 400);
        QCOMPARE(message(r), reason);
        // A refusal must leave the order where it was.
        QCOMPARE(find(id).value("status"_L1).toString(), status);
    }

    void reportedPaymentThenConfirmed() {
        const QString id = make(u"pending_payment"_s);
        QCOMPARE(call(u"studio_report_payment"_s,
                      {{u"p_order_id"_s, id}, {u"p_note"_s, u"transferencia 14/09"_s}})
                     .status,
                 200);
        QJsonObject o = find(id);
        // The seller's report changes only the payment, to claimed. The order stays in
        // pending_payment until the marketplace confirms.
        QCOMPARE(o.value("payment"_L1).toString(), u"claimed"_s);
        QCOMPARE(o.value("status"_L1).toString(), u"pending_payment"_s);
        // The payment is already claimed, so a second report is a conflict. The empty value is
        // sent as a JSON null.
        QCOMPARE(
            call(u"studio_report_payment"_s, {{u"p_order_id"_s, id}, {u"p_note"_s, {}}}).status,
            409);
        QCOMPARE(m_server.admin("POST", u"/admin/orders/confirm-payment"_s, {{u"order_id"_s, id}})
                     .status,
                 200);
        // The earlier snapshot still says pending_payment, so the order is read again after the
        // confirmation, which moves status and payment together.
        o = find(id);
        QCOMPARE(o.value("status"_L1).toString(), u"paid"_s);
        QCOMPARE(o.value("payment"_L1).toString(), u"paid"_s);
        // The marketplace's later steps.
        QCOMPARE(advance(id, u"preparing"_s).status, 200);
        const bool pickup = o.value("delivery_mode"_L1).toString() == "pickup_point"_L1;
        QCOMPARE(advance(id, pickup ? u"ready_for_pickup"_s : u"shipped"_s).status, 200);
        // The seller's own call refuses delivered as a step, so this goes through the admin
        // endpoint.
        QCOMPARE(m_server
                     .admin("POST", u"/admin/orders/move"_s,
                            {{u"order_id"_s, id}, {u"to"_s, u"delivered"_s}})
                     .status,
                 200);
        QCOMPARE(find(id).value("status"_L1).toString(), u"delivered"_s);
        // Confirming a payment on an order that has moved on is refused.
        QCOMPARE(m_server.admin("POST", u"/admin/orders/confirm-payment"_s, {{u"order_id"_s, id}})
                     .status,
                 409);
    }

    void cancellation() {
        // The order survives the first, refused attempt and is cancelled by the second, so a short
        // reason must not change its stage.
        const QString id = make(u"pending_payment"_s);
        // Three letters between two spaces are too short for a reason.
        const HttpReply shortReason =
            call(u"studio_cancel_order"_s, {{u"p_order_id"_s, id}, {u"p_reason"_s, u" sin "_s}});
        QCOMPARE(shortReason.status, 400);
        QCOMPARE(message(shortReason), u"Contá un poco más por qué lo cancelás."_s);
        QCOMPARE(call(u"studio_cancel_order"_s,
                      {{u"p_order_id"_s, id}, {u"p_reason"_s, u"sin stock de esa talla"_s}})
                     .status,
                 200);
        const QJsonObject o = find(id);
        QCOMPARE(o.value("status"_L1).toString(), u"cancelled"_s);
        // Cancelling closes the payment too, and the buyer's phone leaves the list at once,
        // whatever the order's age.
        QCOMPARE(o.value("payment"_L1).toString(), u"cancelled"_s);
        QVERIFY(!o.value("buyer"_L1).toObject().contains("phone"_L1));
        // Exactly while canCancel holds: not paid, not shared.
        const QString paid = make(u"paid"_s);
        // This one is still in pending_payment, so only its being shared stands in the way; the
        // paid one fails on its stage. Each gets its own message.
        const QString shared = make(u"pending_payment"_s, {{u"shared"_s, true}});
        QCOMPARE(message(call(u"studio_cancel_order"_s,
                              {{u"p_order_id"_s, paid}, {u"p_reason"_s, u"ya no lo tengo"_s}})),
                 u"Sólo se cancelan pedidos que todavía no se pagaron."_s);
        QCOMPARE(message(call(u"studio_cancel_order"_s,
                              {{u"p_order_id"_s, shared}, {u"p_reason"_s, u"ya no lo tengo"_s}})),
                 u"Tiene productos de otra tienda: lo cancela Zolvo."_s);
    }

    // Checks the separation twice: the two lists have no id in common, and calls naming the other
    // seller's order fail without telling that it exists.
    void twoSellersApart() {
        const QString other = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        QVERIFY(!other.isEmpty());
        // Created before the lists are read, so ours holds at least this order.
        const QString mine = make(u"paid"_s);
        QSet<QString> theirs;
        for (const QJsonValue& o :
             m_server.rpc(other, u"studio_orders"_s, {{u"p_days"_s, 180}}).array())
            theirs.insert(o.toObject().value("id"_L1).toString());
        QSet<QString> ours;
        for (const QJsonValue& o : list())
            ours.insert(o.toObject().value("id"_L1).toString());
        QVERIFY(!ours.isEmpty());
        QVERIFY(!theirs.intersects(ours));
        // Another seller's order answers like one that does not exist, for every call.
        const QList<QPair<QString, QJsonObject>> calls{
            {u"seller_advance_order"_s, {{u"p_to"_s, u"preparing"_s}}},
            {u"studio_set_tracking"_s, {{u"p_number"_s, u"1"_s}, {u"p_url"_s, {}}}},
            {u"studio_report_payment"_s, {{u"p_note"_s, {}}}},
            {u"studio_cancel_order"_s, {{u"p_reason"_s, u"no lo quiero"_s}}}};
        for (const auto& [name, params] : calls) {
            // A copy, because the table is const and the id is replaced between the two calls.
            QJsonObject p = params;
            p.insert(u"p_order_id"_s, mine);
            const HttpReply foreign = m_server.rpc(other, name, p);
            p.insert(u"p_order_id"_s, u"no-such-order"_s);
            const HttpReply missing = m_server.rpc(other, name, p);
            QCOMPARE(foreign.status, 404);
            // Equal bodies mean the reply cannot be used to find out which ids exist. A paid order
            // could not be cancelled by its owner either, yet the answer is 404 and not that
            // refusal, so ownership is decided before the stage.
            QCOMPARE(foreign.body, missing.body);
        }
        // The move to preparing would have been valid for the owner, so an unchanged status shows
        // that the call had no effect.
        QCOMPARE(find(mine).value("status"_L1).toString(), u"paid"_s);
    }

    void purchasesInALive() {
        const QString live = goLive(m_server, m_token);
        QVERIFY(!live.isEmpty());
        QJsonArray fromLive;
        // Purchases are not certain in any one step, so the simulation runs in up to 40 rounds and
        // stops at the first order that carries this live's id.
        for (int round = 0; round < 40 && fromLive.isEmpty(); ++round) {
            m_server.simulate(30);
            for (const QJsonValue& o : list(1))
                if (o.toObject().value("live_session_id"_L1).toString() == live)
                    fromLive.append(o);
        }
        // Fails when 40 rounds brought no purchase, and protects first() below from an empty
        // array.
        QVERIFY(!fromLive.isEmpty());
        const QJsonObject o = fromLive.first().toObject();
        // A purchase in a live starts unpaid like the others and goes through the same stages.
        QCOMPARE(o.value("status"_L1).toString(), u"pending_payment"_s);
        QVERIFY(!o.value("items"_L1).toArray().isEmpty());
        QVERIFY(o.value("buyer"_L1).toObject().value("recipient"_L1).isString());
        QVERIFY(o.value("buyer"_L1).toObject().value("city"_L1).isString());
        // The live's activity tells of the purchase.
        const QJsonObject chat =
            call(u"studio_live_chat"_s, {{u"p_session_id"_s, live}, {u"p_limit"_s, 80}}).object();
        // Searches the whole reply as text, so the test does not depend on where in the chat the
        // purchase is told.
        QVERIFY(QJsonDocument(chat).toJson().contains("purchased"));
    }

    void seedHook() {
        // The total depends on the tests that ran before, so only the difference counts.
        const qsizetype before = list(30).size();
        const HttpReply r =
            m_server.admin("POST", u"/admin/orders/seed"_s,
                           {{u"email"_s, m_server.demoEmail()}, {u"count"_s, 40}, {u"days"_s, 10}});
        QCOMPARE(r.status, 201);
        QCOMPARE(r.object().value("created"_L1).toInt(), 40);
        // The seeded orders spread over 10 days, well inside the 30 listed, so all 40 must appear.
        QCOMPARE(list(30).size(), before + 40);
    }
};

QTEST_GUILESS_MAIN(TestDevserverOrders)
#include "tst_devserver_orders.moc"
