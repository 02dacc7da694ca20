// The Analíticas section against a real zolvo_devserver: the demo's past lives, a simulated
// live followed while on air, a store whose only live has no previous one, and a seller
// without lives. Pictures of every state land in build/screenshots/analytics.
#include "devserver_session.h"
#include "devserver_studio.h"
#include "hub_fixture.h"
#include "live_helpers.h"
#include "pages/analytics/analytics_page.h"
#include "pages/analytics/chart_views.h"
#include "pages/analytics/viewers_map.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QTest>
#include <QVBoxLayout>

using namespace zo;
using test::await;
using zolvo::testing::DevServer;

// Every slot shares the one DevServer that initTestCase starts, but gets its own sign-in, window
// and AnalyticsPage from open, which cleanup takes down again. Expected values come from the
// server through fromServer and are compared with what the page loaded and shows. The page fills
// in after it is shown, so slots wait for the dashboard or the empty note before looking up its
// children. Whatever a slot does to the server, such as moving its clock or adding a seller, stays
// there for the slots declared after it.
class TestAnalyticsPageDevserver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void pastLiveShowsWhatWasRecorded();
    void mapAndChartsReadOut();
    void pickingAnotherLiveShowsIt();
    void liveOnAirIsFollowedAndRefreshed();
    void withoutPreviousLiveEveryChangeIsADash();
    void sellerWithoutLivesSeesTheEmptyNote();

private:
    // Signs in as `email` and opens the section in a window `width` wide.
    void open(const QString& email, int width = 1600);
    // Asks the backend directly with the given token, without going through the page, so a test
    // has a separate value to hold against m_page->analytics().
    LiveAnalytics fromServer(const QString& token, const QString& id) const {
        const auto reply = m_server->rpc(token, QStringLiteral("studio_live_analytics"),
                                         {{QStringLiteral("p_session_id"), id}});
        return LiveAnalytics::fromJson(reply.json, QStringLiteral("BOB"));
    }
    // Finds the tile by its object name and reads its accessible text, which has the form "label:
    // value". A missing tile gives an empty string, so the caller's comparison fails instead of
    // crashing.
    QString kpi(const QString& key) const {
        auto* tile = m_page->findChild<ui::KpiTile*>(QStringLiteral("kpi_") + key);
        return tile ? tile->accessibleText() : QString();
    }
    // Looks for changes inside the figure tiles only, so a Delta placed elsewhere on the page
    // would not be counted.
    QStringList deltas() const {
        QStringList texts;
        for (auto* tile : m_page->findChildren<ui::KpiTile*>())
            for (auto* d : tile->findChildren<ui::Delta*>())
                texts << d->accessibleText();
        return texts;
    }
    void shoot(const QString& name) {
        // Gives pending layout and paint events time to run before the window is grabbed.
        QTest::qWait(50);
        const QString dir = test::screenshotDir() + QStringLiteral("/analytics");
        QDir().mkpath(dir);
        QVERIFY(m_window->grab().toImage().save(dir + u'/' + name + QStringLiteral(".png")));
    }
    void waitForDashboard() {
        // On a timeout the macro records the failure and returns from this helper only, not from
        // the slot that called it.
        QTRY_VERIFY_WITH_TIMEOUT(m_page->findChild<QWidget*>(QStringLiteral("analyticsDashboard")),
                                 15000);
        // Lets events queued while the dashboard was being built run before the caller reads sizes
        // or children.
        QTest::qWait(0);
    }

    std::unique_ptr<DevServer> m_server;
    QTemporaryDir m_dir;
    // Handed to the studio by address, so it is declared before m_studio in order to outlive it.
    test::FakeNotifier m_notifier;
    test::DevServerStudio m_studio;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child; valid from open until cleanup.
    AnalyticsPage* m_page = nullptr;
    QString m_token;
};

// A failure here makes Qt Test skip the slots, so none of them has to check the server or the
// token again.
void TestAnalyticsPageDevserver::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
    m_server = std::make_unique<DevServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_token = m_server->demoDataToken();
    QVERIFY(!m_token.isEmpty());
}

// The theme and the studio scope are attached to the window before the page is created as its
// child, so both are already in place when the page's constructor runs.
void TestAnalyticsPageDevserver::open(const QString& email, int width) {
    const QString prefs = m_dir.filePath(QStringLiteral("prefs.ini"));
    StudioServices services;
    services.notifier = &m_notifier;
    // The path is captured by value because the callback is moved into the studio and can be
    // called after open has returned.
    services.openPreferences = [prefs](ZolvoSession&) {
        return std::make_unique<QSettings>(prefs, QSettings::IniFormat);
    };
    QCOMPARE(m_studio.start(*m_server, email, prefs, QStringLiteral("Demo"), std::move(services)),
             std::nullopt);
    m_window = std::make_unique<QWidget>();
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, ui::SC::theme().colors.background);
    m_window->setPalette(palette);
    ui::ThemeScope::attach(m_window.get(), ui::SC::theme());
    StudioScope::attach(m_window.get(), *m_studio.hub);
    m_window->resize(width, 1000);
    auto* fill = new QVBoxLayout(m_window.get());
    fill->setContentsMargins(0, 0, 0, 0);
    m_page = new AnalyticsPage(m_window.get());
    fill->addWidget(m_page);
    m_window->show();
    // Later checks read real widths, heights and isVisible(), which need a window that is laid out
    // and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The window goes first because its page works on the hub that m_studio owns; resetting the studio
