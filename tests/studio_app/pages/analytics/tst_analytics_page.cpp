// The Analíticas section on fake planes: loading and empty states, a failed load and its retry,
// loads that overlap, following the studio to a new live, the panels' rules, bad replies and
// the map's pieces.
#include "analytics/world_shapes.h"
#include "hub_fixture.h"
#include "pages/analytics/analytics_dashboard.h"
#include "pages/analytics/analytics_page.h"
#include "pages/analytics/chart_views.h"
#include "pages/analytics/viewers_map.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"
#include "ui/theme/chart_colors.h"

#include <QJsonArray>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace zo;
using namespace zo::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the analytics page and its parts on fake planes, with replies built by summary() and
// reply(). A page test fills m_sessions, and m_analytics if it needs another answer, then calls
// open(), which puts the page in a host widget with theme and hub attached. The routes read those
// members at each request, so a test can change an answer while the page is open, and m_calls
// shows which session was asked for and how often. Other tests build a panel, dashboard, flag or
// map directly, or check the drawing and colour functions without a page.
QString iso(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}

// A live that began hoursAgo hours before now. Unless its status is live it also gets an end, 3000
// seconds or 50 minutes after the start. The title is the id with a prefix, so tests can tell
// entries apart by it.
QJsonObject summary(const QString& id, const QString& status, int hoursAgo) {
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-hoursAgo * 3600);
    QJsonObject o{{u"id"_s, id},
                  {u"title"_s, QString(u"Vivo "_s + id)},
                  {u"status"_s, status},
                  {u"started_at"_s, iso(start)}};
    if (status != "live"_L1)
        o.insert(u"ended_at"_s, iso(start.addSecs(3000)));
    return o;
}

// A full reply for a 40-minute live: retention falls from 100 to 61 percent and chat cycles
// through 0 to 6 messages. The peak is the only thing that varies, so a test can recognise which
// reply the page holds. The five products add up to 9700 in revenue and 6 units, figures that
// linksOpenTheirDialogs relies on.
QJsonObject reply(qint64 peak) {
    QJsonArray retention;
    QJsonArray chat;
    for (int m = 0; m < 40; ++m) {
        retention.append(QJsonObject{{u"second"_s, m * 60}, {u"percent"_s, 100.0 - m}});
        chat.append(QJsonObject{{u"second"_s, m * 60}, {u"messages"_s, m % 7}});
    }
    return QJsonObject{
        {u"now"_s, QJsonObject{{u"peak_viewers"_s, peak}, {u"unique_viewers"_s, 40}}},
        {u"retention"_s, retention},
        {u"chat_per_minute"_s, chat},
        {u"countries"_s, QJsonArray{QJsonObject{{u"country"_s, u"BO"_s}, {u"viewers"_s, 30}},
                                    QJsonObject{{u"country"_s, u"??"_s}, {u"viewers"_s, 2}}}},
        {u"sales_by_product"_s, QJsonArray{QJsonObject{{u"listing_id"_s, u"l1"_s},
                                                       {u"title"_s, u"Gorra"_s},
                                                       {u"revenue_minor"_s, 5000},
                                                       {u"units"_s, 2}},
                                           QJsonObject{{u"listing_id"_s, u"l2"_s},
                                                       {u"title"_s, u"Bolso"_s},
                                                       {u"revenue_minor"_s, 3000},
                                                       {u"units"_s, 1}},
                                           QJsonObject{{u"listing_id"_s, u"l3"_s},
                                                       {u"title"_s, u"Taza"_s},
                                                       {u"revenue_minor"_s, 1000},
                                                       {u"units"_s, 1}},
                                           QJsonObject{{u"listing_id"_s, u"l4"_s},
                                                       {u"title"_s, u"Vela"_s},
                                                       {u"revenue_minor"_s, 500},
                                                       {u"units"_s, 1}},
                                           QJsonObject{{u"listing_id"_s, u"l5"_s},
                                                       {u"title"_s, u"Mate"_s},
                                                       {u"revenue_minor"_s, 200},
                                                       {u"units"_s, 1}}}},
        {u"best_minute"_s, QJsonObject{{u"second"_s, 0}, {u"viewers"_s, peak}}}};
}

