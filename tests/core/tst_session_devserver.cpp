// The session, the bridge and the client against a real zolvo_devserver on loopback.
// With ZOLVO_REAL_KEYCHAIN=1 (scripts/test.d/keychain.sh) the signed-in session is kept
// in the real system keychain; otherwise in memory.
#include "devserver_session.h"
#include "platform/prefs/settings_prefs_store.h"
#include "platform/secrets/keychain_secret_store.h"
#include "platform/secrets/memory_secret_store.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace zo;
using zo::test::await;
using zo::test::countCalls;
using zolvo::testing::DevServer;

namespace {

// Path of the exchange for a data-plane token. The tests count calls to it in the server's log and
// inject faults on it.
const QString kCountrySession = QStringLiteral("/functions/v1/country-session");

// Only the exact value 1 turns the keychain on. Unset or set to something else, the secrets stay
// in memory.
bool realKeychain() {
    return qEnvironmentVariable("ZOLVO_REAL_KEYCHAIN") == QLatin1String("1");
}

// The secrets of one "computer": shared by every session a test starts, like the
// system keychain is shared by every run of the program.
class SharedSecrets final : public platform::SecretStore {
public:
    // Borrows the store without owning it. A session takes ownership of this wrapper, while the
    // store beneath stays with the fixture and must outlive the session.
    explicit SharedSecrets(platform::SecretStore& store)
        : m_store(&store) {}
    // Hands back the inner store's task as it is, as do the other two, so errors and timing are
    // those of the real store.
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_store->read(key); }
    QCoro::Task<bool> write(QString key, QString secret) override {
        return m_store->write(key, secret);
    }
    QCoro::Task<bool> remove(QString key) override { return m_store->remove(key); }

private:
    platform::SecretStore* m_store;
};

} // namespace

// One server runs for the whole class, while init() gives each row its own secrets, preferences
// and clock. Calling start() twice within a test is a restart: the second session finds what the
// first one kept.
class TestSessionDevServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void signInMessages_data();
    void signInMessages();
    void rateLimit();
    void oneExchangeForTwoConcurrentRequests();
    void secondFailureWithin20SecondsDoesNotRetry();
    void anotherUserDropsTheOldDataToken();
    void restoredAfterRestartWithoutClearText();

private:
    std::unique_ptr<ZolvoSession> start();
    // Lies in the temporary folder that restoredAfterRestartWithoutClearText() searches as a
    // whole.
    QString prefsFile() const { return m_home.filePath(QStringLiteral("zolvo-prefs.ini")); }

    std::unique_ptr<DevServer> m_server;
    QTemporaryDir m_home;
    // Sessions are local to the tests and reach this only through SharedSecrets, so it is still
    // there when one ends and the next begins.
    std::unique_ptr<platform::SecretStore> m_secrets;
    std::unique_ptr<hosted::ManualClock> m_clock;
};

void TestSessionDevServer::initTestCase() {
    m_server = std::make_unique<DevServer>();
    // QTest runs none of the tests if this fails, so the server's own error text is printed as the
    // reason.
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void TestSessionDevServer::init() {
    // Before the first test there is no file yet; remove() then returns false, which does not
    // matter here.
    QFile::remove(prefsFile());
    if (realKeychain()) {
        m_secrets =
            std::make_unique<platform::KeychainSecretStore>(QStringLiteral("Zolvo Studio test"));
        // The keychain outlives the process, so an interrupted run may have left a session there
        // that would start this test signed in.
        await(m_secrets->remove(ZolvoSession::kSessionSecret));
    } else {
        m_secrets = std::make_unique<platform::MemorySecretStore>();
    }
    // Starts at the real time: the server checks token expiry by its own clock.
    m_clock = std::make_unique<hosted::ManualClock>(QDateTime::currentDateTimeUtc());
    // The server is shared, so failed sign-ins counted in one test, and faults left by it, would
    // otherwise reach the next one.
    m_server->admin("DELETE", QStringLiteral("/admin/rate-limits"));
    m_server->clearFaults();
}

// Takes the test's entry out of the system keychain again. The in-memory store needs no such step.
void TestSessionDevServer::cleanup() {
    if (realKeychain() && m_secrets) {
        await(m_secrets->remove(ZolvoSession::kSessionSecret));
    }
}

void TestSessionDevServer::cleanupTestCase() {
    m_server.reset();
}

// The preferences file is opened anew and the wrapper is new each time, but both lead to the same
// data until init() runs again.
std::unique_ptr<ZolvoSession> TestSessionDevServer::start() {
    SessionServices services;
    services.preferences = platform::SettingsPrefsStore::openFile(prefsFile());
    services.secrets = std::make_unique<SharedSecrets>(*m_secrets);
    services.clock = m_clock.get();
    return test::startDevServerSession(*m_server, std::move(services));
}

void TestSessionDevServer::signInMessages_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // Which side drops the blanks around the e-mail cannot be told from this row, as the server
    // accepts them too; tst_session.cpp looks at the request itself.
    QTest::newRow("demo seller") << QStringLiteral(" demo@zolvo.localhost ")
                                 << QStringLiteral("zolvo-demo-2025") << QString();
    QTest::newRow("bad password") << QStringLiteral("demo@zolvo.localhost")
                                  << QStringLiteral("zolvo-demo-2024")
                                  << QStringLiteral("El correo o la contraseña no coinciden.");
    QTest::newRow("unconfirmed e-mail")
        << DevServer::unconfirmedEmail() << QStringLiteral("zolvo-demo-2025")
        << QStringLiteral(
               "Todavía no confirmaste tu correo. Buscá el mensaje de Zolvo en tu bandeja.");
}

