// The Chat section and the live page's chat tab on fake planes: a past live's chat with its
// pinned line, filters, anchoring, plain-text bodies, a poll that brings nothing new, the
// composer's hint and a failed send, the tab's chips; and pictures of both for people to
// look at (build/screenshots/chat).
#include "hub_fixture.h"

#include "chat/chat_feed.h"
#include "pages/chat/chat_columns.h"
#include "pages/chat/chat_composer.h"
#include "pages/chat/chat_list.h"
#include "pages/chat/chat_list_model.h"
#include "pages/chat/chat_page.h"
#include "pages/chat/live_chat_tab.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace zo;
using namespace zo::test;

// Runs a chat page and a live tab against canned HTTP replies and checks the rows, hints and
// toasts they end up with. init() registers routes whose handlers read the test object's message
// and reply arrays when a request arrives, so a test changes the arrays and then refreshes the
// feed to simulate new server data. open() builds hub, host widget and page in that order and
// waits for the first load. After a later refresh, syncNow() brings the feed's state into the
// widgets before anything is compared. cleanup() takes the widgets down before the hub they refer
// to.
Q_DECLARE_METATYPE(zo::ChatView)
Q_DECLARE_METATYPE(zo::chattext::ComposerState)

namespace {

// Counts the paint events a widget and its children receive.
class PaintCounter : public QObject {
public:
    // Running total over the watched widgets; it is not reset, so a test uses a fresh counter for
    // the stretch it measures.
    int paints = 0;
    // Installs the filter on the root and on the descendants that exist at this moment. Widgets
    // created later are not counted, so call it once the page is fully built.
    void watch(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>())
            w->installEventFilter(this);
    }

protected:
    // Counts and lets the event through: the base class returns false, so the widget still paints
    // as usual. One repaint of a parent with two watched children can add three.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(o, e);
    }
};

// The replies' times count back from one moment per test, so that a second reply is the same.
QDateTime g_now = QDateTime::currentDateTimeUtc();

// Formats in UTC with whole seconds, since Qt::ISODate drops the milliseconds. With g_now at
// 12:10:00, iso(600) gives 12:00:00Z; a larger argument means an older line.
QString iso(int secondsAgo) {
    return g_now.addSecs(-secondsAgo).toString(Qt::ISODate);
}

// Builds one message of the reply. A key in extra replaces a base key of the same name, because
// the extras are inserted last; flags such as is_member are simply absent unless given.
QJsonObject line(const QString& id, const QString& author, const QString& body, int secondsAgo,
                 QJsonObject extra = {}) {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("author"), author},
                  {QStringLiteral("body"), body},
                  {QStringLiteral("at"), iso(secondsAgo)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Builds one activity entry. The product title goes into joins and likes too, so its presence does
// not tell a purchase apart; the kind does.
QJsonObject event(const QString& kind, const QString& who, int secondsAgo) {
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("who"), who},
            {QStringLiteral("at"), iso(secondsAgo)},
            {QStringLiteral("what"), QStringLiteral("Zapatillas Aire")}};
}