QString sessionOf(const FakeRequest& r) {
    return r.json().toObject().value("p_session_id"_L1).toString();
}

} // namespace

class TestAnalyticsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fonts are loaded once for the whole run, before any widget is built.
    void initTestCase() { QVERIFY(ui::loadFonts().ok()); }
    void init();
    void cleanup();

    void loadingWhileTheSessionsLoadThenEmpty();
    void failedLoadShowsRetry();
    void pickDuringSilentRefreshShowsOnlyThePick();
    void goingLiveSwitchesUnlessPicked();
    void salesRowsFollowTheHeight_data();
    void salesRowsFollowTheHeight();
    void productClickOpensProductos();
    void pickerListsTheLivesAndPicks();
    void linksOpenTheirDialogs();
    void badRepliesDrawWithoutFailing_data();
    void badRepliesDrawWithoutFailing();
    void chartsInTinyBoxesDrawNothing();
    void mapShades();
    void flagsUseTheirImagesOrLetters();
    void mapsShareOneRead();

private:
    void open(int width = 1600);
    // Owned by m_host, its parent widget, so it is dangling once the host is deleted.
    AnalyticsPage* m_page = nullptr;
    std::unique_ptr<HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    std::unique_ptr<QWidget> m_host;
    QJsonArray m_sessions;
    std::chrono::milliseconds m_sessionsDelay{0};
    // Called through the member on each request, so replacing it takes effect from the next
    // request on.
    std::function<FakeResponse(const FakeRequest&)> m_analytics;
    // The session id of each analytics request, in order of arrival.
    QStringList m_calls;
};

// Sets up an empty session list and a good analytics reply as defaults. No page exists yet, so a
// test can still change both before open().
void TestAnalyticsPage::init() {
    m_fx = std::make_unique<HubFixture>();
    QVERIFY(m_fx->start());
    m_sessions = {};
    m_sessionsDelay = {};
    m_calls.clear();
    m_analytics = [](const FakeRequest&) { return FakeResponse::json(200, reply(10)); };
    auto& data = m_fx->planes.data;
    data.route("POST", u"/rest/v1/rpc/studio_live_sessions"_s, [this](const FakeRequest&) {
        FakeResponse r = FakeResponse::json(200, m_sessions);
        r.delay = m_sessionsDelay;
        return r;
    });
    data.route("POST", u"/rest/v1/rpc/studio_live_analytics"_s, [this](const FakeRequest& r) {
        // Recorded before the handler runs, so a handler that counts m_calls finds its own request
        // included.
        m_calls.append(sessionOf(r));
        return m_analytics(r);
    });
}

// The host goes first and takes the page with it, while the hub they use still exists. The fixture
// that made the hub goes last.
void TestAnalyticsPage::cleanup() {
    m_host.reset();
    m_page = nullptr;
    m_hub.reset();
    m_fx.reset();
}

// Theme and hub are attached to the host before the page is built, so they are there for the page
// to look up through its parent. The session list is not loaded here, so the tests wait for its
// effects after this returns.
void TestAnalyticsPage::open(int width) {
    m_hub = m_fx->makeHub();
    m_host = std::make_unique<QWidget>();
    ui::ThemeScope::attach(m_host.get(), ui::SC::theme());
    StudioScope::attach(m_host.get(), *m_hub);
    m_host->resize(width, 1000);
    auto* fill = new QVBoxLayout(m_host.get());
    fill->setContentsMargins(0, 0, 0, 0);
    m_page = new AnalyticsPage(m_host.get());
    fill->addWidget(m_page);
    m_host->show();
}

