/*
 * Runs the studio hub and its helper functions without a window, against the fake data plane the
 * fixture provides. Pure rules such as initials, notification filtering and link grades are
 * checked row by row from data tables. The other tests register the routes they need, make a hub,
 * await or trigger the work, then compare the hub's state, its change signals and the requests the
 * plane recorded. Routes have to be in place before the call that uses them. A hub from the
 * fixture loads nothing by itself until a test calls a load, feeds it a reading or starts it.
 */
#include "data/hub_records.h"
#include "hub_fixture.h"
#include "notifications/notification_feed.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "system/network_monitor.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

// Test columns carry their cells by meta type, so both enums are declared for use with addColumn
// and QFETCH. The macro has to stand at global scope, outside the namespaces of the types.
Q_DECLARE_METATYPE(zo::LinkGrade)
Q_DECLARE_METATYPE(zo::livekit::ConnectionQuality)

namespace {

// Two types of the same shape on purpose: the hub must tell focus targets apart by C++ type, and
// equal members show that the content plays no part in it.
struct OfferTarget {
    QString id;
};
struct OrderTarget {
    QString id;
};

// Builds one row as the sessions call returns it. A null startedAt becomes a JSON null, which is
// how a live that has not started looks. The ended_at value is null whatever the status, so a test
// that needs an end time has to add it.
QJsonObject liveRow(const QString& id, const QString& status, const char* startedAt) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QString(QStringLiteral("Vivo ") + id)},
            {QStringLiteral("status"), status},
            {QStringLiteral("started_at"),
             startedAt ? QJsonValue(QLatin1String(startedAt)) : QJsonValue()},
            {QStringLiteral("ended_at"), QJsonValue()},
            {QStringLiteral("peak_viewers"), 12},
            {QStringLiteral("scheduled_for"), QStringLiteral("2025-03-01T10:00:00Z")}};
}

// Answers like a database function that raised an error: status 400 with the text for the seller
// in "message". The failed save test expects that text back unchanged.
FakeResponse refusal(const char* message) {
    return FakeResponse::json(400, QJsonObject{{QStringLiteral("message"), QLatin1String(message)},
                                               {QStringLiteral("code"), QStringLiteral("P0001")},
                                               {QStringLiteral("hint"), QJsonValue()}});
}

} // namespace

// Qt Test pairs a function with its table by name, so storeInitials runs once for each row of
// storeInitials_data. Renaming one of a pair without the other leaves the test with no data to
// fetch.
class TestStudioHub : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void storeInitials_data();
    void storeInitials();
    void latestSession_data();
    void latestSession();
    void notificationFilter_data();
    void notificationFilter();
    void settingsRead_data();
    void settingsRead();
    void settingsWriteKeepsTheLogo();

    void loadsSessionsAndSettings();
    void failedLoadsKeepWhatWasThere();
    void sessionIdFollowsTheLatestLive();
    void savedSettingsShowAtOnce();
    void failedSaveRestoresThePreviousSettings();
    void takeFocusWantsItsKind();
    void goNotifiesAndClearsFocus();
    void siteLinks();
    void feedFollowsTheHubsRules();
    void linkGrades_data();
    void linkGrades();
    void followsTheController();
    void disposalStopsEverything();

private:
    // Rebuilt for each run, so preferences, routes, tickers and recorded requests start fresh.
    // Hubs made from it are locals of the tests and are gone before cleanup drops it.
    std::unique_ptr<test::HubFixture> m_fx;
};

// Runs before each test function and, with a table, before each row. If the fixture does not
// start, Qt Test skips the function instead of running it on a half-built setup.
void TestStudioHub::init() {
    m_fx = std::make_unique<test::HubFixture>();
    QVERIFY(m_fx->start());
}

void TestStudioHub::cleanup() {
    m_fx.reset();
}

