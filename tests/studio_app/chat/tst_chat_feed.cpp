// ChatFeed against a fake data plane (lives, quick replies, summary, products) and a chat source
// the test holds and releases.
#include "chat/chat_feed.h"
#include "core/api_exception.h"
#include "hosted/errors.h"
#include "hub_fixture.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

// Text that does not parse gives an empty array and no error.
QJsonArray jsonArray(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Built from fixed values, so two lines made with the same arguments are equal. `minute` has to be
// 0 to 59, as QTime is invalid beyond that.
ChatLine chatLine(const QString& id, int minute) {
    ChatLine l;
    l.id = id;
    l.body = QStringLiteral("hola");
    l.at = QDateTime(QDate(2026, 12, 15), QTime(10, minute));
    return l;
}

// A chat with the given lines, the first one pinned when `pinned`.
LiveChat chatOf(const QStringList& ids, bool pinned = false) {
    LiveChat chat;
    // The index becomes the minute, so the ids are given oldest first: the first line is at 10:00,
    // the second at 10:01.
    for (int i = 0; i < ids.size(); ++i)
        chat.messages.append(chatLine(ids[i], i));
    if (pinned && !ids.isEmpty()) {
        // A copy: the line also stays in `messages`, with its own flag still false. The feed
        // therefore has to match the two by id to avoid showing the line twice.
        chat.pinned = chat.messages.first();
        chat.pinned->pinned = true;
    }
    return chat;
}

} // namespace

// The chat of each session; while `hold` is set a request waits for release().
class FakeChat : public QObject {
    Q_OBJECT
public:
    // Session ids in the order they were requested. They are noted before the wait, so a request
    // that is still held counts too.
    QStringList asked;
    // A session without an entry here answers with an empty chat.
    QHash<QString, LiveChat> chats;
    // Thrown instead of answering.
    std::function<void()> failure;
    // Read once as a fetch begins. Clearing it does not free a request that already waits; only
    // release() does.
    bool hold = false;

    // `sessionId` is taken by value because the coroutine goes on after its caller has returned,
    // when a reference could dangle.
    QCoro::Task<LiveChat> fetch(QString sessionId) {
        asked << sessionId;
        if (hold)
            co_await qCoro(this, &FakeChat::released);
        // Looked at after the wait, like the chat below, so a held request answers with what the
        // test has set up by the time of release().
        if (failure)
            failure();
        LiveChat chat = chats.value(sessionId);
        co_return chat;
    }
    // Resumes the requests that wait at this moment. With none waiting the signal is lost, and a
    // request held later still needs a release() of its own.
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

// Each test builds a feed over a new hub, points its chat at m_chat, and moves it by calling
// refresh() or by firing a ticker by hand, so no test waits for a real interval. A QSignalSpy on
// ChatFeed::changed counts the notifications; where it is created after the first load, the count
// covers only what follows.
class TestChatFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void withoutSessionLoadedAtOnce();
    void startRunsTheCadences_data();
    void startRunsTheCadences();
    void oneRequestInFlight();
    void sameReplyNotifiesNothing();
    void replyForAnOldSessionDropped();
    void sessionChangeClearsForgotten();
    void failureKeepsTheChat_data();
    void failureKeepsTheChat();
    void forgetHidesLinesAndThePinned();
    void silentLoadsKeepWhatTheyHad();
    void imageOf();
    void moderationSwitch_data();
    void moderationSwitch();
    void disposedFeedStaysQuiet();
    void offAirCannotSend();

private:
    // The store's lives as the hub will read them, newest first; then the hub reads them.
    void setLives(const QStringList& ids);
    std::unique_ptr<ChatFeed> makeFeed();
    // The ticker has to exist, so ask for a job only after the feed has started it. A feed started
    // without moderation has none for chatSummary.
    ManualTicker* ticker(StudioJob job) const { return m_fx->tickers.at(job); }

    std::unique_ptr<test::HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    FakeChat m_chat;
    // The answer of the sessions route. The handler reads it at each request, so setLives only has
    // to replace it.
    QJsonArray m_lives;
};

