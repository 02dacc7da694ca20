/*
 * Runs ZolvoSession against fake control and data planes, with a manual clock and in-memory
 * stores. Each test begins with the fresh planes and empty kept stores of init(), then calls
 * start(), which copies the kept stores into a new session and leaves m_prefs and m_secrets
 * pointing at that session's own copies. Sign-in goes to the control plane; the data-plane token
 * is fetched by an exchange when a request first needs it, and the tests count those exchanges. A
 * restart is played by copying a session's stores back into the kept ones and calling start()
 * again.
 */
#include "await.h"
#include "core/session.h"
#include "fake_planes.h"
#include "platform/prefs/prefs_store.h"
#include "platform/secrets/memory_secret_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace zo;
using zo::test::await;
using zo::test::FakePlanes;

namespace {
// What happens after a failed exchange, before the next data-plane request.
enum class AfterFailure { controlRefresh, sellerRetry, backgroundRequest };
} // namespace
// Lets the enum be a QTest data column, as addColumn and QFETCH go through the Qt metatype system.
// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(AfterFailure)

class TestSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void describeAuthErrors_data();
    void describeAuthErrors();
    void signInMessages_data();
    void signInMessages();
    void signInTrimsTheEmailOnly();
    void signInWithoutConnection();
    void storedMarketNotInTheBuild();
    void storedMarketIsUsed();
    void selectPlane();
    void dataPlaneRequestsCarryTheBridgeToken();
    void anotherUserDropsTheOldDataToken();
    void tokenRefreshKeepsValidBridges();
    void whatLiftsTheWaitOfFailedBridges_data();
    void whatLiftsTheWaitOfFailedBridges();
    void sessionSurvivesARestartWithoutClearText();
    void signOut();

private:
    std::unique_ptr<ZolvoSession> start(bool twoPlanes = false);
    ZolvoConfig config(bool twoPlanes) const;

    // Passed as a raw pointer to the planes and to the sessions, so it must outlive both. Declared
    // before m_planes, so it is also destroyed after them.
    std::unique_ptr<hosted::ManualClock> m_clock;
    std::unique_ptr<FakePlanes> m_planes;
    // Survive a "restart" of the session.
    platform::MemorySecretStore* m_secrets = nullptr;
    // Like m_secrets, a view into the store owned by the session that start() made last. Valid
    // only while that session lives.
    platform::MemoryPrefsStore* m_prefs = nullptr;
    // These two are what really lasts between the sessions of one test: start() copies out of
    // them, and a test writes into them to set up the next run.
    std::unique_ptr<platform::MemorySecretStore> m_keptSecrets;
    std::unique_ptr<platform::MemoryPrefsStore> m_keptPrefs;
};

// QTest calls this before each test function and each data row, so no row sees the clock, planes
// or stores of another. The clock comes first because the planes take a pointer to it.
void TestSession::init() {
    m_clock = std::make_unique<hosted::ManualClock>();
    m_planes = std::make_unique<FakePlanes>(m_clock.get());
    // If this check fails, QTest skips the test function that would have followed.
    QVERIFY(m_planes->start());
    m_keptSecrets = std::make_unique<platform::MemorySecretStore>();
    m_keptPrefs = std::make_unique<platform::MemoryPrefsStore>();
}

// Drops the planes before the next init() replaces the clock they were given.
void TestSession::cleanup() {
    m_planes.reset();
}

// Reads the URLs of the fake planes, so m_planes must be set when this is called. Without
// twoPlanes, BO is the only market.
ZolvoConfig TestSession::config(bool twoPlanes) const {
    ZolvoConfig::Fields f;
    f.controlUrl = m_planes->control.url().toString();
    f.anonKey = QStringLiteral("anon");
    f.siteUrl = QStringLiteral("http://site.test");
    f.siteDomain = QStringLiteral("zolvo.test");
    f.planes.append(CountryPlane{QStringLiteral("BO"), QStringLiteral("Bolivia"),
                                 m_planes->data.url().toString(), QStringLiteral("bo-key"),
                                 QStringLiteral("BOB")});
    if (twoPlanes) {
        // PE points at a fixed loopback port and not at a fake plane. Tests can select it and look
        // at its URL, but should expect no answer from it.
        f.planes.append(CountryPlane{QStringLiteral("PE"), QStringLiteral("Perú"),
                                     QStringLiteral("http://127.0.0.1:9"), QStringLiteral("pe-key"),
                                     QStringLiteral("PEN")});
    }
    return ZolvoConfig(f);
}

