// The chat's backend calls: procedure names, exact parameters and how replies are read, against
// a fake data plane.
#include "data/studio_api.h"
#include "session_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <map>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

using Invoke = std::function<QCoro::Task<>(const StudioApi&)>;

// Each call with the arguments the table below expects on the wire.
const std::map<QString, Invoke>& calls() {
    // The keys must equal the row names in parameters_data, because the test finds its call with
    // at(), which throws for an unknown name. The lambdas capture nothing and take the API by
    // reference, so that object has to live until the awaited task ends.
    static const std::map<QString, Invoke> all{
        {QStringLiteral("liveChat"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.liveChat(QStringLiteral("s1"));
         }},
        {QStringLiteral("sendMessage"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.sendMessage(QStringLiteral("s1"), QStringLiteral("Hola"));
         }},
        {QStringLiteral("sendMessage with product"),
         [](const StudioApi& api) -> QCoro::Task<> {
             // The third argument is the product shown with the message. The entry above leaves it
             // out, and the table expects an explicit null in that case.
             co_await api.sendMessage(QStringLiteral("s1"), QStringLiteral("Mirá"),
                                      QStringLiteral("l7"));
         }},
        {QStringLiteral("hideMessage"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.hideMessage(QStringLiteral("m1"));
         }},
        {QStringLiteral("pinMessage"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.pinMessage(QStringLiteral("m1"), true);
         }},
        {QStringLiteral("unpin"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.pinMessage(QStringLiteral("m1"), false);
         }},
        {QStringLiteral("moderationSummary"),
         [](const StudioApi& api) -> QCoro::Task<> { co_await api.moderationSummary(); }},
        {QStringLiteral("mute"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.restrictAuthor(QStringLiteral("m1"), QStringLiteral("muted"));
         }},
        {QStringLiteral("block"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.restrictAuthor(QStringLiteral("m1"), QStringLiteral("blocked"));
         }},
        {QStringLiteral("quickReplies"),
         [](const StudioApi& api) -> QCoro::Task<> { co_await api.quickReplies(); }},
        {QStringLiteral("new quick reply"),
         [](const StudioApi& api) -> QCoro::Task<> {
             // No id means a new reply and an id means a change to that one. Both use the same
             // procedure, with a null id for the new reply.
             co_await api.saveQuickReply(std::nullopt, QStringLiteral("¡Gracias!"));
         }},
        {QStringLiteral("changed quick reply"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.saveQuickReply(QStringLiteral("q1"), QStringLiteral("Envíos hoy"));
         }},
        {QStringLiteral("deleteQuickReply"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.deleteQuickReply(QStringLiteral("q1"));
         }},
        {QStringLiteral("blockedWords"),
         [](const StudioApi& api) -> QCoro::Task<> { co_await api.blockedWords(); }},
        {QStringLiteral("setBlockedWord"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.setBlockedWord(QStringLiteral("estafa"), true);
         }},
        {QStringLiteral("restrictions"),
         [](const StudioApi& api) -> QCoro::Task<> { co_await api.restrictions(); }},
        {QStringLiteral("liftRestriction"),
         [](const StudioApi& api) -> QCoro::Task<> {
             co_await api.liftRestriction(QStringLiteral("u1"));
         }},
        {QStringLiteral("setModerationMode"),
         [](const StudioApi& api) -> QCoro::Task<> { co_await api.setModerationMode(false); }},
    };
    return all;
}

} // namespace

// Each test first sets the reply of the fake data plane with answerWith, then awaits a StudioApi
// call, and then checks the request that was recorded or the value that was read. The fixture is
// made anew for each test and each table row, so replies and recorded requests do not carry over.
class TestChatCalls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void parameters_data();
    void parameters();
    void sendAnswersTheId_data();
    void sendAnswersTheId();
    void listsRead();
    void chatRead();

