/*
 * Runs the live rules screen and ensureLiveRulesAccepted() against a fake data plane, checking
 * when the screen appears and which answer its caller gets. init() builds a fixture session, a
 * LiveApi on it and two routes: one serves the rules row, the other answers an acceptance with the
 * status held in m_acceptStatus. Tests start the question as a detached coroutine, work the screen
 * through accessibility actions and wait for the flags the coroutine fills in. Request counts on
 * the fake then show whether an acceptance was sent. The API is built on the session, so it is
 * torn down first.
 */
#include "live/live_api.h"
#include "live/live_rules.h"
#include "screens/live_rules_screen.h"
#include "session_fixture.h"
#include "ui/a11y/accessible.h"
#include "ui/kit/buttons.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_scope.h"

#include <QDir>
#include <QJsonArray>
#include <QtTest>

using namespace zo;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

// One row as the live_rules call returns it. The last section is deliberately odd: a tone the app
// does not know and null instead of an item list, so every test that opens the screen also covers
// a row with such a section.
QJsonObject rulesRow(bool accepted) {
    return QJsonObject{
        {QStringLiteral("version"), QStringLiteral("2025-01")},
        {QStringLiteral("title"), QStringLiteral("Reglas de los vivos")},
        {QStringLiteral("accepted"), accepted},
        {QStringLiteral("sections"),
         QJsonArray{
             QJsonObject{{QStringLiteral("title"), QStringLiteral("Lo que sí")},
                         {QStringLiteral("tone"), QStringLiteral("ok")},
                         {QStringLiteral("items"),
                          QJsonArray{QStringLiteral("Mostrá el producto de cerca."),
                                     QStringLiteral("Decí el precio en voz alta.")}}},
             QJsonObject{{QStringLiteral("title"), QStringLiteral("Cuidado")},
                         {QStringLiteral("tone"), QStringLiteral("warn")},
                         {QStringLiteral("items"),
                          QJsonArray{QStringLiteral("Nada de datos de contacto en pantalla.")}}},
             QJsonObject{{QStringLiteral("title"), QStringLiteral("Prohibido")},
                         {QStringLiteral("tone"), QStringLiteral("stop")},
                         {QStringLiteral("items"),
                          QJsonArray{QStringLiteral("Desnudez o contenido sexual.")}}},
             QJsonObject{{QStringLiteral("title"), QStringLiteral("Para saber")},
                         {QStringLiteral("tone"), QStringLiteral("sparkly")},
                         {QStringLiteral("items"), QJsonValue::Null}},
         }},
    };
}

} // namespace

class TestLiveRulesScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void toneLooks_data();
    void toneLooks();
    void nothingShownWithoutRulesOrWhenAccepted_data();
    void nothingShownWithoutRulesOrWhenAccepted();
    void backMeansNo();
    void acceptingAfterARefusal();
    void acceptedRulesShowNoBox();
    void goesWithTheStudioThatAsked();

private:
    // Starts the question and returns the screen it opens, or null if none appears in time. The
    // coroutine writes to answered and answer later, so both must live until it has finished.
    LiveRulesScreen* openScreen(QWidget& window, bool* answered, bool* answer);
    std::unique_ptr<test::SessionFixture> m_fx;
    std::unique_ptr<LiveApi> m_api;
    // Read by the accept route when a request arrives, not when the route is set, so a test can
    // change it between two presses of the button.
    int m_acceptStatus = 200;
};

void TestLiveRulesScreen::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
}

void TestLiveRulesScreen::init() {
    m_fx = std::make_unique<test::SessionFixture>();
    QVERIFY(m_fx->start());
    // Takes the session of the fixture just started, so this line has to come after start().
    m_api = std::make_unique<LiveApi>(*m_fx->session);
    m_acceptStatus = 200;
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/live_rules"),
        [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{rulesRow(false)}); });
    // The handler captures this to see the current m_acceptStatus. A refusal carries a message,
    // which the screen is expected to show word for word, and a hint naming the reason.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/accept_live_rules"), [this](const FakeRequest&) {
            if (m_acceptStatus != 200) {
                return FakeResponse::json(
                    m_acceptStatus,
                    QJsonObject{
                        {QStringLiteral("message"), QStringLiteral("Hay una versión más nueva.")},
                        {QStringLiteral("hint"), QStringLiteral("live_rules_outdated")}});
            }
            return FakeResponse::json(200, QJsonValue());
        });
}

// Reverse order of init(): the API goes while the session it was built on still exists.
void TestLiveRulesScreen::cleanup() {
    m_api.reset();
    m_fx.reset();
}

