// The board's rules: the period asked, visible orders, figures, the live tab's rows, the
// column model's differences and the CSV export's cells, file and write.
#include "pages/orders/order_column_model.h"
#include "pages/orders/order_export.h"
#include "pages/orders/orders_board.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;

namespace {

// Checks the rules behind the orders board as direct calls on orders built in memory, without
// widgets or a hub. order() and window() place orders and lives a number of days before one fixed
// moment, and that moment is passed on as the current time, so results do not depend on the day
// the tests run. The slots ending in _data feed rows to the slot of the same name. Both CSV export
// tests use exportSample(), one against a stored file and one by reading the cells back.
const QDateTime kNow(QDate(2027, 1, 2), QTime(12, 0));
const QString kBob = QStringLiteral("BOB");

// Sets a subtotal of 1000 minor units but no total, so sums over these orders also show what
// happens when the total is missing. The id doubles as the number, and an order counts as paid
// unless its status is pending_payment.
StudioOrder order(const QString& id, const QString& status, int daysAgo = 0) {
    StudioOrder o;
    o.id = id;
    o.number = id;
    o.status = status;
    o.payment = status == QLatin1String("pending_payment") ? QStringLiteral("unpaid")
                                                           : QStringLiteral("paid");
    o.deliveryMode = QStringLiteral("home_delivery");
    o.placedAt = kNow.addDays(-daysAgo);
    o.subtotal = Money(1000, kBob);
    return o;
}

// The session id has to equal the liveSessionId that tests give their orders, or no order belongs
// to this live. The end stays unset until a test needs a finished live.
LiveWindow window(int daysAgo, bool onAir = false) {
    LiveWindow w;
    w.sessionId = QStringLiteral("live");
    w.onAir = onAir;
    w.start = kNow.addDays(-daysAgo);
    return w;
}

// Reduces a result to its ids in order, so one comparison checks both which orders came back and
// how they are sorted.
QStringList ids(const QList<StudioOrder>& orders) {
    QStringList out;
    for (const StudioOrder& o : orders)
        out.append(o.id);
    return out;
}

} // namespace

class TestOrdersBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void periods_data();
    void periods();
    void visible();
    void sumsAndEmpty();
    void figures();
    void liveTab();
    void columnModel();
    void cells_data();
    void cells();
    void amounts_data();
    void amounts();
    void csvFile();
    void csvRoundTrip();
    void writing();
};

void TestOrdersBoard::periods_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("liveDaysAgo"); // -1: no live
    QTest::addColumn<int>("asked");
    // The rows fit the larger of twice the period and the live's age plus one day, with 180 as the
    // ceiling. Here 2 x 30 = 60 beats 45 + 1 = 46; further down, 20 + 1 = 21 beats 2 x 7 = 14, and
    // 400 + 1 is cut to 180.
    QTest::newRow("30, live 45 days ago") << 30 << 45 << 60;
    QTest::newRow("90") << 90 << -1 << 180;
    QTest::newRow("7, no live") << 7 << -1 << 14;
    QTest::newRow("7, live 20 days ago") << 7 << 20 << 21;
    QTest::newRow("capped") << 30 << 400 << 180;
}

void TestOrdersBoard::periods() {
    QFETCH(int, days);
    QFETCH(int, liveDaysAgo);
    QFETCH(int, asked);
    // A negative age becomes an empty optional, since 0 already means a live that started today.
    const std::optional<LiveWindow> w =
        liveDaysAgo < 0 ? std::nullopt : std::optional<LiveWindow>(window(liveDaysAgo));
    QCOMPARE(fetchDays(days, w, kNow), asked);
}