// The stores move into the session; pointers stay for the test to look inside.
std::unique_ptr<ZolvoSession> TestSession::start(bool twoPlanes) {
    SessionServices services;
    // Each session gets a copy of what was kept, like a file and a keychain across runs.
    auto prefs = std::make_unique<platform::MemoryPrefsStore>();
    // These copies go through setValue and so count as writes on the new store: with one kept key,
    // writes() is already 1 when the session starts.
    for (const QString& key : m_keptPrefs->keys()) {
        await(prefs->setValue(key, m_keptPrefs->value(key)));
    }
    auto secrets = std::make_unique<platform::MemorySecretStore>();
    for (auto it = m_keptSecrets->secrets().cbegin(); it != m_keptSecrets->secrets().cend(); ++it) {
        await(secrets->write(it.key(), it.value()));
    }
    // Taken before the moves below. Moving a unique_ptr does not move the object it owns, so the
    // addresses stay right inside the session.
    m_prefs = prefs.get();
    m_secrets = secrets.get();
    services.preferences = std::move(prefs);
    services.secrets = std::move(secrets);
    // The clock stays with the fixture, while both stores change owner.
    services.clock = m_clock.get();
    return await(ZolvoSession::start(config(twoPlanes), std::move(services)));
}

// A text is chosen either by words in the message or by the status. "Request rate limit reached"
// with 400 and "Slow down" with 429 give the same text, so neither sign needs the other.
void TestSession::describeAuthErrors_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    const QString wrong = QStringLiteral("El correo o la contraseña no coinciden.");
    QTest::newRow("invalid login, any case")
        << QStringLiteral("INVALID LOGIN credentials") << QStringLiteral("400") << wrong;
    QTest::newRow("invalid credentials")
        << QStringLiteral("Invalid credentials") << QStringLiteral("400") << wrong;
    QTest::newRow("email not confirmed")
        << QStringLiteral("Email not confirmed") << QStringLiteral("400")
        << QStringLiteral(
               "Todavía no confirmaste tu correo. Buscá el mensaje de Zolvo en tu bandeja.");
    QTest::newRow("rate limit words")
        << QStringLiteral("Request rate limit reached") << QStringLiteral("400")
        << QStringLiteral("Demasiados intentos seguidos. Esperá un minuto y probá de nuevo.");
    QTest::newRow("status 429, other words")
        << QStringLiteral("Slow down") << QStringLiteral("429")
        << QStringLiteral("Demasiados intentos seguidos. Esperá un minuto y probá de nuevo.");
    // Unknown messages must come out exactly as they came in, capitals included, even though the
    // first row asks for a match that ignores case.
    QTest::newRow("anything else unchanged")
        << QStringLiteral("Signups Not Allowed") << QStringLiteral("422")
        << QStringLiteral("Signups Not Allowed");
}

void TestSession::describeAuthErrors() {
    QFETCH(QString, message);
    QFETCH(QString, status);
    QFETCH(QString, text);
    QCOMPARE(describeAuthError(hosted::AuthError(message, status, QString())), text);
}

void TestSession::signInMessages_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("rateLimited");
    QTest::addColumn<QString>("message"); // empty: signed in
    QTest::newRow("ok") << QStringLiteral("ana@tienda.bo") << QStringLiteral("secreto1") << 0
                        << QString();
    QTest::newRow("bad password") << QStringLiteral("ana@tienda.bo") << QStringLiteral("otra123")
                                  << 0 << QStringLiteral("El correo o la contraseña no coinciden.");
    QTest::newRow("unconfirmed")
        << QStringLiteral("nuevo@tienda.bo") << QStringLiteral("secreto3") << 0
        << QStringLiteral(
               "Todavía no confirmaste tu correo. Buscá el mensaje de Zolvo en tu bandeja.");
    // The same correct credentials as in the "ok" row, so the message can only come from the limit
    // set on the planes.
    QTest::newRow("rate limit")
        << QStringLiteral("ana@tienda.bo") << QStringLiteral("secreto1") << 1
        << QStringLiteral("Demasiados intentos seguidos. Esperá un minuto y probá de nuevo.");
}