// Runs before each test and each data row, so rows share no hub, routes or tickers.
void TestChatFeed::init() {
    m_fx = std::make_unique<test::HubFixture>();
    QVERIFY(m_fx->start());
    // The handler captures `this` and reads m_lives when a request comes in, so this one route
    // serves each setLives of the test.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"),
        [this](const FakeRequest&) { return FakeResponse::json(200, m_lives); });
    m_hub = m_fx->makeHub();
    // m_chat lives as long as the test object, unlike the fixture, so what the previous test set
    // has to be cleared by hand.
    m_chat.asked.clear();
    m_chat.chats.clear();
    m_chat.failure = nullptr;
    m_chat.hold = false;
}

// The hub was made by the fixture and uses its planes, so it goes first.
void TestChatFeed::cleanup() {
    m_hub.reset();
    m_fx.reset();
}

// The lives share one start time and are all ended, so only their position tells them apart: after
// {s2, s1} the feed follows s2. The hub has read the list by the time this returns.
void TestChatFeed::setLives(const QStringList& ids) {
    m_lives = {};
    for (const QString& id : ids)
        m_lives.append(
            QJsonObject{{QStringLiteral("id"), id},
                        {QStringLiteral("status"), QStringLiteral("ended")},
                        {QStringLiteral("started_at"), QStringLiteral("2026-12-15T10:00:00Z")}});
    await(m_hub->loadSessions());
}

// Only the chat comes from m_chat; replies, summary and catalog still go through the fixture's
// data plane. The feed refers to *m_hub and must not outlive it, so tests keep it in a local that
// is gone before cleanup().
std::unique_ptr<ChatFeed> TestChatFeed::makeFeed() {
    auto feed = std::make_unique<ChatFeed>(*m_hub);
    feed->setChatSource([this](QString sessionId) { return m_chat.fetch(sessionId); });
    return feed;
}

// setLives is not called, so the hub names no session. The feed then counts as loaded without
// asking the source, instead of seeming to load for ever. The single notification is for that step
// from not loaded to loaded.
void TestChatFeed::withoutSessionLoadedAtOnce() {
    auto feed = makeFeed();
    QSignalSpy changed(feed.get(), &ChatFeed::changed);
    await(feed->refresh());
    QVERIFY(feed->loaded());
    QVERIFY(!feed->sessionId());
    QCOMPARE(feed->chat(), LiveChat{});
    QVERIFY(m_chat.asked.isEmpty());
    QCOMPARE(changed.size(), 1);
    await(feed->refresh()); // nothing changed
    QCOMPARE(changed.size(), 1);
}

void TestChatFeed::startRunsTheCadences_data() {
    QTest::addColumn<bool>("moderation");
    QTest::newRow("chat page") << true;
    QTest::newRow("live tab") << false;
}

void TestChatFeed::startRunsTheCadences() {
    QFETCH(bool, moderation);
    const QString summary = QStringLiteral("/rest/v1/rpc/studio_moderation_summary");
    m_fx->planes.data.route("POST", summary, [](const FakeRequest&) {
        return FakeResponse::json(200, QJsonObject{{QStringLiteral("moderation_mode"), false}});
    });
    setLives({QStringLiteral("s1")});
    auto feed = makeFeed();
    feed->start(moderation);
    // Already asked when start() returns: the first load does not wait for a ticker.
    QCOMPARE(m_chat.asked, QStringList{QStringLiteral("s1")});
    QCOMPARE(ticker(StudioJob::chat)->interval(), std::chrono::seconds(3));
    QCOMPARE(ticker(StudioJob::chatCatalog)->interval(), std::chrono::seconds(60));
    QVERIFY(ticker(StudioJob::chat)->isActive());
    QVERIFY(ticker(StudioJob::chatCatalog)->isActive());
    QTRY_VERIFY(feed->repliesLoaded());
    if (moderation) {
        QCOMPARE(ticker(StudioJob::chatSummary)->interval(), std::chrono::seconds(15));
        QVERIFY(ticker(StudioJob::chatSummary)->isActive());
        QTRY_VERIFY(feed->summary().has_value());
        QVERIFY(!feed->summary()->moderationMode);
    } else {
        // Without moderation the summary has no ticker at all, and the data plane never gets a
        // request for it.
        QCOMPARE(m_fx->tickers.count(StudioJob::chatSummary), 0u);
        QVERIFY(!feed->summary());
        QCOMPARE(m_fx->planes.data.count("POST", summary), 0);
    }
    // Stands for the next three seconds passing. The first request is done by now, so this tick
    // may send a second one.
    QVERIFY(ticker(StudioJob::chat)->fire());
    QCOMPARE(m_chat.asked.size(), 2);
}

