// The real widgets against a real zolvo_devserver: sign-in, the store gate and the shell for
// the demo seller; the seller without a store and the way back to the sign-in form; a fault
// on the store lookup and its retry; each section's page made anew; the bell with the demo
// seller's notifications and a new one announced on the desktop.
#include "devserver_session.h"
#include "hub_fixture.h"

#include "notifications/notification_bell.h"
#include "notifications/notification_feed.h"
#include "root/gate_screen.h"
#include "root/studio_app.h"
#include "shell/studio_hub.h"
#include "shell/studio_shell.h"
#include "ui/a11y/accessible.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/layout.h"
#include "ui/theme/fonts.h"

#include <QLineEdit>
#include <QTest>

using namespace zo;
using zo::test::await;
using zolvo::testing::DevServer;

namespace {
// Shared by the fault rules and the request counts below, so the request made to fail and the
// request counted are the same one.
const QString kSellerMe = QStringLiteral("/rest/v1/seller_me");
const QString kCountrySession = QStringLiteral("/functions/v1/country-session");
} // namespace

class TestGateDevserver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void demoSellerReachesTheShell();
    void sellerWithoutStoreGoesBackToSignIn();
    void aFaultOnTheLookupOffersOneRetry();
    void retryAfterTheExchangeFailedGetsADataToken();

private:
    // Types the account into the sign-in form and presses "Entrar".
    void signIn(const QString& email, const QString& password);
    // Looked up afresh on each call, because signing in or out replaces the home widget and a kept
    // pointer would go stale. Null while there is no home, or while the home holds no gate, as on
    // the sign-in form.
    GateScreen* gate() const;

    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ZolvoSession> m_session;
    std::unique_ptr<StudioApp> m_app;
    test::FakeNotifier m_notifier;
    test::FakeLauncher m_launcher;
    // Borrowed: the ticker belongs to whoever took the unique_ptr from the factory in init(). It
    // serves only to start a notification round by hand.
    ManualTicker* m_inboxTicker = nullptr;
    // How many times each section's page factory ran in the current test. value() gives 0 for a
    // section that was never shown.
    QMap<StudioSection, int> m_made;
};

void TestGateDevserver::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
}

// Server, session and app are new for each test, so request counts and injected faults do not
// carry over. A failed check here leaves init() early, and Qt Test then skips the test function.
void TestGateDevserver::init() {
    m_server = std::make_unique<DevServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_session = test::startDevServerSession(*m_server);
    QVERIFY(m_session);

    StudioApp::Options options;
    options.services.notifier = &m_notifier;
    options.services.launcher = &m_launcher;
    options.services.ticker = [this](StudioJob job) {
        auto ticker = std::make_unique<ManualTicker>();
        // Every job gets a manual ticker, but only the notification one is remembered. The raw
        // pointer is taken before the return statement hands ownership to the caller.
        if (job == StudioJob::notifications)
            m_inboxTicker = ticker.get();
        return ticker;
    };
    m_made.clear();
    for (StudioSection s : allSections()) {
        // The section is captured by value because the factory runs long after the loop variable
        // is gone. A bare widget named after its section stands in for the real page, which is
        // enough to tell which page the shell shows.
        options.pages[s] = [this, s](QWidget* parent) {
            ++m_made[s];
            auto* page = new QWidget(parent);
            page->setAccessibleName(sectionLabel(s));
            return page;
        };
    }
    m_app = std::make_unique<StudioApp>(*m_session, options);
    m_app->resize(1280, 800);
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
}

// Teardown runs from user to used: the app reads the session, and the session talks to the server.
// The app also holds pointers to m_notifier and m_launcher, which are declared after it and would
// be destroyed before it if this were left to the member destructors.
void TestGateDevserver::cleanup() {
    m_app.reset();
    m_session.reset();
    m_server.reset();
}

// Fills the form through key events, so the fields' own input handling is exercised and ready()
// must turn true before the press. A failing check returns only from this helper, not from the
// calling test.
void TestGateDevserver::signIn(const QString& email, const QString& password) {
    LoginScreen* login = m_app->loginScreen();
    QVERIFY(login);
    QTest::keyClicks(login->emailField(), email);
    QTest::keyClicks(login->passwordField(), password);
    QVERIFY(login->ready());
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(login, QStringLiteral("Entrar"), QAccessible::Button)));
    // Returns as soon as a gate exists, which says nothing yet about the outcome of its lookup.
    // Callers therefore poll gate()->state() themselves.
    QTRY_VERIFY_WITH_TIMEOUT(gate(), 15000);
}

