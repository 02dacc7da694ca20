// The chat calls and ChatFeed against a real zolvo_devserver with the demo store.
#include "chat/chat_feed.h"
#include "core/api_exception.h"
#include "data/studio_api.h"
#include "devserver_session.h"
#include "devserver_studio.h"
#include "live/live_api.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using zo::test::await;
using zolvo::testing::DevServer;

// Drives StudioApi's chat calls and ChatFeed against one server that all the tests share.
// initTestCase starts it and signs the seller in; feedFollowsTheSession then puts a live on air
// and keeps its id in m_live. Tests that send to m_live depend on that one having run, so the
// order of the slots matters and those tests cannot be run alone. Buyers' messages come in through
// inject, and chat() reads the result back as the seller sees it. What a test leaves on the server
// is still there for the next, so restrictions and blocked words are lifted again.
class TestChatDevServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void feedFollowsTheSession();
    void sentOnAirWithItsId();
    void offAirRefused();
    void pinAndUnpin();
    void hideRemovesTheLine();
    void muteStopsTheBuyerUntilItEnds();
    void blockedWordStopsMessages();
    void quickRepliesSavedChangedDeleted();
    void moderationModeAndSummary();
    void sellersNeverSeeEachOther();

private:
    // A buyer's message through the server's restrictions and filters: {id, stopped, buyer_id}.
    QJsonObject inject(const QString& buyer, const QString& body) const;
    const ChatLine* lineWithId(const LiveChat& chat, const QString& id) const;
    // Asks the server again on each call, so a test sees the effect of its last action and not an
    // older copy.
    LiveChat chat() const { return await(m_api->liveChat(m_live)); }

    // Declared in order of dependency: the studio talks to the server, and m_api is built on the
    // studio's session.
    std::unique_ptr<DevServer> m_server;
    QTemporaryDir m_dir;
    test::DevServerStudio m_studio;
    std::unique_ptr<StudioApi> m_api;
    QString m_live;    // the session on air, made by the first test
    QString m_listing; // one of its products
};

// Runs once before the tests. The checks return from this function when they fail, and Qt Test
// then runs none of the tests instead of running them without a server.
void TestChatDevServer::initTestCase() {
    m_server = std::make_unique<DevServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    QCOMPARE(m_studio.start(*m_server, m_server->demoEmail(),
                            m_dir.filePath(QStringLiteral("prefs.ini")),
                            QStringLiteral("Tienda Luna")),
             std::nullopt);
    // Dereferences the studio's session, so it has to come after the start above has succeeded.
    m_api = std::make_unique<StudioApi>(*m_studio.session);
}

// Releases each object before the one it uses: the API, then the studio whose session it holds,
// then the server.
void TestChatDevServer::cleanupTestCase() {
    m_api.reset();
    m_studio.reset();
    m_server.reset();
}

// Posts through the server's admin endpoint, so no buyer has to sign in. A message that gets
// through has an id that chat() can find; one that is held back names the reason in `stopped`,
// such as "muted". Needs m_live.
QJsonObject TestChatDevServer::inject(const QString& buyer, const QString& body) const {
    return m_server
        ->admin("POST", QStringLiteral("/admin/chat/messages"),
                {{QStringLiteral("session_id"), m_live},
                 {QStringLiteral("buyer_name"), buyer},
                 {QStringLiteral("body"), body}})
        .object();
}

// The pointer points into `chat.messages` and is valid only as long as that chat. Callers that
// read the line keep the chat in a local; those that pass a temporary only test the pointer for
// null in the same expression.
const ChatLine* TestChatDevServer::lineWithId(const LiveChat& chat, const QString& id) const {
    for (const ChatLine& line : chat.messages) {
        if (line.id == id)
            return &line;
    }
    return nullptr;
}

