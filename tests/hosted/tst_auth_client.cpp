/*
 * Checks signing in, refreshing, restoring and signing out in AuthClient over real HTTP exchanges
 * with a fake service on loopback. init gives each test a new clock, service and storage; the
 * clients borrow the clock and storage and are local to the test, so they end first. Time moves
 * only when a test advances the manual clock, while replies and slow writes still take real time,
 * hence await and the QTRY macros. The numbered tokens show which exchange a session came from:
 * "access-1" is the sign-in and "access-2" the first refresh.
 */
#include "await.h"
#include "fake_http_server.h"
#include "hosted/auth_client.h"
#include "hosted/errors.h"
#include "memory_session_storage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;
using namespace zo::hosted;
using zo::test::FakeHttpServer;
using zo::test::FakeRequest;
using zo::test::FakeResponse;
using zo::test::MemorySessionStorage;

namespace {

// The key AuthClient stores its session under; the tests read and plant entries there directly, so
// it must agree with the client's.
const QString kKey = QStringLiteral("auth-session");

// A control plane that issues numbered tokens: "access-1", "refresh-1", ...
struct FakeAuthService {
    FakeHttpServer server;
    int issued = 0;
    qint64 expiresIn = 3600;
    // Must be set before the first token request, because session() reads the time through it.
    ManualClock* clock = nullptr;
    std::chrono::milliseconds refreshDelay{0};
    // The one refresh token accepted at the moment. Each issued session replaces it, so a token
    // can be spent only once.
    QString validRefresh;

    // Issues the next session and makes its refresh token the valid one. expires_at is counted
    // from the manual clock, so it agrees with the time the client sees: at the default, 3600
    // seconds after the clock's current second.
    QJsonObject session() {
        ++issued;
        validRefresh = QStringLiteral("refresh-%1").arg(issued);
        return QJsonObject{
            {QStringLiteral("access_token"), QStringLiteral("access-%1").arg(issued)},
            {QStringLiteral("token_type"), QStringLiteral("bearer")},
            {QStringLiteral("expires_in"), expiresIn},
            {QStringLiteral("expires_at"), clock->now().toSecsSinceEpoch() + expiresIn},
            {QStringLiteral("refresh_token"), validRefresh},
            {QStringLiteral("user"),
             QJsonObject{{QStringLiteral("id"), QStringLiteral("u-1")},
                         {QStringLiteral("email"), QStringLiteral("ana@example.com")}}},
        };
    }

    // The status is repeated as a number in the body, beside the text code and the message that
    // the client's AuthError is checked for.
    static FakeResponse error(int status, const char* code, const char* msg) {
        return FakeResponse::json(status,
                                  QJsonObject{{QStringLiteral("code"), status},
                                              {QStringLiteral("error_code"), QLatin1String(code)},
                                              {QStringLiteral("msg"), QLatin1String(msg)}});
    }

    void start() {
        QVERIFY(server.listen());
        // Both grants arrive here, since routes ignore the query; grant_type tells them apart.
        server.route("POST", QStringLiteral("/auth/v1/token"), [this](const FakeRequest& r) {
            const QJsonObject body = r.json().toObject();
            const QString grant = r.query.queryItemValue(QStringLiteral("grant_type"));
            if (grant == QStringLiteral("password")) {
                const QString email = body.value(QStringLiteral("email")).toString();
                // Tested before the password, so this address gets 429 even with the right one.
                if (email == QStringLiteral("busy@example.com")) {
                    return error(429, "over_request_rate_limit", "Request rate limit reached");
                }
                if (body.value(QStringLiteral("password")).toString() !=
                    QStringLiteral("secreto1")) {
                    return error(400, "invalid_credentials", "Invalid login credentials");
                }
                return FakeResponse::json(200, session());
            }
            // Whatever is not a password grant is treated as a refresh.
            if (body.value(QStringLiteral("refresh_token")).toString() != validRefresh) {
                return error(400, "refresh_token_not_found",
                             "Invalid Refresh Token: Refresh Token Not Found");
            }
            // The token is replaced as soon as the request arrives, and only the reply is late. A
            // second refresh sent meanwhile with the old token would be refused with 400.
            FakeResponse answer = FakeResponse::json(200, session());
            answer.delay = refreshDelay;
            return answer;
        });
        server.route("POST", QStringLiteral("/auth/v1/logout"),
                     [](const FakeRequest&) { return FakeResponse::text(204, {}); });
    }