void TestAnalyticsPage::loadingWhileTheSessionsLoadThenEmpty() {
    // The list answers after 600 ms, so the look at 100 ms falls while it is still loading.
    m_sessionsDelay = std::chrono::milliseconds(600);
    open();
    QTest::qWait(100);
    QVERIFY(m_page->findChild<QWidget*>(u"analyticsLoading"_s));
    QVERIFY(!m_page->findChild<QWidget*>(u"analyticsEmpty"_s));
    QTRY_VERIFY(m_page->findChild<QWidget*>(u"analyticsEmpty"_s));
    // With no lives there is no session to ask about, so no analytics request may have gone out.
    QVERIFY(m_calls.isEmpty());
}

void TestAnalyticsPage::failedLoadShowsRetry() {
    m_sessions = {summary(u"s1"_s, u"ended"_s, 30)};
    m_analytics = [](const FakeRequest&) {
        return FakeResponse::json(400, QJsonObject{{u"message"_s, u"El servidor está ocupado."_s}});
    };
    open();
    QTRY_VERIFY(m_page->findChild<QWidget*>(u"analyticsError"_s));
    // Gathers the texts once the error view is there. The joined list is printed if the server's
    // message is missing.
    const QStringList texts = [&] {
        QStringList t;
        for (auto* s : m_page->findChildren<ui::SText*>())
            t << s->text();
        return t;
    }();
    QVERIFY(texts.contains(u"No pudimos traer las analíticas"_s));
    QVERIFY2(texts.contains(u"El servidor está ocupado."_s), qPrintable(texts.join(u'|')));
    // The good answer must be in place before retry() sends its request.
    m_analytics = [](const FakeRequest&) { return FakeResponse::json(200, reply(10)); };
    m_page->retry();
    QTRY_VERIFY(m_page->findChild<QWidget*>(u"analyticsDashboard"_s));
    // One request failed and one was the retry, so the page didn't ask again by itself. The extra
    // parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(m_calls, (QStringList{u"s1"_s, u"s1"_s}));
}

// Picks another live while a slow refresh of the first is under way. The late answer belongs to a
// session no longer shown and must be dropped. The peaks, 111 for s1 and 222 for s2, tell which
// reply the page holds.
void TestAnalyticsPage::pickDuringSilentRefreshShowsOnlyThePick() {
    m_sessions = {summary(u"s1"_s, u"live"_s, 1), summary(u"s2"_s, u"ended"_s, 30)};
    m_analytics = [this](const FakeRequest& r) {
        const bool s1 = sessionOf(r) == "s1"_L1;
        FakeResponse answer = FakeResponse::json(200, reply(s1 ? 111 : 222));
        // The refreshes of the live one are slow.
        if (s1 && m_calls.count(u"s1"_s) > 1)
            answer.delay = std::chrono::milliseconds(700);
        return answer;
    };
    open();
    // Short enough for a refresh to start soon after the first load.
    m_page->setRefreshInterval(50);
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(u"s1"_s));
    QTRY_VERIFY(m_calls.count(u"s1"_s) >= 2); // a silent refresh in flight
    m_page->pick(u"s2"_s);
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(u"s2"_s));
    // Longer than the 700 ms delay, so the old answer has come in before the checks below.
    QTest::qWait(900); // the slow refresh answers meanwhile
    QCOMPARE(m_page->loadedId(), std::optional<QString>(u"s2"_s));
    QCOMPARE(m_page->analytics()->now.peakViewers, 222);
    // An ended live is not refreshed.
    const qsizetype calls = m_calls.size();
    // Four refresh intervals pass; a page still refreshing would have added calls.
    QTest::qWait(200);
    QCOMPARE(m_calls.size(), calls);
}

// Without a pick, the page opens the first live of the list and moves to a new one that goes on
// air. After a pick it stays where the user put it, even when a further live starts.
void TestAnalyticsPage::goingLiveSwitchesUnlessPicked() {
    m_sessions = {summary(u"s2"_s, u"ended"_s, 30), summary(u"s3"_s, u"ended"_s, 60)};
    open();
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(u"s2"_s));
    m_sessions.prepend(summary(u"s1"_s, u"live"_s, 0));
    await(m_hub->loadSessions());
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(u"s1"_s));
    m_page->pick(u"s3"_s);
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(u"s3"_s));
    m_sessions.prepend(summary(u"s0"_s, u"live"_s, 0));
    await(m_hub->loadSessions());
    // No change is expected, so there is nothing to wait for; the pause gives a wrong switch time
    // to happen.
    QTest::qWait(100);
    QCOMPARE(m_page->selectedId(), std::optional<QString>(u"s3"_s));
}