// Has to run first, as it sets m_live and m_listing. One feed is taken from a past live to the new
// one, to show that nothing of the old session stays behind.
void TestChatDevServer::feedFollowsTheSession() {
    // Off air the feed shows the latest past live's chat.
    await(m_studio.hub->loadSessions());
    const std::optional<QString> past = m_studio.hub->sessionId();
    QVERIFY(past);
    ChatFeed feed(*m_studio.hub);
    await(feed.refresh());
    QVERIFY(feed.loaded());
    QCOMPARE(feed.sessionId(), past);
    QVERIFY(!feed.chat().messages.isEmpty());
    QVERIFY(!feed.error());
    QVERIFY(!feed.entries(ChatView::recent).isEmpty());
    // Puts an id in forgotten(), so the empty set after the switch shows a clearing and not a set
    // that was never filled.
    feed.forget(feed.chat().messages.first().id);

    // Going live: the next refresh empties the list and loads the new live's chat.
    const std::optional<LiveRules> rules = await(m_studio.live->rules());
    // Sends the rules' version back only when there are rules and they are not accepted yet.
    if (rules && !rules->accepted)
        await(m_studio.live->acceptRules(rules->version));
    const QList<ShowableListing> listings = await(m_studio.live->showableListings());
    QVERIFY(listings.size() >= 2);
    m_live = await(m_studio.live->scheduleNow(QStringLiteral("Vivo del chat"),
                                              {listings[0].id, listings[1].id}));
    m_listing = listings[0].id;
    await(m_studio.live->useDesktopCamera(m_live));
    await(m_studio.live->goOnAir(m_live));
    // Makes the hub read the sessions again, so that its sessionId() names the new live. The feed
    // takes its session from there.
    await(m_studio.hub->loadSessions());
    QCOMPARE(m_studio.hub->sessionId(), std::optional(m_live));
    QSignalSpy changed(&feed, &ChatFeed::changed);
    // Not awaited on purpose: the coroutine runs up to its first suspension before refresh()
    // returns, so the checks below see the state between the switch and the reply. Awaiting it
    // would show only the loaded chat.
    const QCoro::Task<> pending = feed.refresh();
    QCOMPARE(changed.size(), 1); // at once: the empty chat, not loaded yet
    QVERIFY(!feed.loaded());
    QVERIFY(feed.chat().messages.isEmpty());
    QVERIFY(feed.forgotten().isEmpty());
    QTRY_VERIFY(feed.loaded());
    QCOMPARE(feed.sessionId(), std::optional(m_live));
    QVERIFY(!feed.error());
    QVERIFY(!feed.canSend()); // the controller is not on air here
}

void TestChatDevServer::sentOnAirWithItsId() {
    const std::optional<QString> id =
        await(m_api->sendMessage(m_live, QStringLiteral("¡Bienvenidos al vivo!")));
    QVERIFY(id && !id->isEmpty());
    // The third argument attaches a product, here one of those the live was scheduled with.
    const std::optional<QString> withProduct =
        await(m_api->sendMessage(m_live, QStringLiteral("Miren esta"), m_listing));
    QVERIFY(withProduct);
    const LiveChat c = chat();
    const ChatLine* line = lineWithId(c, *id);
    QVERIFY(line);
    QVERIFY(line->isHost);
    QCOMPARE(line->body, QStringLiteral("¡Bienvenidos al vivo!"));
    const ChatLine* shown = lineWithId(c, *withProduct);
    QVERIFY(shown && shown->product);
    QCOMPARE(shown->product->id, m_listing);
}

void TestChatDevServer::offAirRefused() {
    await(m_studio.hub->loadSessions());
    QString ended;
    // Without a break the last session other than m_live wins. The check below stops the test if
    // there is none.
    for (const LiveSessionSummary& s : m_studio.hub->sessions()) {
        if (s.id != m_live)
            ended = s.id;
    }
    QVERIFY(!ended.isEmpty());
    QVERIFY_THROWS_EXCEPTION(SellerApiException,
                             await(m_api->sendMessage(ended, QStringLiteral("¿Hay alguien?"))));
}

// A LiveChat is a snapshot, so the chat is fetched again after each change to see the pin come and
// go.
void TestChatDevServer::pinAndUnpin() {
    const std::optional<QString> id =
        await(m_api->sendMessage(m_live, QStringLiteral("Envíos gratis hoy")));
    QVERIFY(id);
    await(m_api->pinMessage(*id, true));
    LiveChat c = chat();
    QVERIFY(c.pinned);
    QCOMPARE(c.pinned->id, *id);
    QCOMPARE(c.pinned->body, QStringLiteral("Envíos gratis hoy"));
    await(m_api->pinMessage(*id, false));
    c = chat();
    QVERIFY(!c.pinned);
}

void TestChatDevServer::hideRemovesTheLine() {
    const QJsonObject sent =
        inject(QStringLiteral("Camila Rojas"), QStringLiteral("¿Tenés talla M?"));
    const QString id = sent.value(QStringLiteral("id")).toString();
    // Prints the whole reply on failure, so that a message the server held back shows why.
    QVERIFY2(!id.isEmpty(), QJsonDocument(sent).toJson().constData());
    QVERIFY(lineWithId(chat(), id));
    await(m_api->hideMessage(id));
    QVERIFY(!lineWithId(chat(), id));
}

// restrictAuthor takes the id of a message, not of a buyer: the server mutes whoever wrote it. The
// same name injected again counts as the same buyer.
void TestChatDevServer::muteStopsTheBuyerUntilItEnds() {
    const QString buyer = QStringLiteral("Mateo Quispe");
    const QString id = inject(buyer, QStringLiteral("hola")).value(QStringLiteral("id")).toString();
    QVERIFY(!id.isEmpty());
    await(m_api->restrictAuthor(id, QStringLiteral("muted")));
    const QList<Restriction> restrictions = await(m_api->restrictions());
    // Exactly one, so this relies on no earlier test leaving a restriction behind.
    QCOMPARE(restrictions.size(), 1);
    QCOMPARE(restrictions[0].kind, QStringLiteral("muted"));
    QVERIFY(restrictions[0].until);
    QCOMPARE(await(m_api->moderationSummary()).muted, 1);
    QCOMPARE(inject(buyer, QStringLiteral("sigo acá")).value(QStringLiteral("stopped")).toString(),
             QStringLiteral("muted"));
    // Moves the server's clock by 601 seconds, one more than ten minutes, instead of waiting for
    // the mute to end. Nothing in this file sets the clock back.
    QVERIFY(m_server->advanceClock(10 * 60 + 1));
    const QJsonObject after = inject(buyer, QStringLiteral("volví"));
    // isNull() is false for an absent key, so the server has to answer with an explicit null.
    QVERIFY(after.value(QStringLiteral("stopped")).isNull());
    QVERIFY(lineWithId(chat(), after.value(QStringLiteral("id")).toString()));
    QVERIFY(await(m_api->restrictions()).isEmpty());
}