// A tick that finds a request still out sends nothing, so two ticks leave `asked` at 1 and slow
// replies cannot pile up. Once the reply is in, the next tick asks again, which makes 2.
void TestChatFeed::oneRequestInFlight() {
    setLives({QStringLiteral("s1")});
    m_chat.chats.insert(QStringLiteral("s1"), chatOf({QStringLiteral("a")}));
    m_chat.hold = true;
    auto feed = makeFeed();
    feed->start(false);
    QVERIFY(feed->busy());
    QVERIFY(ticker(StudioJob::chat)->fire());
    QVERIFY(ticker(StudioJob::chat)->fire());
    QCOMPARE(m_chat.asked.size(), 1);
    QVERIFY(!feed->loaded());
    m_chat.release();
    QTRY_VERIFY(feed->loaded());
    QVERIFY(!feed->busy());
    QCOMPARE(feed->chat().messages.size(), 1);
    m_chat.hold = false;
    QVERIFY(ticker(StudioJob::chat)->fire());
    QCOMPARE(m_chat.asked.size(), 2);
}

// The feed compares each reply with the chat it has. Three equal replies give one notification,
// and a line added after them gives the second; otherwise every poll would notify.
void TestChatFeed::sameReplyNotifiesNothing() {
    setLives({QStringLiteral("s1")});
    m_chat.chats.insert(QStringLiteral("s1"), chatOf({QStringLiteral("a"), QStringLiteral("b")}));
    auto feed = makeFeed();
    QSignalSpy changed(feed.get(), &ChatFeed::changed);
    await(feed->refresh());
    QCOMPARE(changed.size(), 1);
    await(feed->refresh());
    await(feed->refresh());
    QCOMPARE(changed.size(), 1);
    // Changes the source's chat only. The feed has its own copy and learns of the line at the next
    // refresh.
    m_chat.chats[QStringLiteral("s1")].messages.append(chatLine(QStringLiteral("c"), 9));
    await(feed->refresh());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(feed->chat().messages.size(), 3);
}