// The number of rows grows with the height between two limits: at least 1 even at 50, and 4 at 400
// although the reply has five products.
void TestAnalyticsPage::salesRowsFollowTheHeight_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    QTest::newRow("200 high: 3") << 200 << 3;
    QTest::newRow("400 high: 4") << 400 << 4;
    QTest::newRow("50 high: 1") << 50 << 1;
}

// Checks the rule by itself and then a real panel of that height. Counting the row widgets as well
// shows that none from an earlier layout are left over.
void TestAnalyticsPage::salesRowsFollowTheHeight() {
    QFETCH(int, height);
    QFETCH(int, rows);
    QCOMPARE(SalesPanel::rowsFor(height), rows);
    QWidget host;
    ui::ThemeScope::attach(&host, ui::SC::theme());
    auto* panel = new SalesPanel(LiveAnalytics::fromJson(reply(10), u"BOB"_s), {}, &host);
    panel->resize(360, height);
    host.resize(360, height);
    host.show();
    // Retried because the panel may settle its rows only once the event loop has run after show().
    QTRY_COMPARE(panel->rowCount(), rows);
    QCOMPARE(panel->findChildren<QWidget*>(u"saleRow"_s).size(), rows);
}

// The first row is the product with the most revenue, l1. Activating it moves the hub to the
// products section and leaves the product's id there as the focus, which takeFocus() then hands
// over.
void TestAnalyticsPage::productClickOpensProductos() {
    m_sessions = {summary(u"s2"_s, u"ended"_s, 30)};
    open();
    QTRY_VERIFY(m_page->findChild<QWidget*>(u"analyticsDashboard"_s));
    QTRY_VERIFY(!m_page->findChildren<ui::Card*>(u"saleRow"_s).isEmpty());
    m_page->findChildren<ui::Card*>(u"saleRow"_s).first()->activate();
    QCOMPARE(m_hub->section(), StudioSection::products);
    QCOMPARE(m_hub->takeFocus<QString>(), std::optional<QString>(u"l1"_s));
}

// Goes through the picker's label, its menu entries and a choice from the menu. s1 starts at the
// current time so that it counts as today's live; the other two began 30 and 60 hours ago.
void TestAnalyticsPage::pickerListsTheLivesAndPicks() {
    m_sessions = {summary(u"s1"_s, u"live"_s, 0), summary(u"s2"_s, u"ended"_s, 30),
                  summary(u"s3"_s, u"ended"_s, 60)};
    open();
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(u"s1"_s));
    QTRY_VERIFY(m_page->findChild<QWidget*>(u"sessionPicker"_s));
    QStringList shown;
    // Only the picker's own texts are wanted, so the search doesn't go down into nested widgets.
    for (auto* t : m_page->findChild<QWidget*>(u"sessionPicker"_s)
                       ->findChildren<ui::SText*>(QString(), Qt::FindDirectChildrenOnly))
        shown << t->text();
    QCOMPARE(shown.first(), u"Live de hoy"_s);
    QVERIFY2(shown.last().endsWith(u" - ahora"_s), qPrintable(shown.join(u'|')));
    auto* menu = m_page->findChild<QMenu*>(u"sessionMenu"_s);
    QVERIFY(menu);
    const QList<ui::Card*> entries = menu->findChildren<ui::Card*>(u"sessionEntry"_s);
    QCOMPARE(entries.size(), 3);
    QVERIFY(entries[0]->isChecked());
    // The title follows the label when it says something else, and is not repeated.
    QCOMPARE(entries[0]->accessibleName(), u"Live de hoy · Vivo s1"_s);
    // This live is not from today, so its title alone is the label and isn't added a second time.
    QCOMPARE(entries[2]->accessibleName(), u"Vivo s3"_s);
    // A picture of the open menu.
    m_page->findChild<ui::MenuButton*>(u"sessionPicker"_s)->activate();
    QTRY_VERIFY(menu->isVisible());
    const QString dir = screenshotDir() + u"/analytics"_s;
    QDir().mkpath(dir);
    QVERIFY(menu->grab().toImage().save(dir + u"/analytics-picker-menu.png"_s));
    // Choosing an entry closes the menu at once, marks the page as picked and then loads that
    // live.
    entries[2]->activate();
    QVERIFY(!menu->isVisible());
    QVERIFY(m_page->picked());
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(u"s3"_s));
}