    // Counts requests as they arrive, so refused refreshes and those whose reply is still delayed
    // are included.
    int refreshes() const {
        int n = 0;
        for (const auto& r : server.requests()) {
            n += r.query.queryItemValue(QStringLiteral("grant_type")) ==
                 QStringLiteral("refresh_token");
        }
        return n;
    }
};

} // namespace

class TestAuthClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void signInKeepsTheSession();
    void signInRefusals_data();
    void signInRefusals();
    void signInWithoutConnection();
    void concurrentCallersShareOneRefresh();
    void refreshedSessionIsStoredBeforeUse();
    void refusedRefreshSignsOut();
    void refreshesByItselfBeforeExpiry();
    void restoresAStoredSession();
    void restoresAnExpiredSessionByRefreshing();
    void forgetsAnUnreadableStoredSession();
    void withoutStorageNothingIsKept();
    void signOutForgetsAndRevokes();

private:
    std::unique_ptr<FakeAuthService> m_service;
    std::unique_ptr<ManualClock> m_clock;
    MemorySessionStorage m_storage;
    std::unique_ptr<AuthClient> client(SessionStorage* storage);
    std::unique_ptr<AuthClient> client() { return client(&m_storage); }
};

// Qt Test runs this before each test function, and before each data row. The service gets its
// clock before it starts listening, and assigning a new storage resets its values, delay, write
// count and availability together.
void TestAuthClient::init() {
    m_clock = std::make_unique<ManualClock>();
    m_service = std::make_unique<FakeAuthService>();
    m_service->clock = m_clock.get();
    m_service->start();
    m_storage = MemorySessionStorage();
}

// Clients made one after another share the service, clock and storage, which is how the tests
// imitate a restart of the program.
std::unique_ptr<AuthClient> TestAuthClient::client(SessionStorage* storage) {
    AuthOptions options;
    options.clock = m_clock.get();
    return std::make_unique<AuthClient>(m_service->server.url(), QStringLiteral("anon"), storage,
                                        options);
}

void TestAuthClient::signInKeepsTheSession() {
    auto auth = client();
    QSignalSpy events(auth.get(), &AuthClient::authStateChanged);
    const AuthSession s = zo::test::await(
        auth->signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    QCOMPARE(s.accessToken, QStringLiteral("access-1"));
    QCOMPARE(auth->user()->id, QStringLiteral("u-1"));
    QCOMPARE(auth->user()->email, QStringLiteral("ana@example.com"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>(), AuthEvent::signedIn);
    // The stored text is JSON with the service's own field names. The refresh token matters most
    // there, since without it an expired session could not be renewed after a restart.
    const auto kept = QJsonDocument::fromJson(m_storage.values.value(kKey).toUtf8()).object();
    QCOMPARE(kept.value(QStringLiteral("refresh_token")).toString(), QStringLiteral("refresh-1"));
    const auto& req = m_service->server.requests().first();
    QCOMPARE(req.header("apikey"), QByteArray("anon"));
    QCOMPARE(req.json().toObject().value(QStringLiteral("password")).toString(),
             QStringLiteral("secreto1"));
}

void TestAuthClient::signInRefusals_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // Text rather than a number, to match what AuthError::status() returns.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("code");
    QTest::newRow("wrong password")
        << QStringLiteral("ana@example.com") << QStringLiteral("nope")
        << QStringLiteral("Invalid login credentials") << QStringLiteral("400")
        << QStringLiteral("invalid_credentials");
    QTest::newRow("rate limit") << QStringLiteral("busy@example.com") << QStringLiteral("secreto1")
                                << QStringLiteral("Request rate limit reached")
                                << QStringLiteral("429")
                                << QStringLiteral("over_request_rate_limit");
}

void TestAuthClient::signInRefusals() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, status);
    QFETCH(QString, code);
    auto auth = client();
    try {
        zo::test::await(auth->signInWithPassword(email, password));
        // QFAIL returns from the test, so the checks below the try block run only after an
        // AuthError was caught.
        QFAIL("signed in");
    } catch (const AuthError& e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.status(), status);
        QCOMPARE(e.code(), code);
    }
    // A refusal must leave no session behind, neither in memory nor in storage.
    QVERIFY(!auth->session());
    QVERIFY(m_storage.values.isEmpty());
}

void TestAuthClient::signInWithoutConnection() {
    AuthOptions options;
    options.clock = m_clock.get();
    // The test relies on nothing listening on port 1, so the connection fails and the client must
    // report a NetworkError, not an AuthError.
    AuthClient auth(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("anon"), &m_storage,
                    options);
    QVERIFY_THROWS_EXCEPTION(
        NetworkError, zo::test::await(auth.signInWithPassword(QStringLiteral("ana@example.com"),
                                                              QStringLiteral("secreto1"))));
}