// Runs one sign-in per row and checks the returned text, the signed-in state and the signal
// together, so that the three cannot drift apart.
void TestSession::signInMessages() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, rateLimited);
    QFETCH(QString, message);
    m_planes->rateLimitedSignIns = rateLimited;
    auto session = start();
    QSignalSpy changed(session.get(), &ZolvoSession::changed);
    const auto result = await(session->signIn(email, password));
    // signIn returns no value on success and the text to show on failure. value_or turns success
    // into the empty string that the "ok" row expects.
    QCOMPARE(result.value_or(QString()), message);
    QCOMPARE(session->signedIn(), message.isEmpty());
    // A refused sign-in must not signal a change. The spy is made after start(), so signals from
    // the start are not counted.
    QCOMPARE(changed.size(), message.isEmpty() ? 1 : 0);
    if (message.isEmpty()) {
        QCOMPARE(session->userId(), QStringLiteral("u-ana"));
        QCOMPARE(session->email(), std::optional<QString>(QStringLiteral("ana@tienda.bo")));
    }
}

// Blanks and tabs around the e-mail are dropped, but the password is sent as typed, since a space
// can be part of it. So the padded e-mail signs in, and " secreto1 " is refused.
void TestSession::signInTrimsTheEmailOnly() {
    auto session = start();
    QVERIFY(
        !await(session->signIn(QStringLiteral("  ana@tienda.bo \t"), QStringLiteral("secreto1"))));
    QVERIFY(await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral(" secreto1 ")))
                .has_value());
    // Requests are read in order of arrival, 0 for the first sign-in and 1 for the second. That
    // holds only while signIn sends a single request to the control plane.
    const auto& reqs = m_planes->control.requests();
    QCOMPARE(reqs[0].json().toObject().value(QStringLiteral("email")).toString(),
             QStringLiteral("ana@tienda.bo"));
    QCOMPARE(reqs[1].json().toObject().value(QStringLiteral("password")).toString(),
             QStringLiteral(" secreto1 "));
}

// A lost connection comes back as a text, like a refused sign-in, and not as an exception. start()
// has to come before the planes are dropped, because config() asks them for their URLs.
void TestSession::signInWithoutConnection() {
    auto session = start();
    m_planes.reset(); // the control plane goes away
    QCOMPARE(await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))),
             std::optional<QString>(
                 QStringLiteral("No pudimos conectarnos. Revisá tu conexión e intentá de nuevo.")));
    QVERIFY(!session->signedIn());
}

// A stored market that the config does not have is neither used nor overwritten: the session falls
// back to BO, and XX stays in the preferences.
void TestSession::storedMarketNotInTheBuild() {
    await(m_keptPrefs->setValue(QStringLiteral("zolvo.market"), QStringLiteral("XX")));
    auto session = start(true);
    QCOMPARE(session->plane().code, QStringLiteral("BO"));
    QCOMPARE(m_prefs->writes(), 1); // only the copy made by the test
    QCOMPARE(m_prefs->text(QStringLiteral("zolvo.market")),
             std::optional<QString>(QStringLiteral("XX")));
}

// BO is what a session falls back to, so getting PE shows that the stored code was read.
void TestSession::storedMarketIsUsed() {
    await(m_keptPrefs->setValue(QStringLiteral("zolvo.market"), QStringLiteral("PE")));
    auto session = start(true);
    QCOMPARE(session->plane().code, QStringLiteral("PE"));
}

