/*
 * Runs the application root on a session with fake planes and checks what its home shows as the
 * session changes. With nobody signed in it is the sign-in form; afterwards it is a gate
 * identified by user and market, with a LiveApi beside it. The same key keeps both, and a new key
 * replaces them. Tests start the app with startApp(), drive the session with await(), and watch
 * the old objects through QPointers, which turn null on deletion.
 */
#include "core/api_exception.h"
#include "live/live_api.h"
#include "pages/live/live_page.h"
#include "root/gate_screen.h"
#include "root/studio_app.h"
#include "session_fixture.h"
#include "shell/studio_hub.h"
#include "shell/studio_shell.h"
#include "ui/format/describe_error.h"
#include "ui/kit/feedback.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_scope.h"
#include "ui/theme/fonts.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QtTest>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

class TestStudioApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void signInOpensTheGate();
    void tokenRefreshKeepsTheGate();
    void anotherUserReplacesTheGate();
    void anotherMarketReplacesTheGate();
    void signOutGivesAnEmptySignInScreen();
    void signInScreenKeepsItsFieldsAcrossNotifications();
    void backendFailuresReadInSpanish();

private:
    std::unique_ptr<test::SessionFixture> m_fx;
    std::unique_ptr<StudioApp> m_app;
    // Kept apart from init() because each test decides whether the session has one market or two.
    void startApp(bool twoPlanes = false);
};

void TestStudioApp::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
}

void TestStudioApp::init() {
    m_fx = std::make_unique<test::SessionFixture>();
}

// The app refers to the fixture's session, so it has to be destroyed first.
void TestStudioApp::cleanup() {
    m_app.reset();
    m_fx.reset();
}

void TestStudioApp::startApp(bool twoPlanes) {
    QVERIFY(m_fx->start(false, twoPlanes));
    // Registered before the app exists, so that every gate it opens finds a store and goes on to
    // the studio.
    m_fx->planes.data.route("GET", QStringLiteral("/rest/v1/seller_me"), [](const FakeRequest&) {
        return FakeResponse::json(200, QJsonArray{QJsonObject{{QStringLiteral("display_name"),
                                                               QStringLiteral("Tienda Ana")}}});
    });
    // No options are passed, so the app uses its own pages; the market test relies on this to find
    // a real LivePage.
    m_app = std::make_unique<StudioApp>(*m_fx->session);
    m_app->resize(1100, 760);
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
}