// Two or more words give the first letter of the first two, and a single word gives its first two
// letters. Any run of white space separates words, tabs included: "  tienda   de \t juan  " splits
// into tienda, de and juan, which gives TD.
void TestStudioHub::storeInitials_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("spaces before, between and after")
        << QStringLiteral("  tienda   de \t juan  ") << QStringLiteral("TD");
    QTest::newRow("one word") << QStringLiteral("ropa") << QStringLiteral("RO");
    // With a single letter there is no second one to take, so the result is one character long;
    // code that uses it cannot count on two.
    QTest::newRow("one letter") << QStringLiteral("x") << QStringLiteral("X");
    // A name without letters to take falls back to "Zo", whose lower-case o shows that the
    // fallback is not put through upper-casing. The blank row proves that white space alone counts
    // as empty.
    QTest::newRow("empty") << QString() << QStringLiteral("Zo");
    QTest::newRow("blank") << QStringLiteral(" \n ") << QStringLiteral("Zo");
    // Upper-casing has to work beyond ASCII, since ñ and é must become Ñ and É.
    QTest::newRow("accents") << QStringLiteral("ñandú ébano") << QStringLiteral("ÑÉ");
    QTest::newRow("only the first two words")
        << QStringLiteral("la casa del mate") << QStringLiteral("LC");
    // U+1D49C takes two UTF-16 units in a QString. Cutting the first two units would return that
    // letter alone and lose the B, so the function has to count code points. The escape reads
    // exactly eight digits, which leaves the b as a letter of its own.
    QTest::newRow("outside the basic plane")
        << QStringLiteral("\U0001D49Cb") << QStringLiteral("\U0001D49CB");
}

void TestStudioHub::storeInitials() {
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(zo::storeInitials(name), initials);
    // The hub has to give the same initials for the store name it was made with as the free
    // function does.
    QCOMPARE(m_fx->makeHub(name)->storeInitials(), initials);
}

// The first row in list order that has a start wins, without comparing dates: in the first table
// row s3 started a day after s2, yet s2 is expected. When no row has a start the first one is
// taken, and an empty list gives none.
void TestStudioHub::latestSession_data() {
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QString>("latest"); // "" for none
    QTest::newRow("scheduled, ended, live")
        << QJsonArray{liveRow(QStringLiteral("s1"), QStringLiteral("scheduled"), nullptr),
                      liveRow(QStringLiteral("s2"), QStringLiteral("ended"),
                              "2025-03-01T10:00:00Z"),
                      liveRow(QStringLiteral("s3"), QStringLiteral("live"), "2025-03-02T10:00:00Z")}
        << QStringLiteral("s2");
    QTest::newRow("only scheduled")
        << QJsonArray{liveRow(QStringLiteral("s1"), QStringLiteral("scheduled"), nullptr),
                      liveRow(QStringLiteral("s2"), QStringLiteral("scheduled"), nullptr)}
        << QStringLiteral("s1");
    // "ayer" is no date, so s1 ends up without a start although its column is filled. The search
    // passes over it and finds s2.
    QTest::newRow("a start that does not parse counts as none")
        << QJsonArray{liveRow(QStringLiteral("s1"), QStringLiteral("ended"), "ayer"),
                      liveRow(QStringLiteral("s2"), QStringLiteral("ended"),
                              "2025-03-01T10:00:00Z")}
        << QStringLiteral("s2");
    QTest::newRow("no lives") << QJsonArray{} << QString();
}

void TestStudioHub::latestSession() {
    QFETCH(QJsonArray, rows);
    QFETCH(QString, latest);
    QList<LiveSessionSummary> sessions;
    for (const QJsonValue& row : rows)
        sessions.append(LiveSessionSummary::fromRow(row.toObject()));
    const auto found = zo::latestSession(sessions);
    // An empty string stands for no result here, which works because the rows in the table have
    // ids that are not empty.
    QCOMPARE(found ? found->id : QString(), latest);
}

