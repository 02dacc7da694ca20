// Reading the chat's records, the rows of the chat list per filter, and the text helpers.
#include "chat/chat_feed.h"
#include "chat/chat_text.h"
#include "data/chat_records.h"
#include "data/studio_person.h"
#include "hosted/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace zo;

namespace {

// Text that is not a JSON object gives an empty one without an error, so a typo in a test row
// shows up as default values being read.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The currency handed to the readers for products that name none of their own.
const QString kBob = QStringLiteral("BOB");
// 10:00 local time on the day the rows below describe.
const QDateTime kBase(QDate(2026, 12, 15), QTime(10, 0));
// Handed to the readers as the current time, which they use when a record has no readable time. It
// differs from the times written in the records, so a fallback can be told from a value that was
// read.
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 30));

// Counts on from kBase, so m may go past the hour: minute(75) is 11:15.
QDateTime minute(int m) {
    return kBase.addSecs(m * 60);
}

// "id:minute:flags:body" with flags b (bought something) and M (member).
ChatLine line(const QString& description) {
    // An empty flags field still needs its colons: "a:1::hola" splits into "a", "1", "" and
    // "hola".
    const QStringList parts = description.split(QLatin1Char(':'));
    ChatLine l;
    l.id = parts[0];
    l.at = minute(parts[1].toInt());
    if (parts[2].contains(QLatin1Char('b')))
        l.bought = QStringLiteral("Gorra");
    l.isMember = parts[2].contains(QLatin1Char('M'));
    // Puts the rest together again, so the body may contain colons itself.
    l.body = parts.mid(3).join(QLatin1Char(':'));
    return l;
}

// "kind:who:minute".
ActivityItem activityItem(const QString& description) {
    // Needs all three parts, and `who` must not contain a colon. `what` stays unset.
    const QStringList parts = description.split(QLatin1Char(':'));
    ActivityItem e;
    e.kind = parts[0];
    e.who = parts[1];
    e.at = minute(parts[2].toInt());
    return e;
}

// The key of a row written "m<id>" or "e:kind:who:minute".
QString expectedKey(const QString& row) {
    // A message row such as "ma" is already the key of line a. An event's key contains its time in
    // milliseconds, which depends on the local zone, so it is computed by FeedEntry instead of
    // being written out in the table.
    if (!row.startsWith(QStringLiteral("e:")))
        return row;
    return FeedEntry(activityItem(row.mid(2))).key();
}

} // namespace

// Mostly tables: each function ending in _data fills the rows that the test of the same name
// fetches by column, one rule to a row. No server or hub takes part; the records are read from
// JSON in the rows or built by the helpers above. Records with a time in UTC are compared with
// local times four hours earlier, so the local zone has to be UTC-4.
class TestChatRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void person_data();
    void person();
    void personFromNull();
    void lineReadsEveryField();
    void lineDefaults();
    void lineWithoutIdFails();
    void pinnedLine_data();
    void pinnedLine();
    void activity_data();
    void activity();
    void productPrice_data();
    void productPrice();
    void chatReply();
    void chatFromNothing_data();
    void chatFromNothing();
    void summary_data();
    void summary();
    void restriction_data();
    void restriction();
    void keys_data();
    void keys();
    void entries_data();
    void entries();
    void canSend_data();
    void canSend();
    void insertAtCursor_data();
    void insertAtCursor();
    void hhmm_data();
    void hhmm();
};

