// The order rules: statuses, stages, chips, moves and reasons, numbers, sums, search,
// durations, countries and the record reader.
#include "pages/orders/order_common.h"

#include "core/json_read.h"
#include "hosted/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <random>

using namespace zo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Checks the order rules mostly as tables: Qt Test calls a _data function to fill the rows, then
// the function of the same name once per row, which fetches the columns by name and compares them
// with the rule's result. The reading tests feed the same JSON to ordersFromJson, which takes
// parsed values, and to ordersFromBody, which takes raw bytes, and require equal orders. The fixed
// time kNow stands in for missing or unreadable times, so no result depends on the clock. The
// metatype declarations let stages and tones be used as table columns.
Q_DECLARE_METATYPE(zo::OrderStage)
Q_DECLARE_METATYPE(zo::OrderTone)

namespace {

// Builds the smallest order the rules need; a test passes only what its case varies. By default
// the order is unpaid, not shared and delivered to the home.
StudioOrder order(const QString& status, const QString& payment = QStringLiteral("unpaid"),
                  bool shared = false, const QString& mode = QStringLiteral("home_delivery")) {
    StudioOrder o;
    o.id = QStringLiteral("o1");
    o.number = QStringLiteral("1042");
    o.status = status;
    o.payment = payment;
    o.shared = shared;
    o.deliveryMode = mode;
    return o;
}

// Serves both as the base of relative times and as the fallback time given to the readers. It has
// no zone, so Qt takes it as local time.
const QDateTime kNow(QDate(2027, 1, 2), QTime(12, 0));

} // namespace

class TestOrderCommon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statuses_data();
    void statuses();
    void moves_data();
    void moves();
    void payments_data();
    void payments();
    void numbers_data();
    void numbers();
    void sums_data();
    void sums();
    void matches_data();
    void matches();
    void durations_data();
    void durations();
    void countries_data();
    void countries();
    void preparationTime();
    void readsRecords();
    void liveWindows();
    void bodyReaderReadsNumbersAsQt_data();
    void bodyReaderReadsNumbersAsQt();
    void timestamps_data();
    void timestamps();
    void randomReplies();
};

void TestOrderCommon::statuses_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<OrderStage>("stage");
    QTest::addColumn<QString>("line");
    QTest::addColumn<OrderTone>("lineTone");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<OrderTone>("chipTone");
    // Takes plain literals and converts them as UTF-8, because several labels carry accents.
    const auto row = [](const char* name, const char* status, const char* payment, OrderStage stage,
                        const char* line, OrderTone lineTone, const char* chip,
                        OrderTone chipTone) {
        QTest::newRow(name) << QString::fromUtf8(status) << QString::fromUtf8(payment) << stage
                            << QString::fromUtf8(line) << lineTone << QString::fromUtf8(chip)
                            << chipTone;
    };
    using S = OrderStage;
    using T = OrderTone;
    row("pending", "pending_payment", "unpaid", S::newOrder, "Por pagar", T::amber, "Nuevo",
        T::amber);
    // A claimed payment changes only the status line; the stage and the chip stay those of a new
    // order.
    row("pending claimed", "pending_payment", "claimed", S::newOrder, "Pago informado", T::violet,
        "Nuevo", T::amber);
    row("paid", "paid", "paid", S::paid, "Pagado", T::green, "Pagado", T::green);
    row("preparing", "preparing", "paid", S::preparing, "En preparación", T::violet, "Preparando",
        T::violet);
    row("shipped", "shipped", "paid", S::shipped, "En camino", T::blue, "Enviado", T::blue);
    // Two statuses may share a stage: shipped and in_transit give the same line and chip.
    row("in transit", "in_transit", "paid", S::shipped, "En camino", T::blue, "Enviado", T::blue);
    // Same stage as a shipped order, but the chip names the pickup, so the chip text can't be
    // derived from the stage alone.
    row("pickup", "ready_for_pickup", "paid", S::shipped, "Listo para retirar", T::blue,
        "Listo para retirar", T::blue);
    row("delivered", "delivered", "paid", S::delivered, "Entregado", T::green, "Entregado",
        T::green);
    row("completed", "completed", "paid", S::delivered, "Entregado", T::green, "Entregado",
        T::green);
    row("cancelled", "cancelled", "cancelled", S::closed, "Cancelado", T::red, "Cancelado", T::red);
    row("refunded", "refunded", "refunded", S::closed, "Reembolsado", T::red, "Reembolsado",
        T::red);
    row("disputed", "disputed", "paid", S::closed, "En disputa", T::red, "En disputa", T::red);
    // An unknown status falls into the closed stage and is shown as its raw text in grey, so a new
    // server status stays visible instead of failing.
    row("unknown", "on_hold", "paid", S::closed, "on_hold", T::grey, "on_hold", T::grey);
    row("empty", "", "unpaid", S::closed, "", T::grey, "", T::grey);
}