// A live's chat: a greeting, a member's question, a buyer, the store's own line with a product,
// a body that looks like markup, a very long word; a pinned line; joins, a like, a purchase.
QJsonArray defaultMessages() {
    // The ages and bodies here decide the expected rows elsewhere. m1 at 600 seconds is the oldest
    // line apart from the pinned p1 at 700, which comes last in the array although it is the
    // oldest. m2 and m6 are the bodies with a question mark, m2 is the one member, and m3 is the
    // one line with a bought product; change any of these and the filter table must follow.
    return {line(QStringLiteral("m1"), QStringLiteral("Lucía Fernández"),
                 QStringLiteral("¡Hola! Recién llego"), 600),
            line(QStringLiteral("m2"), QStringLiteral("Carla Ríos"),
                 QStringLiteral("¿Tienen talla 38 en negro?"), 540,
                 {{QStringLiteral("is_member"), true},
                  {QStringLiteral("username"), QStringLiteral("carlar")}}),
            line(QStringLiteral("m3"), QStringLiteral("Diego Paz"),
                 QStringLiteral("Ya compré las mías, llegaron rapidísimo"), 480,
                 {{QStringLiteral("bought"), QStringLiteral("Zapatillas Aire")}}),
            line(QStringLiteral("m4"), QStringLiteral("Tienda"),
                 QStringLiteral("@carlar sí, talla 38 a Bs. 349 en color negro"), 420,
                 {{QStringLiteral("is_host"), true},
                  {QStringLiteral("product"),
                   QJsonObject{{QStringLiteral("id"), QStringLiteral("l1")},
                               {QStringLiteral("title"), QStringLiteral("Zapatillas Aire")},
                               {QStringLiteral("price_minor"), 34900},
                               {QStringLiteral("currency"), QStringLiteral("BOB")}}}}),
            line(QStringLiteral("m5"), QStringLiteral("Pedro"), QStringLiteral("<b>x</b>"), 360),
            line(QStringLiteral("m6"), QStringLiteral("Ana"),
                 QStringLiteral("Holaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa?"),
                 300),
            line(QStringLiteral("p1"), QStringLiteral("Tienda"),
                 QStringLiteral("Envíos a todo el país"), 700,
                 {{QStringLiteral("is_host"), true}})};
}

// Wraps the given messages in a complete reply. Only the messages vary between calls; counters,
// pinned line and activity are fixed, so any new row in a test comes from the messages it added.
// The pinned body is longer than the body p1 has in the message list, but the id is the same.
QJsonObject chatReply(const QJsonArray& messages) {
    return {{QStringLiteral("kpis"), QJsonObject{{QStringLiteral("viewers"), 1250},
                                                 {QStringLiteral("peak"), 1830},
                                                 {QStringLiteral("likes"), 342},
                                                 {QStringLiteral("purchases"), 17},
                                                 {QStringLiteral("messages_per_min"), 24},
                                                 {QStringLiteral("avg_watch_seconds"), 245}}},
            {QStringLiteral("online"), 1250},
            {QStringLiteral("pinned"),
             QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                         {QStringLiteral("body"),
                          QStringLiteral("Envíos a todo el país. Pagá con QR o transferencia.")},
                         {QStringLiteral("at"), iso(700)}}},
            {QStringLiteral("messages"), messages},
            {QStringLiteral("activity"),
             QJsonArray{event(QStringLiteral("joined"), QStringLiteral("Sofía"), 550),
                        event(QStringLiteral("liked"), QStringLiteral("Mateo"), 450),
                        event(QStringLiteral("purchased"), QStringLiteral("Diego Paz"), 400),
                        event(QStringLiteral("joined"), QStringLiteral("Antes"), 900)}}};
}

} // namespace

// Each test function gets its own fixture from init(), and most then call open() themselves, after
// adjusting the data that the first load should bring.
class TstChatPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pastLiveShowsItsChat();
    void filters_data();
    void filters();
    void keepsTheNewestInSight();
    void pollWithNothingNewChangesNothing();
    void composerHint_data();
    void composerHint();
    void failedSendKeepsTheText();
    void sendsWithTheProduct_data();
    void sendsWithTheProduct();
    void aFailedPollKeepsTheChat();
    void withoutSessionAsksToGoLive();
    void liveTabChips();
    void screenshots();

private:
    // Separate from init() so that a test can change messages, replies or routes before the first
    // request goes out.
    void open(bool withSession = true);
    ChatPage* page() const { return m_page; }

    // The fixture, the hub and the host are declared in the order they depend on each other, so
    // members destroyed in reverse order also go down widgets first.
    std::unique_ptr<HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    std::unique_ptr<QWidget> m_host;
    // Borrowed: the host widget owns the page as its child, so this pointer is stale as soon as
    // m_host is reset and until open() sets it again.
    ChatPage* m_page = nullptr;
    // Read by the chat route at request time. A change shows up only after the next feed refresh.
    QJsonArray m_messages;
    QJsonArray m_replies;
    // Counts requests to the chat route set in init(); a test that registers its own chat route
    // stops the counting.
    int m_chatCalls = 0;
};