// "Comprador" stands in for a name that is absent, empty, blank or not a text. Trimming serves
// only to find blank names: " Ana " keeps its spaces. The handle is "@" and the user name, or
// empty when that is absent, null or empty.
void TestChatRecords::person_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QString>("avatar"); // "-": none
    QTest::newRow("whole")
        << QByteArray(R"({"name":"Ana","username":"ana.b","avatar_url":"http://a/x.png"})")
        << QStringLiteral("Ana") << QStringLiteral("@ana.b") << QStringLiteral("http://a/x.png");
    QTest::newRow("name kept untrimmed")
        << QByteArray(R"({"name":" Ana "})") << QStringLiteral(" Ana ") << QString()
        << QStringLiteral("-");
    QTest::newRow("blank name") << QByteArray(R"({"name":"   ","username":"x"})")
                                << QStringLiteral("Comprador") << QStringLiteral("@x")
                                << QStringLiteral("-");
    QTest::newRow("empty name") << QByteArray(R"({"name":""})") << QStringLiteral("Comprador")
                                << QString() << QStringLiteral("-");
    QTest::newRow("no name") << QByteArray(R"({})") << QStringLiteral("Comprador") << QString()
                             << QStringLiteral("-");
    QTest::newRow("name not a text") << QByteArray(R"({"name":5})") << QStringLiteral("Comprador")
                                     << QString() << QStringLiteral("-");
    QTest::newRow("empty user name") << QByteArray(R"({"name":"Ana","username":""})")
                                     << QStringLiteral("Ana") << QString() << QStringLiteral("-");
    QTest::newRow("null user name") << QByteArray(R"({"name":"Ana","username":null})")
                                    << QStringLiteral("Ana") << QString() << QStringLiteral("-");
}

void TestChatRecords::person() {
    QFETCH(QByteArray, object);
    QFETCH(QString, name);
    QFETCH(QString, handle);
    QFETCH(QString, avatar);
    const StudioPerson p = StudioPerson::from(json(object.constData()));
    QCOMPARE(p.name, name);
    QCOMPARE(p.handle(), handle);
    // An absent avatar becomes the table's "-", so one read as an empty text would fail here.
    QCOMPARE(p.avatarUrl.value_or(QStringLiteral("-")), avatar);
}

// from() takes any JSON value: null, which is no object at all, gives the same person as an empty
// object.
void TestChatRecords::personFromNull() {
    const StudioPerson p = StudioPerson::from(QJsonValue(QJsonValue::Null));
    QCOMPARE(p, (StudioPerson{QStringLiteral("Comprador"), std::nullopt, std::nullopt}));
}

// Every field differs from its default, so one that is not read shows up. The product's own PEN
// has to win over the kBob that is passed in.
void TestChatRecords::lineReadsEveryField() {
    const ChatLine l = ChatLine::fromJson(
        json(R"({"id":"m1","author":"Ana","username":"ana","avatar_url":"http://a/p.png",
                 "is_host":true,"is_member":true,"bought":"Gorra","body":"¿Talla M?",
                 "pinned":true,"at":"2026-12-15T14:00:00Z",
                 "product":{"id":"l9","title":"Gorra roja","price_minor":4500,
                            "currency":"PEN","image_path":"s/1.jpg"}})"),
        kBob, kNow);
    QCOMPARE(l.id, QStringLiteral("m1"));
    QCOMPARE(l.author, (StudioPerson{QStringLiteral("Ana"), QStringLiteral("ana"),
                                     QStringLiteral("http://a/p.png")}));
    QVERIFY(l.isHost);
    QVERIFY(l.isMember);
    QCOMPARE(l.bought, std::optional(QStringLiteral("Gorra")));
    QCOMPARE(l.body, QStringLiteral("¿Talla M?"));
    QVERIFY(l.pinned);
    QCOMPARE(l.at, QDateTime(QDate(2026, 12, 15), QTime(10, 0))); // La Paz is UTC-4
    QVERIFY(l.product);
    QCOMPARE(l.product->id, QStringLiteral("l9"));
    QCOMPARE(l.product->title, QStringLiteral("Gorra roja"));
    QCOMPARE(l.product->price, std::optional(Money::parse(4500, QStringLiteral("PEN"))));
    QCOMPARE(l.product->imagePath, std::optional(QStringLiteral("s/1.jpg")));
}