GateScreen* TestGateDevserver::gate() const {
    return m_app->home() ? m_app->home()->findChild<GateScreen*>() : nullptr;
}

void TestGateDevserver::demoSellerReachesTheShell() {
    signIn(m_server->demoEmail(), m_server->demoPassword());
    // The open state and the shell are awaited one after the other, so the test does not assume
    // that both appear in the same step.
    QTRY_COMPARE_WITH_TIMEOUT(gate()->state(), GateScreen::State::open, 15000);
    QTRY_VERIFY(gate()->shell());
    StudioShell* shell = gate()->shell();
    StudioHub* hub = gate()->hub();
    QCOMPARE(hub->storeName(), QStringLiteral("Tienda Luna"));
    QVERIFY(ui::findAccessible(shell->topBar(), QStringLiteral("Tienda Luna")));
    QVERIFY(hub->started());
    // Opening the gate, the shell and the hub together costs one store lookup: the hub takes its
    // name from the gate's answer instead of asking again.
    QCOMPARE(test::countCalls(*m_server, kSellerMe), 1);

    // The demo seller's inbox: three notifications in Spanish from the site's templates, one
    // of them unread.
    QTRY_COMPARE_WITH_TIMEOUT(hub->feed().items().size(), 3, 15000);
    // A title equal to the fallback would mean that no text was found for that notification. The
    // type is printed so a failure names the one concerned.
    for (const StudioNotification& n : hub->feed().items())
        QVERIFY2(n.title != StudioNotification::fallbackTitle, qPrintable(n.type));
    QCOMPARE(shell->bell()->button()->badge(), 1);
    // The notifications found on the first load fill the list and the badge but are not announced
    // on the desktop; only later arrivals are.
    QVERIFY(m_notifier.shown.isEmpty());
    // A new one arrives and is announced on the next round.
    QVERIFY(
        m_server
            ->admin("POST", QStringLiteral("/admin/notifications"),
                    {{QStringLiteral("email"), m_server->demoEmail()},
                     {QStringLiteral("type"), QStringLiteral("order_paid")},
                     {QStringLiteral("title_key"), QStringLiteral("notify.order.payment.title")},
                     {QStringLiteral("body_key"), QStringLiteral("notify.order.payment.body")},
                     {QStringLiteral("params"),
                      QJsonObject{{QStringLiteral("buyer"), QStringLiteral("Lucía")},
                                  {QStringLiteral("amount"), QStringLiteral("Bs 90,00")}}}})
            .status < 300);
    // The pointer is tested first, since it stays null if the app never asked for a notification
    // ticker.
    QVERIFY(m_inboxTicker && m_inboxTicker->fire());
    QTRY_COMPARE_WITH_TIMEOUT(m_notifier.shown.size(), 1, 15000);
    QVERIFY(m_notifier.shown.first().title != StudioNotification::fallbackTitle);
    // One unread from the demo data plus the one just posted gives 2.
    QTRY_COMPARE(shell->bell()->button()->badge(), 2);
    // Opening the panel is what marks the notifications read, with one call to the server. The
    // second toggle below closes it again before the rail is used.
    shell->bell()->toggle();
    QTRY_COMPARE_WITH_TIMEOUT(
        test::countCalls(*m_server, QStringLiteral("/rest/v1/rpc/mark_notifications_read")), 1,
        15000);
    QCOMPARE(shell->bell()->button()->badge(), 0);
    shell->bell()->toggle();

    // Every section's page is made anew each time it is shown.
    QCOMPARE(m_made.value(StudioSection::live), 1);
    // The live page was already made when the shell opened, so mid(1) starts the tour after it.
    // Live and products are then visited once more: live counts 1 at opening + 1 = 2, products 1 +
    // 1 = 2, and the remaining sections stay at 1.
    QList<StudioSection> order = allSections().mid(1);
    order << StudioSection::live << StudioSection::products;
    for (StudioSection s : order) {
        QVERIFY(ui::pressAccessible(
            ui::findAccessible(shell->rail(), sectionLabel(s), QAccessible::PageTab)));
        // Compared without waiting: the press itself must switch the section and put the new page
        // in place.
        QCOMPARE(shell->pageSection(), s);
        QCOMPARE(shell->page()->accessibleName(), sectionLabel(s));
    }
    QCOMPARE(m_made.value(StudioSection::live), 2);
    QCOMPARE(m_made.value(StudioSection::products), 2);
    for (StudioSection s : {StudioSection::chat, StudioSection::offers, StudioSection::orders,
                            StudioSection::analytics, StudioSection::settings})
        QCOMPARE(m_made.value(s), 1);
    QVERIFY(m_app->grab().toImage().save(test::screenshotDir() +
                                         QStringLiteral("/studio-demo-seller.png")));
}