// earlier would leave the page with a dangling hub.
void TestAnalyticsPageDevserver::cleanup() {
    m_window.reset();
    m_page = nullptr;
    m_studio.reset();
}

void TestAnalyticsPageDevserver::cleanupTestCase() {
    m_server.reset();
}

void TestAnalyticsPageDevserver::pastLiveShowsWhatWasRecorded() {
    open(m_server->demoEmail());
    waitForDashboard();
    // The newest live, as the backend computed it from what was recorded.
    const QString newest = m_studio.hub->sessions().first().id;
    // Nothing has been picked at this point, so this is the page's own default choice.
    QCOMPARE(m_page->selectedId(), std::optional<QString>(newest));
    const LiveAnalytics expected = fromServer(m_token, newest);
    QVERIFY(m_page->analytics());
    QCOMPARE(*m_page->analytics(), expected);
    QVERIFY(expected.retention.size() >= 30);
    for (const analytics::KeyFigure& f : analytics::keyFigures(expected))
        QCOMPARE(kpi(f.key), f.label + QStringLiteral(": ") + f.value);
    // A previous live: the changes are figures, not dashes.
    QVERIFY(!deltas().filter(QStringLiteral("vs. live anterior")).isEmpty());
    QVERIFY(m_page->findChild<charts::RetentionView*>());
    QVERIFY(m_page->findChild<charts::ChatView*>());
    // The shapes arrive separately from the dashboard, so the map is polled for them.
    QTRY_VERIFY(m_page->findChild<ViewersMap*>()->hasShapes());
    // The panel shows at most four products: seven sold give four rows, two sold give two.
    QCOMPARE(m_page->findChild<QWidget*>(QStringLiteral("salesPanel"))
                 ->findChildren<QWidget*>(QStringLiteral("saleRow"))
                 .size(),
             std::min<qsizetype>(4, expected.salesByProduct.size()));
    shoot(QStringLiteral("analytics-wide-1600"));
    // Narrow: two rows of figures, the page taller than the window (shown whole here).
    m_window->resize(1280, 1180);
    // The tile height shows that the narrow arrangement has been applied; without the wait the
    // picture could catch the old layout.
    QTRY_VERIFY(m_page->findChild<ui::KpiTile*>(QStringLiteral("kpi_peak"))->height() == 128);
    shoot(QStringLiteral("analytics-narrow-1280"));
}

void TestAnalyticsPageDevserver::mapAndChartsReadOut() {
    open(m_server->demoEmail());
    waitForDashboard();
    auto* map = m_page->findChild<ViewersMap*>();
    QTRY_VERIFY(map->hasShapes());
    // La Paz, Bolivia: the map fits its box, so find it through the same transform.
    const QPointF laPaz((-68.1 + 180) * 1000 / 360, (84 + 16.5) * 1000 / 360);
    // The map is drawn in a space of 1000 by 394, scaled evenly and centred. La Paz lies at about
    // (310.8, 279.2) there; in a box of 800 by 394 the scale is 0.8, no margin is left at the
    // sides and 39.4 remains above, which puts it at about (248.7, 262.7).
    const double scale = std::min(map->width() / 1000.0, map->height() / 394.0);
    const QPointF at(laPaz.x() * scale + (map->width() - 1000 * scale) / 2,
                     laPaz.y() * scale + (map->height() - 394 * scale) / 2);
    const int renders = map->renders();
    map->pointerAt(at);
    QCOMPARE(map->hovered(), std::optional<QString>(QStringLiteral("BO")));
    QVERIFY(map->card()->isVisible());
    QCOMPARE(map->card()->name(), QStringLiteral("Bolivia"));
    QVERIFY2(map->card()->line().contains(QStringLiteral("espectadores · ")),
             qPrintable(map->card()->line()));
    QTest::qWait(20);
    const int afterHover = map->renders();
    // Entering a country costs exactly one new render, the one for its highlight.
    QCOMPARE(afterHover, renders + 1);
    // Moving within the same country moves the card only.
    map->pointerAt(at + QPointF(1, 1));
    QTest::qWait(20);
    // An unchanged count proves that the one-pixel move did not draw the map again.
    QCOMPARE(map->renders(), afterHover);

    auto* retention = m_page->findChild<charts::RetentionView*>();
    retention->hoverAt(retention->width() * 0.6);
    auto* chat = m_page->findChild<charts::ChatView*>();
    const QList<charts::ChatBar> bars = chat->bars();
    QVERIFY(!bars.isEmpty());
    // Takes the middle bar's own centre, so the pointer hits a bar however many there are; with
    // nine bars it is the one at index 4.
    chat->hoverAt(bars[bars.size() / 2].centerX);
    shoot(QStringLiteral("analytics-hover-map-and-charts"));
    map->pointerLeft();
    QVERIFY(!map->card()->isVisible());
    QCOMPARE(map->hovered(), std::nullopt);
}