// A flag is set only by a JSON true: the text "true", the number 1 and null all read as false. A
// number as id becomes text, so 7 is "7"; a blank author gets the default name; and "ayer" is not
// a time, so kNow takes its place.
void TestChatRecords::lineDefaults() {
    const ChatLine l = ChatLine::fromJson(
        json(R"({"id":7,"author":"  ","is_host":"true","is_member":1,"pinned":null,
                 "product":null,"at":"ayer"})"),
        kBob, kNow);
    QCOMPARE(l.id, QStringLiteral("7"));
    QCOMPARE(l.author, (StudioPerson{QStringLiteral("Comprador"), std::nullopt, std::nullopt}));
    QVERIFY(!l.isHost);
    QVERIFY(!l.isMember);
    QVERIFY(!l.bought);
    QCOMPARE(l.body, QString());
    QVERIFY(!l.pinned);
    QVERIFY(!l.product);
    QCOMPARE(l.at, kNow);
}

// The id is the one field here without a default. Pinning, hiding and the row keys go by it, so a
// line without one is refused instead of being read half.
void TestChatRecords::lineWithoutIdFails() {
    QVERIFY_THROWS_EXCEPTION(hosted::ReplyError,
                             ChatLine::fromJson(json(R"({"body":"hola"})"), kBob, kNow));
}

// Without an author the pinned line is signed "Tienda", not "Comprador" as in other lines, because
// it counts as the host's.
void TestChatRecords::pinnedLine_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("body");
    QTest::newRow("without author") << QByteArray(R"({"id":"p1","body":"Envíos gratis"})")
                                    << QStringLiteral("Tienda") << QStringLiteral("Envíos gratis");
    QTest::newRow("null author") << QByteArray(R"({"id":"p1","author":null})")
                                 << QStringLiteral("Tienda") << QString();
    QTest::newRow("with author") << QByteArray(R"({"id":"p1","author":"Moda Ana","body":"Hola"})")
                                 << QStringLiteral("Moda Ana") << QStringLiteral("Hola");
}

// The reader sets isHost and pinned by itself, as the object has neither. The user name and the
// member flag put in here must not come through, and without a time the line gets kNow.
void TestChatRecords::pinnedLine() {
    QFETCH(QByteArray, object);
    QFETCH(QString, author);
    QFETCH(QString, body);
    QJsonObject o = json(object.constData());
    o.insert(QStringLiteral("username"), QStringLiteral("ana")); // not read for the pinned line
    o.insert(QStringLiteral("is_member"), true);
    const ChatLine l = ChatLine::pinnedFromJson(o, kNow);
    QCOMPARE(l.id, QStringLiteral("p1"));
    QCOMPARE(l.author, (StudioPerson{author, std::nullopt, std::nullopt}));
    QCOMPARE(l.body, body);
    QVERIFY(l.isHost);
    QVERIFY(l.pinned);
    QVERIFY(!l.isMember);
    QVERIFY(!l.product);
    QVERIFY(!l.bought);
    QCOMPARE(l.at, kNow);
}

// Without a name the event is by "Alguien", and without a kind the kind stays empty. A kind such
// as "shared" is kept as it is: choosing which events are shown is left to feedEntries.
void TestChatRecords::activity_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("what"); // "-": none
    QTest::newRow("purchase") << QByteArray(R"({"kind":"purchased","who":"Beto","what":"Gorra"})")
                              << QStringLiteral("purchased") << QStringLiteral("Beto")
                              << QStringLiteral("Gorra");
    QTest::newRow("nobody named") << QByteArray(R"({"kind":"joined"})") << QStringLiteral("joined")
                                  << QStringLiteral("Alguien") << QStringLiteral("-");
    QTest::newRow("no kind") << QByteArray(R"({"who":"Caro"})") << QString()
                             << QStringLiteral("Caro") << QStringLiteral("-");
    QTest::newRow("other kind kept")
        << QByteArray(R"({"kind":"shared","who":"Dani"})") << QStringLiteral("shared")
        << QStringLiteral("Dani") << QStringLiteral("-");
}

