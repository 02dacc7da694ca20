/*
 * Checks the gate that lets a seller go on only with accepted live rules, and the form that
 * accepts them, against canned HTTP answers. init gives each test function and each data row a
 * fresh fixture and LiveApi, and a test registers its routes before it makes the call that needs
 * them. The gate tests feed a rules row and count how often the screen callback runs. The form
 * tests tick the box, call accept and then read the error and the busy state or look at the
 * request that was sent.
 */
#include "core/api_exception.h"
#include "live/live_api.h"
#include "live/live_rules.h"
#include "session_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

// One row as the live_rules call returns it. The version "v2" is looked for again in the gate's
// callback and in the accept request, so the three places change together.
QJsonObject rulesRow(bool accepted) {
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("v2")},
                       {QStringLiteral("title"), QStringLiteral("Reglas")},
                       {QStringLiteral("sections"), QJsonArray{}},
                       {QStringLiteral("accepted"), accepted}};
}

} // namespace

class TestLiveRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void gate_data();
    void gate();
    void gateOfAClosedScreen();
    void gateReadFailurePropagates();
    void formNeedsTheBox();
    void formRefusalShowsTheMessage();
    void formSuccess();
    void formTransportFailure();

private:
    void serveRules(const QJsonValue& rows);
    std::unique_ptr<test::SessionFixture> m_fx;
    std::unique_ptr<LiveApi> m_api;
};

void TestLiveRules::init() {
    m_fx = std::make_unique<test::SessionFixture>();
    // The fixture has to be started before its session is used for the api. If it fails, the check
    // returns and m_api stays null.
    QVERIFY(m_fx->start());
    m_api = std::make_unique<LiveApi>(*m_fx->session);
}

void TestLiveRules::cleanup() {
    // The api was built on the fixture's session, so it is released first.
    m_api.reset();
    m_fx.reset();
}

// The handler runs later, when the request arrives, so it keeps its own copy of rows instead of a
// reference to the argument.
void TestLiveRules::serveRules(const QJsonValue& rows) {
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/live_rules"),
                            [rows](const FakeRequest&) { return FakeResponse::json(200, rows); });
}

// shown says whether the screen may open, and result is the gate's answer. In the first two rows
// screenAnswer is false while the result is true, so the answer cannot have come from the screen.
void TestLiveRules::gate_data() {
    QTest::addColumn<QJsonValue>("rows");
    QTest::addColumn<bool>("screenAnswer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("result");
    // An empty answer means there is nothing to accept: the gate lets the seller pass without a
    // screen.
    QTest::newRow("no rules row") << QJsonValue(QJsonArray{}) << false << false << true;
    QTest::newRow("already accepted")
        << QJsonValue(QJsonArray{rulesRow(true)}) << false << false << true;
    QTest::newRow("accepted on the screen")
        << QJsonValue(QJsonArray{rulesRow(false)}) << true << true << true;
    QTest::newRow("left with back")
        << QJsonValue(QJsonArray{rulesRow(false)}) << false << true << false;
}

void TestLiveRules::gate() {
    QFETCH(QJsonValue, rows);
    QFETCH(bool, screenAnswer);
    QFETCH(bool, shown);
    QFETCH(bool, result);
    serveRules(rows);
    QObject screen;
    int opened = 0;
    const bool answer = await(ensureLiveRulesAccepted(
        &screen, *m_api, [&opened, screenAnswer](const LiveRules& rules) -> QCoro::Task<bool> {
            ++opened;
            // The version is folded into the answer. If the gate passed on the wrong rules, the
            // "accepted on the screen" row would turn false and fail.
            const bool version = rules.version == QLatin1String("v2");
            co_return screenAnswer&& version;
        }));
    QCOMPARE(answer, result);
    // The count is compared, not just a flag, so a screen that opens twice fails too.
    QCOMPARE(opened, shown ? 1 : 0);
}

void TestLiveRules::gateOfAClosedScreen() {
    serveRules(QJsonArray{rulesRow(false)});
    auto screen = std::make_unique<QObject>();
    // The QPointer turns null when the object is destroyed, so the gate is called with a context
    // that is already gone.
    QPointer<QObject> context(screen.get());
    screen.reset();
    int opened = 0;
    // The rules are unaccepted and the callback would say yes, so a false answer with no call
    // shows that the missing screen alone decides.
    QVERIFY(!await(
        ensureLiveRulesAccepted(context, *m_api, [&opened](const LiveRules&) -> QCoro::Task<bool> {
            ++opened;
            co_return true;
        })));
    QCOMPARE(opened, 0);
}

// A failed read must reach the caller as an exception. If the gate took it for an empty answer, it
// would let the seller pass as in the "no rules row" case.
void TestLiveRules::gateReadFailurePropagates() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/live_rules"), [](const FakeRequest&) {
            return FakeResponse::json(
                500, QJsonObject{{QStringLiteral("message"), QStringLiteral("caído")}});
        });
    QObject screen;
    QVERIFY_THROWS_EXCEPTION(
        SellerApiException,
        await(ensureLiveRulesAccepted(
            &screen, *m_api, [](const LiveRules&) -> QCoro::Task<bool> { co_return true; })));
}