// Prepares the server side only and builds no widget. The handlers capture this and read the
// members on each request, so tests can change the data without registering the routes again.
void TstChatPage::init() {
    m_fx = std::make_unique<HubFixture>();
    QVERIFY(m_fx->start());
    // Must come before defaultMessages(), which turns its ages into timestamps through g_now. The
    // other way round, the messages would count back from the previous test's moment while the
    // activity used the new one.
    g_now = QDateTime::currentDateTimeUtc();
    m_messages = defaultMessages();
    m_replies = {};
    m_chatCalls = 0;
    auto& data = m_fx->planes.data;
    data.route("POST", QStringLiteral("/rest/v1/rpc/studio_live_chat"), [this](const FakeRequest&) {
        ++m_chatCalls;
        return FakeResponse::json(200, chatReply(m_messages));
    });
    data.route("POST", QStringLiteral("/rest/v1/rpc/studio_quick_replies"),
               [this](const FakeRequest&) { return FakeResponse::json(200, m_replies); });
    // The numbers cover singular and plural labels: one blocked word is shown as "1 palabra",
    // three blocked users as "3 usuarios".
    data.route("POST", QStringLiteral("/rest/v1/rpc/studio_moderation_summary"),
               [](const FakeRequest&) {
                   return FakeResponse::json(200, QJsonObject{{QStringLiteral("quick_replies"), 2},
                                                              {QStringLiteral("blocked_words"), 1},
                                                              {QStringLiteral("muted"), 0},
                                                              {QStringLiteral("blocked"), 3}});
               });
    data.route("POST", QStringLiteral("/rest/v1/rpc/studio_products"),
               [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{}); });
}

void TstChatPage::cleanup() {
    // The host goes first because its scope was attached with a reference to the hub, and the hub
    // goes before the fixture that made it.
    m_host.reset();
    m_hub.reset();
    m_fx.reset();
    m_page = nullptr;
}

// Brings up the page on one ended session, or on an empty session list when withSession is false.
// On return the first chat and replies loads have finished and the widgets reflect them.
void TstChatPage::open(bool withSession) {
    // Registered before the hub exists, so that loadSessions() below already gets this answer.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"),
        [withSession](const FakeRequest&) {
            // The lambda holds its own copy of withSession, since it is still registered after
            // open() has returned.
            if (!withSession)
                return FakeResponse::json(200, QJsonArray{});
            return FakeResponse::json(
                200, QJsonArray{QJsonObject{
                         {QStringLiteral("id"), QStringLiteral("s1")},
                         {QStringLiteral("title"), QStringLiteral("Zapatillas de temporada")},
                         {QStringLiteral("status"), QStringLiteral("ended")},
                         {QStringLiteral("started_at"), iso(3600)},
                         {QStringLiteral("ended_at"), iso(60)}}});
        });
    m_hub = m_fx->makeHub();
    // Awaited before the page is built, so the page starts with the session list already known.
    await(m_hub->loadSessions());
    m_host = std::make_unique<QWidget>();
    m_host->setAutoFillBackground(true);
    QPalette palette = m_host->palette();
    palette.setColor(QPalette::Window, ui::SC::theme().colors.background);
    m_host->setPalette(palette);
    // Theme and hub are attached to the host before the page is constructed beneath it, so the
    // page can find both from its constructor on.
    ui::ThemeScope::attach(m_host.get(), ui::SC::theme());
    StudioScope::attach(m_host.get(), *m_hub);
    // The fixed size matters to the tests on wrapping and scrolling, which need a known width and
    // a height that 60 extra lines overflow.
    m_host->resize(1600, 900);
    auto* fill = new QVBoxLayout(m_host.get());
    fill->setContentsMargins(0, 0, 0, 0);
    m_page = new ChatPage(m_host.get());
    fill->addWidget(m_page);
    m_host->show();
    // Waits for both loads. Tests also come through here with no session and with a failing chat
    // request, so loaded() has to turn true in those cases as well.
    QTRY_VERIFY(m_page->feed().loaded() && m_page->feed().repliesLoaded());
    // Lets events that are already queued run before the forced sync, so the widgets settle on the
    // loaded data.
    QTest::qWait(0);
    m_page->syncNow();
}