void TestChatRecords::activity() {
    QFETCH(QByteArray, object);
    QFETCH(QString, kind);
    QFETCH(QString, who);
    QFETCH(QString, what);
    const ActivityItem item = ActivityItem::fromJson(json(object.constData()), kNow);
    QCOMPARE(item.kind, kind);
    QCOMPARE(item.who, who);
    QCOMPARE(item.what.value_or(QStringLiteral("-")), what);
    QCOMPARE(item.at, kNow);
}

// A null or absent price means no price, not a price of zero. A product without a currency takes
// the one passed in, which makes 1200 "BOB 1200"; its own currency wins when it has one.
void TestChatRecords::productPrice_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("price"); // the money's currency and minor units; "-": none
    QTest::newRow("null price") << QByteArray(R"({"id":"l1","price_minor":null})")
                                << QStringLiteral("-");
    QTest::newRow("no price") << QByteArray(R"({"id":"l1"})") << QStringLiteral("-");
    QTest::newRow("plane currency")
        << QByteArray(R"({"id":"l1","price_minor":1200})") << QStringLiteral("BOB 1200");
    QTest::newRow("own currency") << QByteArray(
                                         R"({"id":"l1","price_minor":1200,"currency":"USD"})")
                                  << QStringLiteral("USD 1200");
}

void TestChatRecords::productPrice() {
    QFETCH(QByteArray, object);
    QFETCH(QString, price);
    const ChatProduct p = ChatProduct::fromJson(json(object.constData()), kBob);
    QCOMPARE(p.title, QString());
    QVERIFY(!p.imagePath);
    // Writes the price the way the table does, so currency and amount are checked in one
    // comparison and "-" stands for none.
    const QString read = p.price ? p.price->currency() + QLatin1Char(' ') +
                                       QString::number(p.price->amount().toInt64Clamped())
                                 : QStringLiteral("-");
    QCOMPARE(read, price);
}

void TestChatRecords::chatReply() {
    const LiveChat chat = LiveChat::fromJson(
        json(R"({"kpis":{"viewers":12.9,"peak":40,"likes":7,"purchases":2,"messages_per_min":5,
                         "avg_watch_seconds":93,"online":99},
                 "online":15,
                 "pinned":{"id":"p1","body":"Bienvenidos"},
                 "messages":[{"id":"b","body":"2"},{"id":"a","body":"1"}],
                 "activity":[{"kind":"liked","who":"Ana"},{"kind":"joined"}]})"),
        kBob, kNow);
    // 12.9 viewers are cut to 12, not rounded to 13. The last value is the reply's own "online",
    // 15, and not the 99 inside "kpis".
    QCOMPARE(chat.kpis, (LiveKpis{12, 40, 7, 2, 5, 93, 15}));
    QVERIFY(chat.pinned);
    // Shows that the pinned record goes through pinnedFromJson: as an ordinary line it would have
    // "Comprador" for an author.
    QCOMPARE(chat.pinned->author.name, QStringLiteral("Tienda"));
    QCOMPARE(chat.messages.size(), 2);
    QCOMPARE(chat.messages[0].id, QStringLiteral("b")); // the reply's order
    QCOMPARE(chat.messages[1].id, QStringLiteral("a"));
    QCOMPARE(chat.activity.size(), 2);
    QCOMPARE(chat.activity[1].who, QStringLiteral("Alguien"));
}

// A reply that is no object, or a part of the wrong type, counts as absent: "messages" as an
// object or "activity" as a number gives an empty list and no error.
void TestChatRecords::chatFromNothing_data() {
    QTest::addColumn<QJsonValue>("reply");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    QTest::newRow("text") << QJsonValue(QStringLiteral("ok"));
    QTest::newRow("empty object") << QJsonValue(QJsonObject{});
    QTest::newRow("lists not lists")
        << QJsonValue(json(R"({"kpis":null,"pinned":null,"messages":{},"activity":3})"));
}

