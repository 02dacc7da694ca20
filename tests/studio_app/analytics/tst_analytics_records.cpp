// Reading a live's analytics and what the dashboard derives from them: key figures and their
// changes, totals and shares, the live's length; bad replies of every kind.
#include "data/analytics_records.h"
#include "ui/format/format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace zo;
using namespace Qt::StringLiterals;

namespace {

// Leaves the session object open after started_at, so each user must close it: either "}}"
// straight away, or an ended_at pair first. It is a macro because adjacent string literals can
// then be joined around it.
#define kSession R"("session":{"started_at":"2026-12-15T14:00:00Z")"

const QString kBob = QStringLiteral("BOB");

// Text that fails to parse gives a null document, which is not an object, so it comes back as an
// empty array. A typo in a test's JSON therefore reads like a reply of the wrong kind, not as a
// parse error.
QJsonValue json(const QByteArray& text) {
    const QJsonDocument d = QJsonDocument::fromJson(text);
    return d.isObject() ? QJsonValue(d.object()) : QJsonValue(d.array());
}

LiveAnalytics read(const QByteArray& text) {
    return LiveAnalytics::fromJson(json(text), kBob);
}

// Finds a figure by key so that the tests don't depend on its position. It returns a copy, as the
// list it searches lives only for the loop.
analytics::KeyFigure figure(const LiveAnalytics& a, const QString& key) {
    for (const analytics::KeyFigure& f : analytics::keyFigures(a))
        if (f.key == key)
            return f;
    // An unknown key gives a default figure, so the caller's comparison fails on its value instead
    // of the program crashing.
    return {};
}

// Folds a change into one string that a table row can hold. A drop from 100 to 75 becomes "25%
// down"; a change with nothing to show keeps its bare text, the "—" of the rows below, with no
// direction added.
QString changeText(const analytics::KeyFigure& f) {
    const ui::DeltaText d = ui::deltaText(f.change, false, false, f.points);
    return d.empty ? d.text : d.text + (d.good ? QStringLiteral(" up") : QStringLiteral(" down"));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row, fetching its columns by name.
class TestAnalyticsRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Mixes ordinary values with awkward ones: a fractional count, an amount sent as a string, a
    // field that doesn't belong, and list entries with nothing in them.
    void readsAFullReply() {
        const LiveAnalytics a = read(R"({
            "session": {"title": "x", "started_at": "2026-12-15T14:00:00Z",
                        "ended_at": "2026-12-15T15:00:30Z"},
            "now": {"peak_viewers": 120, "concurrent": 80.9, "gmv_minor": 123456, "orders": 7,
                    "conversion": 0.12, "offers_accepted": 3, "cart_rate": 0.2,
                    "avg_watch_seconds": 400, "unique_viewers": 300, "messages": 50},
            "previous": {"peak_viewers": 100, "gmv_minor": "1000.99"},
            "retention": [{"second": 0, "percent": 10, "viewers": 12}, {"second": 60, "percent": 100}],
            "chat_per_minute": [{"second": 0, "messages": 4, "viewers": 3}],
            "sales_by_product": [{"listing_id": "l1", "title": "Gorra", "revenue_minor": 5000,
                                  "units": 2, "image_path": "a/b.jpg"}, {}],
            "traffic_sources": [{"source": "for_you", "viewers": 5}, {"viewers": 2}],
            "countries": [{"country": "BO", "viewers": 9}, {"viewers": 1}],
            "best_minute": {"second": 60, "viewers": 120, "vs_average": 35}
        })");
        // QVERIFY leaves the test on failure, which keeps the dereferences below from touching an
        // empty optional.
        QVERIFY(a.startedAt && a.endedAt);
        // One hour and 30 seconds: 3600 + 30.
        QCOMPARE(a.startedAt->secsTo(*a.endedAt), 3630);
        // The reply gives UTC, but the reader hands out local time. The instant is the same, so
        // differences between times are unaffected.
        QCOMPARE(a.startedAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(a.now.peakViewers, 120);
        // 80.9 is cut to 80, not rounded to 81.
        QCOMPARE(a.now.concurrent, 80);
        QCOMPARE(a.now.gmv, Money(123456, kBob));
        QCOMPARE(a.now.conversion, 0.12);
        QCOMPARE(a.now.messages, 50);
        QVERIFY(a.previous);
        // The amount may also arrive as a string, and its fraction is dropped: "1000.99" becomes
        // 1000 minor units.
        QCOMPARE(a.previous->gmv, Money(1000, kBob));
        // A rate that is absent stays empty instead of becoming 0, so the dashboard can tell
        // "unknown" from "none".
        QCOMPARE(a.previous->conversion, std::nullopt);
        QCOMPARE(a.retention.size(), 2);
        QCOMPARE(a.retention[0], (SeriesPoint{0, 10, 12}));
        QCOMPARE(a.retention[1], (SeriesPoint{60, 100, std::nullopt}));
        // The reply has "viewers": 3 on this chat point, but chat points don't take it over.
        QCOMPARE(a.chatPerMinute[0], (SeriesPoint{0, 4, std::nullopt}));
        QCOMPARE(a.salesByProduct[0].imagePath, QStringLiteral("a/b.jpg"));
        // An empty entry is kept as a sale of nothing, so the list has as many entries as the
        // reply. Its zero amount still carries the currency passed in.
        QCOMPARE(a.salesByProduct[1], (ProductSale{{}, {}, Money(0, kBob), 0, std::nullopt}));
        QCOMPARE(a.trafficSources[1].first, QStringLiteral("other"));
        QCOMPARE(a.countries[1].first, QStringLiteral("??"));
        QCOMPARE(a.bestMinuteSecond, 60);
        QCOMPARE(a.bestMinuteViewers, 120);
        QCOMPARE(a.bestMinuteVsAverage, 35);
    }

    // Every field missing, null, negative, of the wrong type or huge reads by the rules.
    void badFieldsRead_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("peak");
        QTest::addColumn<bool>("hasConversion");
        QTest::addColumn<int>("retention");
        QTest::addColumn<bool>("hasPrevious");
        QTest::addColumn<bool>("hasStart");
        // An array at the top level has no fields to look up, so everything takes its default.
        QTest::newRow("not an object")
            << QByteArray("[1,2]") << qint64(0) << false << 0 << false << false;
        QTest::newRow("empty") << QByteArray("{}") << qint64(0) << false << 0 << false << false;
        QTest::newRow("nulls") << QByteArray(R"({"session":null,"now":null,"previous":null,
            "retention":null,"best_minute":null})")
                               << qint64(0) << false << 0 << false << false;
        // Types are not converted here: the string "12" reads as a peak of 0 and "0.5" as no
        // conversion. A previous that is an array counts as no previous live.
        QTest::newRow("wrong types") << QByteArray(R"({"session":{"started_at":5},
            "now":{"peak_viewers":"12","conversion":"0.5"},"previous":[1],"retention":{"a":1},
            "chat_per_minute":"x","sales_by_product":[1,"a",null],"countries":[{"country":7}],
            "best_minute":{"second":"60"}})")
                                     << qint64(0) << false << 0 << false << false;
        // Negative numbers pass through unchanged, and a negative rate still counts as present.
        // Code that uses these records has to cope with them.
        QTest::newRow("negative") << QByteArray(R"({"now":{"peak_viewers":-5,"conversion":-0.2},
            "retention":[{"second":-60,"percent":-10}]})")
                                  << qint64(-5) << true << 1 << false << false;
        // 1e300 doesn't fit in 64 bits and stops at the largest value instead of overflowing. An
        // unreadable date gives no start.
        QTest::newRow("huge") << QByteArray(R"({"now":{"peak_viewers":1e300,"conversion":1e300},
            "retention":[{"second":1e300,"percent":1e300}],"session":{"started_at":"garbage"}})")
                              << std::numeric_limits<qint64>::max() << true << 1 << false << false;
        // An empty object is a previous live with nothing in it, unlike null or an array, which
        // mean there was none. The start shows that a time with an offset is read as well as one
        // ending in Z.
        QTest::newRow("previous empty object") << QByteArray(R"({"previous":{},
            "session":{"started_at":"2026-12-15T14:00:00-04:00"}})")
                                               << qint64(0) << false << 0 << true << true;
    }
    void badFieldsRead() {
        QFETCH(QByteArray, reply);
        const LiveAnalytics a = read(reply);
        QTEST(a.now.peakViewers, "peak");
        QTEST(a.now.conversion.has_value(), "hasConversion");
        QTEST(int(a.retention.size()), "retention");
        QTEST(a.previous.has_value(), "hasPrevious");
        QTEST(a.startedAt.has_value(), "hasStart");
        // Nothing derived from it fails or divides by zero.
        const qint64 d = analytics::duration(a, true, QDateTime::currentDateTime());
        // The end is the real clock, so only the lower bound can be checked. It holds whether the
        // start lies in the past or the future, because the length never goes under a minute.
        QVERIFY(d >= 60);
        // All six figures are listed even when the reply had no numbers; they then show defaults
        // or a dash.
        QCOMPARE(analytics::keyFigures(a).size(), 6);
        const Money total = analytics::totalOf(a.salesByProduct);
        for (const ProductSale& s : a.salesByProduct)
            QVERIFY(std::isfinite(analytics::share(s, total)));
    }

    // Values no JSON text carries but a reader may still hand over.
    void notANumberReadsAsMissing() {
        // The values are put into QJsonValue directly, past the parser. For counts, NaN becomes 0
        // and an infinity becomes the nearest 64-bit limit; for rates, both NaN and infinity
        // become empty.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QJsonObject now{{u"peak_viewers"_s, nan},
                        {u"conversion"_s, nan},
                        {u"cart_rate"_s, inf},
                        {u"concurrent"_s, -inf}};
        QJsonObject point{{u"second"_s, nan}, {u"percent"_s, nan}, {u"viewers"_s, inf}};
        const LiveAnalytics a = LiveAnalytics::fromJson(
            QJsonObject{{u"now"_s, now}, {u"retention"_s, QJsonArray{point}}}, kBob);
        QCOMPARE(a.now.peakViewers, 0);
        QCOMPARE(a.now.conversion, std::nullopt);
        QCOMPARE(a.now.cartRate, std::nullopt);
        QCOMPARE(a.now.concurrent, std::numeric_limits<qint64>::min());
        QCOMPARE(a.retention.first().second, 0);
        QCOMPARE(a.retention.first().value, 0.0);
        QCOMPARE(a.retention.first().viewers, std::numeric_limits<qint64>::max());
    }

    // Null numbers have no amount at all, while an empty object has an amount of 0. The peak is 0
    // either way, so only the amount tells the two apart.
    void nullNumbersHaveNoGmv() {
        const LiveNumbers n = LiveNumbers::from(QJsonValue(QJsonValue::Null), kBob);
        QCOMPARE(n.gmv, std::nullopt);
        QCOMPARE(n.cartRate, std::nullopt);
        QCOMPARE(n.peakViewers, 0);
        const LiveNumbers m = LiveNumbers::from(QJsonObject{}, kBob);
        QCOMPARE(m.gmv, Money(0, kBob));
    }

    void changes_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("change");
        // Takes the inside of "now" without braces but "previous" with its own, so that a row can
        // pass {}. A result looks like {"now":{"peak_viewers":5},"previous":{"peak_viewers":0}}.
        const auto row = [](const char*, const char* now, const char* before) {
            return QByteArray(R"({"now":{)")
                .append(now)
                .append(R"(},"previous":)")
                .append(before)
                .append("}");
        };
        QTest::newRow("no previous")
            << QByteArray(R"({"now":{"peak_viewers":5}})") << u"peak"_s << u"5"_s << u"—"_s;
        // Growth from 0 has no percentage, so it shows the same dash as having no previous live.
        QTest::newRow("previous peak 0") << row("", R"("peak_viewers":5)", R"({"peak_viewers":0})")
                                         << u"peak"_s << u"5"_s << u"—"_s;
        // (1050 - 1000) / 1000 is 5%. The value itself is shortened to 1.1K, so the change has to
        // come from the raw counts and not from the shown text.
        QTest::newRow("peak 5%") << row("", R"("peak_viewers":1050)", R"({"peak_viewers":1000})")
                                 << u"peak"_s << u"1.1K"_s << u"5% up"_s;
        QTest::newRow("peak -25%") << row("", R"("peak_viewers":75)", R"({"peak_viewers":100})")
                                   << u"peak"_s << u"75"_s << u"25% down"_s;
        QTest::newRow("concurrent 3.4%")
            << row("", R"("concurrent":1034)", R"({"concurrent":1000})") << u"concurrent"_s
            << u"1K"_s << u"3.4% up"_s;
        // Conversion changes by difference, in percentage points: 0.12 - 0.10 gives 2 p.p., where
        // a relative change would be 20%.
        QTest::newRow("conversion up 2 p.p.")
            << row("", R"("conversion":0.12)", R"({"conversion":0.10})") << u"conversion"_s
            << u"12%"_s << u"2 p.p. up"_s;
        QTest::newRow("conversion down 2 p.p.")
            << row("", R"("conversion":0.10)", R"({"conversion":0.12})") << u"conversion"_s
            << u"10%"_s << u"2 p.p. down"_s;
        // The value needs only the current live, but the change needs both sides, so here just the
        // change is a dash.
        QTest::newRow("conversion missing before")
            << row("", R"("conversion":0.1)", R"({})") << u"conversion"_s << u"10%"_s << u"—"_s;
        QTest::newRow("conversion missing")
            << row("", R"("peak_viewers":1)", R"({"conversion":0.1})") << u"conversion"_s << u"—"_s
            << u"—"_s;
        QTest::newRow("gmv 25%") << row("", R"("gmv_minor":12500)", R"({"gmv_minor":10000})")
                                 << u"gmv"_s << Money(12500, kBob).format() << u"25% up"_s;
        QTest::newRow("gmv previous 0") << row("", R"("gmv_minor":12500)", R"({"gmv_minor":0})")
                                        << u"gmv"_s << Money(12500, kBob).format() << u"—"_s;
        QTest::newRow("offers") << row("", R"("offers_accepted":3)", R"({"offers_accepted":4})")
                                << u"offers"_s << u"3"_s << u"25% down"_s;
        // Unlike conversion, the cart rate changes relatively: from 0.2 to 0.3 is 50% up, not 10
        // points.
        QTest::newRow("cart rate relative") << row("", R"("cart_rate":0.3)", R"({"cart_rate":0.2})")
                                            << u"cart"_s << u"30%"_s << u"50% up"_s;
        // No change at all still reads as "up", since 0 falls on the good side.
        QTest::newRow("cart rate 3.4%") << row("", R"("cart_rate":0.034)", R"({"cart_rate":0.034})")
                                        << u"cart"_s << u"3.4%"_s << u"0% up"_s;
    }
    void changes() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, key);
        const analytics::KeyFigure f = figure(read(reply), key);
        QTEST(f.value, "value");
        QTEST(changeText(f), "change");
    }

    // Fixes the order of the figures as well as their words; the checks by index after it rely on
    // that order.
    void labelsAndInfo() {
        const QList<analytics::KeyFigure> f = analytics::keyFigures({});
        QStringList labels;
        for (const auto& k : f)
            labels << k.label;
        QCOMPARE(labels, (QStringList{u"Pico de espectadores"_s, u"Espectadores concurrentes"_s,
                                      u"GMV"_s, u"Tasa de conversión"_s, u"Ofertas aceptadas"_s,
                                      u"Tasa de agregar al carrito"_s}));
        QCOMPARE(f[1].info, QStringLiteral("Promedio de espectadores mirando al mismo tiempo, "
                                           "tomado minuto a minuto durante el live."));
        // Analytics that were never read have no amount, which shows as a dash and not as zero
        // money.
        QCOMPARE(f[2].value, QStringLiteral("—"));
    }

    void totalsAndShares() {
        // With no sale to take a currency from, the total is zero bolivianos. Otherwise it takes
        // the currency of the sales, as the USD total below shows.
        QCOMPARE(analytics::totalOf({}), Money(0, kBob));
        const QList<ProductSale> sales{{u"a"_s, u"A"_s, Money(300, u"USD"_s), 1, {}},
                                       {u"b"_s, u"B"_s, Money(100, u"USD"_s), 1, {}}};
        QCOMPARE(analytics::totalOf(sales), Money(400, u"USD"_s));
        QCOMPARE(analytics::share(sales[0], Money(400, u"USD"_s)), 0.75);
        // A total of 0 gives a share of 0 instead of a division by zero, whatever the sale is
        // worth.
        QCOMPARE(analytics::share(sales[0], Money(0, kBob)), 0.0);
    }

    void sharePercent_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        // 0.33% would round to 0% and look like nothing, so a small but real share gets its own
        // text.
        QTest::newRow("1 in 300") << qint64(1) << qint64(300) << u"<1%"_s;
        QTest::newRow("1 in 100") << qint64(1) << qint64(100) << u"1%"_s;
        QTest::newRow("1 in 3") << qint64(1) << qint64(3) << u"33%"_s;
        QTest::newRow("total 0") << qint64(1) << qint64(0) << u"0%"_s;
        QTest::newRow("count 0") << qint64(0) << qint64(5) << u"0%"_s;
        // A negative count is shown as 0%, like an empty one.
        QTest::newRow("negative") << qint64(-2) << qint64(5) << u"0%"_s;
    }
    void sharePercent() {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QTEST(analytics::sharePercent(count, total), "text");
    }

    // The length is the largest of a minute, the time from start to end, and the last second found
    // in either series. The rows let each of these win in turn.
    void duration_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("liveNow");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("20 seconds")
            << QByteArray("{" kSession R"(,"ended_at":"2026-12-15T14:00:20Z"}})") << false
            << qint64(60);
        QTest::newRow("an hour") << QByteArray("{" kSession
                                               R"(,"ended_at":"2026-12-15T15:00:00Z"}})")
                                 << false << qint64(3600);
        // Off air with no end, nothing says how long it ran, so the minimum of 60 applies. On air,
        // the current time stands in for the end.
        QTest::newRow("no end, off air") << QByteArray("{" kSession "}}") << false << qint64(60);
        QTest::newRow("no end, on air: to now")
            << QByteArray("{" kSession "}}") << true << qint64(1800);
        // The times give 600 s, retention reaches 900 and chat 1200, so the chat series decides.
        QTest::newRow("series longer")
            << QByteArray("{" kSession R"(,"ended_at":"2026-12-15T14:10:00Z"},
            "retention":[{"second":900}],"chat_per_minute":[{"second":1200}]})")
            << false << qint64(1200);
        QTest::newRow("no times") << QByteArray(R"({"retention":[{"second":300}]})") << true
                                  << qint64(300);
        // The difference is -3600 s, and the one-minute floor replaces it.
        QTest::newRow("ends before it starts")
            << QByteArray("{" kSession R"(,"ended_at":"2026-12-15T13:00:00Z"}})") << false
            << qint64(60);
    }
    void duration() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, liveNow);
        // A fixed clock, half an hour after the start in kSession, makes the row that runs to now
        // give 1800 on any day.
        const QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(14, 30), Qt::UTC).toLocalTime();
        QTEST(analytics::duration(read(reply), liveNow, now), "seconds");
    }
};

// Starts a QCoreApplication only, so no display is needed. The .moc include after it is required
// because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAnalyticsRecords)
#include "tst_analytics_records.moc"