void TestOrdersBoard::visible() {
    // At 40 days this order falls outside the default period and inside the 90 days set later. It
    // is also the one order tied to the live.
    StudioOrder old = order(QStringLiteral("old"), QStringLiteral("paid"), 40);
    old.liveSessionId = QStringLiteral("live");
    StudioOrder pickup = order(QStringLiteral("pickup"), QStringLiteral("paid"), 1);
    pickup.deliveryMode = QStringLiteral("pickup_point");
    StudioOrder claimed = order(QStringLiteral("claimed"), QStringLiteral("pending_payment"), 2);
    claimed.payment = QStringLiteral("claimed");
    claimed.buyer.name = QStringLiteral("Rosa");
    const QList<StudioOrder> all{old, pickup, claimed};
    OrderFilters f;
    // The input order is kept; filtering does not sort.
    QCOMPARE(ids(visibleOrders(all, f, {}, kNow)), (QStringList{u"pickup"_s, u"claimed"_s}));
    QCOMPARE(f.active(), 0);
    f.days = 90;
    QCOMPARE(ids(visibleOrders(all, f, {}, kNow)),
             (QStringList{u"old"_s, u"pickup"_s, u"claimed"_s}));
    f.delivery = QStringLiteral("pickup_point");
    QCOMPARE(ids(visibleOrders(all, f, {}, kNow)), QStringList{u"pickup"_s});
    // A period other than the default counts as an active filter, so this is one for days and one
    // for delivery.
    QCOMPARE(f.active(), 2);
    f = {};
    f.payment = QStringLiteral("claimed");
    // The search finds "Rosa" from a lower-case fragment. It is not counted by active(), so only
    // the payment filter is.
    f.search = QStringLiteral("ros");
    QCOMPARE(ids(visibleOrders(all, f, {}, kNow)), QStringList{u"claimed"_s});
    QCOMPARE(f.active(), 1);
    // Only the live's orders, whatever their age; without a live, nothing.
    f = {};
    f.liveOnly = true;
    QCOMPARE(ids(visibleOrders(all, f, window(45), kNow)), QStringList{u"old"_s});
    QVERIFY(visibleOrders(all, f, {}, kNow).isEmpty());
    QCOMPARE(f.active(), 1);
    // The first new order is selected first, else the first.
    QCOMPARE(autoSelection(all), std::optional<QString>(QStringLiteral("claimed")));
    QCOMPARE(autoSelection({old, pickup}), std::optional<QString>(QStringLiteral("old")));
    QCOMPARE(autoSelection({}), std::nullopt);
}

void TestOrdersBoard::sumsAndEmpty() {
    StudioOrder a = order(QStringLiteral("a"), QStringLiteral("paid"));
    a.total = Money(1500, kBob);
    const StudioOrder b = order(QStringLiteral("b"), QStringLiteral("paid"));
    // The total is used when there is one, else the subtotal: 1500 + 1000 = 2500. The currency
    // comes from the orders; the one passed in only serves the empty list, which sums to zero in
    // it.
    QCOMPARE(ordersSum({a, b}, QStringLiteral("CLP")), Money(2500, kBob));
    QCOMPARE(ordersSum({}, QStringLiteral("CLP")), Money(0, QStringLiteral("CLP")));
    QCOMPARE(ids(ordersInStage({a, order(QStringLiteral("c"), QStringLiteral("cancelled"))},
                               OrderStage::paid)),
             QStringList{u"a"_s});
    QCOMPARE(columnEmptyText(OrderStage::newOrder, false),
             QStringLiteral("Cuando alguien te compre, el pedido aparece acá."));
    QCOMPARE(columnEmptyText(OrderStage::delivered, false),
             QStringLiteral("Sin pedidos entregados en este período."));
    // The flag says that filters are on, and the text then blames them rather than an empty
    // period.
    QCOMPARE(columnEmptyText(OrderStage::paid, true), QStringLiteral("Nada con estos filtros"));
    QCOMPARE(liveOnlyLine({}), QStringLiteral("Todavía no saliste en vivo"));
    // The line has three forms: no live, one on air with just its start time, and a finished one
    // with date, start and end. That is why the end is set only once onAir is false.
    LiveWindow w = window(0, true);
    w.start = QDateTime(QDate(2027, 1, 2), QTime(9, 5));
    QCOMPARE(liveOnlyLine(w), QStringLiteral("Los del vivo al aire, desde las 09:05"));
    w.onAir = false;
    w.end = QDateTime(QDate(2027, 1, 2), QTime(10, 40));
    QCOMPARE(liveOnlyLine(w),
             QStringLiteral("Los vendidos en tu último vivo (2 ene, 09:05 – 10:40)"));
}

