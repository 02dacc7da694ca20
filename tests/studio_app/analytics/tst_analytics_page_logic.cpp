// The page's rules without widgets: which live is shown, the picker's labels, traffic counts,
// the countries list and the map's hover line.
#include "analytics/page_logic.h"

#include <QTest>

using namespace zo;
using namespace zo::analyticspage;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<LiveSessionSummary>)

namespace {

// A fixed present, so that "today", "yesterday" and the dates in the labels do not depend on the
// day of the run.
const QDateTime kNow(QDate(2026, 9, 10), QTime(18, 30));

// A live that began at 14:05, the given number of days before kNow, and ran 75 minutes to 15:20.
// With ended false it has no end time, whatever its status says.
LiveSessionSummary live(const QString& id, const QString& status, int daysAgo,
                        const QString& title = {}, bool ended = true) {
    LiveSessionSummary s;
    s.id = id;
    s.status = status;
    s.title = title;
    s.startedAt = QDateTime(kNow.date().addDays(-daysAgo), QTime(14, 5));
    if (ended)
        s.endedAt = s.startedAt->addSecs(75 * 60);
    return s;
}

} // namespace

// Covers the page's rules as plain functions from summaries and analytics to values and Spanish
// text. The live() helper builds the sessions for the choice and label tests, all relative to
// kNow; the traffic and country tests fill a LiveAnalytics by hand.
class TestAnalyticsPageLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The scheduled session has no start time and is dropped from the list; the other one stays.
    void livesNeedAStart() {
        LiveSessionSummary scheduled;
        scheduled.id = u"s0"_s;
        const QList<LiveSessionSummary> l = lives({scheduled, live(u"s1"_s, u"ended"_s, 2)});
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.first().id, u"s1"_s);
    }

    // The order of preference: a live the user picked, if still listed; then the studio's, if
    // listed; then the first on air; then the first of all. An id that is not in the list falls
    // through to the next rule, and a selection the user did not pick has no say.
    void choose_data() {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("studio");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("nothing picked: the first on air") << false << u""_s << u""_s << u"b"_s;
        QTest::newRow("the studio's live first") << false << u""_s << u"c"_s << u"c"_s;
        QTest::newRow("the studio's live not listed") << false << u""_s << u"zz"_s << u"b"_s;
        QTest::newRow("a picked live stays") << true << u"c"_s << u"b"_s << u"c"_s;
        QTest::newRow("picked but gone") << true << u"gone"_s << u""_s << u"b"_s;
        QTest::newRow("selected but not picked follows") << false << u"c"_s << u""_s << u"b"_s;
    }
    void choose() {
        QFETCH(bool, picked);
        QFETCH(QString, selected);
        QFETCH(QString, studio);
        // The live on air is second on purpose: a result of "b" cannot come from simply taking the
        // first.
        const QList<LiveSessionSummary> l{live(u"a"_s, u"ended"_s, 1),
                                          live(u"b"_s, u"live"_s, 0, {}, false),
                                          live(u"c"_s, u"ended"_s, 3)};
        // The data rows write "no id" as an empty string; chooseLive takes it as an empty
        // optional.
        const auto opt = [](const QString& s) {
            return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
        };
        QTEST(chooseLive(l, picked, opt(selected), opt(studio)).value_or(QString()), "chosen");
    }

    void chooseWithoutLiveTakesTheFirst() {
        QCOMPARE(
            chooseLive({live(u"a"_s, u"ended"_s, 1), live(u"b"_s, u"ended"_s, 2)}, false, {}, {}),
            u"a"_s);
        // With an empty list there is nothing to choose, even for a picked id.
        QCOMPARE(chooseLive({}, true, u"a"_s, {}), std::nullopt);
    }

    // Either sign is enough: the status "live", or an id equal to the studio's current live. The
    // second covers a session whose status still says scheduled, as in the middle check.
    void onAirByStatusOrStudio() {
        QVERIFY(onAir(live(u"a"_s, u"live"_s, 0), {}));
        QVERIFY(onAir(live(u"a"_s, u"scheduled"_s, 0), u"a"_s));
        QVERIFY(!onAir(live(u"a"_s, u"ended"_s, 0), u"b"_s));
    }

    // Today and yesterday win over the title. Older lives show their title with the outer spaces
    // trimmed, and a title of spaces alone counts as none, which leaves the date: seven days
    // before 10 September is the 3rd.
    void labels_data() {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("today") << 0 << u"Ofertas"_s << u"Live de hoy"_s;
        QTest::newRow("yesterday, whatever its title") << 1 << u"Ofertas"_s << u"Live de ayer"_s;
        QTest::newRow("last week: its title") << 7 << u"  Ofertas  "_s << u"Ofertas"_s;
        QTest::newRow("last week, no title: 3 de sept.")
            << 7 << u"  "_s << u"Live del 3 de sept."_s;
    }
    void labels() {
        QFETCH(int, daysAgo);
        QFETCH(QString, title);
        QTEST(sessionLabel(live(u"x"_s, u"ended"_s, daysAgo, title), kNow), "label");
    }

    void ranges() {
        QCOMPARE(sessionRange(live(u"x"_s, u"ended"_s, 7), false),
                 u"3 de sept. 2026 • 14:05 - 15:20"_s);
        // The second argument says the live is on air, and the open end then reads "ahora".
        QCOMPARE(sessionRange(live(u"x"_s, u"live"_s, 0, {}, false), true),
                 u"10 de sept. 2026 • 14:05 - ahora"_s);
        // No end time and not on air: only the start is shown, since the end is unknown.
        QCOMPARE(sessionRange(live(u"x"_s, u"ended"_s, 0, {}, false), false),
                 u"10 de sept. 2026 • 14:05"_s);
    }

    void months() {
        QStringList all;
        for (int m = 1; m <= 12; ++m)
            all << monthAbbreviation(m);
        QCOMPARE(all, (QStringList{u"ene"_s, u"feb"_s, u"mar"_s, u"abr"_s, u"may"_s, u"jun"_s,
                                   u"jul"_s, u"ago"_s, u"sept"_s, u"oct"_s, u"nov"_s, u"dic"_s}));
        // A month out of range gives an empty string.
        QCOMPARE(monthAbbreviation(13), QString());
    }

    void traffic() {
        LiveAnalytics a;
        a.trafficSources = {{u"following"_s, 4},
                            {u"tiktok"_s, 3},
                            {u"other"_s, 1},
                            {u"for_you"_s, 10},
                            {u"following"_s, 1}};
        // Six fixed places, with for_you first and following second. Repeated sources add up (4 +
        // 1 = 5), and a name without a place of its own, here tiktok, joins other at the end: 3 +
        // 1 = 4.
        QCOMPARE(trafficCounts(a), (QList<qint64>{10, 5, 0, 0, 0, 4}));
        QCOMPARE(uniqueViewers(a), 19); // no unique count: the sum
        a.now.uniqueViewers = 12;
        QCOMPARE(uniqueViewers(a), 12);
        // Adding 5 to the largest qint64 must stop at the limit and not wrap to a negative count.
        a.trafficSources = {{u"for_you"_s, std::numeric_limits<qint64>::max()}, {u"for_you"_s, 5}};
        QCOMPARE(trafficCounts(a).first(), std::numeric_limits<qint64>::max());
        a.trafficSources.append({u"other"_s, std::numeric_limits<qint64>::max()});
        // Zero counts as no figure, so the sum over the sources is used again, and that sum has to
        // stop at the limit too.
        a.now.uniqueViewers = 0;
        QCOMPARE(uniqueViewers(a), std::numeric_limits<qint64>::max());
        // Negative counts are left out and do not reduce the sum: 3 + 4.
        QCOMPARE(positiveSum({-5, 3, 0, 4}), 7);
    }

    // The counts add up to 100, so each share equals its count. Five countries get their own row;
    // Spain's 7 and the unknown 5 merge into the last as 12%. The country with zero viewers
    // changes nothing.
    void sevenCountriesShowFiveThenOthers() {
        LiveAnalytics a;
        a.countries = {{u"AR"_s, 10}, {u"BO"_s, 50}, {u"PE"_s, 10}, {u"??"_s, 5},
                       {u"CL"_s, 8},  {u"ES"_s, 7},  {u"US"_s, 10}, {u"XX"_s, 0}};
        const QList<CountryRow> rows = countryRows(rankedCountries(a));
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0], (CountryRow{u"BO"_s, u"Bolivia"_s, u"50%"_s}));
        QCOMPARE(rows[1].name, u"Argentina"_s); // ties keep the reply's order
        QCOMPARE(rows[2].name, u"Perú"_s);
        QCOMPARE(rows[3].name, u"Estados Unidos"_s);
        QCOMPARE(rows[4].name, u"Chile"_s);
        QCOMPARE(rows[5], (CountryRow{QString(), u"Otros"_s, u"12%"_s}));
    }

    // 299 of 300 is 99.7%, rounded to 100%, while 1 of 300 would round to 0% and is written as <1%
    // so that a present country does not look empty. The larger count comes first although it was
    // given second.
    void fewCountriesFillWithEmptyLines() {
        LiveAnalytics a;
        a.countries = {{u"??"_s, 1}, {u"BO"_s, 299}};
        const QList<CountryRow> rows = countryRows(rankedCountries(a));
        QCOMPARE(rows[0].share, u"100%"_s);
        QCOMPARE(rows[1], (CountryRow{u"??"_s, u"Desconocido"_s, u"<1%"_s}));
        // The list keeps its six rows; those without a country equal a default CountryRow.
        for (int i = 2; i < 6; ++i)
            QCOMPARE(rows[i], CountryRow{});
    }

    // Shares are rounded to the nearest percent (33.3 to 33, 66.7 to 67), and one viewer takes the
    // singular. A total of zero gives the same line as no viewers, so no division by zero arises.
    void hoverLines_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("line");
        QTest::newRow("1 of 3") << qint64(1) << qint64(3) << u"1 espectador · 33%"_s;
        QTest::newRow("2 of 3") << qint64(2) << qint64(3) << u"2 espectadores · 67%"_s;
        QTest::newRow("none") << qint64(0) << qint64(3) << u"Sin espectadores"_s;
        QTest::newRow("no total") << qint64(1) << qint64(0) << u"Sin espectadores"_s;
    }
    void hoverLines() {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QTEST(hoverLine(count, total), "line");
    }
};

QTEST_GUILESS_MAIN(TestAnalyticsPageLogic)
#include "tst_analytics_page_logic.moc"