void TestLiveRules::formNeedsTheBox() {
    LiveRulesForm form(*m_api, LiveRules::fromRow(rulesRow(false)));
    QVERIFY(!form.checked());
    QVERIFY(!form.canAccept());
    // With the box unticked accept answers false on its own. The request count of 0 below shows
    // that the server was not asked.
    QVERIFY(!await(form.accept()));
    QCOMPARE(m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/accept_live_rules")), 0);
    QSignalSpy changed(&form, &LiveRulesForm::changed);
    form.setChecked(true);
    // The second call changes nothing and must not signal, which is why the spy expects 1 and not
    // 2.
    form.setChecked(true);
    QCOMPARE(changed.size(), 1);
    QVERIFY(form.canAccept());
}

void TestLiveRules::formRefusalShowsTheMessage() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/accept_live_rules"), [](const FakeRequest&) {
            return FakeResponse::json(409, QJsonObject{{QStringLiteral("message"),
                                                        QStringLiteral("Hay una versión nueva.")}});
        });
    LiveRulesForm form(*m_api, LiveRules::fromRow(rulesRow(false)));
    form.setChecked(true);
    bool sawBusy = false;
    // Connected before accept, so the slot sees the moment the form turns busy. It then tries to
    // untick the box, and the later check that it is still ticked proves that the attempt was
    // ignored.
    connect(&form, &LiveRulesForm::changed, &form, [&]() {
        sawBusy = sawBusy || form.busy();
        if (form.busy()) {
            form.setChecked(false); // cannot be changed while busy
        }
    });
    QVERIFY(!await(form.accept()));
    QVERIFY(sawBusy);
    QVERIFY(!form.busy());
    QVERIFY(form.checked());
    // The text comes from the body of the 409 answer, so the seller reads the server's own reason.
    QCOMPARE(form.error(), std::optional<QString>(QStringLiteral("Hay una versión nueva.")));
    // After a refusal the box is still ticked and the form is idle, so the seller can try again at
    // once.
    QVERIFY(form.canAccept());
}

void TestLiveRules::formSuccess() {
    // The answer has status 200 and a JSON null as its body. Accepting must count that as success
    // and not look for a row.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/accept_live_rules"),
        [](const FakeRequest&) { return FakeResponse::json(200, QJsonValue()); });
    LiveRulesForm form(*m_api, LiveRules::fromRow(rulesRow(false)));
    form.setChecked(true);
    QVERIFY(await(form.accept()));
    QVERIFY(!form.error());
    // Nothing is requested after accept, so the last request is the acceptance. It has to carry
    // the version of the rules that were shown.
    QCOMPARE(m_fx->planes.data.requests()
                 .last()
                 .json()
                 .toObject()
                 .value(QStringLiteral("p_version"))
                 .toString(),
             QStringLiteral("v2"));
}

void TestLiveRules::formTransportFailure() {
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/accept_live_rules"),
                            [](const FakeRequest&) {
                                FakeResponse r;
                                // The connection is dropped without an HTTP answer, so there is no
                                // server message and the error expected below is a fixed text.
                                r.drop = true;
                                return r;
                            });
    LiveRulesForm form(*m_api, LiveRules::fromRow(rulesRow(false)));
    form.setChecked(true);
    QVERIFY(!await(form.accept()));
    QCOMPARE(form.error(), std::optional<QString>(QStringLiteral(
                               "Sin conexión con Zolvo. Revisá internet y probá de nuevo.")));
}

QTEST_GUILESS_MAIN(TestLiveRules)
#include "tst_live_rules.moc"
