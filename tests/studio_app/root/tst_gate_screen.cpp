// The store gate on fake planes: the three notices, the retry, the way out to another
// account, and the studio it opens and disposes. Renders the gate's states to PNG files
// under build/screenshots.
#include "hub_fixture.h"
#include "notifications/notification_feed.h"
#include "root/gate_screen.h"
#include "shell/studio_hub.h"
#include "shell/studio_shell.h"
#include "ui/a11y/accessible.h"
#include "ui/brand/brand.h"
#include "ui/kit/layout.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme_scope.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>
#include <QVBoxLayout>

using namespace zo;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

// Lets a FakeResponse travel in a QVariant, which the data table's column and QFETCH need. The
// macro specialises a Qt template and so has to stand outside any other namespace.
Q_DECLARE_METATYPE(zo::test::FakeResponse)

namespace {

const QString kSellerMe = QStringLiteral("/rest/v1/seller_me");

// A lookup answer with one store row. The name is a JSON value instead of a string so that a test
// can pass null; an empty array, by contrast, means no store at all.
FakeResponse store(const QJsonValue& name) {
    return FakeResponse::json(200, QJsonArray{QJsonObject{{QStringLiteral("display_name"), name}}});
}

} // namespace

class TestGateScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void storeOpensTheStudio();
    void nullNameOpensWithAnEmptyName();
    void noStoreExplainsHowToGetOne();
    void anotherAccountSignsOut();
    void failuresOfferARetry_data();
    void failuresOfferARetry();
    void retryExchangesTheTokenAgainAtOnce();
    void theStudioGoesWithTheGate();
    void screenshots();

private:
    // Shows a gate in a window of the brand look, with the store lookup answering `answer`.
    void open(FakeResponse answer, int planes = 1);
    // Requests seen by the data plane, as opposed to m_gate->lookups(), the attempts the gate
    // made. The two can differ when the HTTP stack resends a request.
    int lookupsOnServer() const { return m_fx->planes.data.count("GET", kSellerMe); }

    std::unique_ptr<test::HubFixture> m_fx;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child. A test that deletes it earlier sets it to null.
    GateScreen* m_gate = nullptr;
    // Read by the route on every request, so assigning it between two lookups changes the next
    // reply without registering the route again.
    FakeResponse m_answer;
    // The lookup refuses the control-plane token, as the real data plane does.
    bool m_dataTokensOnly = false;
};

void TestGateScreen::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
}

// Only creates the fixture; open() starts it, since the number of planes is chosen there. The flag
// is reset because one test object serves every test and data row.
void TestGateScreen::init() {
    m_fx = std::make_unique<test::HubFixture>();
    m_dataTokensOnly = false;
}

// The window takes the gate with it, and the gate refers to the session and live objects of the
// fixture, so the window has to go first.
void TestGateScreen::cleanup() {
    m_window.reset();
    m_fx.reset();
}

