// The charts' scales, time axis, bubble placement, hover rules and donut arcs.
#include "analytics/chart_geometry.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace zo;
using namespace Qt::StringLiterals;
using namespace zo::charts;

// Lets Qt's meta-type system carry the list, which the tick table needs for its column. The macro
// belongs at global scope, ahead of the first use.
Q_DECLARE_METATYPE(QList<qint64>)

class TestChartGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In these rows the step is 1, 2 or 5 times a power of ten, and the top is a whole number of
    // steps that covers the maximum, in three steps at most. So 45 gets steps of 20 up to 60,
    // because steps of 10 would need five.
    void niceScale_data() {
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("step");
        QTest::newRow("7") << 7.0 << 10.0 << 5.0;
        QTest::newRow("2") << 2.0 << 2.0 << 1.0;
        QTest::newRow("45") << 45.0 << 60.0 << 20.0;
        // A maximum of zero, below zero or NaN gets the scale 0 to 3, so an empty chart still has
        // an axis.
        QTest::newRow("0") << 0.0 << 3.0 << 1.0;
        QTest::newRow("negative") << -12.0 << 3.0 << 1.0;
        QTest::newRow("NaN") << std::nan("") << 3.0 << 1.0;
        QTest::newRow("1") << 1.0 << 1.0 << 1.0;
        QTest::newRow("3") << 3.0 << 3.0 << 1.0;
        QTest::newRow("0.2: step at least 1") << 0.2 << 1.0 << 1.0;
        QTest::newRow("1000") << 1000.0 << 1000.0 << 500.0;
        QTest::newRow("huge") << 1e12 << 1e12 << 5e11;
    }
    void niceScale() {
        QFETCH(double, max);
        const NiceScale s = charts::niceScale(max);
        QTEST(s.top, "top");
        QTEST(s.step, "step");
    }

    // Rounding a maximum near the limit of double up to a whole step could reach infinity, which
    // would spoil each position computed from it. The top must stay finite even when the input is
    // not.
    void niceScaleNeverOverflows() {
        for (const double m :
             {std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(), 1e308}) {
            const NiceScale s = charts::niceScale(m);
            QVERIFY(std::isfinite(s.top));
            QVERIFY(s.step >= 1);
        }
    }

    // The width sets how many intervals fit, n, held between 2 and 6. The rows agree with taking
    // the smallest allowed step that is at least span / n: 7200 / 3 is 2400, so 3600 is chosen.
    void pickStep_data() {
        QTest::addColumn<qint64>("span");
        QTest::addColumn<double>("width");
        QTest::addColumn<qint64>("step");
        QTest::newRow("60 s in 400") << qint64(60) << 400.0 << qint64(60);
        QTest::newRow("2 h in 200 (n = 3)") << qint64(7200) << 200.0 << qint64(3600);
        QTest::newRow("2 h in 400 (n = 6)") << qint64(7200) << 400.0 << qint64(1200);
        QTest::newRow("narrow: n at least 2") << qint64(600) << 10.0 << qint64(300);
        // 600 / 6 is 100 s, and the next allowed step is 120.
        QTest::newRow("wide: n at most 6") << qint64(600) << 4000.0 << qint64(120);
        QTest::newRow("6 h in 1600") << qint64(21600) << 1600.0 << qint64(3600);
        // 1000000 / 6 is far above the largest step, so that largest one, six hours, is used as it
        // is.
        QTest::newRow("none fits") << qint64(1000000) << 400.0 << qint64(21600);
    }
    void pickStep() {
        QFETCH(qint64, span);
        QFETCH(double, width);
        QTEST(charts::pickStep(span, width), "step");
    }

    void ticks_data() {
        QTest::addColumn<qint64>("span");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<QList<qint64>>("ticks");
        QTest::newRow("60 / 60") << qint64(60) << qint64(60) << QList<qint64>{0, 60};
        // The next tick would be at 180, past the span. A tick exactly on the end is kept, as in
        // the row above.
        QTest::newRow("150 / 60") << qint64(150) << qint64(60) << QList<qint64>{0, 60, 120};
        QTest::newRow("span below step") << qint64(30) << qint64(60) << QList<qint64>{0};
        // A step of 0 would never advance, so it yields the first tick alone.
        QTest::newRow("step 0") << qint64(600) << qint64(0) << QList<qint64>{0};
    }
    void ticks() {
        QFETCH(qint64, span);
        QFETCH(qint64, step);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QTEST((TimeAxis{span, step}.ticks()), "ticks");
    }

    // This span would need about 7.7e16 ticks; the cap keeps the list from exhausting memory.
    void ticksAreBounded() {
        QCOMPARE((TimeAxis{std::numeric_limits<qint64>::max() / 2, 60}.ticks().size()),
                 TimeAxis::kMaxTicks);
    }

    // 300 of 600 s is half of the 200 wide plot, so x is 100 + 100. Times outside the span stop at
    // the plot's edges.
    void axisX() {
        const QRectF plot(100, 0, 200, 50);
        const TimeAxis axis{600, 60};
        QCOMPARE(axis.x(0, plot), 100.0);
        QCOMPARE(axis.x(300, plot), 200.0);
        QCOMPARE(axis.x(-5, plot), 100.0);
        QCOMPARE(axis.x(9999, plot), 300.0);
    }

    // Text 80 × 30 gives a bubble of 100 × 42.
    void bubble_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QRectF>("rect");
        // Centred, the left is 200 - 50 = 150. Above, the top is 100 - 12 - 42 = 46, which leaves
        // a gap of 12 to the point.
        QTest::newRow("middle: above, centred") << QPointF(200, 100) << QRectF(150, 46, 100, 42);
        QTest::newRow("left edge: kept at 0") << QPointF(10, 100) << QRectF(0, 46, 100, 42);
        QTest::newRow("right edge: kept inside") << QPointF(395, 100) << QRectF(300, 46, 100, 42);
        // Above the point the top would be 20 - 54 = -34, so the bubble moves beside it, 14 to the
        // right. Centred on the point its top would be -1, which is held at 0.
        QTest::newRow("top edge: to the right") << QPointF(200, 20) << QRectF(214, 0, 100, 42);
        // To the right it would end at 350 + 14 + 100 = 464, past the canvas of 400, so it flips:
        // 350 - 14 - 100 = 236.
        QTest::newRow("top right: to the left") << QPointF(350, 40) << QRectF(236, 19, 100, 42);
        // There is room above, 195 - 54 = 141, so the bubble goes there and is centred as usual.
        QTest::newRow("bottom edge, beside: kept in height")
            << QPointF(200, 195) << QRectF(150, 141, 100, 42);
    }
    void bubble() {
        QFETCH(QPointF, point);
        QTEST(bubbleRect(QSizeF(400, 200), point, QSizeF(80, 30)), "rect");
    }

    void bubbleBesideAtBottomIsKeptInHeight() {
        // So tall that it cannot go above: beside the point, its bottom at the canvas bottom.
        const QRectF r = bubbleRect(QSizeF(400, 200), QPointF(100, 190), QSizeF(80, 188));
        QCOMPARE(r, QRectF(114, 0, 100, 200));
    }

    void plots() {
        // The margins are 46 left, 44 top, 10 right and 26 bottom. What remains must be more than
        // 20 each way, or there is no plot to draw in.
        QCOMPARE(retentionPlot(QSizeF(400, 200)), QRectF(46, 44, 344, 130));
        QCOMPARE(retentionPlot(QSizeF(76, 200)), std::nullopt); // 20 wide
        QCOMPARE(retentionPlot(QSizeF(400, 90)), std::nullopt); // 20 high
        QCOMPARE(chatPlot(QSizeF(400, 200), 20), QRectF(34, 10, 358, 164));
        QCOMPARE(chatPlot(QSizeF(0, 0), 20), std::nullopt);
    }

    // Height runs downwards on screen, so 100% is at y 0 and 0% at y 100, and values beyond either
    // stop there. NaN lands on the bottom line, and a span of 0 puts the point at the left edge
    // without dividing.
    void retentionPositionsClamp() {
        const QRectF plot(0, 0, 100, 100);
        QCOMPARE(retentionPosition({0, 150, {}}, 60, plot), QPointF(0, 0));
        QCOMPARE(retentionPosition({120, -5, {}}, 60, plot), QPointF(100, 100));
        QCOMPARE(retentionPosition({30, std::nan(""), {}}, 0, plot), QPointF(0, 100));
    }

    void peak() {
        QCOMPARE(peakIndex({}), std::nullopt);
        // Two points share the highest value; the earlier one wins.
        QCOMPARE(peakIndex({{0, 10, {}}, {60, 90, {}}, {120, 90, {}}}), 1);
    }

    void hover_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("index"); // -1: none
        // Plot 100..300 over a 600 s span: points at x 100, 150, 200.
        QTest::newRow("on a point") << 150.0 << 1;
        QTest::newRow("tie: the first") << 125.0 << 0;
        // The pointer may be up to 6 outside the plot, and the nearest point is taken however far
        // it is: here the last one, 105 away.
        QTest::newRow("right of the last") << 305.0 << 2;
        QTest::newRow("6 left of the plot") << 94.0 << 0;
        QTest::newRow("more than 6 left") << 93.9 << -1;
        QTest::newRow("more than 6 right") << 306.5 << -1;
    }
    void hover() {
        QFETCH(double, x);
        QFETCH(int, index);
        const QList<SeriesPoint> points{{0, 50, {}}, {150, 80, {}}, {300, 20, {}}};
        const auto hit = hoveredPoint(points, 600, QRectF(100, 0, 200, 100), x);
        QCOMPARE(hit.value_or(-1), index);
    }

    // The points needn't be sorted by time. The result is the position in the list as given, so x
    // 102 finds the point at second 0, which is at index 1.
    void hoverOutOfOrderPoints() {
        const QList<SeriesPoint> points{{300, 20, {}}, {0, 50, {}}, {150, 80, {}}};
        QCOMPARE(hoveredPoint(points, 600, QRectF(100, 0, 200, 100), 102), 1);
        QCOMPARE(hoveredPoint({}, 600, QRectF(100, 0, 200, 100), 150), std::nullopt);
    }

    void hoverLines_data() {
        QTest::addColumn<SeriesPoint>("point");
        QTest::addColumn<std::optional<qint64>>("best");
        QTest::addColumn<QStringList>("lines");
        // The point's own count is preferred: 42 is shown, though 50% of 200 would be 100.
        QTest::newRow("own viewers")
            << SeriesPoint{65, 50, 42} << std::optional<qint64>(200)
            << QStringList{u"00:01:05"_s, u"50% del pico"_s, u"42 espectadores"_s};
        // Without its own count, the viewers are worked out from the best minute: 12.5% of 200 is
        // 25.
        QTest::newRow("from the best minute")
            << SeriesPoint{3600, 12.5, {}} << std::optional<qint64>(200)
            << QStringList{u"01:00:00"_s, u"12.5% del pico"_s, u"25 espectadores"_s};
        QTest::newRow("rounded") << SeriesPoint{0, 33.3, {}} << std::optional<qint64>(10)
                                 << QStringList{u"00:00:00"_s, u"33.3% del pico"_s,
                                                u"3 espectadores"_s};
        // A best minute of 0 says nothing about viewers, so the line is left out instead of
        // showing 0.
        QTest::newRow("best minute 0: no viewers line")
            << SeriesPoint{0, 40, {}} << std::optional<qint64>(0)
            << QStringList{u"00:00:00"_s, u"40% del pico"_s};
        QTest::newRow("without either") << SeriesPoint{0, 40, {}} << std::optional<qint64>()
                                        << QStringList{u"00:00:00"_s, u"40% del pico"_s};
    }
    void hoverLines() {
        QFETCH(SeriesPoint, point);
        QFETCH(std::optional<qint64>, best);
        QTEST(retentionHoverLines(point, best), "lines");
    }

    void peakReadout() {
        QCOMPARE(peakLines({125, 100, {}}, 1500), (QStringList{u"Pico de 1.5K"_s, u"00:02:05"_s}));
        // With no viewer count to show, the peak falls back to its percentage, rounded to a whole
        // number, while the hover text keeps one decimal.
        QCOMPARE(peakLines({125, 87.6, {}}, std::nullopt),
                 (QStringList{u"Pico de 88%"_s, u"00:02:05"_s}));
    }

    // Bars are centred half a minute after their point's second, here at x 10, 50 and 70. Indexes
    // refer to the bars drawn, so bar 1 is the third point.
    void chatBarsAndHit() {
        // A 600 s span across 200: a minute is 20 wide, bars 11.2 wide.
        const QRectF plot(0, 0, 200, 100);
        const QList<SeriesPoint> points{{0, 4, {}}, {60, 0, {}}, {120, 8, {}}, {180, 20, {}}};
        const QList<ChatBar> bars = chatBars(points, 600, plot, 10);
        QCOMPARE(bars.size(), 3); // the 0 is not drawn
        QCOMPARE(bars[0].centerX, 10.0);
        // With a top of 10, a value of 4 takes 40 of the 100 height and so starts at y 60.
        QCOMPARE(bars[0].rect, QRectF(10 - 5.6, 60, 11.2, 40));
        QCOMPARE(bars[2].rect.height(), 100.0); // above the top: the full height
        const double minute = minuteWidth(600, plot);
        QCOMPARE(minute, 20.0);
        QCOMPARE(hoveredBar(bars, minute, 20), 0); // half a minute from the first
        QCOMPARE(hoveredBar(bars, minute, 40), 1); // half a minute from the second
        // x 60 is 10 away from both 50 and 70. On a tie the later bar wins, whereas hoveredPoint
        // picks the first.
        QCOMPARE(hoveredBar(bars, minute, 60), 2); // within reach of two: the last
        QCOMPARE(hoveredBar(bars, minute, 70), 2);
        QCOMPARE(hoveredBar(bars, minute, 100), std::nullopt);
    }

    // The width stops shrinking at 1.5 and the reach at 4, so that long lives stay readable and
    // easy to point at. The bar's centre is at 0.5, which makes 4.5 the last x that hits.
    void narrowBarsReachFour() {
        // A 6-hour span across 360: a minute is 1 wide, bars 1.5, reach 4.
        const QRectF plot(0, 0, 360, 100);
        const QList<ChatBar> bars = chatBars({{0, 3, {}}}, 21600, plot, 3);
        QCOMPARE(bars[0].rect.width(), 1.5);
        QCOMPARE(hoveredBar(bars, minuteWidth(21600, plot), 4.5), 0);
        QCOMPARE(hoveredBar(bars, minuteWidth(21600, plot), 4.6), std::nullopt);
    }

    void chatLines() {
        QCOMPARE(chatHoverLines({120, 1, {}}), (QStringList{u"00:02:00"_s, u"1 mensaje"_s}));
        // The count is rounded before the text is built, and 1 alone takes the singular.
        QCOMPARE(chatHoverLines({0, 7.4, {}}), (QStringList{u"00:00:00"_s, u"7 mensajes"_s}));
    }

    void donut() {
        // Zero and negative values get no arc and don't count in the total, so the shares are 3/4
        // and 1/4. Each arc keeps the index of its input value, which is why the second one is 2.
        const DonutGeometry g = donutGeometry(QSizeF(200, 100), {3, 0, 1, -4});
        QCOMPARE(g.thickness, 18.0);
        // The ring is the middle line of the stroke: 82 plus a thickness of 18 fills the height of
        // 100 exactly.
        QCOMPARE(g.ring, QRectF(100 - 41, 50 - 41, 82, 82));
        QCOMPARE(g.arcs.size(), 2);
        QCOMPARE(g.arcs[0].index, 0);
        const double pi = std::numbers::pi;
        // Arcs start at the top, at -pi/2. Each gives up 0.006 at both ends, which leaves a gap of
        // 0.012 between neighbours.
        QCOMPARE(g.arcs[0].start, -pi / 2 + 0.006);
        QCOMPARE(g.arcs[0].sweep, 1.5 * pi - 0.012);
        QCOMPARE(g.arcs[1].index, 2);
        QCOMPARE(g.arcs[1].start, -pi / 2 + 1.5 * pi + 0.006);
    }

    // A lone segment closes the full circle, as a gap would cut it open. When the total is 0 there
    // are no arcs, so nothing is divided by it.
    void donutSingleSegmentHasNoGap() {
        const DonutGeometry g = donutGeometry(QSizeF(100, 100), {0, 5});
        QCOMPARE(g.arcs.size(), 1);
        QCOMPARE(g.arcs[0].sweep, 2 * std::numbers::pi);
        QVERIFY(donutGeometry(QSizeF(100, 100), {0, 0}).arcs.isEmpty());
        QVERIFY(donutGeometry(QSizeF(100, 100), {}).arcs.isEmpty());
    }
};

// Only geometry is computed and nothing is painted, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestChartGeometry)
#include "tst_chart_geometry.moc"