// The desktop switch and quiet while on air block whatever the type is. After that a word inside
// the type picks the preference that decides, and a type without a known word passes.
void TestStudioHub::notificationFilter_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("off"); // preferences switched off
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<bool>("allowed");
    const QStringList none;
    // The match ignores case and position: "New_OFFER" contains "offer", so it depends on the
    // offers switch, which is off here.
    QTest::newRow("offer in any case follows offers")
        << QStringLiteral("New_OFFER") << QStringList{QStringLiteral("offers")} << false << false
        << false;
    QTest::newRow("offer with offers on")
        << QStringLiteral("offer.new") << none << false << false << true;
    QTest::newRow("payment follows orders")
        << QStringLiteral("payment_received") << QStringList{QStringLiteral("orders")} << false
        << false << false;
    QTest::newRow("sale follows orders")
        << QStringLiteral("sale") << QStringList{QStringLiteral("orders")} << false << false
        << false;
    QTest::newRow("return follows orders")
        << QStringLiteral("order_return") << QStringList{QStringLiteral("orders")} << false << false
        << false;
    QTest::newRow("question follows messages")
        << QStringLiteral("chat.question") << QStringList{QStringLiteral("messages")} << false
        << false << false;
    QTest::newRow("messages off leaves offers")
        << QStringLiteral("offer") << QStringList{QStringLiteral("messages")} << false << false
        << true;
    // The type contains both "offer" and "message". Messages are off but the offer rule comes
    // first and offers are on, so it is allowed; swapping the two rules would make this row fail.
    QTest::newRow("offer wins over message: first matching row")
        << QStringLiteral("offer_message") << QStringList{QStringLiteral("messages")} << false
        << false << true;
    // The switches for offers, orders and messages are off, and a live summary still passes
    // because none of their words occurs in its type.
    QTest::newRow("other kinds always pass")
        << QStringLiteral("live.summary")
        << QStringList{QStringLiteral("offers"), QStringLiteral("orders"),
                       QStringLiteral("messages")}
        << false << false << true;
    QTest::newRow("desktop off") << QStringLiteral("live.summary")
                                 << QStringList{QStringLiteral("desktop")} << false << false
                                 << false;
    // Quiet takes effect when both conditions hold. The two rows after this one switch off one
    // condition at a time and expect the notification to pass.
    QTest::newRow("quiet while on air")
        << QStringLiteral("live.summary") << none << true << true << false;
    QTest::newRow("quiet but not on air")
        << QStringLiteral("live.summary") << none << true << false << true;
    QTest::newRow("on air but not quiet")
        << QStringLiteral("offer") << none << false << true << true;
}

void TestStudioHub::notificationFilter() {
    QFETCH(QString, type);
    QFETCH(QStringList, off);
    QFETCH(bool, quiet);
    QFETCH(bool, onAir);
    QFETCH(bool, allowed);
    StudioPrefs& prefs = *m_fx->prefs;
    // The column lists what is switched off, so the values are inverted here. Writing the four
    // switches on each row keeps the outcome independent of their defaults.
    prefs.setNotifyDesktop(!off.contains(QStringLiteral("desktop")));
    prefs.setNotifyOffers(!off.contains(QStringLiteral("offers")));
    prefs.setNotifyOrders(!off.contains(QStringLiteral("orders")));
    prefs.setNotifyMessages(!off.contains(QStringLiteral("messages")));
    prefs.setQuietWhileLive(quiet);
    QCOMPARE(notificationAllowed(prefs, onAir, type), allowed);
    // A hub fresh from the fixture is not on air, so its own answer can be compared just for the
    // rows that say the same. The on-air rows are covered by the free function above.
    if (!onAir)
        QCOMPARE(m_fx->makeHub()->allowsNotification(type), allowed);
}

// Reading never fails: a missing value, a null or a wrong type leaves the default for that field.
// The rows spell out the defaults as enabled, bottom_right, 70, guides shown and no logo.
void TestStudioHub::settingsRead_data() {
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("guides");
    QTest::addColumn<QString>("brand"); // "-" for none
    QTest::newRow("null") << QJsonValue() << true << QStringLiteral("bottom_right") << 70 << true
                          << QStringLiteral("-");
    QTest::newRow("not an object")
        << QJsonValue(QJsonArray{1}) << true << QStringLiteral("bottom_right") << 70 << true
        << QStringLiteral("-");
    // The opacity 55.9 has to come out as 55, so the fraction is cut off; rounding would give 56.
    QTest::newRow("all set") << QJsonValue(QJsonObject{{QStringLiteral("brand_image_path"),
                                                        QStringLiteral("a/logo.png")},
                                                       {QStringLiteral("watermark_enabled"), false},
                                                       {QStringLiteral("watermark_position"),
                                                        QStringLiteral("top_left")},
                                                       {QStringLiteral("watermark_opacity"), 55.9},
                                                       {QStringLiteral("show_guides"), false}})
                             << false << QStringLiteral("top_left") << 55 << false
                             << QStringLiteral("a/logo.png");
    // The text "false" and the number 0 are not the JSON value false, so both switches stay on.
    // The nulls for position and opacity fall back to bottom_right and 70.
    QTest::newRow("only false switches off; nulls take defaults")
        << QJsonValue(QJsonObject{{QStringLiteral("watermark_enabled"), QStringLiteral("false")},
                                  {QStringLiteral("watermark_position"), QJsonValue()},
                                  {QStringLiteral("watermark_opacity"), QJsonValue()},
                                  {QStringLiteral("show_guides"), 0}})
        << true << QStringLiteral("bottom_right") << 70 << true << QStringLiteral("-");
}