void TestLiveRulesScreen::toneLooks_data() {
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<int>("icon");
    QTest::newRow("ok") << QStringLiteral("ok") << QRgb(0xFF0F9F6E) << int(ui::icon::check_circle);
    QTest::newRow("warn") << QStringLiteral("warn") << QRgb(0xFFA15C00) << int(ui::icon::warning);
    QTest::newRow("stop") << QStringLiteral("stop") << QRgb(0xFFD7263D) << int(ui::icon::block);
    QTest::newRow("info") << QStringLiteral("info") << QRgb(0xFF4E2AD3) << int(ui::icon::info);
    // sparkly is the tone of the last section in rulesRow(); an unknown tone gets the colour and
    // icon of info.
    QTest::newRow("unknown") << QStringLiteral("sparkly") << QRgb(0xFF4E2AD3)
                             << int(ui::icon::info);
}

void TestLiveRulesScreen::toneLooks() {
    QFETCH(QString, tone);
    QFETCH(QRgb, color);
    QFETCH(int, icon);
    const auto look = LiveRulesScreen::toneLook(tone);
    // rgba() includes the alpha byte, so the expected values start with 0xFF and a translucent
    // colour would fail.
    QCOMPARE(look.color.rgba(), color);
    QCOMPARE(int(look.icon), icon);
}

void TestLiveRulesScreen::nothingShownWithoutRulesOrWhenAccepted_data() {
    QTest::addColumn<QJsonValue>("rows");
    QTest::newRow("no rules row") << QJsonValue(QJsonArray{});
    QTest::newRow("accepted") << QJsonValue(QJsonArray{rulesRow(true)});
}

// The two cases in which the caller may go on without asking: no rules row at all, and a row
// already accepted. Both must answer true and leave no screen in the window.
void TestLiveRulesScreen::nothingShownWithoutRulesOrWhenAccepted() {
    QFETCH(QJsonValue, rows);
    // Registers the path again over the route from init(), and relies on the newer handler being
    // the one that answers. rows is copied into it because it runs later, when the request comes
    // in.
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/live_rules"),
                            [rows](const FakeRequest&) { return FakeResponse::json(200, rows); });
    QWidget window;
    window.resize(900, 700);
    QVERIFY(test::await(ensureLiveRulesAccepted(&window, *m_api)));
    QVERIFY(!window.findChild<LiveRulesScreen*>());
}

LiveRulesScreen* TestLiveRulesScreen::openScreen(QWidget& window, bool* answered, bool* answer) {
    // The pointers are passed as parameters rather than captured. Parameters are copied into the
    // coroutine frame, while captures belong to the lambda object, which is gone at the end of
    // this statement, before the coroutine resumes from its first wait.
    [](QWidget* w, LiveApi* api, bool* done, bool* out) -> QCoro::Task<> {
        *out = co_await ensureLiveRulesAccepted(w, *api);
        *done = true;
    }(&window, m_api.get(), answered, answer);
    LiveRulesScreen* screen = nullptr;
    // QTRY_VERIFY leaves the function with a plain return, which does not compile where a pointer
    // is returned. Inside a void lambda it can still record the failure, and the null screen then
    // stops the caller at its own QVERIFY.
    [&]() { QTRY_VERIFY((screen = window.findChild<LiveRulesScreen*>()) != nullptr); }();
    return screen;
}