void TstChatPage::pastLiveShowsItsChat() {
    open();
    ChatList* list = page()->list();
    QVERIFY(list);
    QCOMPARE(list->shownState(), QStringLiteral("rows"));
    // Six messages (the pinned one is not repeated) and the join and like not older than the
    // first message; the purchase and the earlier join are not rows.
    QCOMPARE(list->model()->rowCount(), 8);
    QVERIFY(list->pinnedRow()->isVisible());
    QCOMPARE(list->pinnedRow()->line().id, QStringLiteral("p1"));
    // Row keys are the message id with an "m" in front, so message m5 has the key mm5. rowOf()
    // gives a negative number when no row has the key.
    const int markup = list->model()->rowOf(QStringLiteral("mm5"));
    QVERIFY(markup >= 0);
    QCOMPARE(list->model()->entry(markup).line().body, QStringLiteral("<b>x</b>"));
    // The row's text puts further parts after " · ", so only the first part is compared; the tags
    // must appear in it as typed characters.
    QCOMPARE(list->model()->index(markup).data().toString().section(QStringLiteral(" · "), 0, 0),
             QStringLiteral("Pedro: <b>x</b>"));
    // The long word wraps: no row is wider than the list.
    QVERIFY(list->listView()->horizontalScrollBar()->maximum() == 0);
    const int longRow = list->model()->rowOf(QStringLiteral("mm6"));
    // A height above 60 pixels shows that the row grew to several lines; the scroll bar check
    // alone would also pass if the word were cut off.
    QVERIFY(list->listView()->visualRect(list->model()->index(longRow)).height() > 60);
    // The session has ended, so the composer is off air and its field is disabled, although the
    // chat itself loaded.
    QVERIFY(page()->composer()->state() == chattext::ComposerState::offAir);
    QVERIFY(!page()->composer()->field()->isEnabled());
    QCOMPARE(page()->composer()->field()->placeholderText(),
             QStringLiteral("Salí en vivo para escribir en el chat"));
    const auto texts = page()->findChildren<ui::SText*>();
    // Looks the label up by its exact text, so the test does not depend on where in the page the
    // label sits.
    const bool hasStatus = std::any_of(texts.begin(), texts.end(), [](ui::SText* t) {
        return t->text() == QStringLiteral("· «Zapatillas de temporada» · vivo terminado");
    });
    QVERIFY(hasStatus);
    auto* tools = page()->findChild<ChatToolsColumn*>();
    // This value follows the pinned line of the chat reply, while the word and user counts below
    // come from the moderation summary.
    QCOMPARE(tools->toolValue(QStringLiteral("Mensajes fijados")), QStringLiteral("1 activo"));
    QCOMPARE(tools->toolValue(QStringLiteral("Palabras bloqueadas")), QStringLiteral("1 palabra"));
    QCOMPARE(tools->toolValue(QStringLiteral("Usuarios bloqueados")), QStringLiteral("3 usuarios"));
    QCOMPARE(tools->toolValue(QStringLiteral("Filtros automáticos")), QStringLiteral("Activados"));
}