void TestOrderCommon::statuses() {
    QFETCH(QString, status);
    QFETCH(QString, payment);
    QFETCH(OrderStage, stage);
    QFETCH(QString, line);
    QFETCH(OrderTone, lineTone);
    QFETCH(QString, chip);
    QFETCH(OrderTone, chipTone);
    const StudioOrder o = order(status, payment);
    QCOMPARE(orderStage(o), stage);
    QCOMPARE(statusLine(o), (OrderLabel{line, lineTone}));
    QCOMPARE(stageChip(o), (OrderLabel{chip, chipTone}));
}

void TestOrderCommon::moves_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("mode");
    // The optional stage is carried as an int, so that -1 can mean that the seller has no next
    // step.
    QTest::addColumn<int>("next"); // -1: none
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("action"); // "" none
    QTest::addColumn<bool>("cancel");
    // The reasons expected from whyNot. The last one is also the answer where a move is possible,
    // as in the paid row.
    const QString zolvo = QStringLiteral("Lo mueve Zolvo (tiene productos de otra tienda)");
    const QString pays = QStringLiteral("Pasa a Pagados cuando Zolvo confirma el pago");
    const QString delivers = QStringLiteral("Pasa a Entregados cuando se confirma la entrega");
    const QString none = QStringLiteral("No hay otro paso para este pedido");
    const QString home = QStringLiteral("home_delivery");
    const QString pickup = QStringLiteral("pickup_point");
    const int preparing = int(OrderStage::preparing);
    const int shipped = int(OrderStage::shipped);
    QTest::newRow("pending") << u"pending_payment"_s << false << home << -1 << pays
                             << u"Revisar pedido"_s << true;
    // Sharing the order only takes away the cancelling here; the reason stays the payment one,
    // which wins over the shared one while payment is pending.
    QTest::newRow("pending shared")
        << u"pending_payment"_s << true << home << -1 << pays << u"Revisar pedido"_s << false;
    QTest::newRow("paid") << u"paid"_s << false << home << preparing << none
                          << u"Confirmar y preparar"_s << false;
    // The action label stays although there is no next stage, so a label alone doesn't mean that
    // the order may be moved.
    QTest::newRow("paid shared") << u"paid"_s << true << home << -1 << zolvo
                                 << u"Confirmar y preparar"_s << false;
    QTest::newRow("preparing home")
        << u"preparing"_s << false << home << shipped << none << u"Marcar como enviado"_s << false;
    // The delivery mode changes only the label: both modes move from preparing to shipped.
    QTest::newRow("preparing pickup")
        << u"preparing"_s << false << pickup << shipped << none << u"Listo para retirar"_s << false;
    QTest::newRow("preparing shared")
        << u"preparing"_s << true << pickup << -1 << zolvo << u"Listo para retirar"_s << false;
    QTest::newRow("shipped") << u"shipped"_s << false << home << -1 << delivers
                             << u"Ver seguimiento"_s << false;
    QTest::newRow("in transit shared")
        << u"in_transit"_s << true << home << -1 << delivers << u"Ver seguimiento"_s << false;
    // Waits for the delivery like a shipped order, but offers no action, while shipped and
    // in_transit offer the tracking.
    QTest::newRow("pickup ready") << u"ready_for_pickup"_s << false << pickup << -1 << delivers
                                  << u""_s << false;
    QTest::newRow("delivered") << u"delivered"_s << false << home << -1 << none << u""_s << false;
    QTest::newRow("cancelled") << u"cancelled"_s << false << home << -1 << none << u""_s << false;
}