void TestOrdersBoard::figures() {
    FigureInputs in;
    in.now = kNow;
    in.marketCurrency = kBob;
    // No live at all.
    QList<OrderFigure> f = orderFigures(in);
    // Four figures come back even without a live, in a fixed order the checks below rely on:
    // sales, average per order, number of orders and preparation time.
    QCOMPARE(f.size(), 4);
    QCOMPARE(f[0].value, QStringLiteral("—"));
    QCOMPARE(f[0].caption, QStringLiteral("Todavía no saliste en vivo"));
    QCOMPARE(f[3].caption, QStringLiteral("Cargando…"));
    // A live with numbers but no orders, and no previous one.
    in.hasSession = true;
    in.analyticsLoaded = true;
    in.ordersLoading = false;
    // Zero orders would mean dividing by zero for the average; the figure shows a zero amount and
    // says there were no sales. An empty second part means there is no earlier live to compare
    // with.
    in.sales = LiveSales{LiveSalesNumbers{Money(0, kBob), 0}, std::nullopt};
    f = orderFigures(in);
    QCOMPARE(f[0].value, QStringLiteral("Bs. 0,00"));
    QCOMPARE(f[0].caption, QStringLiteral("Tu primer vivo: sin evento anterior"));
    QCOMPARE(f[1].value, QStringLiteral("Bs. 0,00"));
    QCOMPARE(f[1].caption, QStringLiteral("Sin ventas en este vivo"));
    QCOMPARE(f[2].value, QStringLiteral("0"));
    QCOMPARE(f[2].caption, QStringLiteral("Tu primer vivo: sin evento anterior"));
    QCOMPARE(f[3].caption, QStringLiteral("Todavía sin pedidos preparados"));
    // Against a previous live.
    in.sales =
        LiveSales{LiveSalesNumbers{Money(30000, kBob), 3}, LiveSalesNumbers{Money(20000, kBob), 4}};
    StudioOrder now = order(QStringLiteral("n"), QStringLiteral("preparing"), 1);
    // Preparation time runs from the paid entry to the preparing entry of the history, here 1800
    // seconds or 30 minutes.
    now.history = {{QStringLiteral("paid"), now.placedAt},
                   {QStringLiteral("preparing"), now.placedAt.addSecs(1800)}};
    // Placed 40 days ago, this order belongs to the earlier period and gives the comparison: 60
    // minutes then against 30 now is a change of -0.5.
    StudioOrder before = order(QStringLiteral("b"), QStringLiteral("preparing"), 40);
    before.history = {{QStringLiteral("paid"), before.placedAt},
                      {QStringLiteral("preparing"), before.placedAt.addSecs(3600)}};
    in.orders = {now, before};
    f = orderFigures(in);
    QCOMPARE(f[0].change, std::optional<double>(0.5));
    QCOMPARE(f[0].caption, QStringLiteral("vs. evento anterior"));
    QCOMPARE(f[1].value, QStringLiteral("Bs. 100,00"));
    QCOMPARE(f[1].change, std::optional<double>(1.0));
    QCOMPARE(f[2].change, std::optional<double>(-0.25));
    QCOMPARE(f[3].value, QStringLiteral("30 min"));
    QCOMPARE(f[3].change, std::optional<double>(-0.5));
    // Marks a figure where a fall is good news, as less time spent preparing is.
    QVERIFY(f[3].inverted);
    QCOMPARE(f[3].caption, QStringLiteral("promedio actual"));
    // Analytics loaded without numbers for this live.
    in.sales.reset();
    f = orderFigures(in);
    QCOMPARE(f[0].caption, QStringLiteral("Sin datos del vivo"));
}