void TstChatPage::filters_data() {
    QTest::addColumn<ChatView>("view");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("emptyTitle");
    // m6 counts as a question because its very long word ends in a question mark.
    QTest::newRow("questions") << ChatView::questions
                               << QStringList{QStringLiteral("mm2"), QStringLiteral("mm6")}
                               << QString();
    QTest::newRow("buyers") << ChatView::buyers << QStringList{QStringLiteral("mm3")} << QString();
    QTest::newRow("members") << ChatView::members << QStringList{QStringLiteral("mm2")}
                             << QString();
}

// Compares the full list of keys in order, so a join or like that slipped through a filter fails
// the test as surely as a wrong message.
void TstChatPage::filters() {
    QFETCH(ChatView, view);
    QFETCH(QStringList, keys);
    open();
    page()->setView(view);
    QStringList shown;
    for (const FeedEntry& e : page()->list()->model()->entries())
        shown << e.key();
    QCOMPARE(shown, keys);

    // A filter that keeps nothing says so.
    m_messages = {line(QStringLiteral("m1"), QStringLiteral("Lucía"), QStringLiteral("Hola"), 60)};
    // The view chosen above stays in force across the refresh; the new chat is filtered without
    // another setView().
    await(page()->feed().refresh());
    page()->syncNow();
    if (view != ChatView::questions && view != ChatView::buyers && view != ChatView::members)
        return;
    QCOMPARE(page()->list()->shownState(), QStringLiteral("empty"));
    QCOMPARE(page()->list()->emptyTitle(), QStringLiteral("Nada con este filtro"));
}

// The added lines are 200 down to 141 seconds old, younger than the defaults at 300 and more, so
// the last one appended is also the newest and belongs at the bottom.
void TstChatPage::keepsTheNewestInSight() {
    for (int i = 0; i < 60; ++i)
        m_messages.append(line(QStringLiteral("x%1").arg(i), QStringLiteral("Comprador %1").arg(i),
                               QStringLiteral("Mensaje número %1").arg(i), 200 - i));
    open();
    QScrollBar* bar = page()->list()->listView()->verticalScrollBar();
    // Without this check the next comparison would prove nothing: a list that does not overflow
    // has value and maximum both at 0.
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // A new line keeps the list at the bottom.
    m_messages.append(
        line(QStringLiteral("new"), QStringLiteral("Nueva"), QStringLiteral("¡Hola!"), 1));
    await(page()->feed().refresh());
    page()->syncNow();
    // The new row raises the maximum, so a list that stayed where it was would now fall short of
    // it.
    QTRY_COMPARE(bar->value(), bar->maximum());
    // The oldest first filter starts at the top.
    page()->setView(ChatView::oldest);
    QTRY_COMPARE(bar->value(), 0);
    page()->setView(ChatView::recent);
    QTRY_COMPARE(bar->value(), bar->maximum());
}

// Works because g_now stays put within a test: the second reply carries the same timestamps as the
// first, so the model has no difference to report.
void TstChatPage::pollWithNothingNewChangesNothing() {
    open();
    ChatListModel* model = page()->list()->model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    // Lets the paints left over from showing the page finish first; otherwise they would be
    // counted against the poll.
    QTest::qWait(50);
    PaintCounter painted;
    painted.watch(page());
    const int calls = m_chatCalls;
    await(page()->feed().refresh());
    page()->syncNow();
    QTest::qWait(50);
    // Proves that the poll really reached the server. The zeros below would also hold if refresh()
    // had sent nothing.
    QCOMPARE(m_chatCalls, calls + 1);
    QCOMPARE(inserted.size() + removed.size() + changed.size() + reset.size(), 0);
    QCOMPARE(painted.paints, 0);

    m_messages.append(
        line(QStringLiteral("m9"), QStringLiteral("Nuevo"), QStringLiteral("Hola"), 5));
    await(page()->feed().refresh());
    page()->syncNow();
    // One new message must arrive as a single insertion, with no reset or change of the rows
    // already there, which is what leaves the rest of the list undisturbed.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(removed.size() + changed.size() + reset.size(), 0);
}