// Opens the sales, traffic and recommendation dialogs one after another, reading the texts of each
// and closing it before the next.
void TestAnalyticsPage::linksOpenTheirDialogs() {
    m_sessions = {summary(u"s2"_s, u"ended"_s, 30)};
    m_analytics = [](const FakeRequest&) {
        QJsonObject r = reply(10);
        // Few carts and short stays: two recommendations.
        r.insert(u"now"_s, QJsonObject{{u"unique_viewers"_s, 40},
                                       {u"avg_watch_seconds"_s, 30},
                                       {u"cart_rate"_s, 0.01}});
        return FakeResponse::json(200, r);
    };
    open();
    QTRY_VERIFY(m_page->findChild<QWidget*>(u"analyticsDashboard"_s));
    // Filters by visibility because a closed dialog may still be among the host's children.
    const auto visibleDialog = [&]() -> ui::StudioDialog* {
        for (auto* d : m_host->findChildren<ui::StudioDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    };
    // The texts of the dialog that opens, which is then closed.
    const auto dialogTexts = [&]() -> QStringList {
        QStringList texts;
        // QTRY_VERIFY leaves the function with a plain return, which doesn't compile in a lambda
        // that returns a list. The inner lambda gives it a function without a result. A failed
        // wait ends only that inner lambda, so the dialog is tested for null afterwards.
        [&] { QTRY_VERIFY(visibleDialog()); }();
        if (ui::StudioDialog* d = visibleDialog()) {
            for (auto* t : d->findChildren<ui::SText*>())
                texts << t->text();
            d->done(0);
        }
        // Waits for the dialog to go, or the next call could read this one in place of the dialog
        // just opened.
        [&] { QTRY_VERIFY(!visibleDialog()); }();
        return texts;
    };
    m_page->findChild<ui::SLink*>(u"allSales"_s)->activate();
    QStringList texts = dialogTexts();
    QVERIFY(texts.contains(u"Ventas por producto"_s));
    // Sums over the reply's five products: 5000 + 3000 + 1000 + 500 + 200 is 9700, and 2 + 1 + 1 +
    // 1 + 1 is 6 units.
    QVERIFY2(texts.contains(u"5 productos · 6 unidades · "_s + Money(9700, u"BOB"_s).format() +
                            u" en total"_s),
             qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(u"Gorra · 2 vendidos"_s));
    QVERIFY(texts.contains(u"Bolso · 1 vendido"_s));

    // These links are found by their label and have no object name to look for.
    for (auto* link : m_page->findChildren<ui::SLink*>())
        if (link->label() == u"Ver detalle"_s)
            link->activate();
    texts = dialogTexts();
    QVERIFY(texts.contains(u"Fuentes de tráfico"_s));
    QVERIFY(texts.contains(u"Espectadores únicos del live"_s));
    // The reply has no traffic sources, and the dialog shows zero for them in place of leaving
    // them out.
    QVERIFY(texts.contains(u"0 espectadores"_s));

    auto* ideas = m_page->findChild<ui::Card*>(u"nextIdeaCard"_s);
    QVERIFY(m_page->findChild<QWidget*>(u"moreIdeas"_s));
    ideas->activate();
    texts = dialogTexts();
    QVERIFY(texts.contains(u"Recomendaciones para tu próximo live"_s));
    // The 30 seconds of average watch time appear as 00:30, and the advice about it must be listed
    // exactly once.
    QVERIFY(texts.filter(u"Quienes entran se quedan 00:30"_s).size() == 1);
}

// Replies that a drawing could trip over: missing fields, an array for an object, a single point
// at zero, negative or unordered seconds, an end before the start, wrong types, and numbers far
// beyond what an integer holds.
void TestAnalyticsPage::badRepliesDrawWithoutFailing_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("{}");
    QTest::newRow("not an object") << QByteArray("[1]");
    QTest::newRow("one point, peak 0") << QByteArray(
        R"({"retention":[{"second":0,"percent":0}],"chat_per_minute":[{"second":0,"messages":0}],
            "best_minute":{"second":0,"viewers":0}})");
    QTest::newRow("out of order, out of range") << QByteArray(
        R"({"retention":[{"second":600,"percent":150},{"second":-60,"percent":-20},
            {"second":30,"percent":50}],"chat_per_minute":[{"second":99999,"messages":1e300},
            {"second":-5,"messages":-3}],"session":{"started_at":"2026-01-01T00:00:00Z",
            "ended_at":"2025-01-01T00:00:00Z"}})");
    QTest::newRow("huge and wrong types") << QByteArray(
        R"({"now":{"peak_viewers":1e300,"gmv_minor":"x","conversion":"y","unique_viewers":-4,
            "messages":1e300},"previous":{"peak_viewers":-1,"gmv_minor":-5},
            "traffic_sources":[{"source":7,"viewers":1e300},{"viewers":"3"}],
            "countries":[{"country":"BO","viewers":1e300},{"country":"AR","viewers":1e300}],
            "sales_by_product":[{"revenue_minor":-100},{"revenue_minor":1e300,"units":1e300}],
            "best_minute":{"second":1e300,"viewers":-1,"vs_average":-1e300}})");
}

