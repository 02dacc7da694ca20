/*
 * Drives the offer endpoints of one running server as seller and simulated buyer, and checks the
 * status code, message and board state after each step. Seller calls go through call() with the
 * demo token, buyer actions through the admin endpoints, and most results are read back from the
 * board by offerOf() and statusOf(). All tests share one server, one listing and one live, so
 * offers, restrictions and clock jumps pile up from test to test. Qt Test runs the slots in the
 * order they are declared, and the test that ends the live has to stay last. Before each test or
 * data row, init() fetches a new token and switches the automatic rules off.
 */
#include "live_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

// Buyer price offers as the backend enforces them, over HTTP against a real server.
class TestDevserverOffers : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    // Data token of the demo seller. Tests that move the server clock far ahead fetch it again
    // before their next seller call, so that it is issued at the new time.
    QString m_token;
    // The live started in initTestCase(). It is the default target of inject() and offerOf(), and
    // stays on the air until the last test.
    QString m_live;
    QString m_listing;
    // List price in minor units. Offers, counters and limits are derived from it instead of being
    // written as fixed amounts.
    qint64 m_listed = 0;
    int m_nextBuyer = 0;

    HttpReply call(const QString& name, const QJsonObject& params = {}) {
        return m_server.rpc(m_token, name, params);
    }
    // Another simulated buyer each time, so that attempts never carry over between tests.
    QString freshBuyer() {
        // The modulo returns to the first name after 24 calls: call 25 reads names[24 % 24], index
        // 0. A test that needs an untouched buyer, such as one checking attempt_no, depends on how
        // many names the earlier tests have used.
        static const QStringList names = {
            u"Camila Rojas"_s,    u"Mateo Quispe"_s,   u"Valentina Mamani"_s,
            u"Santiago Flores"_s, u"Lucía Vargas"_s,   u"Diego Choque"_s,
            u"Sofía Gutiérrez"_s, u"Joaquín Pérez"_s,  u"Isabella Condori"_s,
            u"Nicolás Torrez"_s,  u"Martina Villca"_s, u"Benjamín Rocha"_s,
            u"Emilia Salazar"_s,  u"Tomás Aguilar"_s,  u"Renata Limachi"_s,
            u"Gabriel Soliz"_s,   u"Antonella Cruz"_s, u"Sebastián Ortiz"_s,
            u"Julieta Paredes"_s, u"Lucas Mendoza"_s,  u"Paula Cáceres"_s,
            u"Daniel Ticona"_s,   u"Mariana Ríos"_s,   u"Alejandro Huanca"_s};
        return names[m_nextBuyer++ % names.size()];
    }
    // Makes an offer as a buyer through the admin endpoint and returns the raw reply, so callers
    // can check refusals as well as the 201 of a created offer. An empty live means m_live.
    HttpReply inject(const QString& buyer, qint64 offerMinor, const QString& live = {}) {
        return m_server.admin("POST", u"/admin/offers"_s,
                              {{u"session_id"_s, live.isEmpty() ? m_live : live},
                               {u"buyer_name"_s, buyer},
                               {u"listing_id"_s, m_listing},
                               {u"offer_minor"_s, offerMinor}});
    }
    // A new pending offer of a fresh buyer at 70 % of the list price; its id.
    QString pendingOffer() {
        // With a list price of 100000 the offer is 70000. Any status other than 201 gives an empty
        // id, which then fails at the caller's next check on the board.
        const HttpReply r = inject(freshBuyer(), m_listed * 70 / 100);
        return r.status == 201 ? r.object().value("offer_id"_L1).toString() : QString();
    }
    // Fetches the whole board each time and searches it for the id, so the result is the server's
    // current state. An unknown id or a refused call gives an empty object, whose status reads as
    // an empty string and matches none of the expected ones.
    QJsonObject offerOf(const QString& id, const QString& live = {}) {
        const QJsonObject board =
            call(u"studio_live_offers"_s, session(live.isEmpty() ? m_live : live)).object();
        for (const QJsonValue& o : board.value("offers"_L1).toArray())
            if (o.toObject().value("id"_L1).toString() == id)
                return o.toObject();
        return {};
    }
    QString statusOf(const QString& id) { return offerOf(id).value("status"_L1).toString(); }
    HttpReply answer(const QString& id, bool accept) {
        return call(u"answer_live_offer"_s, {{u"p_offer_id"_s, id}, {u"p_accept"_s, accept}});
    }
    // Proposes a price between the offer and the list price. The amount is sent as given, so tests
    // can pass values on or past the limits.
    HttpReply counter(const QString& id, qint64 amount) {
        return call(u"counter_live_offer"_s,
                    {{u"p_offer_id"_s, id}, {u"p_counter_minor"_s, amount}});
    }
    // Plays the buyer's side of an existing offer. The actions used here are accept, decline,
    // withdraw and pay.
    HttpReply buyer(const QString& id, const QString& action) {
        return m_server.admin("POST", u"/admin/offers/buyer"_s,
                              {{u"offer_id"_s, id}, {u"action"_s, action}});
    }
    void setRules(const QJsonObject& rules) {
        // Rules that the caller leaves out are sent as explicit nulls and then overwritten by the
        // given ones. With only p_reject_from given, the other two limits go out as null, and
        // rulesReadBack() expects them back as null.
        QJsonObject params{{u"p_enabled"_s, true},
                           {u"p_accept_up_to"_s, QJsonValue()},
                           {u"p_reject_from"_s, QJsonValue()},
                           {u"p_counter_at"_s, QJsonValue()}};
        for (auto it = rules.begin(); it != rules.end(); ++it)
            params.insert(it.key(), it.value());
        const HttpReply r = call(u"studio_set_offer_rules"_s, params);
        // A failed check returns from this helper only. The calling test is marked as failed but
        // goes on to its next line.
        QVERIFY2(r.status == 200, r.body.constData());
    }
    void rulesOff() {
        QCOMPARE(call(u"studio_set_offer_rules"_s, {{u"p_enabled"_s, false}}).status, 200);
    }