void TstChatPage::composerHint_data() {
    QTest::addColumn<chattext::ComposerState>("state");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("off air") << chattext::ComposerState::offAir
                             << QStringLiteral("Salí en vivo para escribir en el chat") << false;
    QTest::newRow("loading") << chattext::ComposerState::loading
                             << QStringLiteral("Cargando el chat del vivo…") << false;
    QTest::newRow("ready") << chattext::ComposerState::ready
                           << QStringLiteral("Escribe un mensaje...") << true;
}

void TstChatPage::composerHint() {
    QFETCH(chattext::ComposerState, state);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    open();
    ChatComposer* composer = page()->composer();
    // Replaces the source of the composer's state, which would be off air on this ended session.
    // The field is compared right after, so setStanding() has to apply the new state at once.
    composer->setStanding([state] { return state; });
    QCOMPARE(composer->field()->placeholderText(), hint);
    QCOMPARE(composer->field()->isEnabled(), enabled);
    // Off air and loading share one tooltip although their hints differ, so it depends on enabled
    // alone.
    QCOMPARE(composer->sendButton()->options().tooltip,
             enabled ? QStringLiteral("Enviar")
                     : QStringLiteral("Para escribir en el chat tenés que estar en vivo"));
}

void TstChatPage::failedSendKeepsTheText() {
    open();
    ChatComposer* composer = page()->composer();
    // Forces the ready state, as an ended session would otherwise keep the composer from sending.
    composer->setStanding([] { return chattext::ComposerState::ready; });
    QStringList sent;
    bool fail = true;
    // Stands in for the network call. It works on this function's locals by reference, which holds
    // because each send is awaited before the function ends.
    composer->setSender(
        [&](QString, QString body, std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            // Recorded before the throw, so a failed attempt counts as well.
            sent << body;
            if (fail)
                throw std::runtime_error("Sin conexión");
            co_return QStringLiteral("m100");
        });
    composer->field()->setText(QStringLiteral("  Hola a todos  "));
    await(composer->send());
    // The body is trimmed for sending, but the field must keep the exact text, spaces included, so
    // that the seller can try again.
    QCOMPARE(sent, QStringList{QStringLiteral("Hola a todos")});
    QCOMPARE(composer->field()->text(), QStringLiteral("  Hola a todos  "));
    // A failure has to clear the sending flag too, or the retry below could not go out.
    QVERIFY(!composer->sending());
    QVERIFY(ui::currentToast(composer) && ui::currentToast(composer)->isError());

    fail = false;
    await(composer->send());
    QCOMPARE(composer->field()->text(), QString());
    // Spaces only send nothing.
    composer->field()->setText(QStringLiteral("   "));
    await(composer->send());
    // One failed attempt and one successful retry make two; the blank text adds none.
    QCOMPARE(sent.size(), 2);
}

// Each row gives the field's text and an optional reaction, then what must be sent and what must
// be left in the composer. A product is attached in all three.
void TstChatPage::sendsWithTheProduct_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<std::optional<QString>>("reaction");
    QTest::addColumn<QString>("body");
    QTest::addColumn<std::optional<QString>>("listing");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<bool>("attachedAfter");
    const std::optional<QString> none;
    const std::optional<QString> l1(QStringLiteral("l1"));
    // An empty field with a product still sends, using a ready-made sentence as the body.
    QTest::newRow("product alone")
        << QString() << none << QStringLiteral("¡Miren este producto! ⬇️") << l1 << QString()
        << false;
    QTest::newRow("text and product") << QStringLiteral("Mírenlas") << none
                                      << QStringLiteral("Mírenlas") << l1 << QString() << false;
    // The reaction travels without the product and leaves both the typed text and the attachment
    // in place for the next send.
    QTest::newRow("a reaction goes alone")
        << QStringLiteral("Mírenlas") << std::optional<QString>(QStringLiteral("🔥🔥🔥"))
        << QStringLiteral("🔥🔥🔥") << none << QStringLiteral("Mírenlas") << true;
}