// Parses each reply, builds the whole dashboard from it in the wide and the narrow layout, and
// paints it. There are no expected values: the test passes if parsing, layout, hovering and
// painting all get through.
void TestAnalyticsPage::badRepliesDrawWithoutFailing() {
    QFETCH(QByteArray, json);
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // An array is passed on as an array, so that fromJson itself meets a value that isn't an
    // object.
    const LiveAnalytics a = LiveAnalytics::fromJson(
        doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), u"BOB"_s);
    for (const bool wide : {true, false}) {
        QWidget host;
        ui::ThemeScope::attach(&host, ui::SC::theme());
        auto* fill = new QVBoxLayout(&host);
        fill->addWidget(new AnalyticsDashboard(a, true, wide, {}));
        host.resize(wide ? 1600 : 1280, 1100);
        host.show();
        auto* retention = host.findChild<charts::RetentionView*>();
        // The view may be missing when a reply has no points to draw.
        if (retention) {
            // Left of the chart, on its left edge, inside it and far beyond its right end.
            for (const double x : {-50.0, 0.0, 100.0, 5000.0})
                retention->hoverAt(x);
        }
        if (auto* chat = host.findChild<charts::ChatView*>())
            chat->hoverAt(40);
        // Grabbing renders the widget into a pixmap, which makes the charts paint now and not at
        // some later event.
        QVERIFY(!host.grab().isNull());
    }
}