// The expected user id is asked of the server and not written down here, so the test does not
// depend on how the demo data is numbered.
void TestSessionDevServer::signInMessages() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, message);
    auto session = start();
    QCOMPARE(await(session->signIn(email, password)).value_or(QString()), message);
    QCOMPARE(session->signedIn(), message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(session->email(), std::optional<QString>(m_server->demoEmail()));
        QCOMPARE(session->userId(), m_server->userId(m_server->demoEmail()));
    }
}

void TestSessionDevServer::rateLimit() {
    // An account of its own, so that the demo seller used by the other tests does not run into the
    // limit.
    const QString email = QStringLiteral("limite@zolvo.localhost");
    m_server->createSeller(email, QStringLiteral("una-clave-buena"));
    auto session = start();
    // Five wrong passwords are still answered as wrong. The sixth attempt has the right password
    // and is refused all the same, which shows that the limit is checked ahead of the credentials.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(await(session->signIn(email, QStringLiteral("otra-clave"))),
                 std::optional<QString>(QStringLiteral("El correo o la contraseña no coinciden.")));
    }
    QCOMPARE(await(session->signIn(email, QStringLiteral("una-clave-buena"))),
             std::optional<QString>(QStringLiteral(
                 "Demasiados intentos seguidos. Esperá un minuto y probá de nuevo.")));
}

void TestSessionDevServer::oneExchangeForTwoConcurrentRequests() {
    auto session = start();
    QVERIFY(!await(session->signIn(m_server->demoEmail(), m_server->demoPassword())));
    const QString user = session->userId();
    // Remembers where the server's log stands after the sign-in, so that the counts below leave
    // out what came before.
    const qint64 since =
        m_server->callLog().last().toObject().value(QStringLiteral("seq")).toInteger();
    QList<QJsonValue> answers;
    std::vector<QCoro::Task<>> calls;
    for (int i = 0; i < 2; ++i) {
        // The lambda captures nothing and gets pointers as arguments on purpose. A coroutine keeps
        // its parameters in its own frame, but captures live in the lambda object, which is gone
        // at the end of this statement while the coroutine is still waiting.
        calls.push_back([](ZolvoSession* s, QList<QJsonValue>* out) -> QCoro::Task<> {
            out->append(co_await s->country().rpc(QStringLiteral("my_live_hold")));
        }(session.get(), &answers));
    }
    // QCoro tasks start when they are created, so both requests are under way before this line
    // lets the event loop run. The second one must join the exchange of the first and not begin
    // its own.
    QTRY_COMPARE(answers.size(), 2);
    QCOMPARE(countCalls(*m_server, kCountrySession, since), 1);
    // Both calls went out as the seller on the data plane.
    QCOMPARE(countCalls(*m_server, QStringLiteral("/rest/v1/rpc/my_live_hold"), since, user), 2);
    QVERIFY(session->bridgeFor(QStringLiteral("BO")).hasCountrySession());
}