void TstChatPage::sendsWithTheProduct() {
    QFETCH(QString, field);
    QFETCH(std::optional<QString>, reaction);
    QFETCH(QString, body);
    QFETCH(std::optional<QString>, listing);
    QFETCH(QString, fieldAfter);
    QFETCH(bool, attachedAfter);
    open();
    ChatComposer* composer = page()->composer();
    composer->setStanding([] { return chattext::ComposerState::ready; });
    QString sentBody;
    std::optional<QString> sentListing;
    composer->setSender(
        [&](QString, QString b, std::optional<QString> l) -> QCoro::Task<std::optional<QString>> {
            sentBody = b;
            sentListing = l;
            co_return QStringLiteral("m100");
        });
    LiveProduct product;
    product.listingId = QStringLiteral("l1");
    product.title = QStringLiteral("Zapatillas Aire");
    composer->attach(product);
    composer->field()->setText(field);
    // With no value in reaction this sends the field; with a value it sends that text instead.
    await(composer->send(reaction));
    QCOMPARE(sentBody, body);
    QCOMPARE(sentListing, listing);
    QCOMPARE(composer->field()->text(), fieldAfter);
    QCOMPARE(composer->attached().has_value(), attachedAfter);
}

void TstChatPage::aFailedPollKeepsTheChat() {
    open();
    const int rows = page()->list()->model()->rowCount();
    // Takes the place of the chat route from init(), after the page has loaded its first chat
    // successfully.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_chat"), [](const FakeRequest&) {
            return FakeResponse::json(500, QJsonObject{{QStringLiteral("message"),
                                                        QStringLiteral("La base no responde")}});
        });
    // The failed request does not end the test with an exception: refresh() completes and the
    // failure is kept in the feed's error().
    await(page()->feed().refresh());
    page()->syncNow();
    QVERIFY(page()->feed().error().has_value());
    // The last chat stays; its error is not shown over lines that are still there.
    QCOMPARE(page()->list()->model()->rowCount(), rows);
    QCOMPARE(page()->list()->errorText(), QString());

    // Without lines the error shows above the list.
    m_host.reset();
    m_hub.reset();
    m_fx = std::make_unique<HubFixture>();
    QVERIFY(m_fx->start());
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_chat"), [](const FakeRequest&) {
            return FakeResponse::json(500, QJsonObject{{QStringLiteral("message"),
                                                        QStringLiteral("La base no responde")}});
        });
    open();
    QVERIFY(!page()->list()->errorText().isEmpty());
    QCOMPARE(page()->list()->errorText(), *page()->feed().error());
    // The error sits above the list while the list itself still shows its empty text, so both are
    // present at once.
    QCOMPARE(page()->list()->emptyTitle(), QStringLiteral("Este vivo no tuvo mensajes"));
}

void TstChatPage::withoutSessionAsksToGoLive() {
    open(false);
    // With no session the page has no list at all, so list() is null here and must be checked
    // before use.
    QVERIFY(!page()->list());
    const auto texts = page()->findChildren<ui::SText*>();
    const bool asks = std::any_of(texts.begin(), texts.end(), [](ui::SText* t) {
        return t->text() == QStringLiteral("El chat aparece cuando salís en vivo");
    });
    QVERIFY(asks);
    // Without a session there is nothing to ask for, so the page must not send a chat request.
    QCOMPARE(m_chatCalls, 0);
}

