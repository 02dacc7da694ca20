/*
 * Drives a CountryBridge against fake servers and a clock moved by hand, and checks which token it
 * hands out and how many exchanges that costs. Before each test, init() builds fresh helpers and
 * signs in Ana; the test then sets the answers it wants in m_planes and creates the object under
 * test with bridge(). Tokens starting with "data-" came from an exchange, while those starting
 * with "control-" are the sign-in token used as a fallback. The server, the client and the bridge
 * share m_clock, so advancing it moves expiry for all of them at once.
 */
#include "await.h"
#include "core/country_bridge.h"
#include "fake_planes.h"
#include "hosted/auth_client.h"
#include "memory_session_storage.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace zo;
using zo::test::await;
using zo::test::FakePlanes;

class TestCountryBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void renewalDelays_data();
    void renewalDelays();
    void exchangeGivesTheDataToken();
    void refusedOrEmptyAnswersFallBack_data();
    void refusedOrEmptyAnswersFallBack();
    void concurrentCallersShareOneExchange();
    void failedAttemptsAreLimitedTo20Seconds();
    void resetAndAnotherUser();
    void tokenOfAnEarlierUserIsNeverHandedOut();
    void renewsBeforeExpiry();
    void refreshesAnExpiredControlSessionFirst();
    void exchangeTimeLimit();
    void signedOutHasNoToken();

private:
    void signIn(const QString& email, const QString& password);
    std::unique_ptr<CountryBridge> bridge(std::chrono::milliseconds timeout = 15s);

    // Members are destroyed in reverse order, so the client goes before the storage and the
    // servers, and the clock goes last. Keep the clock first, because the others are given raw
    // pointers to it.
    std::unique_ptr<hosted::ManualClock> m_clock;
    std::unique_ptr<FakePlanes> m_planes;
    std::unique_ptr<test::MemorySessionStorage> m_storage;
    std::unique_ptr<hosted::AuthClient> m_auth;
};

void TestCountryBridge::init() {
    m_clock = std::make_unique<hosted::ManualClock>();
    m_planes = std::make_unique<FakePlanes>(m_clock.get());
    QVERIFY(m_planes->start());
    m_storage = std::make_unique<test::MemorySessionStorage>();
    hosted::AuthOptions options;
    options.clock = m_clock.get();
    m_auth = std::make_unique<hosted::AuthClient>(m_planes->control.url(), QStringLiteral("anon"),
                                                  m_storage.get(), options);
    signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"));
}

// Client and servers go here, ahead of the next init(), which replaces the clock before anything
// else. If they lived on until their own reassignment, they would outlast the clock they were
// given.
void TestCountryBridge::cleanup() {
    m_auth.reset();
    m_planes.reset();
}

// Blocks until the sign-in ends and drops its result, so a failed sign-in shows up later as a
// wrong token. A second call on the same client switches the user.
void TestCountryBridge::signIn(const QString& email, const QString& password) {
    await(m_auth->signInWithPassword(email, password));
}

// The bridge receives *m_auth by reference and the clock by pointer. Each test holds it in a local
// variable, so it is gone before cleanup() drops the client.
std::unique_ptr<CountryBridge> TestCountryBridge::bridge(std::chrono::milliseconds timeout) {
    CountryPlane plane{QStringLiteral("BO"), QStringLiteral("Bolivia"),
                       m_planes->data.url().toString(), QStringLiteral("bo-key"),
                       QStringLiteral("BOB")};
    CountryBridge::Options options;
    options.clock = m_clock.get();
    options.requestTimeout = timeout;
    return std::make_unique<CountryBridge>(plane, *m_auth, options);
}

// The delay is the lifetime less 60 s, held between 60 and 86400: 3600 gives 3540, and 121 gives
// 61, just above the floor. 90 would give 30 and is raised to 60; 200000 would give 199940 and is
// cut to 86400. An absent lifetime counts as 3600, whereas a real 0 lands on the floor.
void TestCountryBridge::renewalDelays_data() {
    QTest::addColumn<qint64>("expiresIn"); // -1: absent
    QTest::addColumn<qint64>("delay");
    QTest::newRow("3600") << qint64(3600) << qint64(3540);
    QTest::newRow("90 floor") << qint64(90) << qint64(60);
    QTest::newRow("200000 ceiling") << qint64(200000) << qint64(86400);
    QTest::newRow("absent") << qint64(-1) << qint64(3540);
    QTest::newRow("121") << qint64(121) << qint64(61);
    QTest::newRow("0") << qint64(0) << qint64(60);
}

