/*
 * Tests the notification feed against a fake data service and a fake notifier, along with the
 * helpers that fill in templates, read rows and word an age. The inbox route answers with whatever
 * m_rows holds at the time of the request, so a test changes the server's answer by assigning
 * m_rows between rounds. startFeed() runs the first round, which records the ids already there
 * without announcing them; later rounds announce unread rows with new ids. Rounds run when a test
 * calls poll() or fires the manual ticker, so nothing depends on real waiting.
 */
#include "hub_fixture.h"
#include "notifications/notification_feed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

const QString kInbox = QStringLiteral("/rest/v1/rpc/my_notifications");
const QString kMarkRead = QStringLiteral("/rest/v1/rpc/mark_notifications_read");

// The nesting mirrors the dotted keys: "notify.offer.new.title" loses its prefix and is then
// walked as offer, new, title. The last two entries are leaves that must not count as text: one is
// blank once its placeholder is filled with nothing, the other is a number.
QJsonObject dictionary() {
    return QJsonObject{
        {QStringLiteral("offer"),
         QJsonObject{
             {QStringLiteral("new"),
              QJsonObject{{QStringLiteral("title"), QStringLiteral("Nueva oferta")},
                          {QStringLiteral("body"),
                           QStringLiteral("{{buyer}} ofreció {{ amount }} por {{title}}")}}}}},
        {QStringLiteral("blank"), QStringLiteral("  {{ nothing }}  ")},
        {QStringLiteral("number"), 5}};
}

// Builds an inbox row; a null read time is what marks it unread. The title key is the same
// whatever the type, so a "chat" or "sale" row also reads "Nueva oferta".
QJsonObject row(const QString& id, const QString& type, bool read = false,
                const QJsonValue& params = QJsonValue()) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), type},
            {QStringLiteral("title_key"), QStringLiteral("notify.offer.new.title")},
            {QStringLiteral("body_key"), QStringLiteral("notify.offer.new.body")},
            {QStringLiteral("params_json"), params},
            {QStringLiteral("created_at"), QStringLiteral("2025-03-01T14:00:00Z")},
            {QStringLiteral("read_at"),
             read ? QJsonValue(QStringLiteral("2025-03-01T14:05:00Z")) : QJsonValue()}};
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so the fixture,
// its routes and its recorded notifications start afresh every time. A test's feed is a local
// variable and is therefore gone before cleanup() destroys the session and notifier it refers to.
class TestNotificationFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void templateText_data();
    void templateText();
    void rows_data();
    void rows();
    void age_data();
    void age();

    void firstRoundAnnouncesNothing();
    void newOnesAreAnnouncedOldestFirst();
    void readOnesAreNeverAnnounced();
    void switchedOffStillListsAndCounts();
    void failedRoundsKeepTheList();
    void markAllRead();
    void markAllReadWithNothingUnreadCallsNothing();
    void pollsOnTheTicker();
    void testNotification();
    void noNotifierNoAnnouncements();

private:
    // A feed with the dictionary served by the fake site and the inbox answering `rows`.
    std::unique_ptr<NotificationFeed> startFeed();

    std::unique_ptr<test::HubFixture> m_fx;
    QJsonArray m_rows;
    // Borrowed: the feed owns the ticker, so this pointer is valid only while the feed from the
    // latest startFeed() lives.
    ManualTicker* m_ticker = nullptr;
};

void TestNotificationFeed::init() {
    m_fx = std::make_unique<test::HubFixture>();
    QVERIFY(m_fx->start());
    m_rows = {};
    m_fx->planes.data.route("GET", QStringLiteral("/i18n/es/notify.json"), [](const FakeRequest&) {
        return FakeResponse::json(200, dictionary());
    });
    // The lambda captures the test object and not a copy of the rows, which is what lets later
    // changes to m_rows reach the next round.
    m_fx->planes.data.route("POST", kInbox,
                            [this](const FakeRequest&) { return FakeResponse::json(200, m_rows); });
    m_fx->planes.data.route("POST", kMarkRead, [](const FakeRequest&) {
        return FakeResponse::json(200, QJsonValue());
    });
}