void TestChatRecords::chatFromNothing() {
    QFETCH(QJsonValue, reply);
    // Compares with a whole default LiveChat and not field by field, so every field that takes
    // part in the comparison has to keep its default.
    QCOMPARE(LiveChat::fromJson(reply, kBob, kNow), LiveChat{});
}

// These flags are on unless the reply has exactly false, the opposite of a line's flags, which
// need exactly true. So the text "false", the number 0, null and an absent flag all leave
// moderation and filters on.
void TestChatRecords::summary_data() {
    QTest::addColumn<QJsonValue>("reply");
    QTest::addColumn<bool>("moderation");
    QTest::addColumn<bool>("filters");
    QTest::addColumn<int>("words");
    QTest::newRow("null reply") << QJsonValue(QJsonValue::Null) << true << true << 0;
    QTest::newRow("missing flags")
        << QJsonValue(json(R"({"blocked_words":3})")) << true << true << 3;
    QTest::newRow("null flags") << QJsonValue(
                                       json(R"({"moderation_mode":null,"auto_filters":null})"))
                                << true << true << 0;
    QTest::newRow("false flags") << QJsonValue(
                                        json(R"({"moderation_mode":false,"auto_filters":false})"))
                                 << false << false << 0;
    QTest::newRow("not exactly false")
        << QJsonValue(json(R"({"moderation_mode":"false","auto_filters":0})")) << true << true << 0;
}

void TestChatRecords::summary() {
    QFETCH(QJsonValue, reply);
    QFETCH(bool, moderation);
    QFETCH(bool, filters);
    QFETCH(int, words);
    const ModerationSummary s = ModerationSummary::fromJson(reply);
    QCOMPARE(s.moderationMode, moderation);
    QCOMPARE(s.autoFilters, filters);
    QCOMPARE(s.blockedWords, words);
    // No row sends these three counts, so each should be 0 and one sum is enough to check them.
    QCOMPARE(s.quickReplies + s.muted + s.blocked, 0);
}

// Without a kind a restriction is read as "muted", and without a name it is for "Usuario". A null
// or absent end means that it has none. 14:10 UTC is expected as 10:10 local time.
void TestChatRecords::restriction_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDateTime>("until"); // invalid: without end
    QTest::newRow("no until, no kind")
        << QByteArray(R"({"global_user_id":"u1","name":"Ana"})") << QStringLiteral("Ana")
        << QStringLiteral("muted") << QDateTime();
    QTest::newRow("null until") << QByteArray(
                                       R"({"global_user_id":"u1","kind":"blocked","until":null})")
                                << QStringLiteral("Usuario") << QStringLiteral("blocked")
                                << QDateTime();
    QTest::newRow("with until")
        << QByteArray(R"({"global_user_id":"u1","kind":"muted","until":"2026-12-15T14:10:00Z"})")
        << QStringLiteral("Usuario") << QStringLiteral("muted")
        << QDateTime(QDate(2026, 12, 15), QTime(10, 10));
}

void TestChatRecords::restriction() {
    QFETCH(QByteArray, object);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QDateTime, until);
    const Restriction r = Restriction::fromJson(json(object.constData()));
    QCOMPARE(r.globalUserId, QStringLiteral("u1"));
    QCOMPARE(r.name, name);
    QCOMPARE(r.kind, kind);
    // An absent end becomes an invalid QDateTime like the table's, and two invalid ones compare as
    // equal.
    QCOMPARE(r.until.value_or(QDateTime()), until);
}

// A message's key is "m" and its id. An event's key is "e", the kind, the name and the time in
// milliseconds since 1970: with no kind, "Alguien" at one second past gives "eAlguien1000". The
// .789 in the row before shows that milliseconds are not lost.
void TestChatRecords::keys_data() {
    QTest::addColumn<QString>("description"); // a line "m:id" or an event "e:kind:who:iso time"
    QTest::addColumn<QString>("key");
    QTest::newRow("message") << QStringLiteral("m:42") << QStringLiteral("m42");
    QTest::newRow("event") << QStringLiteral("e:joined:Ana:2026-12-15T14:00:00.789Z")
                           << QStringLiteral("ejoinedAna1797343200789");
    QTest::newRow("event without kind")
        << QStringLiteral("e::Alguien:1970-01-01T00:00:01Z") << QStringLiteral("eAlguien1000");
}