private:
    // Answers every procedure with `reply` and records what was sent.
    void answerWith(const QJsonValue& reply);
    // Valid only after a call has been awaited, since there has to be a recorded request to look
    // at.
    const FakeRequest& lastCall() const { return m_fx->planes.data.requests().last(); }

    // Owns the fake servers, the clock and the session. A StudioApi in a test is built on that
    // session, so it must not outlive the fixture; as a local variable it is gone before cleanup
    // runs.
    std::unique_ptr<test::SessionFixture> m_fx;
};

// Qt Test calls this before each test function and each table row. If the start fails here, the
// test itself is not run.
void TestChatCalls::init() {
    m_fx = std::make_unique<test::SessionFixture>();
    QVERIFY(m_fx->start());
}

void TestChatCalls::cleanup() {
    m_fx.reset();
}

void TestChatCalls::answerWith(const QJsonValue& reply) {
    // The reply is captured by value because the handler runs later, when the request arrives.
    // Setting it again replaces the former reply, which lets listsRead go through several replies
    // with one StudioApi.
    m_fx->planes.data.setFallback(
        [reply](const FakeRequest&) { return FakeResponse::json(200, reply); });
}

void TestChatCalls::parameters_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QByteArray>("params");
    // The first argument serves both as the name of the row and as the key into calls(), so the
    // two cannot differ.
    const auto row = [](const char* call, const char* procedure, const char* params) {
        QTest::newRow(call) << QString::fromUtf8(call) << QString::fromUtf8(procedure)
                            << QByteArray(params);
    };
    // The limit of 80 is not given by the caller: the API adds it. Changing that default has to be
    // reflected here.
    row("liveChat", "studio_live_chat", R"({"p_session_id":"s1","p_limit":80})");
    row("sendMessage", "studio_send_message",
        R"({"p_session_id":"s1","p_body":"Hola","p_listing_id":null})");
    row("sendMessage with product", "studio_send_message",
        R"({"p_session_id":"s1","p_body":"Mirá","p_listing_id":"l7"})");
    row("hideMessage", "hide_live_message", R"({"p_message_id":"m1"})");
    row("pinMessage", "studio_pin_message", R"({"p_message_id":"m1","p_pin":true})");
    row("unpin", "studio_pin_message", R"({"p_message_id":"m1","p_pin":false})");
    row("moderationSummary", "studio_moderation_summary", "{}");
    // Muting and blocking share one procedure and differ in p_kind. The 10 minutes come from the
    // API and are sent for a block as well.
    row("mute", "studio_restrict_author",
        R"({"p_message_id":"m1","p_kind":"muted","p_minutes":10})");
    row("block", "studio_restrict_author",
        R"({"p_message_id":"m1","p_kind":"blocked","p_minutes":10})");
    row("quickReplies", "studio_quick_replies", "{}");
    row("new quick reply", "studio_save_quick_reply", R"({"p_id":null,"p_body":"¡Gracias!"})");
    row("changed quick reply", "studio_save_quick_reply", R"({"p_id":"q1","p_body":"Envíos hoy"})");
    row("deleteQuickReply", "studio_delete_quick_reply", R"({"p_id":"q1"})");
    row("blockedWords", "studio_blocked_words", "{}");
    row("setBlockedWord", "studio_set_blocked_word", R"({"p_word":"estafa","p_blocked":true})");
    row("restrictions", "studio_chat_restrictions", "{}");
    row("liftRestriction", "studio_lift_restriction", R"({"p_user":"u1"})");
    row("setModerationMode", "studio_set_moderation_mode", R"({"p_on":false})");
}

void TestChatCalls::parameters() {
    QFETCH(QString, call);
    QFETCH(QString, procedure);
    QFETCH(QByteArray, params);
    // A null reply is enough because this test looks at what is sent. It also means that each call
    // in the table has to finish on a null reply.
    answerWith(QJsonValue(QJsonValue::Null));
    const StudioApi api(*m_fx->session);
    await(calls().at(call)(api));
    QCOMPARE(lastCall().path, QStringLiteral("/rest/v1/rpc/") + procedure);
    // Both sides are compared as JSON objects, so the order of the keys does not matter, but a
    // missing, extra or differently typed parameter fails. A null has to be sent as null and not
    // left out.
    QCOMPARE(lastCall().json().toObject(), QJsonDocument::fromJson(params).object());
}