void TestNotificationFeed::cleanup() {
    m_fx.reset();
}

// Returns a feed whose first round has finished, so tests can look at its items at once. Rows
// meant to count as already known must be in m_rows before this call; rows set afterwards arrive
// as new.
std::unique_ptr<NotificationFeed> TestNotificationFeed::startFeed() {
    auto ticker = std::make_unique<ManualTicker>();
    // The address is taken before the ticker is moved into the feed, because the unique_ptr is
    // empty afterwards.
    m_ticker = ticker.get();
    auto feed =
        std::make_unique<NotificationFeed>(*m_fx->session, &m_fx->notifier, std::move(ticker));
    await(feed->start());
    return feed;
}

void TestNotificationFeed::templateText_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonObject>("params");
    QTest::addColumn<QString>("text"); // "-" for none
    const QJsonObject params{{QStringLiteral("buyer"), QStringLiteral("Lucía")},
                             {QStringLiteral("amount"), 120},
                             {QStringLiteral("title"), QStringLiteral("Zapatillas")}};
    QTest::newRow("leaf") << QStringLiteral("notify.offer.new.title") << QJsonObject()
                          << QStringLiteral("Nueva oferta");
    QTest::newRow("placeholders with and without spaces")
        << QStringLiteral("notify.offer.new.body") << params
        << QStringLiteral("Lucía ofreció 120 por Zapatillas");
    // Amount and title are both absent and become empty. The two spaces around the missing amount
    // stay, while the space left at the end is trimmed off.
    QTest::newRow("missing value is empty")
        << QStringLiteral("notify.offer.new.body")
        << QJsonObject{{QStringLiteral("buyer"), QStringLiteral("Lucía")}}
        << QStringLiteral("Lucía ofreció  por");
    // Once the unknown placeholder is emptied only spaces remain, and that gives no text at all,
    // just as an unknown key does.
    QTest::newRow("white space only counts as missing")
        << QStringLiteral("notify.blank") << QJsonObject() << QStringLiteral("-");
    // The path is right but lacks "notify.", so the prefix is required and not merely stripped
    // when present.
    QTest::newRow("without the prefix")
        << QStringLiteral("offer.new.title") << QJsonObject() << QStringLiteral("-");
    QTest::newRow("unknown name") << QStringLiteral("notify.offer.old.title") << QJsonObject()
                                  << QStringLiteral("-");
    QTest::newRow("stops at an object")
        << QStringLiteral("notify.offer.new") << QJsonObject() << QStringLiteral("-");
    // The walk reaches a string with one step still to go and must give up instead of returning
    // that string.
    QTest::newRow("walks past a text")
        << QStringLiteral("notify.blank.more") << QJsonObject() << QStringLiteral("-");
    QTest::newRow("leaf that is not text")
        << QStringLiteral("notify.number") << QJsonObject() << QStringLiteral("-");
}

void TestNotificationFeed::templateText() {
    QFETCH(QString, key);
    QFETCH(QJsonObject, params);
    QFETCH(QString, text);
    // An empty optional is mapped to "-", so that the "no text" rows can share the string column
    // with the others.
    QCOMPARE(zo::templateText(dictionary(), key, params).value_or(QStringLiteral("-")), text);
}