void TestOrderCommon::moves() {
    QFETCH(QString, status);
    QFETCH(bool, shared);
    QFETCH(QString, mode);
    QFETCH(int, next);
    QFETCH(QString, why);
    QFETCH(QString, action);
    QFETCH(bool, cancel);
    // Payment is "unpaid" in every row, even for the paid status, so the expected moves have to
    // follow from the status, the sharing and the delivery mode.
    const StudioOrder o = order(status, QStringLiteral("unpaid"), shared, mode);
    const auto n = nextStage(o);
    QCOMPARE(n ? int(*n) : -1, next);
    QCOMPARE(whyNot(o), why);
    // An absent label is turned into an empty one, which is how the table writes "none".
    QCOMPARE(actionLabel(o).value_or(QString()), action);
    QCOMPARE(canCancel(o), cancel);
}

void TestOrderCommon::payments_data() {
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("label");
    QTest::addColumn<OrderTone>("tone");
    QTest::newRow("unpaid") << u"unpaid"_s << u"Por pagar"_s << OrderTone::amber;
    QTest::newRow("claimed") << u"claimed"_s << u"Pago informado"_s << OrderTone::violet;
    QTest::newRow("paid") << u"paid"_s << u"Pagado"_s << OrderTone::green;
    QTest::newRow("cancelled") << u"cancelled"_s << u"Cancelado"_s << OrderTone::red;
    QTest::newRow("refunded") << u"refunded"_s << u"Reembolsado"_s << OrderTone::red;
    // An unknown payment is shown as its raw text in grey, as an unknown status is.
    QTest::newRow("other") << u"partial"_s << u"partial"_s << OrderTone::grey;
}

void TestOrderCommon::payments() {
    QFETCH(QString, payment);
    QFETCH(QString, label);
    QFETCH(OrderTone, tone);
    QCOMPARE(paymentChip(payment), (OrderLabel{label, tone}));
    // These labels don't depend on the row and are simply checked again with each one; an unknown
    // mode comes back unchanged.
    QCOMPARE(deliveryLabel(QStringLiteral("home_delivery")), QStringLiteral("Envío a domicilio"));
    QCOMPARE(deliveryLabel(QStringLiteral("pickup_point")), QStringLiteral("Retiro en punto"));
    QCOMPARE(deliveryLabel(QStringLiteral("drone")), QStringLiteral("drone"));
}

void TestOrderCommon::numbers_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("card");
    // Only a number made of digits gets the # in its full form; codes with letters are shown as
    // they are.
    QTest::newRow("digits") << u"1042"_s << u"#1042"_s << u"#1042"_s;
    // A long code is cut on the card to # and its last six characters: the 14 characters of
    // ZO-2024-000123 become #000123.
    QTest::newRow("long code") << u"ZO-2024-000123"_s << u"ZO-2024-000123"_s << u"#000123"_s;
    QTest::newRow("short code") << u"AB-12"_s << u"AB-12"_s << u"AB-12"_s;
    // This row and the next fix the limit: nine characters are still shown whole, ten are
    // shortened to the last six, EFGHIJ.
    QTest::newRow("nine") << u"ABCDEFGHI"_s << u"ABCDEFGHI"_s << u"ABCDEFGHI"_s;
    QTest::newRow("ten") << u"ABCDEFGHIJ"_s << u"ABCDEFGHIJ"_s << u"#EFGHIJ"_s;
    QTest::newRow("empty") << u""_s << u""_s << u""_s;
}

void TestOrderCommon::numbers() {
    QFETCH(QString, number);
    QFETCH(QString, full);
    QFETCH(QString, card);
    StudioOrder o = order(QStringLiteral("paid"));
    o.number = number;
    QCOMPARE(orderNumber(o), full);
    QCOMPARE(cardNumber(o), card);
}

