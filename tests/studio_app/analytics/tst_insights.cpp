// The recommendations: each rule on both sides of its thresholds.
#include "analytics/insights.h"

#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;

namespace {

// Retention points every `every` seconds with the given values.
QList<SeriesPoint> series(const QList<double>& values, qint64 every = 60, qint64 from = 0) {
    // Points sit at from + i * every, so series({60, 50, 40}, 60, 185) puts them at 185, 245 and
    // 305 seconds. An empty list gives no points.
    QList<SeriesPoint> points;
    for (int i = 0; i < values.size(); ++i)
        points.append({from + i * every, values[i], {}});
    return points;
}

// True when one of the recommendations begins with the text. The needle is decoded as UTF-8
// because some of them start with accented words such as "Sólo".
bool has(const QStringList& list, const char* start) {
    for (const QString& r : list)
        if (r.startsWith(QString::fromUtf8(start)))
            return true;
    return false;
}

} // namespace

// The tests set just the LiveAnalytics fields their rule reads and leave the rest at their
// defaults, so the other rules stay silent and the list holds only the text under test. A new rule
// that fires on default values would break the exact comparisons here.
class TestInsights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The best minute must be at 120 seconds or later and within the first 0.6 of a live of at
    // least 15 minutes, with three or more points after it whose mean is under 70. Each row that
    // expects no text breaks one of these and keeps the others.
    void earlyPeak_data() {
        QTest::addColumn<qint64>("best");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QList<double>>("after"); // values after the best minute
        QTest::addColumn<QString>("text");        // empty: no recommendation
        const QList<double> low{60, 50, 40};
        const QString m5 = u"Muestra más productos en los primeros 5 minutos para aprovechar el "
                           "pico de audiencia."_s;
        // 125 seconds is 2:05, and the text says 5 minutes: the time is rounded up to a step of
        // five. In the same way 540 seconds (9:00) gives 10 and 610 seconds (10:10) gives 15.
        QTest::newRow("15-minute live") << qint64(125) << qint64(900) << low << m5;
        QTest::newRow("14-minute live") << qint64(125) << qint64(840) << low << QString();
        // The copy is needed because replace() edits in place and m5 is const. The sentence holds
        // a single 5, so swapping that character changes only the number of minutes.
        QTest::newRow("best minute 610: 15") << qint64(610) << qint64(1200) << low
                                             << QString(m5).replace(u'5', QStringLiteral("15"));
        QTest::newRow("best before 120") << qint64(119) << qint64(900) << low << QString();
        // For a live of 900 seconds the limit is 0.6 * 900 = 540. Second 541 is past it, while the
        // next row shows that 540 itself still counts.
        QTest::newRow("best after 0.6 of the live")
            << qint64(541) << qint64(900) << low << QString();
        QTest::newRow("best at 0.6 of the live")
            << qint64(540) << qint64(900) << low << QString(m5).replace(u'5', QStringLiteral("10"));
        QTest::newRow("two points after")
            << qint64(125) << qint64(900) << QList<double>{10, 10} << QString();
        QTest::newRow("mean 70") << qint64(125) << qint64(900) << QList<double>{70, 70, 70}
                                 << QString();
        // The mean is (70 + 70 + 69.9) / 3 = 69.97, so the limit is strict: 70 gives nothing and
        // anything under it does.
        QTest::newRow("mean just below 70")
            << qint64(125) << qint64(900) << QList<double>{70, 70, 69.9} << m5;
    }
    void earlyPeak() {
        QFETCH(qint64, best);
        QFETCH(qint64, duration);
        QFETCH(QList<double>, after);
        QFETCH(QString, text);
        LiveAnalytics a;
        a.bestMinuteSecond = best;
        // The best minute holds 100 and the later values follow at 60-second steps. With three
        // values after it the curve has four points, too few for the drop rule, which gives
        // nothing even with five.
        a.retention = series({100}, 60, best);
        a.retention += series(after, 60, best + 60);
        const QStringList r = insights::recommend(a, duration);
        // value(0) is an empty string when the list is empty. A first recommendation from another
        // rule also becomes empty, so the row compares only the early-peak text.
        QCOMPARE(r.value(0).startsWith(QStringLiteral("Muestra")) ? r.value(0) : QString(), text);
    }

    void drop_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<qint64>("every");
        QTest::addColumn<QString>("text");
        // The points lie at 0, 150, 300, 450, 600 and 750 seconds. The fall from 100 at 150 to 75
        // at 450 is exactly 25 points in exactly 300 seconds, so both limits are inclusive. It is
        // reported from 02:30 and not from 00:00, which would be 450 seconds away.
        QTest::newRow("25 within 300") << QList<double>{100, 100, 90, 75, 75, 75} << qint64(150)
                                       << u"La audiencia bajó del 100% al 75% del pico entre el "
                                          "minuto 02:30 y el 07:30. Cambiá de producto o lanzá "
                                          "una oferta antes de ese momento."_s;
        // 301 / 2 + 1 is integer arithmetic and gives 151, so the fall from 100 to 75 takes two
        // steps, 302 seconds. Inside the window only 12.5 points are lost.
        QTest::newRow("25 over 301")
            << QList<double>{100, 87.5, 75, 75, 75, 75} << qint64(301 / 2 + 1) << QString();
        QTest::newRow("24.9") << QList<double>{100, 90, 75.1, 75.1, 75.1, 75.1} << qint64(60)
                              << QString();
        // A fall of 90 points still gives nothing, because five points are too few to judge a
        // curve. The other rows have six.
        QTest::newRow("five points")
            << QList<double>{100, 10, 10, 10, 10} << qint64(60) << QString();
        // 80 to 50 happens twice, from 0 to 60 seconds and from 120 to 180. The earlier one must
        // be kept when the falls are equal.
        QTest::newRow("tie: the first found") << QList<double>{80, 50, 80, 50, 50, 50} << qint64(60)
                                              << u"La audiencia bajó del 80% al 50% del pico entre "
                                                 "el minuto 00:00 y el 01:00. Cambiá de producto "
                                                 "o lanzá una oferta antes de ese momento."_s;
    }
    void drop() {
        QFETCH(QList<double>, values);
        QFETCH(qint64, every);
        QFETCH(QString, text);
        LiveAnalytics a;
        a.retention = series(values, every);
        // A live of 600 seconds is too short for the early-peak rule, so the first recommendation
        // can only come from the drop.
        const QStringList r = insights::recommend(a, 600);
        QCOMPARE(r.isEmpty() ? QString() : r.first(), text);
    }

    // Rates are fractions, so 0.05 is 5%. The no-purchase rule needs a cart rate of at least 0.05,
    // a conversion under 0.02 and 10 viewers; the few-carts rule needs a cart rate under 0.03 and
    // 20 viewers. Between 0.03 and 0.05 neither speaks, as the 0.049 row shows.
    void carts_data() {
        QTest::addColumn<double>("cartRate");
        QTest::addColumn<double>("conversion");
        QTest::addColumn<qint64>("viewers");
        QTest::addColumn<bool>("noPurchase");
        QTest::addColumn<bool>("fewCarts");
        QTest::newRow("0.05 / 0.019") << 0.05 << 0.019 << qint64(10) << true << false;
        QTest::newRow("0.05 / 0.02") << 0.05 << 0.02 << qint64(10) << false << false;
        QTest::newRow("9 viewers") << 0.05 << 0.019 << qint64(9) << false << false;
        QTest::newRow("cart 0.049") << 0.049 << 0.0 << qint64(10) << false << false;
        QTest::newRow("few carts") << 0.029 << 0.0 << qint64(20) << false << true;
        QTest::newRow("0.03 is enough") << 0.03 << 0.03 << qint64(20) << false << false;
        QTest::newRow("19 viewers") << 0.01 << 0.0 << qint64(19) << false << false;
    }
    void carts() {
        QFETCH(double, cartRate);
        QFETCH(double, conversion);
        QFETCH(qint64, viewers);
        LiveAnalytics a;
        a.now.cartRate = cartRate;
        a.now.conversion = conversion;
        a.now.uniqueViewers = viewers;
        // One sale, even an empty one, silences the no-sales recommendation, which would otherwise
        // appear from 10 viewers on.
        a.salesByProduct.append(ProductSale{});
        const QStringList r = insights::recommend(a, 60);
        // "El " would also match the chat recommendation, "El chat tuvo...". That cannot happen
        // here because chatPerMinute stays empty.
        QTEST(has(r, "El "), "noPurchase");
        QTEST(has(r, "Sólo el "), "fewCarts");
    }

    // Percentages show a decimal only when there is one: 0.05 becomes 5%, 0.019 becomes 1.9% and
    // 0.025 becomes 2.5%.
    void cartsText() {
        LiveAnalytics a;
        a.now.cartRate = 0.05;
        a.now.conversion = 0.019;
        a.now.uniqueViewers = 10;
        a.salesByProduct.append(ProductSale{});
        QCOMPARE(
            insights::recommend(a, 60),
            QStringList{u"El 5% agregó al carrito pero sólo el 1.9% compró. Recordá cómo pagar "
                        "y ofrecé un precio por tiempo limitado para cerrar la venta."_s});
        // The same data is changed in place. At 0.025 the cart rate is too low for the first rule
        // and low enough for the second, which also needs the 20 viewers set next.
        a.now.cartRate = 0.025;
        a.now.uniqueViewers = 20;
        QCOMPARE(
            insights::recommend(a, 60).last(),
            QString(u"Sólo el 2.5% de quienes miraron agregó algo al carrito. Fijá el producto "
                    "mientras lo presentás y decí el precio en voz alta."_s));
    }

    void chatPeak_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("text");
        // The 5 is the second value, at 60 seconds, hence minute 01:00. The mean is 7 / 4 = 1.75,
        // so the peak is well over twice that.
        QTest::newRow("5, 1, 1") << QList<double>{0, 5, 1, 1}
                                 << u"El chat tuvo su pico en el minuto 01:00 (5 mensajes). "
                                    "Aprovechá esos momentos para fijar un producto o lanzar una "
                                    "oferta."_s;
        QTest::newRow("4, 1, 1") << QList<double>{4, 1, 1} << QString();
        QTest::newRow("two points") << QList<double>{9, 1} << QString();
        // The mean is 14 / 3 = 4.67 and twice that is 9.33, so a peak of 6 does not stand out.
        QTest::newRow("below twice the mean") << QList<double>{6, 4, 4} << QString();
    }
    void chatPeak() {
        QFETCH(QList<double>, values);
        QFETCH(QString, text);
        LiveAnalytics a;
        a.chatPerMinute = series(values);
        const QStringList r = insights::recommend(a, 60);
        QCOMPARE(r.isEmpty() ? QString() : r.first(), text);
    }

    // The recommendation needs an average under 90 seconds in a live of at least 600. An average
    // of 0 means there is nothing to judge, not a very short stay.
    void shortStays_data() {
        QTest::addColumn<qint64>("average");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("given");
        QTest::newRow("89 of 600") << qint64(89) << qint64(600) << true;
        QTest::newRow("90 of 600") << qint64(90) << qint64(600) << false;
        QTest::newRow("599-second live") << qint64(10) << qint64(599) << false;
        QTest::newRow("no average") << qint64(0) << qint64(600) << false;
    }
    void shortStays() {
        QFETCH(qint64, average);
        QFETCH(qint64, duration);
        LiveAnalytics a;
        a.now.avgWatchSeconds = average;
        const QStringList r = insights::recommend(a, duration);
        QTEST(has(r, "Quienes entran"), "given");
        // The expected text is fixed to 01:29, which is 89 seconds. Only the first row gives a
        // recommendation, so a new row with another average needs its own text.
        if (!r.isEmpty())
            QCOMPARE(r.first(), QString(u"Quienes entran se quedan 01:29 en promedio. Presentá lo "
                                        "más fuerte en los primeros minutos y repetilo cada "
                                        "tanto."_s));
    }

    void noSales() {
        LiveAnalytics a;
        a.now.uniqueViewers = 9;
        QVERIFY(insights::recommend(a, 60).isEmpty());
        a.now.uniqueViewers = 10;
        // Ten viewers are enough for this rule but not for the few-carts one, which starts at 20,
        // so the list holds exactly one text although the cart rate was never set.
        QCOMPARE(insights::recommend(a, 60),
                 QStringList{u"Todavía no hubo ventas en este live. Fijá un producto y lanzá una "
                             "oferta cuando haya más gente mirando."_s});
    }

    // Four rules fire at once: cart rate 0.01 with 50 viewers, a chat peak of 9 over a mean of
    // 2.75, an average stay of 30 seconds in a live of 1200, and no sales. Retention stays empty,
    // so the two audience rules are silent.
    void rulesKeepTheirOrder() {
        LiveAnalytics a;
        a.now.uniqueViewers = 50;
        a.now.cartRate = 0.01;
        a.now.conversion = 0.0;
        a.now.avgWatchSeconds = 30;
        a.chatPerMinute = series({0, 9, 1, 1});
        const QStringList r = insights::recommend(a, 1200);
        // QCOMPARE leaves the test when the size differs, so the indexes below stay inside the
        // list.
        QCOMPARE(r.size(), 4);
        QVERIFY(r[0].startsWith(QStringLiteral("Sólo el")));
        QVERIFY(r[1].startsWith(QStringLiteral("El chat")));
        QVERIFY(r[2].startsWith(QStringLiteral("Quienes")));
        QVERIFY(r[3].startsWith(QStringLiteral("Todavía")));
    }
};

// No window is shown, so a core application is enough. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestInsights)
#include "tst_insights.moc"