void TestChatRecords::keys() {
    QFETCH(QString, description);
    QFETCH(QString, key);
    const QStringList parts = description.split(QLatin1Char(':'));
    if (parts[0] == QStringLiteral("m")) {
        ChatLine l;
        l.id = parts[1];
        QCOMPARE(FeedEntry(l).key(), key);
        return;
    }
    ActivityItem e;
    e.kind = parts[1];
    e.who = parts[2];
    // The split above also cut the time at its colons, so it is joined again from the fourth part
    // on. toLocalTime() changes how the moment is written but not the moment, so this key is the
    // same in every zone.
    e.at =
        QDateTime::fromString(parts.mid(3).join(QLatin1Char(':')), Qt::ISODateWithMs).toLocalTime();
    QCOMPARE(FeedEntry(e).key(), key);
}

void TestChatRecords::entries_data() {
    QTest::addColumn<QStringList>("messages"); // reply order
    QTest::addColumn<QStringList>("activity");
    QTest::addColumn<QString>("pinned"); // "": none
    QTest::addColumn<QStringList>("forgotten");
    QTest::addColumn<ChatView>("view");
    QTest::addColumn<QStringList>("rows");

    const QStringList messages{QStringLiteral("a:1::hola"), QStringLiteral("b:2::¿precio?"),
                               QStringLiteral("c:4:b:¿tienen talla M"),
                               QStringLiteral("d:6:M:gracias!")};
    const QStringList activity{QStringLiteral("joined:Ana:0"), QStringLiteral("liked:Beto:3"),
                               QStringLiteral("purchased:Caro:5"), QStringLiteral("joined:Dani:7"),
                               QStringLiteral("liked:Eli:1")};
    // The first message, a, is at minute 1, so Ana's join at 0 is left out while Eli's like at 1
    // stays. Caro's purchase at 5 is not an event row. The rest is in order of time, and at minute
    // 1 the message comes before the event.
    const QStringList all{QStringLiteral("ma"),
                          QStringLiteral("e:liked:Eli:1"),
                          QStringLiteral("mb"),
                          QStringLiteral("e:liked:Beto:3"),
                          QStringLiteral("mc"),
                          QStringLiteral("md"),
                          QStringLiteral("e:joined:Dani:7")};
    QTest::newRow("recent: events from the first message on, no purchases")
        << messages << activity << QString() << QStringList() << ChatView::recent << all;
    // Both views get the rows earliest first; feedEntries does not turn them round for either.
    QTest::newRow("oldest: the same rows")
        << messages << activity << QString() << QStringList() << ChatView::oldest << all;
    // Line c begins with "¿" but has no closing mark, so only b is a question. Events do not
    // appear in this view.
    QTest::newRow("questions need a question mark")
        << messages << activity << QString() << QStringList() << ChatView::questions
        << QStringList{QStringLiteral("mb")};
    QTest::newRow("buyers") << messages << activity << QString() << QStringList()
                            << ChatView::buyers << QStringList{QStringLiteral("mc")};
    QTest::newRow("members") << messages << activity << QString() << QStringList()
                             << ChatView::members << QStringList{QStringLiteral("md")};
    QTest::newRow("the pinned line is not repeated")
        << messages << QStringList() << QStringLiteral("b") << QStringList() << ChatView::recent
        << QStringList{QStringLiteral("ma"), QStringLiteral("mc"), QStringLiteral("md")};
    // The pinned line is left out of the filtered views too: b is the only question, so nothing
    // remains.
    QTest::newRow("pinned id in a filter") << messages << QStringList() << QStringLiteral("b")
                                           << QStringList() << ChatView::questions << QStringList();
    // A forgotten line still counts for where events begin. Line a at minute 1 is hidden, yet
    // Eli's like at 1 is shown; counting from b at minute 2 would have dropped it.
    QTest::newRow("forgotten lines are left out")
        << messages << activity << QString()
        << QStringList{QStringLiteral("a"), QStringLiteral("d")} << ChatView::recent
        << QStringList{QStringLiteral("e:liked:Eli:1"), QStringLiteral("mb"),
                       QStringLiteral("e:liked:Beto:3"), QStringLiteral("mc"),
                       QStringLiteral("e:joined:Dani:7")};
    QTest::newRow("forgotten in a filter")
        << messages << activity << QString() << QStringList{QStringLiteral("c")} << ChatView::buyers
        << QStringList();
    // x at minute 5 comes first in the reply, so events count from 5 although y is from minute 2.
    // Ana at 3 and Beto at 4 are left out and Caro at 6 is shown. The messages themselves are
    // still sorted by time, y before x.
    QTest::newRow("t0 is the first line of the reply, not the earliest")
        << QStringList{QStringLiteral("x:5::tarde"), QStringLiteral("y:2::temprano")}
        << QStringList{QStringLiteral("joined:Ana:3"), QStringLiteral("liked:Beto:4"),
                       QStringLiteral("liked:Caro:6")}
        << QString() << QStringList() << ChatView::recent
        << QStringList{QStringLiteral("my"), QStringLiteral("mx"),
                       QStringLiteral("e:liked:Caro:6")};
    // The limit includes its own minute, and on equal times the message goes before the event.
    QTest::newRow("an event at t0 itself is shown")
        << QStringList{QStringLiteral("x:5::hola")} << QStringList{QStringLiteral("joined:Ana:5")}
        << QString() << QStringList() << ChatView::oldest
        << QStringList{QStringLiteral("mx"), QStringLiteral("e:joined:Ana:5")};
    // With no message there is no starting time, so even Ana's join at minute 0 is shown. Caro's
    // purchase stays out here as well.
    QTest::newRow("without messages every join and like")
        << QStringList() << activity << QString() << QStringList() << ChatView::recent
        << QStringList{QStringLiteral("e:joined:Ana:0"), QStringLiteral("e:liked:Eli:1"),
                       QStringLiteral("e:liked:Beto:3"), QStringLiteral("e:joined:Dani:7")};
    QTest::newRow("no events outside recent and oldest")
        << QStringList() << activity << QString() << QStringList() << ChatView::members
        << QStringList();
    // "¿" is a different character from "?", so "¿¿" does not count, while "hola?" does without an
    // opening mark.
    QTest::newRow("opening mark alone is no question")
        << QStringList{QStringLiteral("a:1::¿hola"), QStringLiteral("b:2::¿¿"),
                       QStringLiteral("c:3::hola?")}
        << QStringList() << QString() << QStringList() << ChatView::questions
        << QStringList{QStringLiteral("mc")};
}