void TestOrderCommon::sums_data() {
    QTest::addColumn<QList<Money>>("amounts");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<Money>("sum");
    QTest::addColumn<QString>("shown");
    const QString bob = QStringLiteral("BOB");
    const QString clp = QStringLiteral("CLP");
    // With no amounts the sum is zero in the fallback currency, and that currency also decides the
    // decimals shown.
    QTest::newRow("none") << QList<Money>{} << bob << Money(0, bob) << u"Bs. 0,00"_s;
    QTest::newRow("none no decimals") << QList<Money>{} << clp << Money(0, clp) << u"$ 0"_s;
    // The fallback is CLP here to show that it is ignored once there is an amount: 15050 + 4950 =
    // 20000 minor units, shown as Bs. 200,00.
    QTest::newRow("bolivianos") << QList<Money>{Money(15050, bob), Money(4950, bob)} << clp
                                << Money(20000, bob) << u"Bs. 200,00"_s;
    // CLP has no decimals, so 17500 minor units are 17.500 pesos and not 175.
    QTest::newRow("pesos") << QList<Money>{Money(15000, clp), Money(2500, clp)} << bob
                           << Money(17500, clp) << u"$ 17.500"_s;
    // The first amount names the currency; the minor units add exactly.
    QTest::newRow("exact beyond doubles")
        << QList<Money>{Money(BigInt(9007199254740993LL), bob), Money(1, bob)} << bob
        << Money(BigInt(9007199254740994LL), bob) << u"Bs. 90.071.992.547.409,94"_s;
}

// The last row starts from 2^53 + 1, which a double can't hold; a sum that went through floating
// point would lose a unit there, and the shown text would end in the wrong cents.
void TestOrderCommon::sums() {
    QFETCH(QList<Money>, amounts);
    QFETCH(QString, fallback);
    QFETCH(Money, sum);
    QFETCH(QString, shown);
    const Money got = sumMoney(amounts, fallback);
    QCOMPARE(got, sum);
    QCOMPARE(money(got), shown);
}

void TestOrderCommon::matches_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("match");
    QTest::newRow("empty") << u""_s << true;
    // Spaces are trimmed before the search, so a blank query matches like an empty one.
    QTest::newRow("blank") << u"   "_s << true;
    // Part of the number is enough: 104 is found in 1042.
    QTest::newRow("number") << u"104"_s << true;
    // The spaces around the query are dropped and case is ignored for accented letters too, so Í
    // finds the í of Lucía.
    QTest::newRow("buyer name, case") << u"  LUCÍA "_s << true;
    QTest::newRow("user name") << u"lu_r"_s << true;
    QTest::newRow("recipient") << u"marta"_s << true;
    QTest::newRow("phone") << u"+591 7"_s << true;
    QTest::newRow("item title") << u"poncho"_s << true;
    QTest::newRow("variant") << u"rojo"_s << true;
    // The order's address does start with "Calle", so this row proves that addresses are left out
    // of the search. The next row does the same for the note, which contains "regalo".
    QTest::newRow("not the address") << u"calle"_s << false;
    QTest::newRow("not the note") << u"regalo"_s << false;
    QTest::newRow("nothing") << u"zapato"_s << false;
}

// Each searchable field holds a word of its own that the table asks for, so a field dropped from
// the search fails its own row.
void TestOrderCommon::matches() {
    QFETCH(QString, query);
    QFETCH(bool, match);
    StudioOrder o = order(QStringLiteral("paid"));
    o.buyer.name = QStringLiteral("Lucía Rojas");
    o.buyer.username = QStringLiteral("lu_rojas");
    o.recipient = QStringLiteral("Marta Rojas");
    o.phone = QStringLiteral("+591 71234567");
    o.address = QStringLiteral("Calle Sucre 12");
    o.note = QStringLiteral("Es un regalo");
    o.items.append(OrderItem{QStringLiteral("Poncho de alpaca"),
                             QStringLiteral("Rojo - M"),
                             1,
                             Money(1000, QStringLiteral("BOB")),
                             {}});
    QCOMPARE(orderMatches(o, query), match);
}