void TestStudioHub::settingsRead() {
    QFETCH(QJsonValue, json);
    const StudioSettings s = StudioSettings::fromJson(json);
    QTEST(s.watermarkEnabled, "enabled");
    QTEST(s.watermarkPosition, "position");
    QTEST(s.watermarkOpacity, "opacity");
    QTEST(s.showGuides, "guides");
    QTEST(s.brandImagePath.value_or(QStringLiteral("-")), "brand");
    // No row of the table carries a size or a safe zone, so both have to keep their defaults.
    QCOMPARE(s.watermarkSize, StudioSettings().watermarkSize);
    QCOMPARE(s.safeZone, QStringLiteral("title_products"));
}

// The logo path can be read but is not written back. It survives copyWith in memory, while toJson
// leaves it out, so saving other settings does not send it.
void TestStudioHub::settingsWriteKeepsTheLogo() {
    StudioSettings s;
    s.brandImagePath = QStringLiteral("u/logo.png");
    // Fields named in the braces are replaced and the rest are taken from s. Designated
    // initialisers must follow the declaration order of the struct, so a new field cannot be
    // listed just anywhere.
    const StudioSettings changed = s.copyWith(
        {.watermarkEnabled = false, .watermarkOpacity = 40, .safeZone = QStringLiteral("none")});
    QCOMPARE(changed.brandImagePath, s.brandImagePath);
    QCOMPARE(changed.watermarkEnabled, false);
    QCOMPARE(changed.watermarkOpacity, 40);
    QCOMPARE(changed.watermarkPosition, s.watermarkPosition);
    const QJsonObject json = changed.toJson();
    // QJsonObject returns its keys sorted, which is why the expected list is alphabetical. A new
    // setting that is written has to be added at its sorted place.
    QCOMPARE(json.keys(),
             (QStringList{QStringLiteral("safe_zone"), QStringLiteral("show_guides"),
                          QStringLiteral("watermark_enabled"), QStringLiteral("watermark_opacity"),
                          QStringLiteral("watermark_position"), QStringLiteral("watermark_size")}));
    // The default passed to toBool is true, so a missing key or a value of another type would fail
    // here instead of passing for false.
    QCOMPARE(json.value(QStringLiteral("watermark_enabled")).toBool(true), false);
    // Reading the written form back loses the logo path, but the JSON never held it, so both sides
    // are equal. An empty change set has to leave everything as it was.
    QCOMPARE(StudioSettings::fromJson(json).copyWith({}).toJson(), json);
}