// Follows the wait after a failed exchange by the manual clock: one attempt at 0 s, none at 19 s,
// a new one at 20 s.
void TestSessionDevServer::secondFailureWithin20SecondsDoesNotRetry() {
    auto session = start();
    QVERIFY(!await(session->signIn(m_server->demoEmail(), m_server->demoPassword())));
    // Makes the exchange answer 503 while the rest of the data plane works as usual. A negative
    // result would mean that the fault was not set.
    QVERIFY(m_server->injectFault(QJsonObject{{QStringLiteral("listener"), QStringLiteral("data")},
                                              {QStringLiteral("path"), kCountrySession},
                                              {QStringLiteral("kind"), QStringLiteral("status")},
                                              {QStringLiteral("status"), 503}}) >= 0);
    const qint64 since =
        m_server->callLog().last().toObject().value(QStringLiteral("seq")).toInteger();
    const QString control = session->auth().session()->accessToken;
    // No data-plane token: the request carries the control-plane token.
    QCOMPARE(await(session->countryAccessToken()), std::optional<QString>(control));
    // Still one second inside the wait, so the same control-plane token comes back and the count
    // stays at 1.
    m_clock->advance(19s);
    QCOMPARE(await(session->countryAccessToken()), std::optional<QString>(control));
    QCOMPARE(countCalls(*m_server, kCountrySession, since), 1);
    // The data plane refuses the control-plane token on a store call; that arrives as a refusal.
    QVERIFY_THROWS_EXCEPTION(hosted::ServiceError,
                             await(session->country().rpc(QStringLiteral("my_live_hold"))));
    // The refused store call did not cut the wait short either.
    QCOMPARE(countCalls(*m_server, kCountrySession, since), 1);
    m_server->clearFaults();
    // 19 s and 1 s make exactly 20 s, and the exchange is tried again, so the wait covers times
    // below 20 s but not 20 s itself.
    m_clock->advance(1s);
    const auto token = await(session->countryAccessToken());
    // A token that differs from the control-plane one shows that the second exchange succeeded.
    QVERIFY(token && *token != control);
    QCOMPARE(countCalls(*m_server, kCountrySession, since), 2);
}

void TestSessionDevServer::anotherUserDropsTheOldDataToken() {
    auto session = start();
    QVERIFY(!await(session->signIn(m_server->demoEmail(), m_server->demoPassword())));
    const auto demoToken = await(session->countryAccessToken());
    QVERIFY(demoToken);
    QVERIFY(!await(session->signIn(DevServer::otherEmail(), m_server->demoPassword())));
    // Must hold right after the sign-in, before a data-plane request has had a chance to replace
    // the token.
    QVERIFY(!session->bridgeFor(QStringLiteral("BO")).accessToken());
    const qint64 since =
        m_server->callLog().last().toObject().value(QStringLiteral("seq")).toInteger();
    const QString other = m_server->userId(DevServer::otherEmail());
    QCOMPARE(session->userId(), other);
    // The request does not name a seller, so the row depends on the token sent. The other store's
    // name shows that it was the new user's.
    const QJsonValue store = await(session->country()
                                       .from(QStringLiteral("seller_me"))
                                       .select(QStringLiteral("display_name"))
                                       .get());
    QCOMPARE(store.toArray().first().toObject().value(QStringLiteral("display_name")).toString(),
             QStringLiteral("Bazar Andino"));
    QCOMPARE(countCalls(*m_server, kCountrySession, since), 1);
    QVERIFY(await(session->countryAccessToken()) != demoToken);
}

void TestSessionDevServer::restoredAfterRestartWithoutClearText() {
    // Filled by the first run and searched for in the files after the second.
    QStringList secrets;
    {
        auto session = start();
        QVERIFY(!await(session->signIn(m_server->demoEmail(), m_server->demoPassword())));
        // Three tokens in all: the control-plane access and refresh tokens, and the data-plane
        // token, which takes an exchange to get.
        secrets << session->auth().session()->accessToken << session->auth().session()->refreshToken
                << *await(session->countryAccessToken());
        await(session->selectPlane(QStringLiteral("BO")));
    }
    const qint64 since =
        m_server->callLog().last().toObject().value(QStringLiteral("seq")).toInteger();
    // The first session was destroyed at the end of the block above, so this one knows only what
    // the preferences file and the secret store hold.
    auto session = start();
    QVERIFY(session->signedIn());
    QCOMPARE(session->email(), std::optional<QString>(m_server->demoEmail()));
    // No password was asked again.
    QCOMPARE(countCalls(*m_server, QStringLiteral("/auth/v1/token"), since), 0);
    // Being signed in could be mere local state. A store read shows that the server accepts the
    // restored session as the demo seller.
    const QJsonArray rows = await(session->country()
                                      .from(QStringLiteral("seller_me"))
                                      .select(QStringLiteral("display_name"))
                                      .get());
    QCOMPARE(rows.first().toObject().value(QStringLiteral("display_name")).toString(),
             QStringLiteral("Tienda Luna"));
    await(session->selectPlane(QStringLiteral("BO")));

    // Nothing secret in the preferences file, or anywhere in its folder.
    QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden files and subfolders are included, so temporary or lock files left next to the
    // preferences are searched too.
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const QString& secret : std::as_const(secrets)) {
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(f.fileName()));
        }
        // JWTs start with eyJ, the base64 form of an opening brace and quote. This also catches
        // tokens that were never collected above, such as those given to the second run.
        QVERIFY2(!bytes.contains("eyJ"), qPrintable(f.fileName()));
    }
}

QTEST_GUILESS_MAIN(TestSessionDevServer)
#include "tst_session_devserver.moc"