void TstChatPage::liveTabChips() {
    open();
    // Owned by the host, which already carries the theme and the hub. It is not put in the layout,
    // hence the explicit size, and it loads through a feed of its own.
    auto* tab = new LiveChatTab(m_host.get());
    tab->resize(420, 760);
    QTRY_VERIFY(tab->feed().loaded() && tab->feed().repliesLoaded());
    tab->syncNow();
    // With no saved replies the one chip is the add button under its long label; once there is a
    // reply, that button moves to the end and is called "Agregar".
    QCOMPARE(tab->chipTexts(), QStringList{QStringLiteral("Respuesta rápida")});
    QCOMPARE(tab->list()->model()->rowCount(), 8);

    m_replies = {QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")},
                             {QStringLiteral("body"), QStringLiteral("Envíos a todo el país 🚚")}}};
    // The tab has already loaded its replies, so the changed array takes effect only through this
    // second load.
    await(tab->feed().loadReplies());
    tab->syncNow();
    QCOMPARE(tab->chipTexts(),
             (QStringList{QStringLiteral("Envíos a todo el país 🚚"), QStringLiteral("Agregar")}));
}

// The checks only confirm that loading finished and the files were written; how the pictures look
// is left to whoever opens them. The replies are set before open() so that the first load brings
// them.
void TstChatPage::screenshots() {
    m_replies = {QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")},
                             {QStringLiteral("body"), QStringLiteral("Envíos a todo el país 🚚")}},
                 QJsonObject{{QStringLiteral("id"), QStringLiteral("q2")},
                             {QStringLiteral("body"),
                              QStringLiteral("Pagá con QR, transferencia o contra entrega")}}};
    open();
    const QString dir = screenshotDir() + QStringLiteral("/chat");
    QDir().mkpath(dir);
    QTest::qWait(50);
    QVERIFY(m_host->grab().toImage().save(dir + QStringLiteral("/chat-page-past-live.png")));
    // A row under the pointer shows its actions.
    QListView* rows = page()->list()->listView();
    // visualRect() answers in viewport coordinates, which is why the mouse moves below are sent to
    // the viewport and not to the list.
    const QRect host = rows->visualRect(
        page()->list()->model()->index(page()->list()->model()->rowOf(QStringLiteral("mm4"))));
    const QRect buyer = rows->visualRect(
        page()->list()->model()->index(page()->list()->model()->rowOf(QStringLiteral("mm3"))));
    QTest::mouseMove(rows->viewport(), buyer.center());
    QTRY_VERIFY(rows->viewport()->findChild<QWidget*>(QStringLiteral("rowActions")));
    QVERIFY(m_host->grab().toImage().save(dir + QStringLiteral("/chat-page-row-actions.png")));
    QTest::mouseMove(rows->viewport(), host.center());
    // The actions widget may still be there from the previous row, so looking for it again would
    // prove nothing; a short wait lets the hover move over.
    QTest::qWait(20);
    QVERIFY(m_host->grab().toImage().save(dir + QStringLiteral("/chat-page-host-row-actions.png")));

    // The tab gets a top-level host of its own, narrow like the live page's column, with the same
    // palette, theme and hub as the page's host.
    auto tabHost = std::make_unique<QWidget>();
    tabHost->setAutoFillBackground(true);
    tabHost->setPalette(m_host->palette());
    ui::ThemeScope::attach(tabHost.get(), ui::SC::theme());
    StudioScope::attach(tabHost.get(), *m_hub);
    auto* fill = new QVBoxLayout(tabHost.get());
    fill->setContentsMargins(12, 12, 12, 12);
    auto* tab = new LiveChatTab(tabHost.get());
    fill->addWidget(tab);
    tabHost->resize(440, 780);
    tabHost->show();
    QTRY_VERIFY(tab->feed().loaded() && tab->feed().repliesLoaded());
    tab->syncNow();
    QTest::qWait(50);
    QVERIFY(tabHost->grab().toImage().save(dir + QStringLiteral("/live-chat-tab-past-live.png")));

    // Both hosts refer to the current hub, and open() replaces it, so they have to go first.
    m_host.reset();
    tabHost.reset();
    open(false);
    QVERIFY(m_host->grab().toImage().save(dir + QStringLiteral("/chat-page-no-live.png")));
}

QTEST_MAIN(TstChatPage)
#include "tst_chat_page.moc"