void TestChatCalls::sendAnswersTheId_data() {
    QTest::addColumn<QJsonValue>("reply");
    QTest::addColumn<QString>("id"); // "-": none
    // Only a JSON string counts as the id of the sent message. A number, an object with an id, a
    // list or null gives no id, and the conversion to "-" makes that visible in the table.
    QTest::newRow("text") << QJsonValue(QStringLiteral("m9")) << QStringLiteral("m9");
    QTest::newRow("number") << QJsonValue(9) << QStringLiteral("-");
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("id"), QStringLiteral("m9")}})
                            << QStringLiteral("-");
    QTest::newRow("list") << QJsonValue(QJsonArray{QStringLiteral("m9")}) << QStringLiteral("-");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral("-");
}

void TestChatCalls::sendAnswersTheId() {
    QFETCH(QJsonValue, reply);
    QFETCH(QString, id);
    answerWith(reply);
    const StudioApi api(*m_fx->session);
    const auto sent = await(api.sendMessage(QStringLiteral("s1"), QStringLiteral("Hola")));
    QCOMPARE(sent.value_or(QStringLiteral("-")), id);
}

void TestChatCalls::listsRead() {
    const StudioApi api(*m_fx->session);
    // Here a numeric id is accepted and turned into text, so 2 becomes "2", unlike the reply of
    // sendMessage. The missing body becomes an empty string and the entry is kept.
    answerWith(QJsonDocument::fromJson(R"([{"id":"q1","body":"Hola"},{"id":2}])").array());
    QCOMPARE(await(api.quickReplies()),
             (QList<QuickReply>{{QStringLiteral("q1"), QStringLiteral("Hola")},
                                {QStringLiteral("2"), QString()}}));
    // Entries without a word, or with a null one, are not dropped but read as empty strings, so
    // the list keeps its three entries.
    answerWith(QJsonDocument::fromJson(R"([{"word":"estafa"},{},{"word":null}])").array());
    QCOMPARE(await(api.blockedWords()), (QStringList{QStringLiteral("estafa"), {}, {}}));
    // With nothing but a user id, the kind falls back to "muted" and the end stays unset.
    answerWith(QJsonDocument::fromJson(R"([{"global_user_id":"u1"}])").array());
    const QList<Restriction> restrictions = await(api.restrictions());
    QCOMPARE(restrictions.size(), 1);
    QCOMPARE(restrictions[0].kind, QStringLiteral("muted"));
    QVERIFY(!restrictions[0].until);
    // An object where a list is expected reads as an empty list, not as a list with one entry.
    answerWith(QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")}}); // not a list
    QVERIFY(await(api.quickReplies()).isEmpty());
    // A null reply gives a summary with its default values, so callers need no separate case for
    // it.
    answerWith(QJsonValue(QJsonValue::Null));
    QCOMPARE(await(api.moderationSummary()), ModerationSummary{});
}

void TestChatCalls::chatRead() {
    const StudioApi api(*m_fx->session);
    // The message deliberately lacks a time and its product a currency, so that the defaults
    // checked below come into play.
    answerWith(QJsonDocument::fromJson(
                   R"({"online":3,"messages":[{"id":"m1","body":"Hola",
                       "product":{"id":"l1","price_minor":500}}]})")
                   .object());
    const LiveChat chat = await(api.liveChat(QStringLiteral("s1")));
    QCOMPARE(chat.kpis.online, 3);
    QCOMPARE(chat.messages.size(), 1);
    // A price without a currency is taken as BOB, the currency also used for sheets in the import
    // tests.
    QCOMPARE(chat.messages[0].product->price->currency(), QStringLiteral("BOB"));
    // A message without a time gets the current one, in local time. The exact comparison works
    // because the session reads the clock of the fixture and not that of the system.
    QCOMPARE(chat.messages[0].at, m_fx->clock.now().toLocalTime());
}

// No display is needed; the QCoreApplication made here provides the event loop on which the
// awaited calls run.
QTEST_GUILESS_MAIN(TestChatCalls)
#include "tst_chat_calls.moc"