void TestLiveRulesScreen::backMeansNo() {
    QWidget window;
    ui::ThemeScope::attach(&window, ui::Theme::forLook(ui::Look::studio));
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool answered = false;
    // Starts as the opposite of the expected result, so the final check passes only if the
    // coroutine really wrote false.
    bool answer = true;
    LiveRulesScreen* screen = openScreen(window, &answered, &answer);
    QVERIFY(screen);
    QCOMPARE(screen->geometry(), window.rect());
    QVERIFY(ui::findAccessible(
        screen, QStringLiteral("Leelas antes de tu primer vivo. Cuando Zolvo las cambie, "
                               "te las vamos a mostrar de nuevo.")));
    QVERIFY(ui::findAccessible(screen, QStringLiteral("Versión 2025-01")));
    QAccessibleInterface* back = ui::findAccessible(screen, QStringLiteral("Volver"));
    QVERIFY(back);
    back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(answered);
    QVERIFY(!answer);
    // Going back must not send anything to the server, as a request here would record a consent
    // nobody gave.
    QCOMPARE(m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/accept_live_rules")), 0);
}

// One full round: check the box, be refused with 409, see the message, press again and be
// accepted. The same screen stays open throughout, and the caller gets no answer until the second
// attempt.
void TestLiveRulesScreen::acceptingAfterARefusal() {
    QWidget window;
    ui::ThemeScope::attach(&window, ui::Theme::forLook(ui::Look::studio));
    window.resize(1000, 1100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool answered = false;
    bool answer = false;
    LiveRulesScreen* screen = openScreen(window, &answered, &answer);
    QVERIFY(screen);
    auto* accept = screen->findChild<ui::SButton*>(QStringLiteral("accept"));
    QVERIFY(accept);
    // Disabled until the box is checked.
    QVERIFY(!accept->isEnabled());
    QAccessibleInterface* box =
        ui::findAccessible(screen, QStringLiteral("Leí las reglas y las acepto"));
    QVERIFY(box);
    box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(screen->form().checked());
    QVERIFY(accept->isEnabled());

    // Set before the press, since the route looks at it when the request arrives.
    m_acceptStatus = 409;
    accept->activate();
    // While busy the spinner stands in place of the label.
    QVERIFY(screen->form().busy());
    QVERIFY(accept->isBusy());
    QVERIFY(accept->options().label.isEmpty());
    // The painted label is empty while the spinner runs, so a screen reader needs the name from
    // elsewhere: accessibleText() keeps it.
    QCOMPARE(accept->accessibleText(), QStringLiteral("Aceptar y continuar"));
    QTRY_VERIFY(screen->form().error().has_value());
    QCOMPARE(accept->options().label, QStringLiteral("Aceptar y continuar"));
    QCOMPARE(*screen->form().error(), QStringLiteral("Hay una versión más nueva."));
    QVERIFY(ui::findAccessible(screen, QStringLiteral("Hay una versión más nueva.")));
    // A refusal keeps the box checked and the question open, so the user can try again without
    // starting over.
    QVERIFY(screen->form().checked());
    QVERIFY(!answered);
    QTest::qWait(50);
    const QImage shot = window.grab().toImage();
    const QString dir =
        qEnvironmentVariable("ZOLVO_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    QVERIFY(shot.save(dir + QStringLiteral("/live_rules_screen.png")));

    m_acceptStatus = 200;
    accept->activate();
    QTRY_VERIFY(answered);
    QVERIFY(answer);
    // The answer may reach the caller before the screen has left the window, hence a wait and not
    // a plain check.
    QTRY_VERIFY(!window.findChild<LiveRulesScreen*>());
}

void TestLiveRulesScreen::acceptedRulesShowNoBox() {
    QWidget window;
    window.resize(800, 600);
    // Built directly, without ensureLiveRulesAccepted(), which would open no screen for accepted
    // rules. It is declared after its parent so that it is destroyed first; the other way round
    // the window would delete an object on the stack.
    LiveRulesScreen screen(*m_api, LiveRules::fromRow(rulesRow(true)), &window);
    QVERIFY(ui::findAccessible(
        &screen, QStringLiteral("Aceptaste estas reglas. Rigen en todos tus vivos.")));
    QVERIFY(!ui::findAccessible(&screen, QStringLiteral("Leí las reglas y las acepto")));
    QVERIFY(!screen.findChild<ui::SButton*>(QStringLiteral("accept")));
    QVERIFY(!ui::findAccessible(&screen, QStringLiteral("Aceptar y continuar")));
}

void TestLiveRulesScreen::goesWithTheStudioThatAsked() {
    // The window as the application builds it: the brand screen and, in the store gate, the
    // studio with a look of its own and the gate's LiveApi, which goes after the studio.
    QWidget window;
    ui::ThemeScope::attach(&window, ui::ZoTheme::light());
    window.resize(1000, 800);
    auto* gate = new QWidget(&window);
    gate->resize(window.size());
    auto* studio = new QWidget(gate);
    ui::ThemeScope::attach(studio, ui::SC::theme());
    studio->resize(window.size());
    // The context handed to the question. It is not resized, so the later comparison with
    // studio->rect() shows that the screen takes the size of the studio around it and not that of
    // the page.
    auto* page = new QWidget(studio);
    // QObject deletes children in the order they were added. Created after the studio, the API
    // outlives it during delete gate, and the screen must cope with that order.
    QPointer<LiveApi> api(new LiveApi(*m_fx->session, gate));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool answered = false;
    bool answer = true;
    [](QWidget* context, LiveApi* live, bool* done, bool* out) -> QCoro::Task<> {
        *out = co_await ensureLiveRulesAccepted(context, *live);
        *done = true;
    }(page, api, &answered, &answer);
    // A QPointer turns null when the screen is destroyed, which makes the check after the deletion
    // possible without touching freed memory.
    QPointer<LiveRulesScreen> screen;
    QTRY_VERIFY((screen = window.findChild<LiveRulesScreen*>()) != nullptr);
    QCOMPARE(screen->geometry(), studio->rect());
    QAccessibleInterface* box =
        ui::findAccessible(screen, QStringLiteral("Leí las reglas y las acepto"));
    QVERIFY(box);
    box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The box is checked and acceptance is possible, so the false that follows comes from the
    // removal and not from an incomplete form.
    QVERIFY(screen->form().canAccept());

    // The session is refused: the sign-in screen replaces the gate, its studio and its API.
    delete gate;
    QVERIFY(api.isNull());
    // The coroutine must finish although its context and its API are gone; otherwise the caller
    // would wait for good.
    QTRY_VERIFY(answered);
    QVERIFY(!answer);
    QVERIFY(screen.isNull());
    QVERIFY(!window.findChild<LiveRulesScreen*>());
    QCOMPARE(m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/accept_live_rules")), 0);
}

QTEST_MAIN(TestLiveRulesScreen)
#include "tst_live_rules_screen.moc"