// Both loads are awaited one after the other, so the settings call is the last request recorded
// and each load accounts for one change signal.
void TestStudioHub::loadsSessionsAndSettings() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"), [](const FakeRequest&) {
            // The second row has just an id and a null title. It must still become a session, with
            // empty texts and no start, instead of being dropped or failing the whole list.
            return FakeResponse::json(
                200, QJsonArray{liveRow(QStringLiteral("s9"), QStringLiteral("ended"),
                                        "2025-03-01T10:00:00Z"),
                                QJsonObject{{QStringLiteral("id"), QStringLiteral("s8")},
                                            {QStringLiteral("title"), QJsonValue()}}});
        });
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_settings"), [](const FakeRequest&) {
            return FakeResponse::json(200, QJsonObject{{QStringLiteral("brand_image_path"),
                                                        QStringLiteral("u-ana/logo.png")}});
        });
    auto hub = m_fx->makeHub();
    QSignalSpy changed(hub.get(), &StudioHub::changed);
    await(hub->loadSessions());
    await(hub->loadSettings());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(hub->sessions().size(), 2);
    QCOMPARE(hub->sessions().at(1).title, QString());
    QCOMPARE(hub->sessions().at(1).status, QString());
    QVERIFY(!hub->sessions().at(1).startedAt);
    QCOMPARE(m_fx->planes.data.requests().last().path,
             QStringLiteral("/rest/v1/rpc/studio_settings"));
    // The sessions call is looked up by its path, so the check does not depend on which other
    // requests were recorded before it.
    const auto sessionsCall =
        std::find_if(m_fx->planes.data.requests().begin(), m_fx->planes.data.requests().end(),
                     [](const FakeRequest& r) {
                         return r.path == QStringLiteral("/rest/v1/rpc/studio_live_sessions");
                     });
    QCOMPARE(sessionsCall->json().toObject().value(QStringLiteral("p_limit")).toInt(), 40);
    // The stored logo path is relative. The hub puts the plane's address and the public bucket
    // path in front of it, and the slash at the end of the address is stripped so that it does not
    // appear twice.
    QCOMPARE(hub->brandUrl(),
             std::optional<QString>(m_fx->planes.data.url().toString(QUrl::StripTrailingSlash) +
                                    QStringLiteral("/storage/v1/object/public/seller-brand-public/"
                                                   "u-ana/logo.png")));
}

void TestStudioHub::failedLoadsKeepWhatWasThere() {
    // Counts the calls: the first is answered with one live, later ones with status 503. The
    // handler holds a reference to this local, so requests have to arrive while the test function
    // runs.
    int answer = 0;
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"), [&answer](const FakeRequest&) {
            if (answer++ == 0)
                return FakeResponse::json(
                    200, QJsonArray{liveRow(QStringLiteral("s1"), QStringLiteral("ended"),
                                            "2025-03-01T10:00:00Z")});
            return FakeResponse::json(503, QJsonObject{});
        });
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/studio_settings"),
                            [](const FakeRequest&) {
                                // This covers a failure other than an error status: the settings
                                // reply is marked as dropped, while the sessions call above is
                                // refused with a 503.
                                FakeResponse dropped;
                                dropped.drop = true;
                                return dropped;
                            });
    auto hub = m_fx->makeHub();
    await(hub->loadSessions());
    // Attached after the first load, so the signal of that success is not counted and zero means
    // that the two failures stayed silent.
    QSignalSpy changed(hub.get(), &StudioHub::changed);
    await(hub->loadSessions());
    await(hub->loadSettings());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(hub->sessions().size(), 1);
    // No settings were loaded before, so what a failed load keeps is the default set.
    QCOMPARE(hub->settings(), StudioSettings());
}

// Without a live in the controller the id comes from the loaded list. s1 is first but merely
// scheduled, so s2, the first that has started, is the answer.
void TestStudioHub::sessionIdFollowsTheLatestLive() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"), [](const FakeRequest&) {
            return FakeResponse::json(
                200, QJsonArray{liveRow(QStringLiteral("s1"), QStringLiteral("scheduled"), nullptr),
                                liveRow(QStringLiteral("s2"), QStringLiteral("ended"),
                                        "2025-03-01T10:00:00Z")});
        });
    auto hub = m_fx->makeHub();
    QCOMPARE(hub->sessionId(), std::nullopt);
    await(hub->loadSessions());
    QCOMPARE(hub->sessionId(), std::optional<QString>(QStringLiteral("s2")));
}

// The wanted settings are in place when the change signal goes out, and a successful reply causes
// no second signal. One entry in the list proves both: a late or repeated signal would add
// another.
void TestStudioHub::savedSettingsShowAtOnce() {
    QJsonObject sent;
    m_fx->planes.data.route("POST", QStringLiteral("/rest/v1/rpc/studio_save_settings"),
                            [&sent](const FakeRequest& r) {
                                sent = r.json().toObject();
                                // The save is answered with 204 and no body, so success must not
                                // depend on a value being returned.
                                return FakeResponse::text(204, {});
                            });
    auto hub = m_fx->makeHub();
    const StudioSettings wanted =
        hub->settings().copyWith({.watermarkSize = QStringLiteral("large")});
    QList<QString> seen;
    connect(hub.get(), &StudioHub::changed, this,
            [&] { seen.append(hub->settings().watermarkSize); });
    const auto error = await(hub->saveSettings(wanted));
    QCOMPARE(error, std::nullopt);
    QCOMPARE(seen, QList<QString>{QStringLiteral("large")});
    // The settings travel as one argument named "p", in the same form toJson gives, without the
    // logo path.
    QCOMPARE(sent, (QJsonObject{{QStringLiteral("p"), wanted.toJson()}}));
}