void TestNotificationFeed::rows_data() {
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("read");
    QTest::newRow("templates") << row(QStringLiteral("n1"), QStringLiteral("offer.new"), false,
                                      QJsonObject{
                                          {QStringLiteral("buyer"), QStringLiteral("Ana")},
                                          {QStringLiteral("amount"), QStringLiteral("Bs 90")},
                                          {QStringLiteral("title"), QStringLiteral("Gorra")}})
                               << QStringLiteral("n1") << QStringLiteral("offer.new")
                               << QStringLiteral("Nueva oferta")
                               << QStringLiteral("Ana ofreció Bs 90 por Gorra") << false;
    // The numeric id 42 is read as the text "42". The title key leads nowhere, so the title comes
    // from the params, and without a body key the body stays empty.
    QTest::newRow("unknown keys, title from the params")
        << QJsonObject{{QStringLiteral("id"), 42},
                       {QStringLiteral("title_key"), QStringLiteral("notify.nope")},
                       {QStringLiteral("params_json"),
                        QJsonObject{{QStringLiteral("title"), QStringLiteral("Tu vivo terminó")}}},
                       {QStringLiteral("read_at"), QStringLiteral("2025-03-01T10:00:00Z")}}
        << QStringLiteral("42") << QString() << QStringLiteral("Tu vivo terminó") << QString()
        << true;
    // Params that are not an object are treated as none, and a null type as empty. With neither
    // template nor params title left, the fixed fallback title is used.
    QTest::newRow("unknown key and no title")
        << QJsonObject{{QStringLiteral("id"), QStringLiteral("n3")},
                       {QStringLiteral("type"), QJsonValue()},
                       {QStringLiteral("title_key"), QStringLiteral("notify.nope")},
                       {QStringLiteral("params_json"), QStringLiteral("not an object")}}
        << QStringLiteral("n3") << QString() << StudioNotification::fallbackTitle << QString()
        << false;
}

void TestNotificationFeed::rows() {
    QFETCH(QJsonObject, json);
    const QDateTime now(QDate(2025, 3, 2), QTime(9, 0));
    const StudioNotification n = StudioNotification::fromRow(json, dictionary(), now);
    // QTEST compares against the data column of that name, so the expected values need no QFETCH.
    QTEST(n.id, "id");
    QTEST(n.type, "type");
    QTEST(n.title, "title");
    QTEST(n.body, "body");
    QTEST(n.read, "read");
    // Of the data rows only the first has a creation time; the others must take the time passed
    // in.
    if (json.contains(QStringLiteral("created_at")))
        QCOMPARE(n.createdAt.toUTC(), QDateTime(QDate(2025, 3, 1), QTime(14, 0), Qt::UTC));
    else
        QCOMPARE(n.createdAt, now);
}

void TestNotificationFeed::age_data() {
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<QString>("text");
    // The rows sit on either side of each limit and show that units are cut, not rounded: 59
    // seconds is still "now", and 59 * 60 + 59 = 3599 seconds is 59 minutes, not an hour. From
    // 86400 seconds on the date replaces the age, so 9:00 on 2 March minus a day reads "1 mar".
    QTest::newRow("seconds") << 59 << QStringLiteral("Ahora");
    QTest::newRow("one minute") << 60 << QStringLiteral("Hace 1 min");
    QTest::newRow("59 minutes") << 59 * 60 + 59 << QStringLiteral("Hace 59 min");
    QTest::newRow("one hour") << 3600 << QStringLiteral("Hace 1 h");
    QTest::newRow("23 hours") << 24 * 3600 - 1 << QStringLiteral("Hace 23 h");
    QTest::newRow("a day") << 24 * 3600 << QStringLiteral("1 mar");
}

void TestNotificationFeed::age() {
    QFETCH(int, secondsAgo);
    const QDateTime now(QDate(2025, 3, 2), QTime(9, 0));
    // Full stops are removed before comparing, since a locale may abbreviate the month as "mar."
    // or "mar".
    QTEST(notificationAge(now.addSecs(-secondsAgo), now).remove(QLatin1Char('.')), "text");
}