void TestAuthClient::concurrentCallersShareOneRefresh() {
    auto auth = client();
    zo::test::await(
        auth->signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    // Holds the refresh reply back long enough for the five callers to arrive while it is pending.
    m_service->refreshDelay = 100ms;
    // Past the expiry without letting the timer run: the callers find a stale token.
    auto* clock = m_clock.get();
    auto timerless = [clock]() { clock->advance(3600s); };
    QSignalSpy events(auth.get(), &AuthClient::authStateChanged);
    // The refresh is due 60 seconds before the expiry, at 3540 seconds, so a jump of 3600 passes
    // both that moment and the expiry.
    timerless();
    // The count rises when the request arrives, so the reply is still up to 100 ms away when the
    // callers start.
    QTRY_COMPARE(m_service->refreshes(), 1);
    // The timer's refresh is in flight; five callers join it.
    QList<std::optional<QString>> tokens;
    std::vector<QCoro::Task<>> waiters;
    for (int i = 0; i < 5; ++i) {
        // The client and the list are passed as parameters because a coroutine keeps copies of
        // those in its frame; captures would vanish with the temporary lambda at its first
        // suspension.
        waiters.push_back([](AuthClient* a, QList<std::optional<QString>>* out) -> QCoro::Task<> {
            out->append(co_await a->accessToken());
        }(auth.get(), &tokens));
    }
    QTRY_COMPARE(tokens.size(), 5);
    for (const auto& t : tokens) {
        QCOMPARE(*t, QStringLiteral("access-2"));
    }
    // A caller that refreshed for itself would raise this count, and its spent "refresh-1" would
    // be refused.
    QCOMPARE(m_service->refreshes(), 1);
    // One refresh gives one event, however many callers were waiting for it.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>(), AuthEvent::tokenRefreshed);
}

void TestAuthClient::refreshedSessionIsStoredBeforeUse() {
    auto auth = client();
    zo::test::await(
        auth->signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    // Set after the sign-in, so only the write of the refreshed session is slow.
    m_storage.writeDelay = 150ms;
    QString storedWhenUsed;
    bool done = false;
    auto waiter = [](AuthClient* a, MemorySessionStorage* s, QString* out,
                     bool* flag) -> QCoro::Task<> {
        // Storage is read as soon as this resumes. If the client handed the session over before
        // its write had finished, "access-1" would still be found there.
        co_await a->refreshSession();
        *out = QJsonDocument::fromJson(s->values.value(kKey).toUtf8())
                   .object()
                   .value(QStringLiteral("access_token"))
                   .toString();
        *flag = true;
    }(auth.get(), &m_storage, &storedWhenUsed, &done);
    QTRY_VERIFY(done);
    QCOMPARE(storedWhenUsed, QStringLiteral("access-2"));
    QCOMPARE(auth->session()->accessToken, QStringLiteral("access-2"));
}

void TestAuthClient::refusedRefreshSignsOut() {
    auto auth = client();
    zo::test::await(
        auth->signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    // The client still holds "refresh-1", which the service no longer accepts, as if another
    // holder of the session had used it.
    m_service->validRefresh = QStringLiteral("spent elsewhere");
    QSignalSpy events(auth.get(), &AuthClient::authStateChanged);
    // A refused refresh comes back as an empty result and not as an exception.
    QVERIFY(!zo::test::await(auth->refreshSession()).has_value());
    QVERIFY(!auth->session());
    QVERIFY(!m_storage.values.contains(kKey));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>(), AuthEvent::signedOut);
    // Later callers also get an empty answer, with no error thrown.
    QVERIFY(!zo::test::await(auth->accessToken()).has_value());
}

void TestAuthClient::refreshesByItselfBeforeExpiry() {
    // Has to be set before signing in, because the session takes its lifetime from it.
    m_service->expiresIn = 600;
    auto auth = client();
    zo::test::await(
        auth->signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    // Due 60 s before the expiry.
    QCOMPARE(m_clock->nextDueIn(), qint64(540000));
    // One second short of the due time nothing may be sent; the next second makes the timer due.
    m_clock->advance(539s);
    QCOMPARE(m_service->refreshes(), 0);
    m_clock->advance(1s);
    // Advancing the clock only starts the refresh. The exchange itself needs the event loop, so
    // the result has to be waited for.
    QTRY_COMPARE(auth->session()->accessToken, QStringLiteral("access-2"));
    QCOMPARE(m_service->refreshes(), 1);
    // The new session again lasts 600 seconds from the clock's present time, so the next refresh
    // is the same distance away.
    QCOMPARE(m_clock->nextDueIn(), qint64(540000));
}

void TestAuthClient::restoresAStoredSession() {
    {
        // This client is destroyed at the end of the block, so only the storage carries the
        // session over to the next one.
        auto first = client();
        zo::test::await(first->signInWithPassword(QStringLiteral("ana@example.com"),
                                                  QStringLiteral("secreto1")));
    }
    // Removes the sign-in from the record, so that the check for no requests speaks of the restore
    // alone.
    m_service->server.clearRequests();
    auto auth = client();
    QSignalSpy events(auth.get(), &AuthClient::authStateChanged);
    zo::test::await(auth->initialize());
    QCOMPARE(auth->session()->accessToken, QStringLiteral("access-1"));
    QCOMPARE(auth->user()->id, QStringLiteral("u-1"));
    // The stored token has not expired, as the clock did not move, so it is taken up without
    // asking the service.
    QVERIFY(m_service->server.requests().isEmpty());
    QCOMPARE(events.size(), 1);
    // A restored session is announced as initialSession, which lets listeners tell it from a fresh
    // sign-in.
    QCOMPARE(events.first().first().value<AuthEvent>(), AuthEvent::initialSession);
}

void TestAuthClient::restoresAnExpiredSessionByRefreshing() {
    {
        auto first = client();
        zo::test::await(first->signInWithPassword(QStringLiteral("ana@example.com"),
                                                  QStringLiteral("secreto1")));
    }
    // Twice the token's 3600 seconds. No client exists at this point, so the refresh can only come
    // from initialize.
    m_clock->advance(7200s);
    auto auth = client();
    zo::test::await(auth->initialize());
    QCOMPARE(auth->session()->accessToken, QStringLiteral("access-2"));
    QCOMPARE(m_service->refreshes(), 1);
    // The replacement token has to be stored as well, because "refresh-1" is spent and a further
    // restart with it would be refused.
    const auto kept = QJsonDocument::fromJson(m_storage.values.value(kKey).toUtf8()).object();
    QCOMPARE(kept.value(QStringLiteral("refresh_token")).toString(), QStringLiteral("refresh-2"));
}

void TestAuthClient::forgetsAnUnreadableStoredSession() {
    // Cut off after the brace, so it cannot be parsed as JSON.
    m_storage.values.insert(kKey, QStringLiteral("{not json"));
    auto auth = client();
    zo::test::await(auth->initialize());
    QVERIFY(!auth->session());
    // The entry is removed as well as ignored, so the next start does not meet it again.
    QVERIFY(!m_storage.values.contains(kKey));
}

void TestAuthClient::withoutStorageNothingIsKept() {
    // From here reads find nothing and writes report failure.
    m_storage.available = false;
    {
        auto first = client();
        zo::test::await(first->signInWithPassword(QStringLiteral("ana@example.com"),
                                                  QStringLiteral("secreto1")));
        // A failed write does not undo the sign-in; the session lives on in memory for as long as
        // this client does.
        QVERIFY(first->session());
    }
    auto auth = client();
    zo::test::await(auth->initialize());
    // A missing session ends initialize normally, with no exception.
    QVERIFY(!auth->session());
}

void TestAuthClient::signOutForgetsAndRevokes() {
    auto auth = client();
    zo::test::await(
        auth->signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    // Watching starts after the sign-in, so only the signedOut event is counted.
    QSignalSpy events(auth.get(), &AuthClient::authStateChanged);
    zo::test::await(auth->signOut());
    QVERIFY(!auth->session());
    QVERIFY(!m_storage.values.contains(kKey));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>(), AuthEvent::signedOut);
    QCOMPARE(m_service->server.count("POST", QStringLiteral("/auth/v1/logout")), 1);
    const auto& req = m_service->server.requests().last();
    // The service needs the token of the session being ended, so the request must still carry
    // "access-1" although the client forgets it.
    QCOMPARE(req.header("authorization"), QByteArray("Bearer access-1"));
    // A refresh timer left running would later try to renew a session that no longer exists.
    QCOMPARE(m_clock->pendingTimers(), 0);
}

// Provides an application object without a GUI; the sockets, timers and nested event loops of
// these tests depend on it.
QTEST_GUILESS_MAIN(TestAuthClient)
#include "tst_auth_client.moc"