void TestAnalyticsPageDevserver::pickingAnotherLiveShowsIt() {
    open(m_server->demoEmail());
    waitForDashboard();
    const QString older = m_studio.hub->sessions().at(1).id;
    m_page->pick(older);
    QVERIFY(m_page->picked());
    // The choice changes before its data arrives. Waiting for loadedId keeps the next line from
    // comparing the previous live's figures.
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(older));
    QCOMPARE(*m_page->analytics(), fromServer(m_token, older));
}

// The live is started and given 9 steps of 20 seconds, three minutes of server time, before the
// page opens, so the first load already has a curve to show.
void TestAnalyticsPageDevserver::liveOnAirIsFollowedAndRefreshed() {
    const QString live = livehelpers::goLive(*m_server, m_token);
    QVERIFY(!live.isEmpty());
    // A few minutes on air: a simulation step every 20 seconds of the server's clock.
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(m_server->simulate(1), 1);
        QVERIFY(m_server->advanceClock(20));
    }
    open(m_server->demoEmail());
    // Shortened so that several refreshes fit within the timeouts below.
    m_page->setRefreshInterval(300);
    waitForDashboard();
    QTRY_COMPARE(m_page->loadedId(), std::optional<QString>(live));
    m_token = m_server->demoDataToken();
    const LiveAnalytics first = fromServer(m_token, live);
    // For a live on air only the curve and the unique viewers are compared, not the whole value as
    // for a past one.
    QCOMPARE(m_page->analytics()->retention, first.retention);
    QCOMPARE(m_page->analytics()->now.uniqueViewers, first.now.uniqueViewers);
    QVERIFY(first.retention.size() >= 3);
    shoot(QStringLiteral("analytics-on-air"));
    // More happens on air: the page loads it again by itself.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(m_server->simulate(1), 1);
        QVERIFY(m_server->advanceClock(20));
    }
    const int loads = m_page->loads();
    // Waits for two more loads, from 3 to 5 for example. The first may have been under way before
    // the last simulated step; the second must have started after it.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->loads() > loads + 1, 10000);
    m_token = m_server->demoDataToken();
    // The macro evaluates both sides again on each try, so every attempt asks the server for the
    // current curve.
    QTRY_COMPARE_WITH_TIMEOUT(m_page->analytics()->retention, fromServer(m_token, live).retention,
                              10000);
    QVERIFY(m_page->analytics()->retention.size() > first.retention.size());
    // Ends the live so that the shared server is not left with the demo store on air.
    QCOMPARE(m_server->rpc(m_token, QStringLiteral("end_live_session"), livehelpers::session(live))
                 .status,
             200);
}

void TestAnalyticsPageDevserver::withoutPreviousLiveEveryChangeIsADash() {
    open(DevServer::otherEmail());
    waitForDashboard();
    QVERIFY(!m_page->analytics()->previous);
    const QStringList texts = deltas();
    // Checked before the loop, which would pass without comparing anything if no changes were
    // found.
    QCOMPARE(texts.size(), 6);
    for (const QString& t : texts)
        QCOMPARE(t, QStringLiteral("— vs. live anterior"));
    shoot(QStringLiteral("analytics-no-previous"));
}

// The seller gets a store but no live, so the dashboard never appears and the slot waits for the
// empty note instead of calling waitForDashboard.
void TestAnalyticsPageDevserver::sellerWithoutLivesSeesTheEmptyNote() {
    const QString email = QStringLiteral("nuevo@zolvo.localhost");
    QVERIFY(!m_server->createSeller(email, m_server->demoPassword()).isEmpty());
    QVERIFY(!m_server->createStore(email, QStringLiteral("Tienda nueva")).isEmpty());
    open(email);
    QTRY_VERIFY(m_page->findChild<QWidget*>(QStringLiteral("analyticsEmpty")));
    QVERIFY(!m_page->findChild<QWidget*>(QStringLiteral("sessionPicker")));
    auto* go = m_page->findChild<ui::SButton*>(QStringLiteral("goLive"));
    QVERIFY(go);
    shoot(QStringLiteral("analytics-empty"));
    go->activate();
    // Compared without waiting: the button has to switch the section before activate returns.
    QCOMPARE(m_studio.hub->section(), StudioSection::live);
}

QTEST_MAIN(TestAnalyticsPageDevserver)
#include "tst_analytics_page_devserver.moc"