void TestCountryBridge::renewalDelays() {
    QFETCH(qint64, expiresIn);
    QFETCH(qint64, delay);
    const std::optional<qint64> lifetime =
        expiresIn < 0 ? std::nullopt : std::optional<qint64>(expiresIn);
    QCOMPARE(CountryBridge::renewalDelaySeconds(lifetime), delay);

    m_planes->dataExpiresIn = lifetime;
    auto b = bridge();
    const QDateTime before = m_clock->now();
    QVERIFY(await(b->token())->startsWith(QStringLiteral("data-u-ana-")));
    // expiresAt() holds the renewal moment, not the end of the lifetime the server sent: 3600 s
    // shows up here as 3540. The comparison can be exact because the clock does not move during
    // the exchange.
    QCOMPARE(before.secsTo(b->expiresAt()), delay);
    QVERIFY(b->hasRefreshTimer());
    // An upper bound, not equality, since other timers on the shared clock may be due earlier. The
    // delay is in seconds, nextDueIn() in milliseconds.
    QCOMPARE(m_clock->nextDueIn() <= delay * 1000, true);
}

void TestCountryBridge::exchangeGivesTheDataToken() {
    auto b = bridge();
    QCOMPARE(await(b->token()), std::optional<QString>(QStringLiteral("data-u-ana-1")));
    QVERIFY(b->hasCountrySession());
    QCOMPARE(b->tokenUserId(), std::optional<QString>(QStringLiteral("u-ana")));
    // Held: no second exchange.
    QCOMPARE(await(b->token()), std::optional<QString>(QStringLiteral("data-u-ana-1")));
    QCOMPARE(m_planes->exchanges(), 1);

    // The exchange takes two requests, in this order: the first presents the control token and
    // gets a hash, the second trades that hash for the data token. The plane's own key belongs on
    // the second.
    const auto& ask = m_planes->data.requests()[0];
    QCOMPARE(ask.path, QStringLiteral("/functions/v1/country-session"));
    QCOMPARE(ask.header("authorization"), QByteArray("Bearer control-u-ana-1"));
    QCOMPARE(ask.header("content-type"), QByteArray("application/json"));
    QVERIFY(ask.body.isEmpty());
    const auto& verify = m_planes->data.requests()[1];
    QCOMPARE(verify.path, QStringLiteral("/auth/v1/verify"));
    QCOMPARE(verify.header("apikey"), QByteArray("bo-key"));
    QCOMPARE(verify.json().toObject().value(QStringLiteral("type")).toString(),
             QStringLiteral("magiclink"));
    QCOMPARE(verify.json().toObject().value(QStringLiteral("token_hash")).toString(),
             QStringLiteral("hash-u-ana-1"));
}

void TestCountryBridge::refusedOrEmptyAnswersFallBack_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("emptyHash");
    // 201 is a refusal although it is a success code in HTTP, so the bridge must compare with 200
    // and not with the whole 2xx range.
    QTest::newRow("201") << 201 << false;
    QTest::newRow("403") << 403 << false;
    QTest::newRow("empty token_hash") << 200 << true;
}

void TestCountryBridge::refusedOrEmptyAnswersFallBack() {
    QFETCH(int, status);
    QFETCH(bool, emptyHash);
    m_planes->sessionStatus = status;
    m_planes->emptyHash = emptyHash;
    auto b = bridge();
    QCOMPARE(await(b->token()), std::optional<QString>(QStringLiteral("control-u-ana-1")));
    QVERIFY(!b->hasCountrySession());
    QVERIFY(!b->isExchanging());
    // Without a usable hash the exchange stops after its first request.
    QCOMPARE(m_planes->data.count("POST", QStringLiteral("/auth/v1/verify")), 0);
}

void TestCountryBridge::concurrentCallersShareOneExchange() {
    m_planes->sessionDelay = 100ms;
    auto b = bridge();
    QList<std::optional<QString>> tokens;
    std::vector<QCoro::Task<>> callers;
    // A QCoro task runs at once up to its first suspension, so both callers are already waiting
    // when the loop ends. The pointers are passed as parameters, not captured: the lambda object
    // dies at the end of the statement, while parameters are copied into the coroutine frame and
    // survive the wait.
    for (int i = 0; i < 2; ++i) {
        callers.push_back(
            [](CountryBridge* bridge, QList<std::optional<QString>>* out) -> QCoro::Task<> {
                out->append(co_await bridge->token());
            }(b.get(), &tokens));
    }
    QVERIFY(b->isExchanging());
    QTRY_COMPARE(tokens.size(), 2);
    QCOMPARE(tokens[0], std::optional<QString>(QStringLiteral("data-u-ana-1")));
    QCOMPARE(tokens[1], tokens[0]);
    QCOMPARE(m_planes->exchanges(), 1);
}

void TestCountryBridge::failedAttemptsAreLimitedTo20Seconds() {
    m_planes->sessionStatus = 500;
    auto b = bridge();
    QCOMPARE(await(b->token()), std::optional<QString>(QStringLiteral("control-u-ana-1")));
    QCOMPARE(m_planes->exchanges(), 1);
    // After a failure the sign-in token is returned without asking again until 20 s have passed.
    // At 19 s the count stays at 1; one more second reaches the limit exactly, and that already
    // permits a new attempt.
    m_clock->advance(19s);
    QCOMPARE(await(b->token()), std::optional<QString>(QStringLiteral("control-u-ana-1")));
    QCOMPARE(m_planes->exchanges(), 1);
    m_clock->advance(1s);
    m_planes->sessionStatus = 200;
    QCOMPARE(await(b->token()), std::optional<QString>(QStringLiteral("data-u-ana-1")));
    QCOMPARE(m_planes->exchanges(), 2);
}