void TestOrdersBoard::liveTab() {
    // Whole days since the start plus one, at most 180: half an hour gives 0 + 1 = 1 and three
    // days give 3 + 1 = 4. The extra day covers the part of a day that rounding down leaves out.
    QCOMPARE(liveTabDays(kNow.addSecs(-1800), kNow), 1);
    QCOMPARE(liveTabDays(kNow.addDays(-3), kNow), 4);
    QCOMPARE(liveTabDays(kNow.addDays(-300), kNow), 180);
    StudioOrder a = order(QStringLiteral("a"), QStringLiteral("paid"), 2);
    StudioOrder b = order(QStringLiteral("b"), QStringLiteral("cancelled"), 1);
    StudioOrder c = order(QStringLiteral("c"), QStringLiteral("paid"), 0);
    // Without a live session id this order must not appear among the rows, however recent it is.
    StudioOrder other = order(QStringLiteral("x"), QStringLiteral("paid"), 0);
    a.liveSessionId = b.liveSessionId = c.liveSessionId = QStringLiteral("live");
    c.total = Money(2500, kBob);
    const QList<StudioOrder> rows = liveRows({a, b, other, c}, window(3));
    // Newest first, whatever the order of the input: c is from today, b from one day ago and a
    // from two.
    QCOMPARE(ids(rows), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    // Cancelled orders are listed but not counted.
    QCOMPARE(liveHeaderFigures(rows, kBob), QStringLiteral("(2) · Bs. 35,00"));
    QCOMPARE(liveHeaderFigures({}, kBob), QStringLiteral("(0)"));
}

void TestOrdersBoard::columnModel() {
    OrderColumnModel model;
    const StudioOrder a = order(QStringLiteral("a"), QStringLiteral("paid"));
    const StudioOrder b = order(QStringLiteral("b"), QStringLiteral("paid"));
    const StudioOrder c = order(QStringLiteral("c"), QStringLiteral("paid"));
    model.setOrders({a, b});
    // The spies are attached after the first fill, so they record only what later calls to
    // setOrders announce.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The same list announces nothing.
    model.setOrders({a, b});
    QCOMPARE(inserted.size() + removed.size() + changed.size() + reset.size(), 0);
    // A new card on top, one gone, one changed.
    StudioOrder b2 = b;
    b2.status = QStringLiteral("preparing");
    // Orders are matched by id: a goes, c arrives and b is updated in place because its status
    // differs. A reset would make attached views drop their selection, so the model must not fall
    // back on one.
    model.setOrders({c, b2});
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(model.rowOf(QStringLiteral("b")), 1);
    QCOMPARE(model.at(1).status, QStringLiteral("preparing"));
    // Only orders with a next stage can be dragged.
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);
    StudioOrder shared = c;
    // Being shared is enough to stop the drag: the same paid order could be dragged a moment ago.
    shared.shared = true;
    model.setOrders({shared, b2});
    QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsDragEnabled));
    // The caller owns the object that mimeData returns, hence the unique_ptr. It carries the
    // order's id, not its row, so a drop can still find the order after rows have moved.
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(1)}));
    QCOMPARE(mime->data(OrderColumnModel::kMimeType), QByteArray("b"));
}

void TestOrdersBoard::cells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromOrder");
    QTest::addColumn<QString>("cell");
    // Each cell is wrapped in quotes, needed or not, and quotes inside it are doubled. The middle
    // column tells whether the text comes from the order or from the export itself.
    QTest::newRow("plain") << u"Lucía"_s << true << u"\"Lucía\""_s;
    QTest::newRow("quotes") << u"El \"bueno\""_s << true << u"\"El \"\"bueno\"\"\""_s;
    // A run of line breaks becomes a single space: the four characters between a and b leave one,
    // just as the lone break before c does.
    QTest::newRow("breaks") << u"a\r\n\r\nb\nc"_s << true << u"\"a b c\""_s;
    QTest::newRow("semicolon") << u"a;b"_s << true << u"\"a;b\""_s;
    // Spreadsheets take a leading =, +, - or @ as the start of a formula, so order text gets an
    // apostrophe in front. It goes inside the quotes, and the doubling of inner quotes still
    // applies.
    QTest::newRow("formula =") << u"=HYPERLINK(\"x\")"_s << true << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
    QTest::newRow("phone +") << u"+591 7123"_s << true << u"\"'+591 7123\""_s;
    QTest::newRow("minus") << u"-2"_s << true << u"\"'-2\""_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << true << u"\"'@SUM(A1)\""_s;
    QTest::newRow("tab") << u"\tx"_s << true << u"\"'\tx\""_s;
    // The export's own amounts get no apostrophe, so a negative one stays a number in the
    // spreadsheet. The same start in order text, as in the "minus" row, does get it.
    QTest::newRow("own amount") << u"-12,50"_s << false << u"\"-12,50\""_s;
    QTest::newRow("empty") << u""_s << true << u"\"\""_s;
    // A break at the start becomes a space first, which is harmless.
    QTest::newRow("break then =") << u"\n=1"_s << true << u"\" =1\""_s;
}