void TestGateDevserver::sellerWithoutStoreGoesBackToSignIn() {
    // Both accounts share the demo password; only the address decides whether a store is found.
    signIn(DevServer::noStoreEmail(), m_server->demoPassword());
    QTRY_COMPARE_WITH_TIMEOUT(gate()->state(), GateScreen::State::noStore, 15000);
    QVERIFY(ui::findAccessible(gate(), GateScreen::noStoreTitle()));
    // Without a store no hub is built, so nothing of the studio runs behind the notice.
    QVERIFY(!gate()->hub());
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(gate(), QStringLiteral("Entrar con otra cuenta"), QAccessible::Button)));
    // The button signs the session out, and the app answers by putting the sign-in form back. That
    // takes a round through the event loop, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(m_app->loginScreen(), 15000);
    QVERIFY(!m_session->signedIn());
    QVERIFY(m_app->loginScreen()->emailField()->text().isEmpty());
    QVERIFY(m_app->loginScreen()->passwordField()->text().isEmpty());
}

void TestGateDevserver::aFaultOnTheLookupOffersOneRetry() {
    // Must be in place before signIn(), because the gate looks the store up on its own once it is
    // shown. With a count of 1 the first lookup gets the 500 and the next one is answered
    // normally.
    QVERIFY(m_server->injectFault({{QStringLiteral("path"), kSellerMe},
                                   {QStringLiteral("kind"), QStringLiteral("status")},
                                   {QStringLiteral("status"), 500},
                                   {QStringLiteral("count"), 1}}) >= 0);
    signIn(m_server->demoEmail(), m_server->demoPassword());
    QTRY_COMPARE_WITH_TIMEOUT(gate()->state(), GateScreen::State::failed, 15000);
    QVERIFY(ui::findAccessible(gate(), GateScreen::failedTitle()));
    // Still one request after the failure: the gate does not try again by itself, but waits for
    // the button.
    QCOMPARE(test::countCalls(*m_server, kSellerMe), 1);
    QVERIFY(m_app->grab().toImage().save(test::screenshotDir() +
                                         QStringLiteral("/gate-failed-devserver.png")));
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(gate(), QStringLiteral("Reintentar"), QAccessible::Button)));
    // Checked right after the press, before any reply can be handled, so the notice gives way to
    // the waiting state at once.
    QCOMPARE(gate()->state(), GateScreen::State::waiting);
    QTRY_COMPARE_WITH_TIMEOUT(gate()->state(), GateScreen::State::open, 15000);
    // lookups() counts the gate's own attempts and countCalls() the requests that reached the
    // server. Both must be 2, the failed one and the retry.
    QCOMPARE(gate()->lookups(), 2);
    QCOMPARE(test::countCalls(*m_server, kSellerMe), 2);
}

void TestGateDevserver::retryAfterTheExchangeFailedGetsADataToken() {
    // The data plane's exchange is down once: the lookup goes out with the control-plane
    // token, which the data plane refuses.
    QVERIFY(m_server->injectFault({{QStringLiteral("listener"), QStringLiteral("data")},
                                   {QStringLiteral("path"), kCountrySession},
                                   {QStringLiteral("kind"), QStringLiteral("status")},
                                   {QStringLiteral("status"), 503},
                                   {QStringLiteral("count"), 1}}) >= 0);
    signIn(m_server->demoEmail(), m_server->demoPassword());
    QTRY_COMPARE_WITH_TIMEOUT(gate()->state(), GateScreen::State::failed, 15000);
    QCOMPARE(test::countCalls(*m_server, kCountrySession), 1);
    // Back at once, well within the bridge's 20 seconds: the first retry opens the studio.
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(gate(), QStringLiteral("Reintentar"), QAccessible::Button)));
    QTRY_COMPARE_WITH_TIMEOUT(gate()->state(), GateScreen::State::open, 15000);
    // The first exchange used up the fault, so this second one yields a data-plane token and the
    // lookup that follows is accepted.
    QCOMPARE(test::countCalls(*m_server, kCountrySession), 2);
    QCOMPARE(gate()->lookups(), 2);
}

QTEST_MAIN(TestGateDevserver)
#include "tst_gate_devserver.moc"