// The request for s1 is held while the hub moves on to s2. The second refresh() switches the feed
// but sends nothing, as a request is still out. When the reply for s1 comes in, its session is no
// longer the feed's, so it is dropped and s2 is asked for at the next refresh. s1 has one line and
// s2 two, so the chats cannot be mistaken for each other.
void TestChatFeed::replyForAnOldSessionDropped() {
    setLives({QStringLiteral("s1")});
    m_chat.chats.insert(QStringLiteral("s1"), chatOf({QStringLiteral("a")}));
    m_chat.chats.insert(QStringLiteral("s2"), chatOf({QStringLiteral("x"), QStringLiteral("y")}));
    m_chat.hold = true;
    auto feed = makeFeed();
    feed->refresh();
    setLives({QStringLiteral("s2"), QStringLiteral("s1")});
    feed->refresh(); // switches to s2; the request for s1 is still out
    QCOMPARE(feed->sessionId(), std::optional(QStringLiteral("s2")));
    QVERIFY(!feed->loaded());
    QCOMPARE(m_chat.asked, QStringList{QStringLiteral("s1")});
    m_chat.release();
    // Waits until the late reply has been handled. Without this the empty chat below would prove
    // nothing.
    QTRY_VERIFY(!feed->busy());
    QCOMPARE(feed->chat(), LiveChat{}); // s1's chat was not taken
    m_chat.hold = false;
    await(feed->refresh());
    QCOMPARE(m_chat.asked, (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
    QCOMPARE(feed->chat(), m_chat.chats.value(QStringLiteral("s2")));
}

// Both sessions have a line "a". If the forgotten ids outlived the switch, s2 would show no row
// instead of one.
void TestChatFeed::sessionChangeClearsForgotten() {
    setLives({QStringLiteral("s1")});
    m_chat.chats.insert(QStringLiteral("s1"), chatOf({QStringLiteral("a"), QStringLiteral("b")}));
    m_chat.chats.insert(QStringLiteral("s2"), chatOf({QStringLiteral("a")}));
    auto feed = makeFeed();
    await(feed->refresh());
    feed->forget(QStringLiteral("a"));
    QCOMPARE(feed->entries(ChatView::recent).size(), 1);
    setLives({QStringLiteral("s2")});
    // Set only now, as the first refresh had to finish. From here the state between the switch and
    // the reply can be looked at.
    m_chat.hold = true;
    QSignalSpy changed(feed.get(), &ChatFeed::changed);
    feed->refresh();
    QCOMPARE(changed.size(), 1); // the empty, loading chat shows at once
    QVERIFY(feed->forgotten().isEmpty());
    QVERIFY(!feed->loaded());
    QCOMPARE(feed->chat(), LiveChat{});
    m_chat.release();
    QTRY_VERIFY(feed->loaded());
    QCOMPARE(feed->entries(ChatView::recent).size(), 1); // "a" shows again
}

// Kinds 0 and 1 expect the same text, because a leading "Exception: " is cut off. Kind 2 expects a
// fixed sentence for the seller and not the technical "Connection refused".
void TestChatFeed::failureKeepsTheChat_data() {
    QTest::addColumn<int>("kind"); // 0 refusal, 1 refusal with "Exception:", 2 no connection
    QTest::addColumn<QString>("text");
    QTest::newRow("refusal") << 0 << QStringLiteral("El vivo no existe");
    QTest::newRow("leading Exception: dropped") << 1 << QStringLiteral("El vivo no existe");
    QTest::newRow("no connection")
        << 2 << QStringLiteral("Sin conexión con Zolvo. Revisá internet y probá de nuevo.");
}

// A failed refresh sets error() and leaves the lines and loaded() alone. The notifications add up
// to 1 for the first failure, still 1 when the same one repeats, and 2 when a good reply clears
// the error, although the chat itself is unchanged.
void TestChatFeed::failureKeepsTheChat() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    setLives({QStringLiteral("s1")});
    m_chat.chats.insert(QStringLiteral("s1"), chatOf({QStringLiteral("a")}));
    auto feed = makeFeed();
    await(feed->refresh());
    m_chat.failure = [kind] {
        if (kind == 2)
            throw hosted::NetworkError(hosted::NetworkError::Kind::connection,
                                       QStringLiteral("Connection refused"));
        throw SellerApiException(kind == 1 ? QStringLiteral("Exception: El vivo no existe")
                                           : QStringLiteral("El vivo no existe"));
    };
    QSignalSpy changed(feed.get(), &ChatFeed::changed);
    await(feed->refresh());
    QCOMPARE(feed->error(), std::optional(text));
    QCOMPARE(feed->chat().messages.size(), 1);
    QVERIFY(feed->loaded());
    QCOMPARE(changed.size(), 1);
    await(feed->refresh()); // the same failure again
    QCOMPARE(changed.size(), 1);
    m_chat.failure = nullptr;
    await(feed->refresh());
    QVERIFY(!feed->error());
    QCOMPARE(changed.size(), 2);
}

// Lines p, a and b with p pinned make two rows. Forgetting "a" twice notifies once and leaves b.
// Forgetting p empties pinned(), and the line must not turn up as a row instead, although it is
// still in the chat's messages.
void TestChatFeed::forgetHidesLinesAndThePinned() {
    setLives({QStringLiteral("s1")});
    m_chat.chats.insert(
        QStringLiteral("s1"),
        chatOf({QStringLiteral("p"), QStringLiteral("a"), QStringLiteral("b")}, true));
    auto feed = makeFeed();
    await(feed->refresh());
    QCOMPARE(feed->pinned()->id, QStringLiteral("p"));
    QCOMPARE(feed->entries(ChatView::recent).size(), 2); // the pinned line is not repeated
    QSignalSpy changed(feed.get(), &ChatFeed::changed);
    feed->forget(QStringLiteral("a"));
    feed->forget(QStringLiteral("a"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(feed->entries(ChatView::recent).size(), 1);
    // The key of a message row is "m" and the line's id, so this is line b.
    QCOMPARE(feed->entries(ChatView::recent).first().key(), QStringLiteral("mb"));
    feed->forget(QStringLiteral("p"));
    QVERIFY(!feed->pinned());
    QCOMPARE(feed->entries(ChatView::recent).size(), 1);
}

// Loads of replies, summary and catalog work in the background. When they fail they keep the last
// good data, set no error() and notify nobody; the same data again does not notify either.
void TestChatFeed::silentLoadsKeepWhatTheyHad() {
    int status = 200;
    // The handlers hold `status` by reference and read it at each request, so setting it to 500
    // below makes all three routes fail at once. `body` is a string literal, so keeping only the
    // pointer is enough.
    auto answer = [&status](const char* body) {
        return [&status, body](const FakeRequest&) {
            return status == 200 ? FakeResponse::text(200, body)
                                 : FakeResponse::text(status, R"({"message":"caído"})");
        };
    };
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/studio_quick_replies"),
                            answer(R"([{"id":"q1","body":"¡Gracias!"}])"));
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/studio_moderation_summary"),
                            answer(R"({"blocked_words":4})"));
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/studio_products"),
                            answer(R"([{"id":"l1","images":["a/1.jpg"]}])"));
    auto feed = makeFeed();
    await(feed->loadReplies());
    await(feed->loadSummary());
    await(feed->loadCatalog());
    QCOMPARE(feed->replies().size(), 1);
    QCOMPARE(feed->summary()->blockedWords, 4);
    QCOMPARE(feed->catalog().size(), 1);
    // Created after the first loads, so the zeros below cover both the equal reloads and the
    // failed ones.
    QSignalSpy changed(feed.get(), &ChatFeed::changed);
    await(feed->loadReplies()); // the same again: nothing to tell
    await(feed->loadSummary());
    await(feed->loadCatalog());
    QCOMPARE(changed.size(), 0);
    status = 500;
    await(feed->loadReplies());
    await(feed->loadSummary());
    await(feed->loadCatalog());
    QCOMPARE(feed->replies().size(), 1);
    QVERIFY(feed->repliesLoaded());
    QCOMPARE(feed->summary()->blockedWords, 4);
    QCOMPARE(feed->catalog().size(), 1);
    QVERIFY(!feed->error());
    QCOMPARE(changed.size(), 0);
}