void TestOrdersBoard::cells() {
    QFETCH(QString, text);
    QFETCH(bool, fromOrder);
    QFETCH(QString, cell);
    QCOMPARE(csvCell(text, fromOrder), cell);
}

void TestOrdersBoard::amounts_data() {
    QTest::addColumn<qint64>("minor");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("text");
    // Amounts are kept in minor units and the currency decides the decimals: two for BOB, none for
    // CLP and PYG. The text has a decimal comma but no symbol or thousands separator.
    QTest::newRow("BOB") << qint64(123456) << u"BOB"_s << u"1234,56"_s;
    QTest::newRow("BOB small") << qint64(5) << u"BOB"_s << u"0,05"_s;
    QTest::newRow("BOB zero") << qint64(0) << u"BOB"_s << u"0,00"_s;
    // The sign has to be handled apart from the two parts: plain division of -250 by 100 gives -2
    // and a remainder of -50, which would put a second minus after the comma.
    QTest::newRow("BOB negative") << qint64(-250) << u"BOB"_s << u"-2,50"_s;
    QTest::newRow("CLP") << qint64(15000) << u"CLP"_s << u"15000"_s;
    QTest::newRow("CLP negative") << qint64(-7) << u"CLP"_s << u"-7"_s;
    QTest::newRow("PYG") << qint64(250000) << u"PYG"_s << u"250000"_s;
}

void TestOrdersBoard::amounts() {
    QFETCH(qint64, minor);
    QFETCH(QString, currency);
    QFETCH(QString, text);
    QCOMPARE(plainAmount(Money(minor, currency)), text);
    // A missing amount gives an empty text, which keeps it distinct from a real zero such as
    // "0,00".
    QCOMPARE(plainAmount(std::optional<Money>()), QString());
}

namespace {

// The first order fills the fields with text that is hard to export: quotes, an emoji, Arabic, a
// semicolon with a line break, and a note that looks like a formula. The second leaves most fields
// unset. A change here has to be matched in the stored CSV file and in the cells checked by
// csvRoundTrip.
QList<StudioOrder> exportSample() {
    StudioOrder a = order(QStringLiteral("1042"), QStringLiteral("preparing"));
    a.placedAt = QDateTime(QDate(2027, 1, 2), QTime(9, 5));
    a.buyer.name = QStringLiteral("Lucía \"Lu\" Rojas 🦙");
    a.recipient = QStringLiteral("مريم");
    a.phone = QStringLiteral("+591 71234567");
    a.city = QStringLiteral("La Paz");
    a.address = QStringLiteral("Calle 1;\r\nDepto 2");
    a.items = {
        OrderItem{QStringLiteral("Poncho"), QStringLiteral("Rojo - M"), 2, Money(15000, kBob), {}},
        OrderItem{QStringLiteral("Gorro"), {}, 1, Money(5000, kBob), {}}};
    // The amounts agree with the items: 2 x 15000 + 5000 = 35000, and 1500 for shipping makes
    // 36500.
    a.subtotal = Money(35000, kBob);
    a.shipping = Money(1500, kBob);
    a.total = Money(36500, kBob);
    a.trackingNumber = QStringLiteral("123");
    a.trackingUrl = QStringLiteral("https://t.example/123");
    a.note = QStringLiteral("=1+1");
    StudioOrder b = order(QStringLiteral("ZO-9"), QStringLiteral("pending_payment"));
    b.placedAt = QDateTime(QDate(2027, 1, 1), QTime(23, 59));
    // A null JSON value gives a buyer without data, so the export also runs on an order with
    // nobody named.
    b.buyer = StudioPerson::from(QJsonValue());
    b.deliveryMode = QStringLiteral("pickup_point");
    b.subtotal = Money(15000, QStringLiteral("CLP"));
    return {a, b};
}

} // namespace