void TestOrderCommon::durations_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << u"<1 min"_s;
    // The last second before the first full minute; anything shorter than a minute shares this
    // text, zero included.
    QTest::newRow("59 s") << qint64(59) << u"<1 min"_s;
    QTest::newRow("1 min") << qint64(60) << u"1 min"_s;
    // Seconds are cut off and not rounded: 3599 seconds stay at 59 min.
    QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << u"59 min"_s;
    QTest::newRow("2 h") << qint64(7200) << u"2 h"_s;
    // 7500 seconds are 2 hours and 300 seconds, so 5 minutes. A zero second part is left out, as
    // the row of 7200 seconds shows.
    QTest::newRow("2 h 5 min") << qint64(7500) << u"2 h 5 min"_s;
    QTest::newRow("23 h 59 min") << qint64(86399) << u"23 h 59 min"_s;
    QTest::newRow("1 d") << qint64(86400) << u"1 d"_s;
    // From one day on the parts are days and hours: 90000 = 86400 + 3600 seconds.
    QTest::newRow("25 h") << qint64(25 * 3600) << u"1 d 1 h"_s;
    // With days shown, minutes are dropped: the 1800 seconds past the third day don't appear, and
    // neither does a zero hour.
    QTest::newRow("3 d 30 min") << qint64(3 * 86400 + 1800) << u"3 d"_s;
}

void TestOrderCommon::durations() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(shortDuration(std::chrono::seconds(seconds)), text);
}

void TestOrderCommon::countries_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name"); // "" none
    QTest::newRow("BO") << u"BO"_s << u"Bolivia"_s;
    // Codes are accepted in lower case as well.
    QTest::newRow("lower pe") << u"pe"_s << u"Perú"_s;
    QTest::newRow("MX") << u"MX"_s << u"México"_s;
    QTest::newRow("US") << u"us"_s << u"Estados Unidos"_s;
    QTest::newRow("BR") << u"BR"_s << u"Brasil"_s;
    // A valid code may have no name here; the result is then an empty optional, not the code
    // itself.
    QTest::newRow("ES none") << u"ES"_s << u""_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void TestOrderCommon::countries() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(countryName(code).value_or(QString()), name);
}

// The time runs from the paid entry to the first preparing entry, 3660 - 60 = 3600 seconds. The
// repeated preparing entry at 9000 must not stretch it.
void TestOrderCommon::preparationTime() {
    StudioOrder o = order(QStringLiteral("preparing"));
    o.history = {{QStringLiteral("pending_payment"), kNow},
                 {QStringLiteral("paid"), kNow.addSecs(60)},
                 {QStringLiteral("preparing"), kNow.addSecs(3660)},
                 {QStringLiteral("preparing"), kNow.addSecs(9000)}};
    QCOMPARE(preparation(o), std::optional<std::chrono::seconds>(3600s));
    // Removes the paid entry. Without that starting point there is no duration, even though
    // pending_payment and preparing are still in the history.
    o.history.removeAt(1);
    QCOMPARE(preparation(o), std::nullopt);
}