private Q_SLOTS:
    // Prepares the state that all tests build on: server, token, listing, accepted live rules, and
    // a live that has been started. A failed check here makes Qt Test skip all the test functions.
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
        // A product of 1000.00, so that whole percentages of it are exact.
        m_listed = 100000;
        m_listing = m_server.createListing(m_server.demoEmail(), u"Poncho de prueba"_s, m_listed);
        QVERIFY(!m_listing.isEmpty());
        // The version to accept is read from the first entry of live_rules, so the test does not
        // break when the rules text gets a new version.
        const QString version =
            call(u"live_rules"_s).array().first().toObject().value("version"_L1).toString();
        call(u"accept_live_rules"_s, {{u"p_version"_s, version}});
        m_live = schedule(m_server, m_token, {m_listing});
        QVERIFY(!m_live.isEmpty());
        QCOMPARE(call(u"start_live_session"_s, session(m_live)).status, 200);
    }

    // Qt Test calls this before each data row too, so rules set by one row are off again before
    // the next. A token fetched here also covers clock jumps made by the previous test.
    void init() {
        m_token = m_server.demoDataToken();
        QVERIFY(!m_token.isEmpty());
        rulesOff();
    }

    void newOfferIsListedWithItsFields() {
        const QString id = pendingOffer();
        QVERIFY(!id.isEmpty());
        const QJsonObject o = offerOf(id);
        QCOMPARE(o.value("status"_L1).toString(), u"pending"_s);
        QCOMPARE(o.value("automated"_L1).toBool(), false);
        QCOMPARE(o.value("listed_minor"_L1).toInteger(), m_listed);
        QCOMPARE(o.value("offer_minor"_L1).toInteger(), m_listed * 70 / 100);
        // 70000 of 100000 leaves a discount of 30 percent.
        QCOMPARE(o.value("discount_percent"_L1).toInteger(), 30);
        QCOMPARE(o.value("attempt_no"_L1).toInteger(), 1);
        // isNull() is true only for a JSON null. A missing key gives an undefined value and fails,
        // so the field has to be present even before there is a counter.
        QVERIFY(o.value("counter_minor"_L1).isNull());
        QVERIFY(!o.value("buyer"_L1).toObject().value("name"_L1).toString().isEmpty());
        QVERIFY(o.value("created_at"_L1).toString().endsWith(u'Z'));
        const QJsonObject board = call(u"studio_live_offers"_s, session(m_live)).object();
        // At least one, not exactly one: the board belongs to the shared live and may hold pending
        // offers of other tests.
        QVERIFY(board.value("counts"_L1).toObject().value("pending"_L1).toInteger() >= 1);
        QCOMPARE(board.value("rules_active"_L1).toBool(), false);
    }

    void acceptIsFinalAndASecondAnswerIsRefused() {
        const QString id = pendingOffer();
        QCOMPARE(answer(id, true).status, 200);
        QCOMPARE(statusOf(id), u"accepted"_s);
        // Repeating the same answer is refused as well, so accepting is not idempotent: a client
        // that retries after a lost reply gets 409.
        const HttpReply again = answer(id, true);
        QCOMPARE(again.status, 409);
        QCOMPARE(again.object().value("message"_L1).toString(),
                 u"Esta oferta ya fue respondida."_s);
        // Neither the opposite answer nor a counter can reopen it. The counter amount, 99999, is a
        // valid one, so the 409 comes from the offer's state and not from the amount.
        QCOMPARE(answer(id, false).status, 409);
        QCOMPARE(counter(id, m_listed - 1).status, 409);
        QCOMPARE(statusOf(id), u"accepted"_s);
    }

    void rejectIsFinal() {
        const QString id = pendingOffer();
        QCOMPARE(answer(id, false).status, 200);
        QCOMPARE(statusOf(id), u"rejected"_s);
        QCOMPARE(answer(id, true).status, 409);
    }

    void counterAmountMustLieBetweenOfferAndList_data() {
        // The values streamed into a row must have exactly the column's type, hence qint64(0): a
        // plain 0 is an int and Qt Test would stop on it.
        QTest::addColumn<qint64>("delta"); // from the offer (positive) or the list price
        QTest::addColumn<bool>("fromOffer");
        QTest::addColumn<int>("status");
        QTest::newRow("equal to the offer") << qint64(0) << true << 400;
        QTest::newRow("one above the offer") << qint64(1) << true << 200;
        QTest::newRow("equal to the list price") << qint64(0) << false << 400;
        QTest::newRow("one below the list price") << qint64(-1) << false << 200;
    }
    void counterAmountMustLieBetweenOfferAndList() {
        QFETCH(qint64, delta);
        QFETCH(bool, fromOffer);
        QFETCH(int, status);
        const QString id = pendingOffer();
        // The four rows give 70000 (refused), 70001 (taken), 100000 (refused) and 99999 (taken),
        // so both ends of the range are excluded.
        const qint64 amount = (fromOffer ? m_listed * 70 / 100 : m_listed) + delta;
        QCOMPARE(counter(id, amount).status, status);
        // A refused amount must leave the offer pending, so that the seller can still answer it.
        QCOMPARE(statusOf(id), status == 200 ? u"countered"_s : u"pending"_s);
        if (status == 200) {
            const QJsonObject o = offerOf(id);
            QCOMPARE(o.value("counter_minor"_L1).toInteger(), amount);
            QVERIFY(o.value("expires_at"_L1).toString().endsWith(u'Z'));
        }
    }

    void counterAcceptedByTheBuyer() {
        const QString id = pendingOffer();
        QCOMPARE(counter(id, m_listed - 100).status, 200);
        QCOMPARE(buyer(id, u"accept"_s).status, 200);
        QCOMPARE(statusOf(id), u"accepted"_s);
        // The agreed price stays readable after acceptance: 100000 - 100 = 99900.
        QCOMPARE(offerOf(id).value("counter_minor"_L1).toInteger(), m_listed - 100);
        // Paid: an order at the agreed price, once.
        const HttpReply paid = buyer(id, u"pay"_s);
        QCOMPARE(paid.status, 200);
        QVERIFY(!paid.object().value("order_id"_L1).toString().isEmpty());
        QCOMPARE(statusOf(id), u"converted"_s);
        // The second payment is refused because the offer is already converted, which keeps it to
        // one order per offer.
        QCOMPARE(buyer(id, u"pay"_s).status, 409);
    }

    // A declined counter ends as cancelled, the same status as a withdrawn offer. Rejected is the
    // status after the seller's own refusal.
    void counterDeclinedIsCancelled() {
        const QString id = pendingOffer();
        QCOMPARE(counter(id, m_listed - 100).status, 200);
        QCOMPARE(buyer(id, u"decline"_s).status, 200);
        QCOMPARE(statusOf(id), u"cancelled"_s);
    }

    void counterExpiresAfterTenMinutes() {
        const QString id = pendingOffer();
        QCOMPARE(counter(id, m_listed - 100).status, 200);
        // 598 seconds, two short of ten minutes, so the few real seconds the test needs do not
        // reach the limit. The next step of 3 brings the total to 601, just past it.
        QVERIFY(m_server.advanceClock(9 * 60 + 58));
        m_token = m_server.demoDataToken();
        QCOMPARE(statusOf(id), u"countered"_s);
        QVERIFY(m_server.advanceClock(3));
        QCOMPARE(statusOf(id), u"expired"_s);
        // Expiry also binds the buyer: a counter that has run out can no longer be accepted.
        QCOMPARE(buyer(id, u"accept"_s).status, 409);
    }

    void unansweredOfferExpires() {
        const QString id = pendingOffer();
        // 601 seconds, one past the ten minutes that an unanswered offer stays open. The clock
        // belongs to the whole server, so other open offers age by the same amount.
        QVERIFY(m_server.advanceClock(10 * 60 + 1));
        m_token = m_server.demoDataToken();
        QCOMPARE(statusOf(id), u"expired"_s);
        const HttpReply late = answer(id, true);
        QCOMPARE(late.status, 409);
        // The message differs from the one for an offer already answered, although both come with
        // status 409.
        QCOMPARE(late.object().value("message"_L1).toString(),
                 u"Esta oferta venció: nadie la respondió a tiempo."_s);
    }

    void acceptedUnpaidLapsesAfterThirtyMinutes() {
        const QString id = pendingOffer();
        QCOMPARE(answer(id, true).status, 200);
        // 1801 seconds, one past the thirty minutes a buyer has to pay after acceptance. The offer
        // then becomes cancelled, not expired, and paying is refused.
        QVERIFY(m_server.advanceClock(30 * 60 + 1));
        m_token = m_server.demoDataToken();
        QCOMPARE(statusOf(id), u"cancelled"_s);
        QCOMPARE(buyer(id, u"pay"_s).status, 409);
    }

    void buyerWithdrawsAPendingOffer() {
        const QString id = pendingOffer();
        QCOMPARE(buyer(id, u"withdraw"_s).status, 200);
        QCOMPARE(statusOf(id), u"cancelled"_s);
        QCOMPARE(answer(id, true).status, 409);
    }

    void fourthAttemptIsRefused() {
        const QString who = freshBuyer();
        // Offers of 60000, 61000 and 62000 are all taken although none has been answered. The
        // fourth, at 70000, would be valid by its amount and is refused for the count alone.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(inject(who, m_listed * (60 + i) / 100).status, 201);
        const HttpReply fourth = inject(who, m_listed * 70 / 100);
        QCOMPARE(fourth.status, 409);
        QCOMPARE(fourth.object().value("message"_L1).toString(),
                 u"Ya hiciste las tres ofertas que permite un vivo."_s);
    }

    void blockedBuyerCannotOffer() {
        const QString who = freshBuyer();
        // A restriction is placed through a chat message, so the buyer has to write one first. The
        // reply gives both the message id needed to block and the buyer_id needed to lift the
        // block.
        const QJsonObject msg = m_server
                                    .admin("POST", u"/admin/chat/messages"_s,
                                           {{u"session_id"_s, m_live},
                                            {u"buyer_name"_s, who},
                                            {u"body"_s, u"Hola, ¿tienen envíos?"_s}})
                                    .object();
        const QString messageId = msg.value("id"_L1).toString();
        QVERIFY(!messageId.isEmpty());
        QCOMPARE(call(u"studio_restrict_author"_s, {{u"p_message_id"_s, messageId},
                                                    {u"p_kind"_s, u"blocked"_s},
                                                    {u"p_minutes"_s, 10}})
                     .status,
                 200);
        // 403 tells a blocked buyer apart from an offer refused for its state or its count, which
        // gives 409.
        QCOMPARE(inject(who, m_listed * 70 / 100).status, 403);
        call(u"studio_lift_restriction"_s, {{u"p_user"_s, msg.value("buyer_id"_L1)}});
        // The same offer passes once the restriction is lifted. This also shows that the 403 came
        // from the block and not from the amount.
        QCOMPARE(inject(who, m_listed * 70 / 100).status, 201);
    }

    void offerMustBeBelowTheListPrice_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<int>("status");
        QTest::newRow("zero") << qint64(0) << 400;
        QTest::newRow("negative") << qint64(-100) << 400;
        QTest::newRow("list price") << qint64(-1) << 400; // -1: the list price itself
        QTest::newRow("one below") << qint64(-2) << 201;  // -2: one minor unit below it
    }
    void offerMustBeBelowTheListPrice() {
        QFETCH(qint64, amount);
        QFETCH(int, status);
        // Turns the two markers into real amounts: -1 becomes 100000 and -2 becomes 99999. Other
        // values are sent unchanged, so a new negative row must not use -1 or -2.
        const qint64 sent = amount == -1 ? m_listed : amount == -2 ? m_listed - 1 : amount;
        QCOMPARE(inject(freshBuyer(), sent).status, status);
    }

    // The rules compare the exact discount: 10 % accepts 10.00 % but not 10.01 %.
    void rulesAnswerOnArrival_data() {
        QTest::addColumn<QJsonObject>("rules");
        // Parts per ten thousand allow steps of 0.01 percent: 8999 gives 100000 * 8999 / 10000 =
        // 89990, a discount of 10.01 percent.
        QTest::addColumn<qint64>("offerPerTenThousand"); // of the list price
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("counterPerHundred"); // 0: none
        const QJsonObject accept10{{u"p_accept_up_to"_s, 10}};
        QTest::newRow("accept 10, asks 5") << accept10 << qint64(9500) << u"accepted"_s << 0ll;
        QTest::newRow("accept 10, asks exactly 10")
            << accept10 << qint64(9000) << u"accepted"_s << 0ll;
        QTest::newRow("accept 10, asks 10.01") << accept10 << qint64(8999) << u"pending"_s << 0ll;
        const QJsonObject reject40{{u"p_reject_from"_s, 40}};
        // The reject limit is inclusive like the accept limit: 60000 is exactly 40 percent off and
        // is rejected, while 60010 is 39.99 percent off and waits for the seller.
        QTest::newRow("reject 40, asks 40") << reject40 << qint64(6000) << u"rejected"_s << 0ll;
        QTest::newRow("reject 40, asks 39.99") << reject40 << qint64(6001) << u"pending"_s << 0ll;
        const QJsonObject all{
            {u"p_accept_up_to"_s, 5}, {u"p_reject_from"_s, 40}, {u"p_counter_at"_s, 10}};
        // 70000 is 30 percent off, between the 5 and 40 percent limits, so the server counters at
        // 10 percent off, which is 90000.
        QTest::newRow("between: counter at 10") << all << qint64(7000) << u"countered"_s << 90ll;
        // 92000 is 8 percent off, also between the limits, but the counter of 90000 would be lower
        // than what the buyer already offers. No counter is made and the offer stays pending.
        QTest::newRow("counter not above the offer") << all << qint64(9200) << u"pending"_s << 0ll;
    }
    void rulesAnswerOnArrival() {
        QFETCH(QJsonObject, rules);
        QFETCH(qint64, offerPerTenThousand);
        QFETCH(QString, status);
        QFETCH(qint64, counterPerHundred);
        setRules(rules);
        const qint64 offer = m_listed * offerPerTenThousand / 10000;
        const HttpReply r = inject(freshBuyer(), offer);
        // The offer is created with 201 even when a rule rejects it at once; the outcome shows
        // only on the board.
        QCOMPARE(r.status, 201);
        const QString id = r.object().value("offer_id"_L1).toString();
        const QJsonObject o = offerOf(id);
        QCOMPARE(o.value("status"_L1).toString(), status);
        // The automated flag marks offers that a rule has answered. One that no rule matched stays
        // false and can be answered by hand.
        QCOMPARE(o.value("automated"_L1).toBool(), status != "pending"_L1);
        if (counterPerHundred)
            QCOMPARE(o.value("counter_minor"_L1).toInteger(), m_listed * counterPerHundred / 100);
        // rules_active tells whether rules are on, not whether one was applied, so it is true for
        // the pending rows too.
        QCOMPARE(call(u"studio_live_offers"_s, session(m_live))
                     .object()
                     .value("rules_active"_L1)
                     .toBool(),
                 true);
    }

    // Three refusals: rules enabled with no limit given, a percentage above 90, and an accept
    // limit equal to the reject limit. In the last case a discount of exactly 10 percent would
    // match both rules.
    void inconsistentRulesAreRefused_data() {
        QTest::addColumn<QJsonObject>("rules");
        QTest::addColumn<QString>("message");
        QTest::newRow("none on") << QJsonObject{}
                                 << u"Elegí al menos una regla, o apagá las reglas."_s;
        QTest::newRow("accept 91") << QJsonObject{{u"p_accept_up_to"_s, 91}}
                                   << u"Aceptar sola: un porcentaje entre 0 y 90."_s;
        QTest::newRow("accept = reject")
            << QJsonObject{{u"p_accept_up_to"_s, 10}, {u"p_reject_from"_s, 10}}
            << u"El descuento para aceptar sola tiene que ser menor que el de rechazar sola."_s;
    }
    void inconsistentRulesAreRefused() {
        QFETCH(QJsonObject, rules);
        QFETCH(QString, message);
        // Builds the parameters directly instead of using setRules(), which expects status 200 and
        // would fail on these refusals.
        QJsonObject params{{u"p_enabled"_s, true}};
        for (auto it = rules.begin(); it != rules.end(); ++it)
            params.insert(it.key(), it.value());
        const HttpReply r = call(u"studio_set_offer_rules"_s, params);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object().value("message"_L1).toString(), message);
    }

    // Limits that were not set come back as null and not as 0, since 0 is itself a percentage the
    // accept rule allows.
    void rulesReadBack() {
        setRules({{u"p_reject_from"_s, 30}});
        const QJsonObject r = call(u"studio_offer_rules"_s).object();
        QCOMPARE(r.value("enabled"_L1).toBool(), true);
        QVERIFY(r.value("accept_up_to"_L1).isNull());
        QCOMPARE(r.value("reject_from"_L1).toInteger(), 30);
        QVERIFY(r.value("counter_at"_L1).isNull());
    }

    void sellerNoteIsCheckedAndKept() {
        const QString id = pendingOffer();
        // A note with a phone number in it is refused with 400. The second note, without one, is
        // stored for the same offer.
        const HttpReply phone =
            call(u"studio_set_offer_seller_note"_s,
                 {{u"p_offer_id"_s, id}, {u"p_note"_s, u"Escribime al 7123 4567"_s}});
        QCOMPARE(phone.status, 400);
        QCOMPARE(call(u"studio_set_offer_seller_note"_s,
                      {{u"p_offer_id"_s, id}, {u"p_note"_s, u"¡Trato hecho!"_s}})
                     .status,
                 200);
        QCOMPARE(answer(id, true).status, 200);
        // Read after the answer, so accepting must not clear the note.
        QCOMPARE(offerOf(id).value("seller_note"_L1).toString(), u"¡Trato hecho!"_s);
    }

    // Uses the token of a second seller against an offer of the first. The offer must still be
    // pending at the end, so none of the refused calls may have changed it.
    void anotherSellerSeesNothing() {
        const QString id = pendingOffer();
        const QString other = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        QVERIFY(!other.isEmpty());
        const HttpReply board = m_server.rpc(other, u"studio_live_offers"_s, session(m_live));
        QVERIFY(board.status == 404 || board.status == 403);
        const HttpReply missing = m_server.rpc(
            other, u"answer_live_offer"_s,
            {{u"p_offer_id"_s, u"00000000-0000-0000-0000-000000000000"_s}, {u"p_accept"_s, true}});
        const HttpReply theirs = m_server.rpc(other, u"answer_live_offer"_s,
                                              {{u"p_offer_id"_s, id}, {u"p_accept"_s, true}});
        QCOMPARE(theirs.status, 404);
        QCOMPARE(theirs.status, missing.status);
        // The body is compared as well as the status: the reply about another seller's offer must
        // not differ from the one in missing, or it would reveal that the offer exists.
        QCOMPARE(theirs.body, missing.body);
        QCOMPARE(m_server
                     .rpc(other, u"counter_live_offer"_s,
                          {{u"p_offer_id"_s, id}, {u"p_counter_minor"_s, m_listed - 1}})
                     .status,
                 404);
        QCOMPARE(m_server.rpc(other, u"studio_buyer_card"_s, {{u"p_offer_id"_s, id}}).status, 404);
        QCOMPARE(statusOf(id), u"pending"_s);
    }

    void buyerCardCountsWhatHappenedWithTheStore() {
        const QString who = freshBuyer();
        const QString first =
            inject(who, m_listed * 70 / 100).object().value("offer_id"_L1).toString();
        // The first offer is accepted before the second is made, so the card opened through the
        // second one has an accepted offer to count.
        QCOMPARE(answer(first, true).status, 200);
        const QString second =
            inject(who, m_listed * 80 / 100).object().value("offer_id"_L1).toString();
        const QJsonObject card = call(u"studio_buyer_card"_s, {{u"p_offer_id"_s, second}}).object();
        QCOMPARE(card.value("name"_L1).toString(), who);
        // Lower bounds, because a name from freshBuyer() can come round again and bring earlier
        // offers with it.
        QVERIFY(card.value("offers_with_you"_L1).toInteger() >= 2);
        QVERIFY(card.value("accepted_with_you"_L1).toInteger() >= 1);
        QVERIFY(card.value("lives_watched"_L1).toInteger() >= 1);
        QVERIFY(card.value("first_seen"_L1).toString().endsWith(u'Z'));
        QCOMPARE(offerOf(second).value("buyer"_L1).toObject().value("is_new"_L1).toBool(), false);
    }

    // Makes no offer of its own. The total above zero comes from what the server already holds, so
    // this test depends on earlier data.
    void insightsAnswerOneElement() {
        const HttpReply r = call(u"seller_offer_insights"_s, {{u"p_days"_s, 30}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().size(), 1);
        const QJsonObject i = r.array().first().toObject();
        for (const char* key : {"offers_received", "offers_accepted", "offers_countered",
                                "offers_rejected", "offers_expired", "rejected_above_own_floor"})
            QVERIFY2(i.value(QLatin1StringView(key)).isDouble(), key);
        QVERIFY(i.value("offers_received"_L1).toInteger() > 0);
        QVERIFY(i.value("median_discount_asked"_L1).isDouble());
        QCOMPARE(i.value("has_any_floor"_L1).toBool(), true);
        QCOMPARE(call(u"seller_offer_insights"_s, {{u"p_days"_s, 0}}).status, 400);
    }

    // This is a timed price set by the seller on the product, not a buyer's offer. Nothing here
    // takes it back afterwards.
    void priceOfferShowsOnTheProduct() {
        const HttpReply r = call(
            u"studio_create_price_offer"_s,
            {{u"p_listing_id"_s, m_listing}, {u"p_price_minor"_s, 4500}, {u"p_minutes"_s, 30}});
        QCOMPARE(r.status, 200);
        QJsonObject offer;
        for (const QJsonValue& p : call(u"studio_products"_s).array())
            if (p.toObject().value("id"_L1).toString() == m_listing)
                offer = p.toObject().value("offer"_L1).toObject();
        // If the product is not in the list, offer stays empty, its price reads as 0 and this
        // check fails.
        QCOMPARE(offer.value("price_minor"_L1).toInteger(), 4500);
        QVERIFY(offer.value("ends_at"_L1).toString().endsWith(u'Z'));
        QCOMPARE(
            call(u"studio_create_price_offer"_s,
                 {{u"p_listing_id"_s, m_listing}, {u"p_price_minor"_s, 0}, {u"p_minutes"_s, 30}})
                .status,
            400);
    }

    void simulatedBuyersMakeAndAnswerOffers() {
        // Sets the rate of simulated offers high enough for a short simulation to produce some. It
        // is set back to 0 at the end, so that simulated buyers do not add offers during later
        // tests.
        QCOMPARE(m_server.admin("POST", u"/admin/offers/rate"_s, {{u"per_minute"_s, 600}}).status,
                 200);
        const qint64 before = call(u"studio_live_offers"_s, session(m_live))
                                  .object()
                                  .value("offers"_L1)
                                  .toArray()
                                  .size();
        QVERIFY(m_server.simulate(3) >= 1);
        const qint64 after = call(u"studio_live_offers"_s, session(m_live))
                                 .object()
                                 .value("offers"_L1)
                                 .toArray()
                                 .size();
        // Only growth is checked, since the number of simulated offers is not fixed.
        QVERIFY(after > before);
        QCOMPARE(m_server.admin("POST", u"/admin/offers/rate"_s, {{u"per_minute"_s, 0}}).status,
                 200);
    }

    // Last: the live ends. Accepting and rejecting still work; countering does not.
    void afterTheLiveEndsNoCounter() {
        // Three offers made while the live is still on the air: one to counter, one to accept and
        // one to reject, because each answer is final.
        const QString a = pendingOffer();
        const QString b = pendingOffer();
        const QString c = pendingOffer();
        QCOMPARE(call(u"end_live_session"_s, session(m_live)).status, 200);
        const HttpReply late = counter(a, m_listed - 100);
        QCOMPARE(late.status, 409);
        QCOMPARE(late.object().value("message"_L1).toString(),
                 u"Tu vivo no está al aire: podés aceptar o rechazar, pero no contraofertar."_s);
        QCOMPARE(answer(b, true).status, 200);
        QCOMPARE(answer(c, false).status, 200);
        // The refused counter left the first offer pending.
        QCOMPARE(statusOf(a), u"pending"_s);
        // New offers are refused as well once the live has ended, although 50000 is a valid
        // amount.
        QCOMPARE(inject(freshBuyer(), m_listed / 2).status, 409);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDevserverOffers)
#include "tst_devserver_offers.moc"