// Order matters here: the fixture must be started before its session can be used, and the route
// must exist before the gate does, or the first lookup would find no answer.
void TestGateScreen::open(FakeResponse answer, int planes) {
    QVERIFY(m_fx->start(planes));
    m_answer = std::move(answer);
    m_fx->planes.data.route("GET", kSellerMe, [this](const FakeRequest& r) {
        // With the flag set, a token lacking the "data-" prefix gets a 401 whatever m_answer
        // holds. A lookup can thus fail on its token alone while a good store answer is already
        // prepared.
        if (m_dataTokensOnly && !r.header("authorization").startsWith("Bearer data-"))
            return FakeResponse::json(
                401, QJsonObject{{QStringLiteral("message"), QStringLiteral("JWT invalid")}});
        return m_answer;
    });
    m_window = std::make_unique<QWidget>();
    ui::ThemeScope::attach(m_window.get(), ui::ZoTheme::light());
    m_window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new GateScreen(*m_fx->session, *m_fx->live, m_fx->services(), StudioPages{},
                            m_window.get());
    layout->addWidget(m_gate);
    // Constructing the gate puts it in the waiting state but sends nothing yet. Both values are
    // read before the event loop gets a turn, so this holds however fast the fake plane answers.
    QCOMPARE(m_gate->state(), GateScreen::State::waiting);
    QCOMPARE(m_gate->lookups(), 0);
    m_window->resize(1100, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestGateScreen::storeOpensTheStudio() {
    open(store(QStringLiteral("Tienda Ana")));
    QTRY_COMPARE(m_gate->state(), GateScreen::State::open);
    QTRY_VERIFY(m_gate->shell());
    QCOMPARE(m_gate->hub()->storeName(), QStringLiteral("Tienda Ana"));
    QVERIFY(m_gate->hub()->started());
    QCOMPARE(m_gate->lookups(), 1);
    QCOMPARE(lookupsOnServer(), 1);
    // The studio behind the gate may send requests of its own to this plane, so only those for the
    // lookup path are examined. They must ask for the display name and no other column.
    for (const FakeRequest& r : m_fx->planes.data.requests()) {
        if (r.path == kSellerMe)
            QCOMPARE(r.query.queryItemValue(QStringLiteral("select")),
                     QStringLiteral("display_name"));
    }
}

// A row with a null name still counts as a store. The gate keeps an optional that holds an empty
// string, distinct from an optional with no value, and the hub falls back to "Zo" for the
// initials.
void TestGateScreen::nullNameOpensWithAnEmptyName() {
    open(store(QJsonValue()));
    QTRY_VERIFY(m_gate->shell());
    QCOMPARE(m_gate->storeName(), std::optional<QString>(QString()));
    QCOMPARE(m_gate->hub()->storeName(), QString());
    QCOMPARE(m_gate->hub()->storeInitials(), QStringLiteral("Zo"));
}

void TestGateScreen::noStoreExplainsHowToGetOne() {
    // Status 200 with no rows is a valid answer meaning no store, and must not end in the failed
    // state.
    open(FakeResponse::json(200, QJsonArray{}));
    QTRY_COMPARE(m_gate->state(), GateScreen::State::noStore);
    QVERIFY(ui::findAccessible(m_gate, GateScreen::noStoreTitle()));
    QVERIFY(ui::findAccessible(
        m_gate, QStringLiteral("Para transmitir hace falta una tienda aprobada en Zolvo. Pedila en "
                               "zolvo.test: la revisamos en hasta 7 días.")));
    QVERIFY(!m_gate->hub());
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(m_gate, QStringLiteral("Abrir mi tienda"), QAccessible::Button)));
    // The link goes through the fake launcher, so no browser opens. Its path starts with the
    // market code in lower case, and pressing the button does not trigger another lookup.
    QCOMPARE(m_fx->launcher.opened.size(), 1);
    QCOMPARE(m_fx->launcher.opened.first().path(), QStringLiteral("/bo/vender"));
    QCOMPARE(lookupsOnServer(), 1);
}

void TestGateScreen::anotherAccountSignsOut() {
    open(FakeResponse::json(200, QJsonArray{}));
    QTRY_COMPARE(m_gate->state(), GateScreen::State::noStore);
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(m_gate, QStringLiteral("Entrar con otra cuenta"), QAccessible::Button)));
    // Only the session is checked: no StudioApp is present here to swap the gate for a sign-in
    // form.
    QTRY_VERIFY(!m_fx->session->signedIn());
}

// Three different ways to fail that must all lead to the same notice: a refusal with a message, a
// status with an empty body, and a connection closed without any reply.
void TestGateScreen::failuresOfferARetry_data() {
    QTest::addColumn<FakeResponse>("failure");
    QTest::newRow("refused by the data plane") << FakeResponse::json(
        401, QJsonObject{{QStringLiteral("message"), QStringLiteral("JWT expired")}});
    QTest::newRow("server error") << FakeResponse::json(500, QJsonObject{});
    FakeResponse dropped;
    dropped.drop = true;
    QTest::newRow("connection dropped") << dropped;
}