void TestOrdersBoard::csvFile() {
    const QByteArray csv = ordersCsv(exportSample());
    QFile fixture(QStringLiteral(ZOLVO_ORDERS_FIXTURES "/orders_export.csv"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    // Prints the whole export on a difference, since the comparison below may show only a
    // shortened part of it. Without noquote() the quotes and line breaks would come out escaped.
    if (csv != expected)
        qWarning().noquote() << QString::fromUtf8(csv);
    QCOMPARE(csv, expected);
    // The three leading bytes are the UTF-8 byte order mark, which tells spreadsheet programs how
    // to read accents and other scripts.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF\"Pedido\";\"Fecha\""));
    QVERIFY(csv.endsWith("\r\n"));
}

void TestOrdersBoard::csvRoundTrip() {
    // A small reader of quoted cells: every text comes back (after the export's own rules).
    const QByteArray bytes = ordersCsv(exportSample());
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the mark; left in, they would become a character in front of the
    // first quote.
    const QString text = QString::fromUtf8(bytes.mid(3));
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            // A doubled quote stands for one quote inside the cell, so this test must come before
            // the one for a closing quote. The index moves on by one more to skip the second of
            // the pair.
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(';')) {
            row.append(cell);
            cell.clear();
        } else if (ch == QLatin1Char('\n')) {
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
        }
    }
    // One heading row and two orders, each with the same 20 cells, so unset fields still take up
    // their place.
    QCOMPARE(rows.size(), 3);
    for (const QStringList& r : rows)
        QCOMPARE(r.size(), 20);
    QCOMPARE(rows[1][5], QStringLiteral("Lucía \"Lu\" Rojas 🦙"));
    QCOMPARE(rows[1][6], QStringLiteral("مريم"));
    // The apostrophe added by the export stays in the text that is read back, here and in the
    // note.
    QCOMPARE(rows[1][7], QStringLiteral("'+591 71234567"));
    QCOMPARE(rows[1][10], QStringLiteral("Calle 1; Depto 2"));
    // Items are joined into one cell, and an item without a variant has no brackets.
    QCOMPARE(rows[1][12], QStringLiteral("2 x Poncho (Rojo - M) | 1 x Gorro"));
    QCOMPARE(rows[1][19], QStringLiteral("'=1+1"));
    // The CLP subtotal has no decimals. The cell after it is empty, not zero, as this order sets
    // no other amount.
    QCOMPARE(rows[2][13], QStringLiteral("15000"));
    QCOMPARE(rows[2][14], QString());
}

void TestOrdersBoard::writing() {
    QCOMPARE(exportName(QDate(2027, 1, 2)), QStringLiteral("pedidos-2027-01-02.csv"));
    QCOMPARE(withCsvSuffix(QStringLiteral("/t/a")), QStringLiteral("/t/a.csv"));
    // An existing suffix is recognised in upper case too and kept as typed.
    QCOMPARE(withCsvSuffix(QStringLiteral("/t/a.CSV")), QStringLiteral("/t/a.CSV"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pedidos.csv"));
    // An empty result means success; a failure comes back as a value.
    QCOMPARE(writeWhole(path, "abc"), std::nullopt);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("abc"));
    // A folder that is not one: an error, and nothing under the name.
    const QString notFolder = path + QStringLiteral("/pedidos.csv");
    QVERIFY(writeWhole(notFolder, "abc").has_value());
    QVERIFY(!QFile::exists(notFolder));
    // A folder that cannot be written: an error, and nothing under the name.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    // Reading and entering stay allowed while creating files does not. Without them the checks
    // below could find nothing simply because the folder cannot be looked into.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString target = locked + QStringLiteral("/pedidos.csv");
    // (Someone who writes anywhere, as root does, can write there.)
    if (!QFileInfo(locked).isWritable()) {
        QVERIFY(writeWhole(target, "abc").has_value());
        QVERIFY(!QFile::exists(target));
        // Hidden files are listed as well, so a temporary file left behind by the failed write
        // would show up.
        QVERIFY(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Runs with a core application only, so these tests need no display, and code that needs a GUI
// application cannot be exercised here.
QTEST_GUILESS_MAIN(TestOrdersBoard)
#include "tst_orders_board.moc"