// The first of a listing's images is used: a/1.jpg is put behind the data plane's address and the
// public storage path. l2 has no images and l3 is not in the catalog, and both give nothing.
void TestChatFeed::imageOf() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_products"), [](const FakeRequest&) {
            return FakeResponse::json(200, jsonArray(R"([{"id":"l1","images":["a/1.jpg","a/2.jpg"]},
                                                      {"id":"l2","images":[]}])"));
        });
    auto feed = makeFeed();
    await(feed->loadCatalog());
    QCOMPARE(
        feed->imageOf(QStringLiteral("l1")),
        std::optional(m_fx->planes.data.url().toString() +
                      QStringLiteral("/storage/v1/object/public/listing-media-public/a/1.jpg")));
    QVERIFY(!feed->imageOf(QStringLiteral("l2")));
    QVERIFY(!feed->imageOf(QStringLiteral("l3")));
}

// A refused switch brings back what was shown before it. Without a loaded summary that is the
// default, with moderation on, so refusing "off" ends at true; the loaded summary has it off, so
// refusing "on" ends at false.
void TestChatFeed::moderationSwitch_data() {
    QTest::addColumn<bool>("loaded"); // a summary with moderation off was loaded first
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("status"); // of studio_set_moderation_mode
    QTest::addColumn<bool>("after"); // moderation mode shown at the end
    QTest::newRow("off, saved") << false << false << 200 << false;
    QTest::newRow("off, refused: the default summary is back") << false << false << 400 << true;
    QTest::newRow("on, saved") << true << true << 200 << true;
    QTest::newRow("on, refused: the loaded summary is back") << true << true << 400 << false;
}