void TestGateScreen::failuresOfferARetry() {
    QFETCH(FakeResponse, failure);
    open(failure);
    QTRY_COMPARE(m_gate->state(), GateScreen::State::failed);
    QVERIFY(ui::findAccessible(m_gate, GateScreen::failedTitle()));
    QVERIFY(ui::findAccessible(m_gate, GateScreen::failedText()));
    // The backend's own message must not reach the screen. The first data row is the one that puts
    // this to the test, as its reply carries that text.
    QVERIFY(!ui::findAccessible(m_gate, QStringLiteral("JWT expired")));
    QCOMPARE(m_gate->lookups(), 1);
    // A dropped connection may be sent again once by the HTTP stack itself.
    const int before = lookupsOnServer();
    QVERIFY(before >= 1);

    m_answer = store(QStringLiteral("Tienda Ana"));
    QList<GateScreen::State> states;
    // Connected only after the failure, so the list holds just what the retry causes: waiting,
    // then open, with no state repeated or in between.
    connect(m_gate, &GateScreen::stateChanged, this,
            [&states](GateScreen::State s) { states << s; });
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(m_gate, QStringLiteral("Reintentar"), QAccessible::Button)));
    QCOMPARE(m_gate->state(), GateScreen::State::waiting);
    QTRY_COMPARE(m_gate->state(), GateScreen::State::open);
    QCOMPARE(states,
             (QList<GateScreen::State>{GateScreen::State::waiting, GateScreen::State::open}));
    QCOMPARE(m_gate->lookups(), 2);
    // Measured against the earlier count instead of a fixed 2. A dropped connection that was
    // resent gives before = 2 and then 3; the other rows go from 1 to 2.
    QCOMPARE(lookupsOnServer(), before + 1);
}

void TestGateScreen::retryExchangesTheTokenAgainAtOnce() {
    // The data plane is down for the first exchange; it then answers only its own tokens.
    m_fx->planes.sessionStatus = 503;
    // The prepared answer is a valid store, so the failure below can come only from the lookup
    // carrying the wrong token.
    m_dataTokensOnly = true;
    open(store(QStringLiteral("Tienda Ana")));
    QTRY_COMPARE(m_gate->state(), GateScreen::State::failed);
    QCOMPARE(m_fx->planes.exchanges(), 1);

    // Back well within the bridge's 20 seconds: the seller's retry exchanges again.
    m_fx->planes.sessionStatus = 200;
    // The fixture's clock moves just 5 of the 20 seconds, so the second exchange cannot be due to
    // the pause having run out; the retry has to ask for it.
    m_fx->clock.advance(std::chrono::seconds(5));
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(m_gate, QStringLiteral("Reintentar"), QAccessible::Button)));
    // Reaching the open state proves that the new token was used, since the route still refuses
    // any other.
    QTRY_COMPARE(m_gate->state(), GateScreen::State::open);
    QCOMPARE(m_fx->planes.exchanges(), 2);
    QCOMPARE(m_gate->lookups(), 2);
}

void TestGateScreen::theStudioGoesWithTheGate() {
    open(store(QStringLiteral("Tienda Ana")));
    QTRY_VERIFY(m_gate->shell());
    // QPointers turn null when their object is destroyed, which lets the test ask about the hub,
    // shell and feed after the gate is gone.
    QPointer<StudioHub> hub = m_gate->hub();
    QPointer<StudioShell> shell = m_gate->shell();
    QPointer<NotificationFeed> feed = &hub->feed();
    // Deleting the child also takes it out of the window, so cleanup() does not delete it twice.
    // The checks follow with no event loop turn, so the studio must be destroyed within this call,
    // not scheduled for later.
    delete m_gate;
    m_gate = nullptr;
    QVERIFY(!hub);
    QVERIFY(!shell);
    QVERIFY(!feed);
    // The session stays for whatever comes next.
    QVERIFY(m_fx->session->signedIn());
}

void TestGateScreen::screenshots() {
    open(FakeResponse::json(500, QJsonObject{}));
    const QString dir = test::screenshotDir();
    QVERIFY(m_window->grab().toImage().save(dir + QStringLiteral("/gate-waiting.png")));
    QTRY_COMPARE(m_gate->state(), GateScreen::State::failed);
    QVERIFY(m_window->grab().toImage().save(dir + QStringLiteral("/gate-failed.png")));
    m_answer = FakeResponse::json(200, QJsonArray{});
    // Calls the slot behind the button directly; m_answer was changed just before, so this lookup
    // finds no store.
    m_gate->retry();
    QTRY_COMPARE(m_gate->state(), GateScreen::State::noStore);
    QVERIFY(m_window->grab().toImage().save(dir + QStringLiteral("/gate-no-store.png")));
    m_window->resize(420, 760);
    // Lets the layout settle at the narrow width before the picture is taken.
    QCoreApplication::processEvents();
    QVERIFY(m_window->grab().toImage().save(dir + QStringLiteral("/gate-no-store-narrow.png")));
}

QTEST_MAIN(TestGateScreen)
#include "tst_gate_screen.moc"