// The current plane, an unknown code and a known code in the wrong case are all ignored, with no
// signal and no write. Only "PE", exactly as in the config, changes the plane.
void TestSession::selectPlane() {
    auto session = start(true);
    QSignalSpy changed(session.get(), &ZolvoSession::changed);
    // Taken after start(), so that only writes made by selectPlane count.
    const int writesBefore = m_prefs->writes();
    await(session->selectPlane(QStringLiteral("BO")));
    await(session->selectPlane(QStringLiteral("XX")));
    await(session->selectPlane(QStringLiteral("pe")));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_prefs->writes(), writesBefore);
    await(session->selectPlane(QStringLiteral("PE")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(session->plane().code, QStringLiteral("PE"));
    QCOMPARE(m_prefs->text(QStringLiteral("zolvo.market")),
             std::optional<QString>(QStringLiteral("PE")));
    // Calls after the change go to the new plane's client.
    QCOMPARE(session->country().baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:9")));
}

// Signing in makes no exchange that the caller sees; the first data-plane request needs a token
// and fetches it. whoami answers with the Authorization header that the plane received.
void TestSession::dataPlaneRequestsCarryTheBridgeToken() {
    auto session = start();
    QVERIFY(!await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    const QJsonValue seen = await(session->country().rpc(QStringLiteral("whoami")));
    QCOMPARE(seen.toString(), QStringLiteral("Bearer data-u-ana-1"));
    // The exchange has to be over before the rpc can carry its token, so the last request is the
    // rpc itself.
    const auto& rpc = m_planes->data.requests().last();
    QCOMPARE(rpc.header("apikey"), QByteArray("bo-key"));
    QCOMPARE(rpc.header("content-profile"), QByteArray("api"));
    // Asking again is served from the token the bridge already holds, which is why the count below
    // stays at 1.
    QCOMPARE(await(session->countryAccessToken()),
             std::optional<QString>(QStringLiteral("data-u-ana-1")));
    QCOMPARE(m_planes->exchanges(), 1);
}

// Signs in a second seller over the first, with no sign-out between, and makes sure that beto
// never acts with ana's token. The number at the end of these tokens follows the exchange count:
// ana has 1, beto 2.
void TestSession::anotherUserDropsTheOldDataToken() {
    auto session = start();
    QVERIFY(!await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    QCOMPARE(await(session->countryAccessToken()),
             std::optional<QString>(QStringLiteral("data-u-ana-1")));
    QVERIFY(!await(session->signIn(QStringLiteral("beto@tienda.bo"), QStringLiteral("secreto2"))));
    // Dropped at once, before anything is asked.
    QVERIFY(!session->bridgeFor(QStringLiteral("BO")).accessToken());
    QCOMPARE(await(session->country().rpc(QStringLiteral("whoami"))).toString(),
             QStringLiteral("Bearer data-u-beto-2"));
    QCOMPARE(m_planes->exchanges(), 2);
}

// A control-plane refresh signals a change but leaves the user the same. The data-plane token is
// still valid, so it is kept and no second exchange is made.
void TestSession::tokenRefreshKeepsValidBridges() {
    auto session = start();
    QVERIFY(!await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    QCOMPARE(await(session->countryAccessToken()),
             std::optional<QString>(QStringLiteral("data-u-ana-1")));
    QSignalSpy changed(session.get(), &ZolvoSession::changed);
    await(session->auth().refreshSession());
    QCOMPARE(changed.size(), 1);
    QVERIFY(session->bridgeFor(QStringLiteral("BO")).hasCountrySession());
    QCOMPARE(await(session->countryAccessToken()),
             std::optional<QString>(QStringLiteral("data-u-ana-1")));
    QCOMPARE(m_planes->exchanges(), 1);
}

void TestSession::whatLiftsTheWaitOfFailedBridges_data() {
    QTest::addColumn<AfterFailure>("after");
    QTest::addColumn<bool>("lifted");
    QTest::newRow("a control-plane token refresh") << AfterFailure::controlRefresh << true;
    QTest::newRow("a retry the seller asks for") << AfterFailure::sellerRetry << true;
    QTest::newRow("another background request") << AfterFailure::backgroundRequest << false;
}

// After a failed exchange, further requests do not try again for a while. m_clock never moves in
// this test, so the wait can only end through the action of the row and not through time.
void TestSession::whatLiftsTheWaitOfFailedBridges() {
    QFETCH(AfterFailure, after);
    QFETCH(bool, lifted);
    // Makes the exchange fail from the start. Sign-in does not depend on it and still succeeds.
    m_planes->sessionStatus = 500;
    auto session = start();
    QVERIFY(!await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    // The first call makes the failing exchange; the second falls into the wait and must not make
    // another.
    await(session->countryAccessToken());
    await(session->countryAccessToken());
    QCOMPARE(m_planes->exchanges(), 1); // within 20 s: no new attempt
    // From here an exchange would succeed, so the token below tells whether one was made at all.
    m_planes->sessionStatus = 200;
    switch (after) {
    case AfterFailure::controlRefresh:
        await(session->auth().refreshSession());
        break;
    case AfterFailure::sellerRetry:
        session->retryCountryExchange();
        break;
    case AfterFailure::backgroundRequest:
        // Nothing to do: the countryAccessToken() call below is itself the background request.
        break;
    }
    // A remembered attempt is what holds the bridge back, so lifting the wait clears it. This has
    // to be read before the next request, which may start a new attempt.
    QCOMPARE(!session->bridgeFor(QStringLiteral("BO")).attemptUserId(), lifted);
    const auto token = await(session->countryAccessToken());
    // A token comes back in every row. While the wait lasts it is not a data-plane one, so the
    // prefix decides.
    QVERIFY(token);
    QCOMPARE(token->startsWith(QStringLiteral("data-u-ana")), lifted);
    // The failed exchange counts too: 1 failed plus 1 new makes 2, or just the failed one if the
    // wait was not lifted.
    QCOMPARE(m_planes->exchanges(), lifted ? 2 : 1);
}

// The stores are copied and searched inside the inner block, because m_prefs and m_secrets point
// into a session that is destroyed at its end.
void TestSession::sessionSurvivesARestartWithoutClearText() {
    {
        auto session = start();
        QVERIFY(
            !await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
        // What this run kept, as the next run will find it.
        *m_keptPrefs = platform::MemoryPrefsStore();
        for (const QString& key : m_prefs->keys()) {
            await(m_keptPrefs->setValue(key, m_prefs->value(key)));
        }
        for (auto it = m_secrets->secrets().cbegin(); it != m_secrets->secrets().cend(); ++it) {
            await(m_keptSecrets->write(it.key(), it.value()));
        }
        // Searches each stored preference for the marks of refresh and control tokens. On failure
        // the key is printed, not the value, which keeps the token out of the log.
        for (const QString& key : m_prefs->keys()) {
            const QString value = m_prefs->value(key).toString();
            QVERIFY2(!value.contains(QStringLiteral("refresh-")) &&
                         !value.contains(QStringLiteral("control-")),
                     qPrintable(key));
        }
        // Without this check, the loop above would also pass if the session had been kept nowhere.
        QVERIFY(m_secrets->secrets().contains(ZolvoSession::kSessionSecret));
    }
    // Forgets the sign-in of the first run, so the count at the end covers the restart alone.
    m_planes->control.clearRequests();
    // The clock has not moved, so the kept access token has not aged. A refresh would post to the
    // same path as a sign-in and show up in the count below.
    auto session = start();
    QVERIFY(session->signedIn());
    QCOMPARE(session->userId(), QStringLiteral("u-ana"));
    // No password was asked for.
    QCOMPARE(m_planes->control.count("POST", QStringLiteral("/auth/v1/token")), 0);
}

void TestSession::signOut() {
    auto session = start();
    QVERIFY(!await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))));
    // Makes sure there is a data-plane token for signOut to drop.
    await(session->countryAccessToken());
    QSignalSpy changed(session.get(), &ZolvoSession::changed);
    await(session->signOut());
    QVERIFY(!session->signedIn());
    QCOMPARE(session->userId(), QString());
    QVERIFY(!session->bridgeFor(QStringLiteral("BO")).accessToken());
    QVERIFY(!m_secrets->secrets().contains(ZolvoSession::kSessionSecret));
    QCOMPARE(changed.size(), 1);
    // Signed out there is no token at all, unlike after a failed exchange, where a signed-in
    // seller still gets one.
    QVERIFY(!await(session->countryAccessToken()).has_value());
}

// The tests need an event loop but no display, so a QCoreApplication is enough. The moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