// setModeration shows the new state first, then hands the request to the runner, and restores the
// earlier summary when the runner answers false.
void TestChatFeed::moderationSwitch() {
    QFETCH(bool, loaded);
    QFETCH(bool, on);
    QFETCH(int, status);
    QFETCH(bool, after);
    // Answers "off" whatever was saved. The row "on, saved" therefore passes only because the feed
    // keeps its own new state and does not load the summary again.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_moderation_summary"), [](const FakeRequest&) {
            return FakeResponse::text(200, R"({"moderation_mode":false,"muted":2})");
        });
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/studio_set_moderation_mode"),
                            [status](const FakeRequest&) {
                                return FakeResponse::text(status, R"({"message":"No se pudo"})");
                            });
    auto feed = makeFeed();
    if (loaded)
        await(feed->loadSummary());
    // Empty until the runner is called, so the comparison below also fails if setModeration never
    // calls it.
    std::optional<bool> shownWhileSending;
    // Notes what the feed shows before the request goes out, and turns a refusal into false. Other
    // exceptions pass through.
    const ChatFeed::Runner run = [&](std::function<QCoro::Task<>()> call) -> QCoro::Task<bool> {
        shownWhileSending = feed->summary()->moderationMode;
        try {
            co_await call();
        } catch (const SellerApiException&) {
            co_return false;
        }
        co_return true;
    };
    const bool done = await(feed->setModeration(on, run));
    QCOMPARE(done, status == 200);
    QCOMPARE(shownWhileSending, std::optional(on));
    QCOMPARE(feed->summary()->moderationMode, after);
    // 2 is from the loaded summary and 0 from the default one: the switch leaves the other fields
    // as they were, whether it is saved or refused.
    QCOMPARE(feed->summary()->muted, loaded ? 2 : 0);
    const QJsonObject sent = m_fx->planes.data.requests().last().json().toObject();
    QCOMPARE(sent, (QJsonObject{{QStringLiteral("p_on"), on}}));
    QCOMPARE(ChatFeed::moderationNotice(true), QStringLiteral("Modo moderación encendido"));
    QCOMPARE(ChatFeed::moderationNotice(false), QStringLiteral("Modo moderación apagado"));
}

// Disposes the feed while its request is held. The late reply must change nothing and notify
// nobody, and forget() and refresh() do nothing afterwards, so `asked` stays at 1.
void TestChatFeed::disposedFeedStaysQuiet() {
    setLives({QStringLiteral("s1")});
    m_chat.chats.insert(QStringLiteral("s1"), chatOf({QStringLiteral("a")}));
    m_chat.hold = true;
    auto feed = makeFeed();
    feed->start();
    QSignalSpy changed(feed.get(), &ChatFeed::changed);
    feed->dispose();
    QVERIFY(feed->disposed());
    m_chat.release();
    // busy() still ends after dispose(), because the held coroutine runs to its end. Waiting for
    // it makes sure that the reply has really come in.
    QTRY_VERIFY(!feed->busy());
    QTest::qWait(50); // the other loads answer too
    QCOMPARE(changed.size(), 0);
    QCOMPARE(feed->chat(), LiveChat{});
    feed->forget(QStringLiteral("a"));
    await(feed->refresh());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_chat.asked.size(), 1);
}

// setLives makes ended lives only. A session and a loaded chat are not enough to send; the live
// has to be on air.
void TestChatFeed::offAirCannotSend() {
    setLives({QStringLiteral("s1")});
    auto feed = makeFeed();
    await(feed->refresh());
    QCOMPARE(feed->sessionId(), std::optional(QStringLiteral("s1")));
    QVERIFY(!feed->canSend());
}

QTEST_GUILESS_MAIN(TestChatFeed)
#include "tst_chat_feed.moc"