// A save shows the new settings first and takes them back if the server refuses. Listeners
// therefore hear two changes, the wanted set and then the earlier one, and the caller gets the
// server's message as the error.
void TestStudioHub::failedSaveRestoresThePreviousSettings() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_save_settings"),
        [](const FakeRequest&) { return refusal("La marca de agua no puede ser tan chica."); });
    auto hub = m_fx->makeHub();
    // Held as a copy, because the hub's own settings change during the save and are compared with
    // this one at the end.
    const StudioSettings before = hub->settings();
    const StudioSettings wanted = before.copyWith(
        {.watermarkEnabled = false, .watermarkPosition = QStringLiteral("top_left")});
    QList<StudioSettings> seen;
    connect(hub.get(), &StudioHub::changed, this, [&] { seen.append(hub->settings()); });
    const auto error = await(hub->saveSettings(wanted));
    QCOMPARE(error,
             std::optional<QString>(QStringLiteral("La marca de agua no puede ser tan chica.")));
    QCOMPARE(seen, (QList<StudioSettings>{wanted, before}));
    QCOMPARE(hub->settings(), before);
}

// Asking for the wrong type returns nothing and leaves the target in place for the page it is
// meant for. The right type hands it over and clears it, so a second request comes back empty.
void TestStudioHub::takeFocusWantsItsKind() {
    auto hub = m_fx->makeHub();
    hub->go(StudioSection::offers, OfferTarget{QStringLiteral("of-1")});
    QVERIFY(!hub->takeFocus<OrderTarget>());
    QVERIFY(hub->hasFocus());
    const auto offer = hub->takeFocus<OfferTarget>();
    QVERIFY(offer);
    QCOMPARE(offer->id, QStringLiteral("of-1"));
    QVERIFY(!hub->hasFocus());
    QVERIFY(!hub->takeFocus<OfferTarget>());
}

void TestStudioHub::goNotifiesAndClearsFocus() {
    auto hub = m_fx->makeHub();
    QCOMPARE(hub->section(), StudioSection::live);
    QSignalSpy changed(hub.get(), &StudioHub::changed);
    hub->go(StudioSection::orders, OrderTarget{QStringLiteral("or-7")});
    QCOMPARE(hub->section(), StudioSection::orders);
    // Going to a section without a target drops the order target nobody took. Otherwise a later
    // page could pick up a focus from an earlier move.
    hub->go(StudioSection::chat);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(hub->section(), StudioSection::chat);
    QVERIFY(!hub->hasFocus());
}

void TestStudioHub::siteLinks() {
    auto hub = m_fx->makeHub();
    const QString site = m_fx->planes.data.url().toString(QUrl::StripTrailingSlash);
    QCOMPARE(hub->market(), QStringLiteral("bo"));
    // A site link is the plane's address, then the market code, then the path:
    // "/p/zapatillas-rojas" turns into "/bo/p/zapatillas-rojas" on the site.
    QCOMPARE(hub->site(QStringLiteral("/p/zapatillas-rojas")),
             site + QStringLiteral("/bo/p/zapatillas-rojas"));
    // The fixture's launcher records the address instead of opening a browser, so the exact link
    // can be compared.
    QVERIFY(hub->openSite(QStringLiteral("/vender")));
    QCOMPARE(m_fx->launcher.opened, QList<QUrl>{QUrl(site + QStringLiteral("/bo/vender"))});
    // No settings were loaded, so there is no logo path to build an address from, and the result
    // is none rather than a bare bucket address.
    QCOMPARE(hub->brandUrl(), std::nullopt);
}