// The first record mixes types and gaps on purpose, and the second has nothing but an id, so
// together they show the conversions and the default of each field checked.
void TestOrderCommon::readsRecords() {
    const QByteArray json = R"([{
        "id": "a1", "number": 1042, "status": "paid", "delivery_mode": "pickup_point",
        "placed_at": "2027-01-02T10:00:00Z", "currency": "CLP", "subtotal_minor": 15000,
        "total_minor": "17500.9", "shared": true, "payment": "paid",
        "buyer": {"name": "  ", "username": "ana", "phone": "+56 9", "address": null},
        "items": [{"title": "Gorro", "attributes": {"color": "Azul", "talla": " ", "n": 2},
                   "quantity": 2.7, "unit_minor": 7500, "line_minor": 15000}],
        "history": [{"to": "pending_payment", "at": "nope"}, {"at": "2027-01-02T11:00:00Z"}]
    }, {"id": "b2"}])";
    const QList<StudioOrder> orders =
        ordersFromJson(QJsonDocument::fromJson(json).array(), QStringLiteral("BOB"), kNow);
    QCOMPARE(orders.size(), 2);
    // The raw body must give the very same orders, conversions and defaults included.
    QCOMPARE(ordersFromBody(json, u"BOB"_s, kNow), orders);
    // A blank body and an object in place of the list both count as no orders; only broken JSON,
    // like the cut list below, is refused with ReplyError.
    QVERIFY(ordersFromBody(" ", u"BOB"_s, kNow).isEmpty());
    QVERIFY(ordersFromBody("{}", u"BOB"_s, kNow).isEmpty());
    QVERIFY_THROWS_EXCEPTION(hosted::ReplyError, ordersFromBody("[{", u"BOB"_s, kNow));
    const StudioOrder& a = orders[0];
    QCOMPARE(a.number, QStringLiteral("1042"));
    QCOMPARE(a.subtotal, Money(15000, QStringLiteral("CLP")));
    // The total came as the text "17500.9": text is accepted, and the fraction of a minor unit is
    // cut, not rounded up.
    QCOMPARE(a.total, std::optional<Money>(Money(17500, QStringLiteral("CLP"))));
    // A missing amount stays absent, while a missing subtotal becomes zero, as the second record
    // shows.
    QCOMPARE(a.shipping, std::nullopt);
    QVERIFY(a.shared);
    // The name in the record is only spaces, so the general label is used, even though a user name
    // is present.
    QCOMPARE(a.buyer.name, QStringLiteral("Comprador"));
    // The record has no phone of its own, so the buyer's is used; the buyer's null address stays
    // absent.
    QCOMPARE(a.phone, std::optional<QString>(QStringLiteral("+56 9")));
    QCOMPARE(a.address, std::nullopt);
    QCOMPARE(a.items.size(), 1);
    // The attribute values are joined with " - ": the blank size is skipped and the number 2
    // becomes text.
    QCOMPARE(a.items[0].variant, QStringLiteral("Azul - 2"));
    // The quantity 2.7 is cut to 2.
    QCOMPARE(a.items[0].quantity, qint64(2));
    QCOMPARE(a.items[0].unitPrice, Money(7500, QStringLiteral("CLP")));
    QCOMPARE(a.history.size(), 2);
    // "nope" can't be read as a time, so the entry is kept with the fallback time. The next entry
    // lacks its status and is kept with an empty one.
    QCOMPARE(a.history[0].at, kNow);
    QCOMPARE(a.history[1].to, QString());
    const StudioOrder& b = orders[1];
    QCOMPARE(b.payment, QStringLiteral("unpaid"));
    // Without a currency in the record, the one passed by the caller is used.
    QCOMPARE(b.subtotal, Money(0, QStringLiteral("BOB")));
    QCOMPARE(b.placedAt, kNow);
    QCOMPARE(b.total, std::nullopt);
    QVERIFY(b.items.isEmpty());
    // A parsed value that is not an array gives no orders and doesn't throw.
    QVERIFY(ordersFromJson(QJsonObject{}, QStringLiteral("BOB"), kNow).isEmpty());
}

// Covers where the window gets its times from: the summary of a past session, or the on-air start
// while the live has no summary. With neither there is no window.
void TestOrderCommon::liveWindows() {
    LiveSessionSummary past;
    past.id = QStringLiteral("s1");
    past.title = QStringLiteral("Ponchos");
    past.startedAt = kNow.addDays(-2);
    past.endedAt = kNow.addDays(-2).addSecs(3600);
    const QList<LiveSessionSummary> sessions{past};
    // Not on air: the hub's session with its summary.
    auto w = liveWindowOf({}, false, {}, QStringLiteral("s1"), sessions);
    QVERIFY(w);
    QCOMPARE(w->start, *past.startedAt);
    QCOMPARE(w->end, past.endedAt);
    QCOMPARE(w->title, past.title);
    QVERIFY(!w->onAir);
    // On air with a live that has no summary yet.
    w = liveWindowOf(QStringLiteral("s2"), true, kNow, QStringLiteral("s2"), sessions);
    QVERIFY(w && w->onAir);
    QCOMPARE(w->start, kNow);
    // A live that is still running has no end, and its title stays empty until a summary brings
    // one.
    QCOMPARE(w->end, std::nullopt);
    QCOMPARE(w->title, QString());
    // An open live not yet on air and with no summary has no start.
    QCOMPARE(liveWindowOf(QStringLiteral("s3"), false, {}, QStringLiteral("s3"), sessions),
             std::nullopt);
    // Without any session id there is no window, even though the list holds a past session.
    QCOMPARE(liveWindowOf({}, false, {}, {}, sessions), std::nullopt);
    StudioOrder o = order(QStringLiteral("paid"));
    o.liveSessionId = QStringLiteral("s2");
    // Here w is still the window of s2. The order belongs to it through its session id, and once
    // that id is gone it no longer does.
    QVERIFY(inLive(o, *w));
    o.liveSessionId.reset();
    QVERIFY(!inLive(o, *w));
}