void TestCountryBridge::resetAndAnotherUser() {
    auto b = bridge();
    QVERIFY(await(b->token())->startsWith(QStringLiteral("data-u-ana")));
    const QDateTime attemptAt = b->attemptAt();
    b->reset();
    QVERIFY(!b->hasCountrySession());
    QVERIFY(!b->accessToken());
    QVERIFY(!b->tokenUserId());
    QVERIFY(!b->attemptUserId());
    QVERIFY(!b->hasRefreshTimer());
    // The time of the last attempt survives reset(), but the user it belonged to does not. That is
    // why Beto's exchange below goes through at once although the clock has not moved.
    QCOMPARE(b->attemptAt(), attemptAt);
    QCOMPARE(b->expiresAt(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    signIn(QStringLiteral("beto@tienda.bo"), QStringLiteral("secreto2"));
    QVERIFY(await(b->token())->startsWith(QStringLiteral("data-u-beto")));
    QCOMPARE(m_planes->exchanges(), 2);
}

void TestCountryBridge::tokenOfAnEarlierUserIsNeverHandedOut() {
    m_planes->sessionDelay = 150ms;
    auto b = bridge();
    bool done = false;
    auto first = [](CountryBridge* bridge, bool* flag) -> QCoro::Task<> {
        co_await bridge->token();
        *flag = true;
    }(b.get(), &done);
    // Another seller signs in while Ana's exchange is still running.
    QTRY_COMPARE(m_planes->exchanges(), 1);
    b->reset();
    signIn(QStringLiteral("beto@tienda.bo"), QStringLiteral("secreto2"));
    QTRY_VERIFY(done);
    // The run stored Ana's token, but Beto must never receive it.
    QCOMPARE(b->tokenUserId(), std::optional<QString>(QStringLiteral("u-ana")));
    m_planes->sessionDelay = 0ms;
    const auto token = await(b->token());
    // Checks what must not be there instead of one exact token, because either a data token or a
    // control token of Beto's would be right. The stored token's user has to be compared with the
    // signed-in user on each call.
    QVERIFY2(!token->contains(QStringLiteral("u-ana")), qPrintable(*token));
}

void TestCountryBridge::renewsBeforeExpiry() {
    auto b = bridge();
    QCOMPARE(await(b->token()), std::optional<QString>(QStringLiteral("data-u-ana-1")));
    m_clock->advance(3539s);
    QVERIFY(b->hasCountrySession());
    QCOMPARE(m_planes->exchanges(), 1);
    // At the renewal moment the old token is no longer used and a renewal starts.
    m_clock->advance(1s);
    // Read straight after the advance, before the event loop can deliver the new answer. The
    // renewed token needs the QTRY wait below, as nothing here calls token() to fetch it.
    QVERIFY(!b->hasCountrySession());
    QTRY_COMPARE(b->accessToken(), std::optional<QString>(QStringLiteral("data-u-ana-2")));
    QCOMPARE(m_planes->exchanges(), 2);
    QVERIFY(b->hasCountrySession());
}

void TestCountryBridge::refreshesAnExpiredControlSessionFirst() {
    auto b = bridge();
    // Past the control-plane expiry; the client's own refresh is answered slowly.
    m_clock->advance(3601s);
    const auto token = await(b->token());
    QVERIFY(token->startsWith(QStringLiteral("data-u-ana")));
    // One refresh in total: the bridge has to join the client's own refresh, not start a second.
    // The "-2" in the header below shows that the exchange waited for the new control token.
    QCOMPARE(m_planes->refreshes(), 1);
    QCOMPARE(m_planes->data.requests().first().header("authorization"),
             QByteArray("Bearer control-u-ana-2"));
}

void TestCountryBridge::exchangeTimeLimit() {
    m_planes->sessionDelay = 2s;
    auto b = bridge(100ms);
    // Real time is measured because the manual clock stands still. The server would answer after
    // 2000 ms, so finishing below 1500 proves that the 100 ms limit ended the wait.
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(await(b->token()), std::optional<QString>(QStringLiteral("control-u-ana-1")));
    QVERIFY(elapsed.elapsed() < 1500);
    QVERIFY(!b->isExchanging());
}

void TestCountryBridge::signedOutHasNoToken() {
    await(m_auth->signOut());
    auto b = bridge();
    QVERIFY(!await(b->token()).has_value());
    // With nobody signed in there is no control token to present, so no request may go out.
    QCOMPARE(m_planes->exchanges(), 0);
}

// Needs an event loop for sockets and timers but no display. The moc output is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestCountryBridge)
#include "tst_country_bridge.moc"