void TestChatRecords::entries() {
    QFETCH(QStringList, messages);
    QFETCH(QStringList, activity);
    QFETCH(QString, pinned);
    QFETCH(QStringList, forgotten);
    QFETCH(ChatView, view);
    QFETCH(QStringList, rows);
    LiveChat chat;
    for (const QString& m : messages)
        chat.messages.append(line(m));
    for (const QString& a : activity)
        chat.activity.append(activityItem(a));
    // The pinned id is handed over on its own and chat.pinned stays empty in these tests, so the
    // id alone is what leaves the line out.
    const std::optional<QString> pinnedId = pinned.isEmpty() ? std::nullopt : std::optional(pinned);
    QStringList keys;
    for (const FeedEntry& entry :
         feedEntries(chat, pinnedId, QSet<QString>(forgotten.begin(), forgotten.end()), view))
        keys << entry.key();
    QStringList expected;
    for (const QString& row : rows)
        expected << expectedKey(row);
    // Compares lists of keys, so the order of the rows is checked along with which ones are there.
    QCOMPARE(keys, expected);
}

// Sending needs the controller on air and the feed on the very session that is live. In the last
// row both sessions are absent: two empty optionals are equal, so comparing them alone would
// wrongly open the chat.
void TestChatRecords::canSend_data() {
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<QString>("live"); // "": none
    QTest::addColumn<QString>("feed"); // "": none
    QTest::addColumn<bool>("open");
    QTest::newRow("on air, same session")
        << true << QStringLiteral("s1") << QStringLiteral("s1") << true;
    QTest::newRow("on air, feed still on the last live")
        << true << QStringLiteral("s2") << QStringLiteral("s1") << false;
    QTest::newRow("off air") << false << QStringLiteral("s1") << QStringLiteral("s1") << false;
    QTest::newRow("on air without a session") << true << QString() << QString() << false;
}