// The rows hold no expected result, only texts at the edge of what a time may look like; the test
// asks parseTimestamp for the verdict on each.
void TestOrderCommon::timestamps_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Z") << u"2027-01-02T10:00:00Z"_s;
    QTest::newRow("millis") << u"2027-01-02T10:00:00.123Z"_s;
    QTest::newRow("micros") << u"2027-01-02T10:00:00.123456Z"_s;
    QTest::newRow("one digit") << u"2027-01-02T10:00:00.5Z"_s;
    QTest::newRow("offset") << u"2026-07-15T23:30:00-04:00"_s;
    // Valid only because 2024 is a leap year; the offset moves the instant to the previous day in
    // UTC.
    QTest::newRow("plus offset") << u"2024-02-29T00:00:00+05:30"_s;
    QTest::newRow("leap day") << u"2024-02-29T12:00:00Z"_s;
    QTest::newRow("space") << u"2027-01-02 10:00:00Z"_s;
    QTest::newRow("no zone") << u"2027-01-02T10:00:00"_s;
    QTest::newRow("bad day") << u"2027-02-30T10:00:00Z"_s;
    QTest::newRow("bad hour") << u"2027-01-02T24:00:00Z"_s;
    QTest::newRow("trailing") << u"2027-01-02T10:00:00Zx"_s;
    QTest::newRow("empty fraction") << u"2027-01-02T10:00:00.Z"_s;
    // The year is written in Arabic-Indic digits, which a check for digits in the Unicode sense
    // would let through.
    QTest::newRow("other digits") << u"٢٠٢٧-01-02T10:00:00Z"_s;
    QTest::newRow("before 1970") << u"1969-12-31T23:59:59Z"_s;
}

// The order reader's own reading of times agrees with the general reader.
void TestOrderCommon::timestamps() {
    QFETCH(QString, text);
    const QJsonObject row{{u"id"_s, u"x"_s}, {u"placed_at"_s, text}};
    const StudioOrder o = StudioOrder::fromJson(row, u"BOB"_s, kNow);
    const std::optional<QDateTime> expected = parseTimestamp(text);
    // Where the general reader refuses the text, the order must carry the fallback time.
    QCOMPARE(o.placedAt, expected.value_or(kNow));
    // QDateTime equality compares instants, so 23:30 at -04:00 equals 03:30 UTC of the next day.
    // Comparing the written date and time also catches a reader that keeps the instant but changes
    // the zone.
    if (expected)
        QCOMPARE(o.placedAt.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s),
                 expected->toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s));
}