void TestStudioHub::feedFollowsTheHubsRules() {
    // Two rounds: the first fills the bell, the second announces what is new.
    int round = 0;
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/my_notifications"), [&round](const FakeRequest&) {
            QJsonArray rows;
            // The round counter makes the first reply empty. The three rows arrive with the second
            // one, and so count as new and are announced.
            if (round++ > 0) {
                for (const char* type : {"offer.new", "order.new", "chat.message"})
                    rows.append(QJsonObject{{QStringLiteral("id"), QLatin1String(type)},
                                            {QStringLiteral("type"), QLatin1String(type)},
                                            {QStringLiteral("read_at"), QJsonValue()}});
            }
            return FakeResponse::json(200, rows);
        });
    // Set before the feed starts, so both rounds run under the same rules. Orders off should
    // silence one of the three rows, and sound off should make the others silent.
    m_fx->prefs->setNotifyOrders(false);
    m_fx->prefs->setNotifySound(false);
    auto hub = m_fx->makeHub();
    await(hub->feed().start());
    await(hub->feed().poll());
    // A filtered notification is still counted: three are unread while two are announced. The
    // preferences decide what pops up, not what the bell holds.
    QCOMPARE(hub->feed().unread(), 3);
    QCOMPARE(m_fx->notifier.ids(),
             (QStringList{QStringLiteral("chat.message"), QStringLiteral("offer.new")}));
    QVERIFY(m_fx->notifier.shown.first().silent);
}

// Without a reconnect the quality maps straight across, except that lost also counts as poor.
// While reconnecting the grade is poor whatever quality came last, even if none was ever given.
void TestStudioHub::linkGrades_data() {
    QTest::addColumn<livekit::ConnectionQuality>("quality");
    QTest::addColumn<bool>("reconnecting");
    QTest::addColumn<LinkGrade>("grade");
    using Q = livekit::ConnectionQuality;
    QTest::newRow("excellent") << Q::excellent << false << LinkGrade::excellent;
    QTest::newRow("good") << Q::good << false << LinkGrade::good;
    QTest::newRow("poor") << Q::poor << false << LinkGrade::poor;
    QTest::newRow("lost") << Q::lost << false << LinkGrade::poor;
    QTest::newRow("unknown") << Q::unknown << false << LinkGrade::unknown;
    QTest::newRow("reconnecting after excellent") << Q::excellent << true << LinkGrade::poor;
    QTest::newRow("reconnecting after good") << Q::good << true << LinkGrade::poor;
    QTest::newRow("reconnecting after poor") << Q::poor << true << LinkGrade::poor;
    QTest::newRow("reconnecting, never graded") << Q::unknown << true << LinkGrade::poor;
}

void TestStudioHub::linkGrades() {
    QFETCH(livekit::ConnectionQuality, quality);
    QFETCH(bool, reconnecting);
    QFETCH(LinkGrade, grade);
    QCOMPARE(linkGradeFor(quality, reconnecting), grade);
}