void TestChatRecords::canSend() {
    QFETCH(bool, onAir);
    QFETCH(QString, live);
    QFETCH(QString, feed);
    QFETCH(bool, open);
    const auto optional = [](const QString& s) {
        return s.isEmpty() ? std::nullopt : std::optional(s);
    };
    QCOMPARE(chatOpenFor(onAir, optional(live), optional(feed)), open);
}

// The emoji takes two UTF-16 units in a QString, so the cursor moves by 2: appended to the four of
// "hola" it ends at 6, and put in place of the selection from 5 to 10 it ends at 7. A start or end
// of -1 means that there is no usable position, and the text is then appended.
void TestChatRecords::insertAtCursor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("cursor");
    QTest::newRow("never focused: appended")
        << QStringLiteral("hola") << -1 << -1 << QStringLiteral("hola🔥") << 6;
    QTest::newRow("one end invalid: appended")
        << QStringLiteral("hola") << 2 << -1 << QStringLiteral("hola🔥") << 6;
    QTest::newRow("caret at the start")
        << QStringLiteral("hola") << 0 << 0 << QStringLiteral("🔥hola") << 2;
    QTest::newRow("caret inside") << QStringLiteral("hola") << 2 << 2 << QStringLiteral("ho🔥la")
                                  << 4;
    QTest::newRow("selection replaced")
        << QStringLiteral("hola mundo") << 5 << 10 << QStringLiteral("hola 🔥") << 7;
    // The selection may run backwards: 10 to 5 replaces the same text as 5 to 10.
    QTest::newRow("backward selection")
        << QStringLiteral("hola mundo") << 10 << 5 << QStringLiteral("hola 🔥") << 7;
    QTest::newRow("empty field") << QString() << -1 << -1 << QStringLiteral("🔥") << 2;
}

void TestChatRecords::insertAtCursor() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, result);
    QFETCH(int, cursor);
    // The zo:: is needed because this test function has the same name and would hide the helper.
    const EditedText edited = zo::insertAtCursor({text, start, end}, QStringLiteral("🔥"));
    // Start and end are both the cursor, so nothing stays selected after the insertion.
    QCOMPARE(edited, (EditedText{result, cursor, cursor}));
}

// Seconds are cut off and not rounded, so 09:05:59 is still 09:05. Hours run from 00 to 23 and
// always have two digits.
void TestChatRecords::hhmm_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("morning") << QDateTime(QDate(2026, 1, 2), QTime(9, 5, 59))
                             << QStringLiteral("09:05");
    QTest::newRow("evening") << QDateTime(QDate(2026, 1, 2), QTime(23, 59))
                             << QStringLiteral("23:59");
    QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 2), QTime(0, 0))
                              << QStringLiteral("00:00");
}

void TestChatRecords::hhmm() {
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(zo::hhmm(time), text);
}

QTEST_GUILESS_MAIN(TestChatRecords)
#include "tst_chat_records.moc"