void TestNotificationFeed::firstRoundAnnouncesNothing() {
    m_rows = {row(QStringLiteral("n1"), QStringLiteral("offer")),
              row(QStringLiteral("n2"), QStringLiteral("order"), true)};
    auto feed = startFeed();
    QVERIFY(feed->notifierReady());
    QCOMPARE(feed->items().size(), 2);
    QCOMPARE(feed->items().first().title, QStringLiteral("Nueva oferta"));
    QCOMPARE(feed->unread(), 1);
    // The unread n1 is listed and counted but not announced: what is waiting when the feed starts
    // is not news.
    QVERIFY(m_fx->notifier.shown.isEmpty());
    // The last request is the inbox call, and it asks for at most 20 rows.
    QCOMPARE(m_fx->planes.data.requests().last().json().toObject(),
             (QJsonObject{{QStringLiteral("p_limit"), 20}}));
    QVERIFY(m_ticker->isActive());
    QCOMPARE(m_ticker->interval(), NotificationFeed::pollInterval);
}

void TestNotificationFeed::newOnesAreAnnouncedOldestFirst() {
    m_rows = {row(QStringLiteral("n1"), QStringLiteral("offer"))};
    auto feed = startFeed();
    // The inbox lists the newest first, so rows are put in front. The next answer is n4, n3, n2,
    // n1, and the announcements must run through it backwards, leaving out n1 from the first
    // round.
    m_rows.prepend(row(QStringLiteral("n2"), QStringLiteral("offer")));
    m_rows.prepend(row(QStringLiteral("n3"), QStringLiteral("chat")));
    m_rows.prepend(row(QStringLiteral("n4"), QStringLiteral("sale")));
    // Attached after the first round, so it counts only what the next one emits.
    QSignalSpy changed(feed.get(), &NotificationFeed::changed);
    await(feed->poll());
    QCOMPARE(m_fx->notifier.ids(),
             (QStringList{QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("n4")}));
    QCOMPARE(m_fx->notifier.shown.first().title, QStringLiteral("Nueva oferta"));
    // One signal for the whole round, although three rows are new.
    QCOMPARE(changed.size(), 1);
    // Seen ids are never announced twice.
    await(feed->poll());
    // The same rows again add nothing, so the total stays at three.
    QCOMPARE(m_fx->notifier.shown.size(), 3);
}

void TestNotificationFeed::readOnesAreNeverAnnounced() {
    auto feed = startFeed();
    // The id counts as seen even though the row arrives read and is not announced. When it comes
    // back unread below, it raises the unread count but stays silent.
    m_rows = {row(QStringLiteral("n5"), QStringLiteral("offer"), true)};
    await(feed->poll());
    m_rows = {row(QStringLiteral("n5"), QStringLiteral("offer"), false)};
    await(feed->poll());
    QVERIFY(m_fx->notifier.shown.isEmpty());
    QCOMPARE(feed->unread(), 1);
}

void TestNotificationFeed::switchedOffStillListsAndCounts() {
    auto feed = startFeed();
    // Refuses everything. The filter holds back only the announcements; the list and the unread
    // count below ignore it.
    feed->setFilter([](const QString&) { return false; });
    m_rows = {row(QStringLiteral("n6"), QStringLiteral("offer")),
              row(QStringLiteral("n7"), QStringLiteral("order"))};
    await(feed->poll());
    QVERIFY(m_fx->notifier.shown.isEmpty());
    QCOMPARE(feed->items().size(), 2);
    QCOMPARE(feed->unread(), 2);
}

void TestNotificationFeed::failedRoundsKeepTheList() {
    m_rows = {row(QStringLiteral("n1"), QStringLiteral("offer"))};
    auto feed = startFeed();
    QSignalSpy changed(feed.get(), &NotificationFeed::changed);
    // Three ways to fail follow: a successful reply that is an object instead of an array, an
    // array whose entries are not objects, and a 500. In each case poll() must finish without
    // throwing.
    m_fx->planes.data.route("POST", kInbox, [](const FakeRequest&) {
        return FakeResponse::json(200, QJsonObject{{QStringLiteral("rows"), 1}});
    });
    await(feed->poll());
    m_fx->planes.data.route("POST", kInbox, [](const FakeRequest&) {
        return FakeResponse::json(200, QJsonArray{1, 2});
    });
    await(feed->poll());
    m_fx->planes.data.route(
        "POST", kInbox, [](const FakeRequest&) { return FakeResponse::json(500, QJsonObject{}); });
    await(feed->poll());
    // A failed round emits nothing and keeps the item from the first round, so a short outage does
    // not empty the list.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(feed->items().size(), 1);
}