// Feeds readings to the hub by hand, in the role the controller has in use. The values are session
// id, on air, ending, kilobits per second, quality and optionally reconnecting. The running count
// of list requests shows which transitions reload the sessions, so the order of the steps matters.
void TestStudioHub::followsTheController() {
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"),
        [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{}); });
    auto hub = m_fx->makeHub();
    QCOMPARE(StudioReading::of(hub->studio()).onAir, false);
    QCOMPARE(StudioReading::of(hub->studio()).sessionId, std::nullopt);
    NetworkMonitor& network = hub->network();
    const auto loads = [this] {
        return m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"));
    };
    using Q = livekit::ConnectionQuality;
    const QString s1 = QStringLiteral("s1");

    // A reading equal to the idle start is no change. The short wait lets the event loop run, so
    // that a reload queued by mistake would be counted.
    hub->follow({std::nullopt, false, false, std::nullopt, Q::unknown});
    QTest::qWait(0);
    QCOMPARE(loads(), 0);

    // A new live id shows up: the list is reloaded once.
    hub->follow({s1, false, false, std::nullopt, Q::unknown});
    QTRY_COMPARE(loads(), 1);
    QVERIFY(!network.kbps());

    // On air: the monitor carries the live figures.
    hub->follow({s1, true, false, 4500, Q::excellent});
    QCOMPARE(network.kbps(), std::optional<int>(4500));
    QCOMPARE(network.effectiveGrade(), LinkGrade::excellent);
    hub->follow({s1, true, false, 3100, Q::lost});
    QCOMPARE(network.kbps(), std::optional<int>(3100));
    QCOMPARE(network.effectiveGrade(), LinkGrade::poor);
    // Unknown is a grade of its own: it is set while on air, whereas off air there is no grade at
    // all, as checked further down.
    hub->follow({s1, true, false, 3100, Q::unknown});
    QCOMPARE(network.grade(), std::optional<LinkGrade>(LinkGrade::unknown));
    QCOMPARE(network.effectiveGrade(), LinkGrade::unknown);
    // Reconnecting: the last quality the server gave no longer holds.
    hub->follow({s1, true, false, 3100, Q::excellent, true});
    QCOMPARE(network.effectiveGrade(), LinkGrade::poor);
    QCOMPARE(connectionIndicator(network, 1080).gradeText, QStringLiteral("Débil"));
    hub->follow({s1, true, false, 3100, Q::excellent, false});
    QCOMPARE(network.effectiveGrade(), LinkGrade::excellent);

    // Ending: the monitor hears at once that the live is over; the list waits until the
    // server has ended it.
    hub->follow({s1, false, true, std::nullopt, Q::unknown});
    QVERIFY(!network.kbps());
    QVERIFY(!network.grade());
    // The count is already 1, so checking at once would prove nothing. The wait gives a reload
    // sent too early the time to arrive.
    QTest::qWait(20);
    QCOMPARE(loads(), 1);
    hub->follow({std::nullopt, false, false, std::nullopt, Q::unknown});
    QTRY_COMPARE(loads(), 2);
    // Nothing more while nothing changes.
    hub->follow({std::nullopt, false, false, std::nullopt, Q::unknown});
    // The same id again is no news; another one is.
    hub->follow({s1, false, false, std::nullopt, Q::unknown});
    // After the idle reading s1 comes back and must not reload, because it is still the last id
    // the hub has seen. s2 is different, so the count goes from 2 to 3; had s1 counted as well, it
    // would be 4.
    hub->follow({QStringLiteral("s2"), false, false, std::nullopt, Q::unknown});
    QTRY_COMPARE(loads(), 3);
    // A live lost on air goes straight back to setup: the list is read again at once.
    hub->follow({QStringLiteral("s2"), true, false, 2000, Q::good});
    // Here on air drops to false without an ending reading in between, and the id stays the same.
    // The reload therefore comes from leaving the air, not from a new id.
    hub->follow({QStringLiteral("s2"), false, false, std::nullopt, Q::unknown});
    QVERIFY(!network.kbps());
    QTRY_COMPARE(loads(), 4);
    // Gives a fifth reload time to show up, since the check before it stops waiting as soon as the
    // count reaches 4.
    QTest::qWait(20);
    QCOMPARE(loads(), 4);
}

// Disposing stops the feed, both tickers and the change signals while the object still exists;
// destroying it comes later. Calls that arrive in between, such as go, must stay without effect on
// listeners.
void TestStudioHub::disposalStopsEverything() {
    auto hub = m_fx->makeHub();
    hub->start();
    QVERIFY(hub->started());
    QVERIFY(m_fx->tickers.at(StudioJob::speedTest)->isActive());
    QSignalSpy changed(hub.get(), &StudioHub::changed);
    hub->dispose();
    QVERIFY(hub->feed().disposed());
    QVERIFY(!m_fx->tickers.at(StudioJob::speedTest)->isActive());
    QVERIFY(!m_fx->tickers.at(StudioJob::notifications)->isActive());
    hub->go(StudioSection::chat);
    QCOMPARE(changed.size(), 0);
    // The loads started before go on without a hub to come back to.
    hub.reset();
    // The hub is already destroyed here. One request of each kind still reaches the plane, so the
    // loads begun by start must not touch the hub when they finish.
    QTRY_COMPARE(m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/studio_settings")),
                 1);
    QTRY_COMPARE(
        m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions")), 1);
}

// No widgets are needed here, so the test runs on a plain core application and does not require a
// display.
QTEST_GUILESS_MAIN(TestStudioHub)
#include "tst_studio_hub.moc"