// Replies cut, mixed and of the wrong types: read or refused, never a crash.
void TestOrderCommon::randomReplies() {
    const QByteArray good = R"([{"id": "a1", "number": "1042", "status": "paid",
        "placed_at": "2027-01-02T10:00:00Z", "subtotal_minor": 15000, "total_minor": 17500,
        "buyer": {"name": "Ana", "phone": "+591"}, "items": [{"title": "Gorro",
        "attributes": {"talla": "M"}, "quantity": 2, "unit_minor": 7500}],
        "history": [{"to": "paid", "at": "2027-01-02T11:00:00Z"}]}])";
    // The fixed seed gives the same edits on every run, so a failure can be repeated.
    std::mt19937 gen(20270102);
    const QByteArray alphabet = "{}[]\":,0123456789.-eEtrufalsn xyz#";
    int read = 0;
    int bodyRead = 0;
    for (int run = 0; run < 3000; ++run) {
        QByteArray text = good;
        // One to six edits per run: few enough that a fair share of the texts can still be read.
        const int edits = 1 + int(gen() % 6);
        for (int e = 0; e < edits; ++e) {
            const int at = int(gen() % quint32(text.size()));
            switch (gen() % 3) {
            case 0:
                text[at] = alphabet[int(gen() % quint32(alphabet.size()))];
                break;
            case 1:
                // Removes one to eight bytes; near the end Qt removes only what is left.
                text.remove(at, 1 + int(gen() % 8));
                break;
            default:
                text.insert(at, alphabet[int(gen() % quint32(alphabet.size()))]);
            }
            // The next edit takes a position modulo the size, so an empty text would divide by
            // zero.
            if (text.isEmpty())
                text = "[]";
        }
        QJsonParseError error;
        // Qt's document reader wants an array or object at the top, so the text is wrapped in a
        // list to let a bare value through as well. The size check then refuses edits such as
        // "1,2", which would turn into two values.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
        const bool json = error.error == QJsonParseError::NoError && doc.array().size() == 1;
        // An empty optional means refused, which differs from an empty list that was read without
        // any order.
        std::optional<QList<StudioOrder>> byQt;
        std::optional<QList<StudioOrder>> byBody;
        try {
            if (json)
                byQt = ordersFromJson(doc.array().first(), u"BOB"_s, kNow);
        } catch (const hosted::ReplyError&) {
        }
        try {
            byBody = ordersFromBody(text, u"BOB"_s, kNow);
        } catch (const hosted::ReplyError&) {
        }
        // The body reader may refuse more (what JSON does not allow and Qt lets through);
        // what it reads, it reads as the other does.
        if (byBody)
            QVERIFY2(byQt == byBody, text.constData());
        // Counts orders, not replies: a refused reply and an empty list both add nothing.
        bodyRead += byBody ? int(byBody->size()) : 0;
        read += byQt ? int(byQt->size()) : 0;
    }
    // Without these totals the test would pass even if both readers refused everything. The body
    // reader must also get more than half as many orders as the other, so it can't win by
    // refusing.
    QVERIFY(read > 0);
    QVERIFY(bodyRead > read / 2);
}

// Qt's reader keeps an integral number that fits 64 bits as an integer, even one written with
// a fraction that its precision drops; the body reader must read such ids the same.
void TestOrderCommon::bodyReaderReadsNumbersAsQt_data() {
    QTest::addColumn<QByteArray>("id");
    // Doubles near 6.7e17 are 128 apart, so the fraction vanishes and an integral value that fits
    // 64 bits remains.
    QTest::newRow("fraction lost to precision") << QByteArray("666666666666666666.666");
    QTest::newRow("beyond 64 bits") << QByteArray("66666666666666666666666.6666666042");
    // Written with an exponent, yet integral and within 64 bits.
    QTest::newRow("integral double") << QByteArray("1e18");
    QTest::newRow("small fraction") << QByteArray("12.5");
    // One more than the largest signed 64-bit integer, so it must not be taken as an integer that
    // wraps round.
    QTest::newRow("2^63") << QByteArray("9223372036854775808");
    // The whole part is -2^62, where a double has no room for the .25.
    QTest::newRow("negative") << QByteArray("-4611686018427387904.25");
}

void TestOrderCommon::bodyReaderReadsNumbersAsQt() {
    QFETCH(QByteArray, id);
    // The id is pasted in as raw digits; building the body from a Qt value would already have
    // rounded it.
    const QByteArray body = "[{\"id\":" + id + ", \"es\": []}]";
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    QVERIFY(doc.isArray());
    const QList<StudioOrder> byQt = ordersFromJson(doc.array(), u"BOB"_s, kNow);
    const QList<StudioOrder> byBody = ordersFromBody(body, u"BOB"_s, kNow);
    // Checked first because the next line takes the first order, which an empty list doesn't have.
    QCOMPARE(byBody.size(), 1);
    // Compared apart from the whole orders so that a failure prints the two ids.
    QCOMPARE(byBody.first().id, byQt.first().id);
    QCOMPARE(byBody, byQt);
}

QTEST_GUILESS_MAIN(TestOrderCommon)
#include "tst_order_common.moc"