void TestNotificationFeed::markAllRead() {
    m_rows = {row(QStringLiteral("n1"), QStringLiteral("offer")),
              row(QStringLiteral("n2"), QStringLiteral("offer"))};
    auto feed = startFeed();
    QSignalSpy changed(feed.get(), &NotificationFeed::changed);
    await(feed->markAllRead());
    // m_rows still holds both rows as unread, so the zero comes from the feed updating its own
    // items and not from another inbox round.
    QCOMPARE(feed->unread(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_fx->planes.data.count("POST", kMarkRead), 1);
    // The ids are sent as null, not as a list of n1 and n2: a single call covers everything.
    QCOMPARE(m_fx->planes.data.requests().last().json().toObject(),
             (QJsonObject{{QStringLiteral("p_ids"), QJsonValue()}}));
}

void TestNotificationFeed::markAllReadWithNothingUnreadCallsNothing() {
    // The only row is already read, so markAllRead() has nothing to do and must skip both the
    // request and the signal.
    m_rows = {row(QStringLiteral("n1"), QStringLiteral("offer"), true)};
    auto feed = startFeed();
    QSignalSpy changed(feed.get(), &NotificationFeed::changed);
    await(feed->markAllRead());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_fx->planes.data.count("POST", kMarkRead), 0);
}

void TestNotificationFeed::pollsOnTheTicker() {
    auto feed = startFeed();
    // The first round has already used the inbox route, so the count is compared with this
    // starting value.
    const int before = m_fx->planes.data.count("POST", kInbox);
    QVERIFY(m_ticker->fire());
    // Firing only sets the round going; the macro keeps the event loop running until the request
    // has arrived.
    QTRY_COMPARE(m_fx->planes.data.count("POST", kInbox), before + 1);
    feed->dispose();
    // fire() returns false once the ticker is no longer active, which is how the stop made by
    // dispose() shows.
    QVERIFY(!m_ticker->fire());
}

void TestNotificationFeed::testNotification() {
    auto feed = startFeed();
    feed->setSilent([] { return true; });
    // The filter refuses everything, yet the notification below is shown: test() goes past the
    // filter but still honours the silent setting.
    feed->setFilter([](const QString&) { return false; });
    QVERIFY(await(feed->test()));
    QCOMPARE(m_fx->notifier.shown.size(), 1);
    // A reference into the notifier's list, so all reads through it come before the second test()
    // call.
    const test::ShownNotification& shown = m_fx->notifier.shown.first();
    QVERIFY(shown.id.startsWith(QStringLiteral("studio-test-")));
    bool digits = false;
    // The prefix "studio-test-" is 12 characters long, so the rest must be a number; an empty rest
    // would leave the flag false.
    shown.id.mid(12).toLongLong(&digits);
    QVERIFY(digits);
    QCOMPARE(shown.title, NotificationFeed::testTitle);
    QCOMPARE(shown.body, NotificationFeed::testBody);
    QVERIFY(shown.silent);
    // When the notifier turns a notification down, test() passes that on as false.
    m_fx->notifier.accepts = false;
    QVERIFY(!await(feed->test()));
}

void TestNotificationFeed::noNotifierNoAnnouncements() {
    // Set before the feed starts, so the feed has no usable notifier from the outset. Later rounds
    // must still list and count the rows without it.
    m_fx->notifier.available = false;
    auto feed = startFeed();
    QVERIFY(!feed->notifierReady());
    QVERIFY(!await(feed->test()));
    m_rows = {row(QStringLiteral("n1"), QStringLiteral("offer"))};
    await(feed->poll());
    QVERIFY(m_fx->notifier.shown.isEmpty());
    QCOMPARE(feed->unread(), 1);
}

QTEST_GUILESS_MAIN(TestNotificationFeed)
#include "tst_notification_feed.moc"