void TestChatDevServer::blockedWordStopsMessages() {
    await(m_api->setBlockedWord(QStringLiteral("estafa"), true));
    QVERIFY(await(m_api->blockedWords()).contains(QStringLiteral("estafa")));
    QCOMPARE(inject(QStringLiteral("Lucía Vargas"), QStringLiteral("esto es una estafa"))
                 .value(QStringLiteral("stopped"))
                 .toString(),
             QStringLiteral("blocked_word"));
    // Lifts the word again, or it would go on stopping messages in later tests.
    await(m_api->setBlockedWord(QStringLiteral("estafa"), false));
    QVERIFY(!await(m_api->blockedWords()).contains(QStringLiteral("estafa")));
}

void TestChatDevServer::quickRepliesSavedChangedDeleted() {
    // Counts are compared with this one, as the store may have replies of its own.
    const int before = int(await(m_api->quickReplies()).size());
    // Without an id a reply is created; with one, as further down, that reply is changed in place
    // and the count stays at before + 1.
    await(m_api->saveQuickReply(std::nullopt, QStringLiteral("¡Gracias por tu compra!")));
    QList<QuickReply> replies = await(m_api->quickReplies());
    QCOMPARE(replies.size(), before + 1);
    const QuickReply added = replies.last();
    QCOMPARE(added.body, QStringLiteral("¡Gracias por tu compra!"));

    // A feed sees it on its next load.
    ChatFeed feed(*m_studio.hub);
    await(feed.loadReplies());
    QVERIFY(feed.replies().contains(added));

    await(m_api->saveQuickReply(added.id, QStringLiteral("Envío en 24 horas")));
    replies = await(m_api->quickReplies());
    QCOMPARE(replies.size(), before + 1);
    QVERIFY(replies.contains(QuickReply{added.id, QStringLiteral("Envío en 24 horas")}));
    await(m_api->deleteQuickReply(added.id));
    replies = await(m_api->quickReplies());
    QCOMPARE(replies.size(), before);
    QVERIFY(std::none_of(replies.begin(), replies.end(),
                         [&](const QuickReply& r) { return r.id == added.id; }));
}

void TestChatDevServer::moderationModeAndSummary() {
    ChatFeed feed(*m_studio.hub);
    // The least a Runner can do: await the call and answer true. An exception from the call is not
    // turned into false here.
    const ChatFeed::Runner run = [](std::function<QCoro::Task<>()> call) -> QCoro::Task<bool> {
        co_await call();
        co_return true;
    };
    QVERIFY(await(feed.setModeration(false, run)));
    QVERIFY(!await(m_api->moderationSummary()).moderationMode);
    await(feed.loadSummary());
    QVERIFY(!feed.summary()->moderationMode);
    QVERIFY(await(feed.setModeration(true, run)));
    QVERIFY(await(m_api->moderationSummary()).moderationMode);
}

void TestChatDevServer::sellersNeverSeeEachOther() {
    const std::optional<QString> mine =
        await(m_api->sendMessage(m_live, QStringLiteral("Solo mío")));
    QVERIFY(mine);
    auto other = test::startDevServerSession(*m_server);
    // An empty answer from signIn means that it worked.
    QVERIFY(!await(other->signIn(DevServer::otherEmail(), m_server->demoPassword())));
    const StudioApi theirs(*other);
    bool seen = false;
    // Two outcomes pass: the chat is refused, or it comes without the line.
    try {
        seen = lineWithId(await(theirs.liveChat(m_live)), *mine) != nullptr;
    } catch (const SellerApiException&) {
    }
    QVERIFY(!seen);
    // Another seller's line answers like a missing one.
    QString missing;
    try {
        await(theirs.hideMessage(QStringLiteral("no-such-line")));
    } catch (const SellerApiException& e) {
        missing = e.message();
    }
    // Without this check two calls that threw nothing would leave two empty texts, which compare
    // as equal below.
    QVERIFY(!missing.isEmpty());
    QString foreign;
    try {
        await(theirs.hideMessage(*mine));
    } catch (const SellerApiException& e) {
        foreign = e.message();
    }
    QCOMPARE(foreign, missing);
    // The refused call must not have hidden the line from its own seller either.
    QVERIFY(lineWithId(chat(), *mine));
}

QTEST_GUILESS_MAIN(TestChatDevServer)
#include "tst_chat_devserver.moc"