void TestStudioApp::signInOpensTheGate() {
    startApp();
    QCOMPARE(m_app->windowTitle(), QStringLiteral("Zolvo Studio"));
    QVERIFY(m_app->loginScreen());
    QVERIFY(m_app->currentGateKey().isEmpty());
    // The awaited result is false when sign-in succeeds, hence the negation.
    QVERIFY(
        !await(m_fx->session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    // The key joins the user id and the market code: "u-ana" and "BO" here, "u-ana-PE" after a
    // change of market, "u-beto-BO" for another user.
    QCOMPARE(m_app->currentGateKey(), QStringLiteral("u-ana-BO"));
    QVERIFY(!m_app->loginScreen());
    QVERIFY(m_app->liveApi());
    auto* gate = m_app->home()->findChild<GateScreen*>();
    QVERIFY(gate);
    QTRY_COMPARE(gate->state(), GateScreen::State::open);
    QCOMPARE(gate->storeName(), std::optional<QString>(QStringLiteral("Tienda Ana")));
    QCOMPARE(m_fx->planes.data.count("GET", QStringLiteral("/rest/v1/seller_me")), 1);
}

void TestStudioApp::tokenRefreshKeepsTheGate() {
    startApp();
    QVERIFY(
        !await(m_fx->session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    QPointer<QWidget> gate = m_app->home();
    QPointer<LiveApi> api = m_app->liveApi();
    auto* screen = gate->findChild<GateScreen*>();
    // Waits for the studio to exist; a QPointer taken earlier would be null and the comparison
    // after the refresh would prove nothing.
    QTRY_VERIFY(screen->hub());
    QPointer<StudioHub> hub = screen->hub();
    await(m_fx->session->auth().refreshSession());
    // Carries out deletions already queued with deleteLater(). Without this, a gate that was
    // scheduled to go would still look alive in the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gate);
    // The studio below the gate is untouched.
    QVERIFY(hub);
    QCOMPARE(screen->hub(), hub.data());
    QCOMPARE(m_app->home(), gate.data());
    QCOMPARE(m_app->liveApi(), api.data());
    // Still the single lookup from the first opening: a new token for the same user and market
    // does not ask for the store again.
    QCOMPARE(m_fx->planes.data.count("GET", QStringLiteral("/rest/v1/seller_me")), 1);
}

void TestStudioApp::anotherUserReplacesTheGate() {
    startApp();
    QVERIFY(
        !await(m_fx->session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    QPointer<QWidget> gate = m_app->home();
    QPointer<LiveApi> api = m_app->liveApi();
    // The second user signs in with no sign-out in between, so the change of key alone has to
    // replace the gate.
    QVERIFY(!await(
        m_fx->session->signIn(QStringLiteral("beto@tienda.bo"), QStringLiteral("secreto2"))));
    QCOMPARE(m_app->currentGateKey(), QStringLiteral("u-beto-BO"));
    // The old gate may go a little later than the key changes, hence the wait. Once it is gone the
    // old LiveApi must be gone too, which is why that check does not wait.
    QTRY_VERIFY(!gate);
    QVERIFY(!api);
    QVERIFY(m_app->liveApi());
}

void TestStudioApp::anotherMarketReplacesTheGate() {
    startApp(true);
    QVERIFY(
        !await(m_fx->session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    QPointer<QWidget> gate = m_app->home();
    auto* screen = gate->findChild<GateScreen*>();
    QTRY_VERIFY(screen->shell());
    QPointer<StudioHub> hub = screen->hub();
    QPointer<StudioShell> shell = screen->shell();
    // The live column's tab chosen in this studio...
    QTRY_VERIFY(shell->findChild<LivePage*>());
    shell->findChild<LivePage*>()->column()->select(LiveTab::offers);
    // The studio winds down while the LiveApi it holds is still there.
    QPointer<LiveApi> api = m_app->liveApi();
    bool apiOutlivedHub = false;
    // destroyed() is emitted while the hub is being torn down, so the lambda sees whether the
    // LiveApi still exists at that very moment. Checking afterwards could not tell the order, as
    // both are gone by then.
    connect(hub.data(), &QObject::destroyed, this, [&] { apiOutlivedHub = !api.isNull(); });
    await(m_fx->session->selectPlane(QStringLiteral("PE")));
    QCOMPARE(m_app->currentGateKey(), QStringLiteral("u-ana-PE"));
    QTRY_VERIFY(!gate);
    // The studio of the old market went with its gate; the new gate looks its store up anew.
    QVERIFY(!hub);
    QVERIFY(!shell);
    QVERIFY(apiOutlivedHub);
    QVERIFY(!api);
    // home() is asked again because the earlier widget was deleted with the old market.
    QTRY_VERIFY(m_app->home()->findChild<GateScreen*>());
    // ... is the one the next studio's live page opens at: the root keeps it for the run.
    QTRY_VERIFY(m_app->home()->findChild<LivePage*>());
    // The tab was chosen in a column that no longer exists, so finding it selected here shows that
    // the choice is held above the gate.
    QCOMPARE(m_app->home()->findChild<LivePage*>()->column()->tabs()->index(),
             int(LiveTab::offers));
}

void TestStudioApp::signOutGivesAnEmptySignInScreen() {
    startApp();
    LoginScreen* first = m_app->loginScreen();
    // Signs in through the form instead of the session, so that there is typed text which could
    // wrongly survive the sign-out.
    first->emailField()->setText(QStringLiteral("ana@tienda.bo"));
    first->passwordField()->setText(QStringLiteral("secreto1"));
    QSignalSpy finished(first, &LoginScreen::signInFinished);
    first->submit();
    // A key that is no longer empty means the gate has taken over. The first form is not touched
    // after this point, and the one shown after signing out is fetched anew.
    QTRY_VERIFY(!m_app->currentGateKey().isEmpty());
    await(m_fx->session->signOut());
    LoginScreen* login = m_app->loginScreen();
    QVERIFY(login);
    QVERIFY(login->emailField()->text().isEmpty());
    QVERIFY(login->passwordField()->text().isEmpty());
    QVERIFY(!m_app->liveApi());
}

void TestStudioApp::signInScreenKeepsItsFieldsAcrossNotifications() {
    startApp(true);
    LoginScreen* login = m_app->loginScreen();
    login->emailField()->setText(QStringLiteral("ana@tienda.bo"));
    login->passwordField()->setText(QStringLiteral("otra123"));
    QSignalSpy finished(login, &LoginScreen::signInFinished);
    login->submit();
    // The attempt must be over before the market changes, so that its error is already on the form
    // when the session's notification arrives.
    QVERIFY(finished.wait());
    await(m_fx->session->selectPlane(QStringLiteral("PE")));
    // Comparing the pointers shows that the form was kept, not rebuilt with the same text. Its
    // market selector still follows the session to PE.
    QCOMPARE(m_app->loginScreen(), login);
    QCOMPARE(login->emailField()->text(), QStringLiteral("ana@tienda.bo"));
    QCOMPARE(login->error(),
             std::optional<QString>(QStringLiteral("El correo o la contraseña no coinciden.")));
    QCOMPARE(login->marketSelector()->value(), QStringLiteral("PE"));
}

void TestStudioApp::backendFailuresReadInSpanish() {
    // The root's window tells the backend's failures apart for every screen under it.
    startApp();
    const ui::KitScope& kit = ui::KitScope::of(m_app.get());
    // A network failure is replaced by a fixed text, so its technical "Connection refused" is not
    // shown. The seller API's message below is meant for the seller and passes through unchanged.
    QCOMPARE(kit.describe(std::make_exception_ptr(hosted::NetworkError(
                 hosted::NetworkError::Kind::connection, QStringLiteral("Connection refused")))),
             ui::kNetworkFailureText);
    QCOMPARE(kit.describe(
                 std::make_exception_ptr(SellerApiException(QStringLiteral("Ya está en vivo")))),
             QStringLiteral("Ya está en vivo"));
    // A toast from a screen under the root says the same.
    QWidget* screen = m_app->home();
    QVERIFY(screen);
    // The toast is raised from a child, so its text depends on the child finding the root's error
    // descriptions. The message "x" cannot be mistaken for the expected text.
    ui::toastFailure(screen, std::make_exception_ptr(hosted::NetworkError(
                                 hosted::NetworkError::Kind::connection, QStringLiteral("x"))));
    QVERIFY(ui::currentToast(screen));
    QCOMPARE(ui::currentToast(screen)->message(), ui::kNetworkFailureText);
}

QTEST_MAIN(TestStudioApp)
#include "tst_studio_app.moc"