// Sizes too narrow, too low, zero and negative must leave the canvas transparent. Each chart gets
// one valid data point, so it is the size that stops the drawing and not a lack of data.
void TestAnalyticsPage::chartsInTinyBoxesDrawNothing() {
    QImage canvas(300, 300, QImage::Format_ARGB32);
    const charts::ChartInk ink{Qt::gray, Qt::darkGray, Qt::white};
    for (const QSizeF size : {QSizeF(76, 300), QSizeF(300, 90), QSizeF(0, 0), QSizeF(-5, -5)}) {
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        charts::paintRetention(p, ink, size, {{{0, 50, {}}}, 60, 10}, 10.0);
        charts::paintChat(p, ink, size, {{{0, 5, {}}}, 60}, 10.0);
        charts::paintDonut(p, size, {{1, Qt::red}});
        // The painter has to finish with the image before its pixels are read.
        p.end();
        QCOMPARE(canvas.pixel(1, 1), qRgba(0, 0, 0, 0));
    }
    // Chat values all 0: a scale of 0 to 3 and no bars.
    const auto layout = charts::chatLayout(QSizeF(400, 200), {{{0, 0, {}}, {60, 0, {}}}, 120});
    // The layout is optional, so it is checked before it is dereferenced.
    QVERIFY(layout);
    QCOMPARE(layout->scale, (charts::NiceScale{3, 1}));
    QVERIFY(layout->bars.isEmpty());
}

// Covers the colours of a country on the map: no viewers, the most watched, the least watched and
// hovered. The first two numbers are its viewers and the highest count; the flags mark the top
// country and the hovered one.
void TestAnalyticsPage::mapShades() {
    using namespace ui::chart;
    const MapShade empty = mapShade(0, 10, false, false);
    QCOMPARE(empty.fill, QColor::fromRgba(mapEmpty));
    QCOMPARE(empty.border, QColor::fromRgba(mapBorder));
    QCOMPARE(mapShade(0, 10, false, true).fill, QColor::fromRgba(mapEmptyHover));
    const MapShade top = mapShade(10, 10, true, false);
    QCOMPARE(top.fill, QColor::fromRgba(mapTop));
    QCOMPARE(top.border, QColor::fromRgba(mapTopBorder));
    // The top country also has its own border width, to stand out from its neighbours.
    QCOMPARE(top.borderWidth, 1.4);
    // The least watched start a quarter of the way from the low colour to the high one.
    const QColor low = mapShade(0 + 1, 1'000'000, false, false).fill;
    const QColor lo = QColor::fromRgba(mapLow);
    const QColor hi = QColor::fromRgba(mapHigh);
    QVERIFY(std::abs(low.redF() - (lo.redF() + (hi.redF() - lo.redF()) * 0.25)) < 0.01);
    const QColor half = mapShade(5, 10, false, false).fill;
    const QColor hovered = mapShade(5, 10, false, true).fill;
    // Hovering moves the colour 18 percent of the way to white: a green of 0.5 would become 0.5 +
    // 0.5 * 0.18, or 0.59.
    QVERIFY(std::abs(hovered.greenF() - (half.greenF() + (1 - half.greenF()) * 0.18)) < 0.01);
}

// BO comes with a picture; ZZ has none and falls back to its letters.
void TestAnalyticsPage::flagsUseTheirImagesOrLetters() {
    QWidget host;
    ui::ThemeScope::attach(&host, ui::SC::theme());
    auto* bo = new ui::CountryFlag(u"BO"_s, 22, &host);
    auto* zz = new ui::CountryFlag(u"ZZ"_s, 22, &host);
    QVERIFY(bo->hasImage());
    QVERIFY(!zz->hasImage()); // drawn as its letters
    QVERIFY(!bo->grab().isNull());
}

// The first map has to wait for its shapes to load. The second is built after that and must have
// them without a wait, since both take them from one shared store.
void TestAnalyticsPage::mapsShareOneRead() {
    QWidget host;
    ui::ThemeScope::attach(&host, ui::SC::theme());
    auto* first = new ViewersMap({{u"BO"_s, 3}}, &host);
    QTRY_VERIFY(first->hasShapes());
    auto* second = new ViewersMap({{u"AR"_s, 1}}, &host);
    QVERIFY(second->hasShapes()); // at once: the shapes are already there
    // The counter is not reset here, so it covers the whole run up to this point and not only the
    // two maps above.
    QCOMPARE(WorldShapes::reads(), 1);
}

// These tests show widgets, so they need a full application object and not just an event loop.
QTEST_MAIN(TestAnalyticsPage)
#include "tst_analytics_page.moc"
