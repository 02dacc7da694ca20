// The chat's row actions and the moderation dialogs against a controllable backend: each
// action's call and notice, the confirmations, the send-then-pin sequence, the dialogs'
// validations and lists. Also renders every dialog to build/screenshots/chat-dialogs.
#include "chat/chat_feed.h"
#include "hub_fixture.h"
#include "pages/chat/chat_actions.h"
#include "pages/chat/moderation_dialogs.h"
#include "pages/chat/moderation_parts.h"
#include "ui/kit/kit.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace zo;
using test::await;
using test::FakeRequest;
using test::FakeResponse;

namespace {

// Drives the row actions and the dialogs through a real ChatFeed and StudioHub whose calls land on
// a fake data plane. A test puts JSON in m_answers under a procedure's name, and the handlers read
// that table when a request arrives, so an answer changed midway is what the next load gets.
// Actions and dialogs run as coroutine tasks: the test starts one, works on the dialog while the
// task is pending, and awaits it after the dialog closes. What was sent is read back with calls(),
// counted from the point where init clears the setup's own requests.
const QString kRpc = QStringLiteral("/rest/v1/rpc/");

// Builds a chat row as the backend sends it. The user name is the author in lower case, so "Ana"
// arrives with "ana", and the time is fixed to keep results independent of the clock.
QJsonObject lineRow(const QString& id, const QString& author, const QString& body) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("author"), author},
            {QStringLiteral("username"), author.toLower()},
            {QStringLiteral("body"), body},
            {QStringLiteral("at"), QStringLiteral("2026-03-01T14:05:00Z")}};
}

// Builds the line an action is called on without going through the feed. The tests give it the ids
// m1 and m2, the same as the rows init loads, so it stands for a line the feed already has.
ChatLine line(const QString& id, const QString& author) {
    ChatLine l;
    l.id = id;
    l.author.name = author;
    l.body = QStringLiteral("¿Tenés talla 38?");
    return l;
}

// Waits until at least `depth` dialogs are visible and returns the one at that place, counted from
// 1 in the order findChildren gives. On a timeout the failure is recorded and the result is null,
// so a caller that goes on has to check it.
ui::StudioDialog* shownDialog(QWidget* window, int depth = 1) {
    ui::StudioDialog* found = nullptr;
    // On failure QTRY_VERIFY leaves with a plain return, which a function returning a pointer
    // cannot contain. The void lambda takes that return, and `found` stays null.
    [&] {
        QTRY_VERIFY([&] {
            const auto all = window->findChildren<ui::StudioDialog*>();
            QList<ui::StudioDialog*> open;
            for (auto* d : all) {
                // A closed dialog can remain a child of the window until it is deleted, so hidden
                // ones must not count towards the depth.
                if (d->isVisible())
                    open << d;
            }
            if (open.size() < depth)
                return false;
            found = open.at(depth - 1);
            return true;
        }());
    }();
    return found;
}

// Finds a control by its accessible name under `root` and presses it. The result tells whether
// that worked, so callers wrap it in QVERIFY.
bool press(QWidget* root, const QString& name) {
    return ui::pressAccessible(ui::findAccessible(root, name));
}

} // namespace

// Keeps one world per test: QtTest calls init and cleanup around each slot and around each data
// row, so an answer, a failure or a forgotten line from one row cannot reach the next. The sets
// m_failing and m_slow change how a procedure replies, m_answers what it replies. Toasts show on
// the widget the action was started from, which is why some tests read toast() and others
// ui::currentToast on the dialog.
class TestModeration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowActions_data();
    void rowActions();
    void failedActionKeepsTheLine();
    void blockAsksFirst_data();
    void blockAsksFirst();
    void sendThenPin_data();
    void sendThenPin();
    void pinnedDialogOffAir();
    void pinnedDialogOnAir_data();
    void pinnedDialogOnAir();
    void blockedWords_data();
    void blockedWords();
    void unblockWord();
    void busyWhileChanging();
    void restrictions_data();
    void restrictions();
    void liftBusyPerUser();
    void quickReplyEditor_data();
    void quickReplyEditor();
    void quickReplyDelete_data();
    void quickReplyDelete();
    void quickRepliesDialogRedraws();
    void unchangedPollRebuildsNothing();
    void moderationSwitch_data();
    void moderationSwitch();
    void filtersLine_data();
    void filtersLine();
    void activityNewestFirst();
    void screenshots();
    void emptyScreenshots();

private:
    // One picture to take. The dialog comes as a function and not as a started task, so it opens
    // when its turn arrives and not while the list is being built.
    struct Shot {
        QString file;
        std::function<QCoro::Task<void>()> open;
        QString ready; // a text shown once the dialog has its content
    };
    // Opens each dialog, waits for its content and saves it under screenshots/chat-dialogs.
    void shoot(const QList<Shot>& shots) {
        const QString dir = test::screenshotDir() + QStringLiteral("/chat-dialogs");
        QDir().mkpath(dir);
        for (const Shot& shot : shots) {
            // Held until the dialog is closed. One dialog is open at a time here, so shownDialog
            // with its default depth finds the one just started.
            QCoro::Task<void> open = shot.open();
            ui::StudioDialog* d = shownDialog(m_window.get());
            QVERIFY(d);
            // Content may come from a request made after opening, so the picture waits for the
            // ready text; the file name is printed if it never shows.
            QTRY_VERIFY2(ui::findAccessible(d, shot.ready), qPrintable(shot.file));
            // Gives pending layout and painting a moment before the grab.
            QTest::qWait(50);
            QVERIFY(d->grab().toImage().save(dir + QLatin1Char('/') + shot.file +
                                             QStringLiteral(".png")));
            // The task stays pending while its dialog is open, so the dialog has to be rejected
            // before awaiting it.
            d->reject();
            await(std::move(open));
        }
    }

    // Every chat procedure answers from m_answers (null by default), or fails when listed in
    // m_failing.
    void routeAll();
    // The JSON bodies of the requests made to one procedure, in the order they arrived. Comparing
    // the whole list checks the number of calls along with their parameters.
    QList<QJsonObject> calls(const QString& name) const;
    // The pinned messages dialog as it is on air.
    QCoro::Task<QVariant> openPinnedOnAir() {
        // Puts the dialog together from pinnedBody instead of calling openPinnedMessages, because
        // the fixture's session has ended and that entry point would show the off-air form.
        return ui::showStudioDialog(
            m_window.get(),
            [feed = m_feed.get()](ui::StudioDialog* d) {
                // The predicate answers yes for any feed, which brings up the field and the send
                // button. The feed is captured as a plain pointer, so the dialog has to be closed
                // before cleanup resets m_feed.
                return moderation::pinnedBody(
                    *feed, [](const ChatFeed&) { return true; }, d);
            },
            QStringLiteral("Mensajes fijados"), 540,
            QStringLiteral("Uno a la vez, arriba del chat de todos los que miran."));
    }
    // The toast on the main window, where row actions and awaited dialogs such as the reply editor
    // leave their notice. Null when there is none, which sendThenPin uses to check for silence.
    ui::Toast* toast() const { return ui::currentToast(m_window.get()); }
    QString shownText(ui::StudioDialog* d, const QString& text) const {
        return ui::findAccessible(d, text) ? text : QString();
    }

    // Declared in the order they depend on each other. Members are destroyed in reverse, so even
    // without cleanup the feed would go before the hub and the hub before the fixture.
    std::unique_ptr<test::HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ChatFeed> m_feed;
    QHash<QString, QJsonValue> m_answers;
    QSet<QString> m_failing;
    QSet<QString> m_slow; // answered after a while, to see the busy marks
};

// Fonts are loaded once for the whole run; if this check fails, QtTest runs none of the tests.
void TestModeration::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
}

// Builds the world in dependency order: tables and fixture, routes, hub with its sessions, window,
// feed. It ends with a loaded chat of two lines and an empty request log, which the tests take for
// granted.
void TestModeration::init() {
    m_answers.clear();
    m_failing.clear();
    m_slow.clear();
    m_fx = std::make_unique<test::HubFixture>();
    QVERIFY(m_fx->start());
    // The one session has ended, so by default the tests run off air. Its id s1 is what the feed
    // picks up and what sendThenPin expects as p_session_id.
    m_answers.insert(QStringLiteral("studio_live_sessions"),
                     QJsonArray{QJsonObject{
                         {QStringLiteral("id"), QStringLiteral("s1")},
                         {QStringLiteral("title"), QStringLiteral("Zapatillas")},
                         {QStringLiteral("status"), QStringLiteral("ended")},
                         {QStringLiteral("started_at"), QStringLiteral("2026-03-01T14:00:00Z")}}});
    // Two lines, m1 from Ana and m2 from Beto. The size check at the end of init and the entry
    // count in failedActionKeepsTheLine depend on there being two.
    m_answers.insert(QStringLiteral("studio_live_chat"),
                     QJsonObject{{QStringLiteral("messages"),
                                  QJsonArray{lineRow(QStringLiteral("m1"), QStringLiteral("Ana"),
                                                     QStringLiteral("¿Tenés talla 38?")),
                                             lineRow(QStringLiteral("m2"), QStringLiteral("Beto"),
                                                     QStringLiteral("Hola!"))}}});
    // The mode starts on, which moderationSwitch needs to be able to switch it off. The feed does
    // not have this summary until a test calls loadSummary or an action reloads it.
    m_answers.insert(QStringLiteral("studio_moderation_summary"),
                     QJsonObject{{QStringLiteral("moderation_mode"), true},
                                 {QStringLiteral("blocked_words"), 1}});
    // Empty lists rather than the default null, so that a dialog loading them has a real answer
    // with no rows and can show its empty text.
    m_answers.insert(QStringLiteral("studio_quick_replies"), QJsonArray{});
    m_answers.insert(QStringLiteral("studio_blocked_words"), QJsonArray{});
    m_answers.insert(QStringLiteral("studio_chat_restrictions"), QJsonArray{});
    // The routes must be in place before the hub is made, since loadSessions calls the backend
    // straight away.
    routeAll();
    m_hub = m_fx->makeHub();
    // The feed takes its session from the hub, so the list has to be loaded before the feed
    // refreshes.
    await(m_hub->loadSessions());
    m_window = std::make_unique<QWidget>();
    ui::ThemeScope::attach(m_window.get(), ui::SC::theme());
    m_window->resize(1100, 760);
    // Widgets inside a hidden window report that they are not visible, and shownDialog and the
    // button searches rely on isVisible, so the window is really shown and waited for.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_feed = std::make_unique<ChatFeed>(*m_hub);
    await(m_feed->refresh());
    // Checks the starting point itself, so a broken setup fails here and not as a puzzling result
    // in some later test.
    QCOMPARE(m_feed->sessionId(), std::optional<QString>(QStringLiteral("s1")));
    QCOMPARE(m_feed->chat().messages.size(), 2);
    // Drops the requests made while setting up. Without this, counts such as "one studio_live_chat
    // after an action" would include the refresh above, and "no requests at all" could not be
    // checked.
    m_fx->planes.data.clearRequests();
}

// Takes things down in the reverse order of init. The feed was built on a reference to the hub,
// and the hub talks to the fixture's server, so neither may outlive what it uses.
void TestModeration::cleanup() {
    m_feed.reset();
    m_window.reset();
    m_hub.reset();
    m_fx.reset();
}

// Gives every listed procedure the same handler. A procedure that is not in the list takes no
// notice of m_answers, m_failing or m_slow, so a test that needs a new one has to add its name
// here.
void TestModeration::routeAll() {
    const QStringList names{
        QStringLiteral("studio_live_sessions"),      QStringLiteral("studio_live_chat"),
        QStringLiteral("studio_send_message"),       QStringLiteral("hide_live_message"),
        QStringLiteral("studio_pin_message"),        QStringLiteral("studio_moderation_summary"),
        QStringLiteral("studio_restrict_author"),    QStringLiteral("studio_quick_replies"),
        QStringLiteral("studio_save_quick_reply"),   QStringLiteral("studio_delete_quick_reply"),
        QStringLiteral("studio_blocked_words"),      QStringLiteral("studio_set_blocked_word"),
        QStringLiteral("studio_chat_restrictions"),  QStringLiteral("studio_lift_restriction"),
        QStringLiteral("studio_set_moderation_mode")};
    for (const QString& name : names) {
        // `name` is captured as a copy because the list it refers to dies when this function
        // returns, while the handler stays with the server. `this` is captured so the tables are
        // read at request time.
        m_fx->planes.data.route("POST", kRpc + name, [this, name](const FakeRequest&) {
            // A failure comes before the other two tables: it is sent at once, even for a name
            // that is also in m_slow. Its text "No se pudo" is what the tests expect to see in the
            // error toast.
            if (m_failing.contains(name)) {
                return FakeResponse::json(
                    400, QJsonObject{{QStringLiteral("message"), QStringLiteral("No se pudo")}});
            }
            // Procedures that just change something, such as hide_live_message, have no entry and
            // answer null with status 200, which the actions under test take as success.
            FakeResponse answer = FakeResponse::json(200, m_answers.value(name));
            // The 300 ms leave time to look at the busy marks between the press and the answer.
            if (m_slow.contains(name))
                answer.delay = std::chrono::milliseconds(300);
            return answer;
        });
    }
}

// Compares the full path, prefix included, so a procedure whose name merely contains another one
// is not counted with it.
QList<QJsonObject> TestModeration::calls(const QString& name) const {
    QList<QJsonObject> out;
    for (const FakeRequest& r : m_fx->planes.data.requests()) {
        if (r.path == kRpc + name)
            out << r.json().toObject();
    }
    return out;
}

// ---- Row actions ---------------------------------------------------------------------------

void TestModeration::rowActions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("forgets");
    QTest::addColumn<QString>("then"); // the feed's load that follows

    const QJsonObject m1{{QStringLiteral("p_message_id"), QStringLiteral("m1")}};
    // Hiding drops the line from the feed and loads nothing afterwards, hence the empty last
    // column.
    QTest::newRow("hide") << QStringLiteral("hide") << QStringLiteral("hide_live_message") << m1
                          << QStringLiteral("Mensaje oculto para todos") << true << QString();
    // Copies of the same base keep the message id equal between rows; pinning and unpinning then
    // differ just in the value of p_pin.
    QJsonObject pinOn = m1;
    pinOn.insert(QStringLiteral("p_pin"), true);
    // Pinning keeps the line in the list but changes what is pinned, so the chat is loaded again.
    QTest::newRow("pin") << QStringLiteral("pin") << QStringLiteral("studio_pin_message") << pinOn
                         << QStringLiteral("Mensaje fijado arriba del chat") << false
                         << QStringLiteral("studio_live_chat");
    QJsonObject pinOff = m1;
    pinOff.insert(QStringLiteral("p_pin"), false);
    QTest::newRow("unpin") << QStringLiteral("unpin") << QStringLiteral("studio_pin_message")
                           << pinOff << QStringLiteral("Mensaje desfijado") << false
                           << QStringLiteral("studio_live_chat");
    // Muting adds the kind and a length to the message id. The 10 sent here is the same 10 the
    // notice names in "por 10 minutos".
    QJsonObject mute = m1;
    mute.insert(QStringLiteral("p_kind"), QStringLiteral("muted"));
    mute.insert(QStringLiteral("p_minutes"), 10);
    // The muted author's line is forgotten, and the summary, not the chat, is what gets loaded
    // next.
    QTest::newRow("mute") << QStringLiteral("mute") << QStringLiteral("studio_restrict_author")
                          << mute << QStringLiteral("Ana no puede escribir por 10 minutos") << true
                          << QStringLiteral("studio_moderation_summary");
}

void TestModeration::rowActions() {
    QFETCH(QString, action);
    QFETCH(QString, procedure);
    QFETCH(QJsonObject, parameters);
    QFETCH(QString, notice);
    QFETCH(bool, forgets);
    QFETCH(QString, then);

    QList<ChatLine> replied;
    // Collects the lines handed to the reply callback, to tell a real reply from the other
    // actions.
    ChatActions actions(m_window.get(), *m_feed, [&](const ChatLine& l) { replied << l; });
    const ChatLine target = line(QStringLiteral("m1"), QStringLiteral("Ana"));
    // Starts the action named in the row. Muting is the last branch, so a new row with an action
    // not listed here would run as a mute.
    QCoro::Task<bool> run = action == QStringLiteral("hide")    ? actions.hide(target)
                            : action == QStringLiteral("pin")   ? actions.pin(target, true)
                            : action == QStringLiteral("unpin") ? actions.pin(target, false)
                                                                : actions.mute(target);
    // A task can be moved but not copied, hence the move into await. True means the action went
    // through.
    QVERIFY(await(std::move(run)));
    // List equality covers three things at once: the procedure was called, it was called once, and
    // its parameters match with nothing extra.
    QCOMPARE(calls(procedure), QList<QJsonObject>{parameters});
    QVERIFY(toast());
    QCOMPARE(toast()->message(), notice);
    QVERIFY(!toast()->isError());
    // Checks both directions: hide and mute must forget m1, while pin and unpin must leave it in
    // the list.
    QCOMPARE(m_feed->forgotten().contains(QStringLiteral("m1")), forgets);
    if (!then.isEmpty())
        QCOMPARE(calls(then).size(), 1);
    // None of the backend actions may call the reply callback. The direct call to reply below then
    // has to reach it at once, without a task to await.
    QVERIFY(replied.isEmpty());
    actions.reply(target);
    QCOMPARE(replied.size(), 1);
}

void TestModeration::failedActionKeepsTheLine() {
    // The hide is refused with a 400, so the line may not be forgotten first and restored later:
    // after the failure nothing is forgotten and both entries are still there.
    m_failing.insert(QStringLiteral("hide_live_message"));
    ChatActions actions(m_window.get(), *m_feed, {});
    QVERIFY(!await(actions.hide(line(QStringLiteral("m1"), QStringLiteral("Ana")))));
    QVERIFY(toast());
    QVERIFY(toast()->isError());
    // The toast carries the backend's own message, not a general text.
    QCOMPARE(toast()->message(), QStringLiteral("No se pudo"));
    QVERIFY(m_feed->forgotten().isEmpty());
    QCOMPARE(m_feed->entries(ChatView::recent).size(), 2);
}

void TestModeration::blockAsksFirst_data() {
    QTest::addColumn<QString>("press"); // empty: Escape
    QTest::addColumn<bool>("blocks");
    QTest::newRow("confirmed") << QStringLiteral("Bloquear") << true;
    QTest::newRow("back") << QStringLiteral("Volver") << false;
    QTest::newRow("escape") << QString() << false;
}

void TestModeration::blockAsksFirst() {
    QFETCH(QString, press);
    QFETCH(bool, blocks);
    ChatActions actions(m_window.get(), *m_feed, {});
    // The task stops at the question. The request is made after "Bloquear" is pressed, which the
    // rows for "Volver" and Escape check by finding no call.
    QCoro::Task<bool> run = actions.block(line(QStringLiteral("m2"), QStringLiteral("Beto")));
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(d);
    QVERIFY(ui::findAccessible(d, QStringLiteral("¿Bloquear a Beto?")));
    QVERIFY(ui::findAccessible(
        d, QStringLiteral("No va a poder escribir ni ofertar en tus vivos, y este mensaje se "
                          "oculta para todos. Lo podés desbloquear cuando quieras desde "
                          "«Usuarios bloqueados».")));
    if (press.isEmpty())
        QTest::keyClick(d, Qt::Key_Escape);
    else
        QVERIFY(::press(d, press));
    // The result follows the answer to the question: true after the confirmation, false when the
    // dialog is left in either of the other two ways.
    QCOMPARE(await(std::move(run)), blocks);
    // Read after the task has finished, so in the refused rows a request that was sent by mistake
    // would already be in the log.
    const QList<QJsonObject> made = calls(QStringLiteral("studio_restrict_author"));
    if (!blocks) {
        QVERIFY(made.isEmpty());
        QVERIFY(m_feed->forgotten().isEmpty());
        return;
    }
    // Blocking uses the same procedure as muting with another kind, and it carries the 10 minutes
    // as well.
    QCOMPARE(made, (QList<QJsonObject>{{{QStringLiteral("p_message_id"), QStringLiteral("m2")},
                                        {QStringLiteral("p_kind"), QStringLiteral("blocked")},
                                        {QStringLiteral("p_minutes"), 10}}}));
    QCOMPARE(toast()->message(), QStringLiteral("Beto quedó bloqueado en tus vivos"));
    QVERIFY(m_feed->forgotten().contains(QStringLiteral("m2")));
    QCOMPARE(calls(QStringLiteral("studio_moderation_summary")).size(), 1);
}

// ---- Pinned messages -----------------------------------------------------------------------

void TestModeration::sendThenPin_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonValue>("sendReply");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<QString>("pinned"); // the id pinned; empty when none
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("error");

    // Shared by the two rows in which the send answers without a usable id: the person sees one
    // explanation for both.
    const QString failed =
        QStringLiteral("El mensaje no se pudo enviar. Revisá que no esté vacío y probá de nuevo.");
    // The outer spaces are there on purpose: the body has to arrive trimmed. The string answered
    // by the send, m9, must then be the id that is pinned.
    QTest::newRow("sent and pinned")
        << QStringLiteral("  Envíos a todo el país  ") << QJsonValue(QStringLiteral("m9")) << true
        << QStringLiteral("m9") << QStringLiteral("Mensaje enviado y fijado") << false;
    QTest::newRow("null reply") << QStringLiteral("Hola") << QJsonValue() << true << QString()
                                << failed << true;
    // The id has to be the answer itself, as a string. An object that holds an id, here the number
    // 3, counts as a failed send and nothing is pinned.
    QTest::newRow("object reply") << QStringLiteral("Hola")
                                  << QJsonValue(QJsonObject{{QStringLiteral("id"), 3}}) << true
                                  << QString() << failed << true;
    // The backend would answer with a good id here, so the row shows that the text alone stops the
    // send. There is no notice either.
    QTest::newRow("blank") << QStringLiteral("   ") << QJsonValue(QStringLiteral("m9")) << false
                           << QString() << QString() << false;
}

void TestModeration::sendThenPin() {
    QFETCH(QString, text);
    QFETCH(QJsonValue, sendReply);
    QFETCH(bool, sends);
    QFETCH(QString, pinned);
    QFETCH(QString, notice);
    QFETCH(bool, error);
    m_answers.insert(QStringLiteral("studio_send_message"), sendReply);

    const bool ok = await(sendAndPin(m_window.get(), *m_feed, text));
    // Success means that something was pinned. A message without an id gives false, and so does a
    // blank text that was never sent.
    QCOMPARE(ok, !pinned.isEmpty());
    const QList<QJsonObject> sent = calls(QStringLiteral("studio_send_message"));
    if (!sends) {
        QVERIFY(sent.isEmpty());
        // Stricter than looking for the send alone: a blank text must not cause a reload of the
        // chat either.
        QVERIFY(m_fx->planes.data.requests().isEmpty());
        QVERIFY(!toast());
        return;
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value(QStringLiteral("p_session_id")).toString(), QStringLiteral("s1"));
    QCOMPARE(sent.first().value(QStringLiteral("p_body")).toString(), text.trimmed());
    // An absent key would read as undefined, for which isNull is false. So this asks for
    // p_listing_id to be present with an explicit null.
    QVERIFY(sent.first().value(QStringLiteral("p_listing_id")).isNull());
    const QList<QJsonObject> pins = calls(QStringLiteral("studio_pin_message"));
    // Without an id from the send there is nothing to pin, so the second call must not be made.
    if (pinned.isEmpty()) {
        QVERIFY(pins.isEmpty());
    } else {
        QCOMPARE(pins, (QList<QJsonObject>{{{QStringLiteral("p_message_id"), pinned},
                                            {QStringLiteral("p_pin"), true}}}));
    }
    QCOMPARE(toast()->message(), notice);
    QCOMPARE(toast()->isError(), error);
    // The chat is read again whatever the outcome.
    QCOMPARE(calls(QStringLiteral("studio_live_chat")).size(), 1);
}

void TestModeration::pinnedDialogOffAir() {
    // Starts from the answer init set and adds the pinned message, so the two chat lines stay as
    // they were.
    QJsonObject chat = m_answers.value(QStringLiteral("studio_live_chat")).toObject();
    chat.insert(QStringLiteral("pinned"),
                QJsonObject{{QStringLiteral("id"), QStringLiteral("m7")},
                            {QStringLiteral("author"), QStringLiteral("Tienda Ana")},
                            {QStringLiteral("body"), QStringLiteral("Envíos gratis hoy")},
                            {QStringLiteral("at"), QStringLiteral("2026-03-01T14:05:00Z")}});
    m_answers.insert(QStringLiteral("studio_live_chat"), chat);
    // The pinned message reaches the dialog through the feed, so the feed is refreshed before
    // opening.
    await(m_feed->refresh());
    QVERIFY(m_feed->pinned());

    auto open = openPinnedMessages(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(d);
    QVERIFY(ui::findAccessible(d, QStringLiteral("Envíos gratis hoy")));
    QVERIFY(ui::findAccessible(d, QStringLiteral("Reemplazarlo por uno nuevo")));
    QVERIFY(ui::findAccessible(
        d, QStringLiteral("Para escribir y fijar un mensaje nuevo tenés que estar en vivo.")));
    // Off air the form is left out altogether: neither the field nor its button exists, and the
    // sentence about being live takes their place.
    QVERIFY(!d->findChild<QPlainTextEdit*>());
    QVERIFY(!ui::findAccessible(d, QStringLiteral("Enviar y fijar")));

    // Unpinning still works off air; the dialog redraws with the feed.
    chat.remove(QStringLiteral("pinned"));
    // Changed before the press, because unpinning reloads the chat and the dialog redraws from
    // that answer. With the old one the message would still be shown as pinned.
    m_answers.insert(QStringLiteral("studio_live_chat"), chat);
    QVERIFY(press(d, QStringLiteral("Desfijar")));
    // The press returns before the request has gone through, so the call is waited for.
    QTRY_COMPARE(calls(QStringLiteral("studio_pin_message")),
                 (QList<QJsonObject>{{{QStringLiteral("p_message_id"), QStringLiteral("m7")},
                                      {QStringLiteral("p_pin"), false}}}));
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("Fijar un mensaje nuevo")));
    QVERIFY(ui::findAccessible(
        d, QStringLiteral("No hay ningún mensaje fijado. Pasá el mouse sobre un mensaje del "
                          "chat y tocá el pin para fijarlo.")));
    // Started from inside the dialog, the action shows its notice there and not on the window
    // behind it.
    QCOMPARE(ui::currentToast(d)->message(), QStringLiteral("Mensaje desfijado"));
    d->reject();
    await(std::move(open));
}

void TestModeration::pinnedDialogOnAir_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QJsonValue>("sendReply");
    QTest::addColumn<bool>("pins");
    QTest::addColumn<QString>("left"); // what the field holds afterwards
    // After a successful send the field is emptied, ready for another message.
    QTest::newRow("sent and pinned") << QStringLiteral("  Envíos gratis hoy ")
                                     << QJsonValue(QStringLiteral("m9")) << true << QString();
    // The send answers null, so what was typed stays in the field and can be sent again.
    QTest::newRow("no id: the text stays") << QStringLiteral("Envíos gratis hoy") << QJsonValue()
                                           << false << QStringLiteral("Envíos gratis hoy");
    QTest::newRow("only spaces: nothing")
        << QStringLiteral("    ") << QJsonValue(QStringLiteral("m9")) << false
        << QStringLiteral("    ");
}

void TestModeration::pinnedDialogOnAir() {
    QFETCH(QString, typed);
    QFETCH(QJsonValue, sendReply);
    QFETCH(bool, pins);
    QFETCH(QString, left);
    m_answers.insert(QStringLiteral("studio_send_message"), sendReply);
    // Uses the hand-built dialog, since the session in the fixture has ended and
    // openPinnedMessages would show no field.
    QCoro::Task<QVariant> open = openPinnedOnAir();
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(ui::findAccessible(d, QStringLiteral("Fijar un mensaje nuevo")));
    auto* field = d->findChild<QPlainTextEdit*>();
    QVERIFY(field);
    QCOMPARE(field->placeholderText(),
             QStringLiteral("¡Bienvenidos! Enviamos a todo el país. Preguntá por tu talla"));
    // The field cuts its text at 400 characters: 450 go in and 400 remain. The next setPlainText
    // replaces them, so the row's own text is what gets sent.
    field->setPlainText(QString(450, QLatin1Char('x')));
    QCOMPARE(field->toPlainText().size(), 400);
    field->setPlainText(typed);
    QVERIFY(press(d, QStringLiteral("Enviar y fijar")));
    if (typed.trimmed().isEmpty()) {
        // There is no event to wait for when nothing should happen, so a short pause gives a
        // request sent by mistake the time to appear.
        QTest::qWait(50);
        QVERIFY(m_fx->planes.data.requests().isEmpty());
    } else {
        // The reload of the chat comes after the send and the pin. Once it has been seen, the
        // number of pins can be compared without waiting.
        QTRY_COMPARE(calls(QStringLiteral("studio_live_chat")).size(), 1);
        QTRY_VERIFY(ui::currentToast(d));
    }
    QCOMPARE(calls(QStringLiteral("studio_pin_message")).size(), pins ? 1 : 0);
    // The field is cleared when the dialog's own call returns, which can be slightly later than
    // the toast, so this check may have to wait.
    QTRY_COMPARE(field->toPlainText(), left);
    auto* send = d->findChild<ui::SButton*>();
    // The busy mark has to be gone after a failure and after a blank text too, or the button could
    // not be used again.
    QVERIFY(send && !send->isBusy());
    d->reject();
    await(std::move(open));
}

// ---- Blocked words -------------------------------------------------------------------------

void TestModeration::blockedWords_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");   // Enter instead of the button
    QTest::addColumn<QString>("sent"); // empty: refused
    QTest::newRow("one letter") << QStringLiteral("a") << false << QString();
    // Spaces do not help to reach the minimum: "   a  " trims to one letter and is refused, here
    // through the Enter key.
    QTest::newRow("one letter among spaces") << QStringLiteral("   a  ") << true << QString();
    QTest::newRow("blank") << QStringLiteral("    ") << false << QString();
    // Two letters are the shortest word accepted, and the row with 40 is the longest.
    QTest::newRow("two letters") << QStringLiteral("ab") << false << QStringLiteral("ab");
    QTest::newRow("trimmed phrase with Enter")
        << QStringLiteral("  precio por interno ") << true << QStringLiteral("precio por interno");
    QTest::newRow("forty") << QString(40, QLatin1Char('x')) << false
                           << QString(40, QLatin1Char('x'));
}

void TestModeration::blockedWords() {
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, sent);
    m_answers.insert(QStringLiteral("studio_blocked_words"),
                     QJsonArray{QJsonObject{{QStringLiteral("word"), QStringLiteral("estafa")}}});

    auto open = openBlockedWords(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(d);
    // The list is loaded on opening, so its first word marks the moment from which the dialog can
    // be used.
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("estafa")));
    QCOMPARE(calls(QStringLiteral("studio_blocked_words")).size(), 1);
    auto* field = d->findChild<QLineEdit*>();
    QVERIFY(field);
    // The field itself stops at 40 characters, so the upper limit holds while typing; the lower
    // one is checked when the word is added.
    QCOMPARE(field->maxLength(), 40);
    QCOMPARE(field->placeholderText(), QStringLiteral("Escribí una palabra o frase"));
    field->setText(typed);
    if (sent.isEmpty()) {
        if (enter)
            QTest::keyClick(field, Qt::Key_Return);
        else
            QVERIFY(press(d, QStringLiteral("Bloquear")));
        QTRY_VERIFY(ui::currentToast(d));
        QCOMPARE(ui::currentToast(d)->message(), QStringLiteral("Una palabra de 2 a 40 letras."));
        QVERIFY(ui::currentToast(d)->isError());
        // The refusal is decided in the dialog, without asking the backend, and the text stays as
        // typed, spaces included, so it can be corrected.
        QVERIFY(calls(QStringLiteral("studio_set_blocked_word")).isEmpty());
        QCOMPARE(field->text(), typed);
    } else {
        // The list is read again after adding a word, so the answer with the new word must be
        // ready before the press.
        m_answers.insert(QStringLiteral("studio_blocked_words"),
                         QJsonArray{QJsonObject{{QStringLiteral("word"), QStringLiteral("estafa")}},
                                    QJsonObject{{QStringLiteral("word"), sent}}});
        if (enter)
            QTest::keyClick(field, Qt::Key_Return);
        else
            QVERIFY(press(d, QStringLiteral("Bloquear")));
        // The summary is the last of the three loads an addition makes: the change, the list, the
        // summary. Waiting for it lets the two counts below be compared directly.
        QTRY_COMPARE(calls(QStringLiteral("studio_moderation_summary")).size(), 1);
        QCOMPARE(calls(QStringLiteral("studio_set_blocked_word")),
                 (QList<QJsonObject>{
                     {{QStringLiteral("p_word"), sent}, {QStringLiteral("p_blocked"), true}}}));
        // Two reads: one on opening and one after the change.
        QCOMPARE(calls(QStringLiteral("studio_blocked_words")).size(), 2);
        QTRY_VERIFY(ui::findAccessible(d, sent));
        // The list may show the new word a turn before the call's own answer clears the field.
        QTRY_COMPARE(field->text(), QString());
    }
    d->reject();
    await(std::move(open));
}

void TestModeration::unblockWord() {
    m_answers.insert(QStringLiteral("studio_blocked_words"),
                     QJsonArray{QJsonObject{{QStringLiteral("word"), QStringLiteral("estafa")}}});
    auto open = openBlockedWords(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("Desbloquear")));
    // A half-written word, there to show that removing another one does not clear the field as
    // adding does.
    d->findChild<QLineEdit*>()->setText(QStringLiteral("sigue acá"));
    // Emptied before the press, so the reload that follows finds no words and the dialog shows its
    // empty text.
    m_answers.insert(QStringLiteral("studio_blocked_words"), QJsonArray{});
    QVERIFY(press(d, QStringLiteral("Desbloquear")));
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("Todavía no bloqueaste ninguna palabra.")));
    // Removing is the same procedure as adding, with p_blocked false.
    QCOMPARE(calls(QStringLiteral("studio_set_blocked_word")),
             (QList<QJsonObject>{{{QStringLiteral("p_word"), QStringLiteral("estafa")},
                                  {QStringLiteral("p_blocked"), false}}}));
    QTRY_COMPARE(calls(QStringLiteral("studio_moderation_summary")).size(), 1);
    // Removing leaves what is being typed alone.
    QCOMPARE(d->findChild<QLineEdit*>()->text(), QStringLiteral("sigue acá"));
    d->reject();
    await(std::move(open));
}

void TestModeration::busyWhileChanging() {
    m_answers.insert(QStringLiteral("studio_blocked_words"),
                     QJsonArray{QJsonObject{{QStringLiteral("word"), QStringLiteral("estafa")}}});
    // Holds back the change but not the list, so the dialog opens at normal speed and then stays
    // busy for 300 ms.
    m_slow.insert(QStringLiteral("studio_set_blocked_word"));
    auto open = openBlockedWords(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("Desbloquear")));
    // Tells whether a word can be removed right now. While a change runs the remove buttons lose
    // their action, so having one is the sign, not being visible.
    auto removable = [d] {
        for (auto* b : d->findChildren<ui::IconButton*>()) {
            if (b->isVisible() && b->hasAction())
                return true;
        }
        return false;
    };
    QVERIFY(removable());
    d->findChild<QLineEdit*>()->setText(QStringLiteral("trucho"));
    QVERIFY(press(d, QStringLiteral("Bloquear")));
    ui::SButton* add = nullptr;
    // Searched by label, because the dialog may hold other buttons of the same class.
    for (auto* b : d->findChildren<ui::SButton*>()) {
        if (b->options().label == QStringLiteral("Bloquear"))
            add = b;
    }
    // Checked without waiting: the busy mark has to be set during the press itself, before control
    // returns to the event loop, so that a second press finds the button taken.
    QVERIFY(add && add->isBusy());
    // Adding a word also blocks the removal of the existing ones, so two changes to the list
    // cannot overlap.
    QVERIFY(!removable());
    QTRY_VERIFY(!add->isBusy());
    // Waited for separately from the button, since the words may be redrawn at another moment.
    QTRY_VERIFY(removable());
    d->reject();
    await(std::move(open));
}

// ---- Muted and blocked users ---------------------------------------------------------------

void TestModeration::restrictions_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("lift");
    QTest::addColumn<QString>("notice");
    // The muted row has no end time in the answer, so its status says the mute lasts until it is
    // lifted.
    QTest::newRow("muted") << QStringLiteral("muted") << QStringLiteral("Usuarios silenciados")
                           << QStringLiteral("Ana") << QStringLiteral("Hasta que lo quites")
                           << QStringLiteral("Quitar") << QStringLiteral("Ana ya puede escribir");
    QTest::newRow("blocked") << QStringLiteral("blocked") << QStringLiteral("Usuarios bloqueados")
                             << QStringLiteral("Beto") << QStringLiteral("Bloqueado")
                             << QStringLiteral("Desbloquear")
                             << QStringLiteral("Beto ya puede escribir en tus vivos");
}

void TestModeration::restrictions() {
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(QString, status);
    QFETCH(QString, lift);
    QFETCH(QString, notice);
    // One answer holds both kinds, and the dialog has to pick its own: with "muted" Ana is shown
    // and Beto is not, with "blocked" the other way round. The ids are "u-" plus the name in lower
    // case, so the expected p_user can be derived from the name shown.
    const QJsonArray both{QJsonObject{{QStringLiteral("global_user_id"), QStringLiteral("u-ana")},
                                      {QStringLiteral("name"), QStringLiteral("Ana")},
                                      {QStringLiteral("kind"), QStringLiteral("muted")}},
                          QJsonObject{{QStringLiteral("global_user_id"), QStringLiteral("u-beto")},
                                      {QStringLiteral("name"), QStringLiteral("Beto")},
                                      {QStringLiteral("kind"), QStringLiteral("blocked")}}};
    m_answers.insert(QStringLiteral("studio_chat_restrictions"), both);

    auto open = openRestrictions(m_window.get(), *m_feed, kind);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(ui::findAccessible(d, title));
    QTRY_VERIFY(ui::findAccessible(d, shown));
    QVERIFY(ui::findAccessible(d, status));
    QVERIFY(!ui::findAccessible(d, shown == QStringLiteral("Ana") ? QStringLiteral("Beto")
                                                                  : QStringLiteral("Ana")));
    // Lifting reloads the list, so the empty answer has to be in place before the press.
    m_answers.insert(QStringLiteral("studio_chat_restrictions"), QJsonArray{});
    QVERIFY(press(d, lift));
    // The summary is the last load after a lift. Once it has been requested, the lift, the notice
    // and the second read of the list can be checked without waiting.
    QTRY_COMPARE(calls(QStringLiteral("studio_moderation_summary")).size(), 1);
    QCOMPARE(calls(QStringLiteral("studio_lift_restriction")),
             (QList<QJsonObject>{
                 {{QStringLiteral("p_user"), QString(QStringLiteral("u-") + shown.toLower())}}}));
    QCOMPARE(ui::currentToast(d)->message(), notice);
    QCOMPARE(calls(QStringLiteral("studio_chat_restrictions")).size(), 2);
    QTRY_VERIFY(ui::findAccessible(d, kind == QStringLiteral("muted")
                                          ? QStringLiteral("No hay nadie silenciado")
                                          : QStringLiteral("No bloqueaste a nadie")));
    d->reject();
    await(std::move(open));
}

void TestModeration::liftBusyPerUser() {
    m_answers.insert(
        QStringLiteral("studio_chat_restrictions"),
        QJsonArray{QJsonObject{{QStringLiteral("global_user_id"), QStringLiteral("u1")},
                               {QStringLiteral("name"), QStringLiteral("Ana")},
                               {QStringLiteral("kind"), QStringLiteral("muted")}},
                   QJsonObject{{QStringLiteral("global_user_id"), QStringLiteral("u2")},
                               {QStringLiteral("name"), QStringLiteral("Caro")},
                               {QStringLiteral("kind"), QStringLiteral("muted")}}});
    // Keeps the lift pending long enough to see which of the two buttons is busy.
    m_slow.insert(QStringLiteral("studio_lift_restriction"));
    auto open = openRestrictions(m_window.get(), *m_feed, QStringLiteral("muted"));
    ui::StudioDialog* d = shownDialog(m_window.get());
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("Caro")));
    // Searches again on each use. The list is redrawn after a change, so button pointers kept from
    // before could refer to deleted widgets.
    auto liftButtons = [d] {
        QList<ui::SButton*> out;
        for (auto* b : d->findChildren<ui::SButton*>()) {
            if (b->isVisible() && b->options().label == QStringLiteral("Quitar"))
                out << b;
        }
        return out;
    };
    QCOMPARE(liftButtons().size(), 2);
    // Clicked directly because both buttons read "Quitar" and a search by name could not tell them
    // apart. The last one is Caro's, which the p_user of u2 confirms below.
    QTest::mouseClick(liftButtons().last(), Qt::LeftButton);
    // The size is compared first, so last() is not called on an empty list if the rows are being
    // redrawn.
    QTRY_VERIFY(liftButtons().size() == 2 && liftButtons().last()->isBusy());
    // The mark belongs to one user: Ana's button stays free while Caro's lift is running.
    QVERIFY(!liftButtons().first()->isBusy());
    QTRY_COMPARE(calls(QStringLiteral("studio_lift_restriction")),
                 (QList<QJsonObject>{{{QStringLiteral("p_user"), QStringLiteral("u2")}}}));
    // The list is redrawn after the change and has no buttons for a moment.
    QTRY_VERIFY(liftButtons().size() == 2 && !liftButtons().last()->isBusy());
    d->reject();
    await(std::move(open));
}

// ---- Quick replies -------------------------------------------------------------------------

void TestModeration::quickReplyEditor_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("notice");
    QTest::newRow("new") << false << QStringLiteral("Nueva respuesta rápida")
                         << QStringLiteral("Respuesta rápida guardada");
    QTest::newRow("edited") << true << QStringLiteral("Editar respuesta rápida")
                            << QStringLiteral("Respuesta rápida actualizada");
}

void TestModeration::quickReplyEditor() {
    QFETCH(bool, existing);
    QFETCH(QString, title);
    QFETCH(QString, notice);
    const QuickReply old{QStringLiteral("q1"), QStringLiteral("Envíos hoy")};
    // Without a reply the editor starts empty and creates one; with a reply it starts from its
    // text and updates that id.
    QCoro::Task<bool> edit = editQuickReply(
        m_window.get(), *m_feed, existing ? std::optional<QuickReply>(old) : std::nullopt);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(ui::findAccessible(d, title));
    QVERIFY(ui::findAccessible(d, QStringLiteral("Texto")));
    auto* field = d->findChild<QPlainTextEdit*>();
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), QStringLiteral("Ej.: Envíos a todo el país 🚚"));
    QCOMPARE(field->toPlainText(), existing ? old.body : QString());
    // The outer spaces must not be saved: the call below expects the trimmed text.
    field->setPlainText(QStringLiteral("  Pagás al recibir  "));
    // Set before saving, since the editor has the replies loaded again once the save goes through.
    m_answers.insert(
        QStringLiteral("studio_quick_replies"),
        QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")},
                               {QStringLiteral("body"), QStringLiteral("Pagás al recibir")}}});
    QVERIFY(press(d, QStringLiteral("Guardar")));
    // No reject is needed here: a successful save closes the editor, and its task ends with true.
    QVERIFY(await(std::move(edit)));
    // A new reply sends p_id as an explicit null, not without the key, because the JSON objects
    // are compared whole.
    QCOMPARE(
        calls(QStringLiteral("studio_save_quick_reply")),
        (QList<QJsonObject>{{{QStringLiteral("p_id"), existing ? QJsonValue(QStringLiteral("q1"))
                                                               : QJsonValue(QJsonValue::Null)},
                             {QStringLiteral("p_body"), QStringLiteral("Pagás al recibir")}}}));
    QCOMPARE(toast()->message(), notice);
    // Replies first, then the summary.
    QStringList order;
    // Takes the names of all requests in order. Comparing the complete sequence also shows that
    // saving makes no other call.
    for (const FakeRequest& r : m_fx->planes.data.requests())
        order << r.path.mid(kRpc.size());
    QCOMPARE(order, (QStringList{QStringLiteral("studio_save_quick_reply"),
                                 QStringLiteral("studio_quick_replies"),
                                 QStringLiteral("studio_moderation_summary")}));
    // The reloaded list has reached the feed by the time the task ends.
    QCOMPARE(m_feed->replies().size(), 1);
}

void TestModeration::quickReplyDelete_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("confirmed") << QStringLiteral("Borrar") << true;
    QTest::newRow("back") << QStringLiteral("Volver") << false;
}

void TestModeration::quickReplyDelete() {
    QFETCH(QString, press);
    QFETCH(bool, deletes);
    // The dialog comes first and the call later, as with blocking: pressing "Volver" ends the task
    // with false and no request.
    QCoro::Task<bool> run = deleteQuickReply(m_window.get(), *m_feed,
                                             {QStringLiteral("q1"), QStringLiteral("Envíos hoy")});
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(ui::findAccessible(d, QStringLiteral("¿Borrar esta respuesta rápida?")));
    // The question quotes the reply's text, so one can see which one is about to go.
    QVERIFY(ui::findAccessible(d, QStringLiteral("«Envíos hoy»")));
    // The fetched column `press` hides the helper of that name, hence the leading `::`.
    QVERIFY(::press(d, press));
    QCOMPARE(await(std::move(run)), deletes);
    const QList<QJsonObject> made = calls(QStringLiteral("studio_delete_quick_reply"));
    if (!deletes) {
        QVERIFY(made.isEmpty());
        return;
    }
    QCOMPARE(made, (QList<QJsonObject>{{{QStringLiteral("p_id"), QStringLiteral("q1")}}}));
    QCOMPARE(toast()->message(), QStringLiteral("Respuesta rápida borrada"));
    QCOMPARE(calls(QStringLiteral("studio_quick_replies")).size(), 1);
    QCOMPARE(calls(QStringLiteral("studio_moderation_summary")).size(), 1);
}

void TestModeration::quickRepliesDialogRedraws() {
    auto open = openQuickReplies(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    // The feed has not loaded any replies yet, and "not known yet" must not be shown as "none
    // saved". After the load below returns an empty list, the text has to appear.
    QVERIFY(!ui::findAccessible(d, QStringLiteral("Todavía no guardaste respuestas")));
    await(m_feed->loadReplies());
    QVERIFY(ui::findAccessible(d, QStringLiteral("Todavía no guardaste respuestas")));
    m_answers.insert(
        QStringLiteral("studio_quick_replies"),
        QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")},
                               {QStringLiteral("body"), QStringLiteral("Envíos hoy")}}});
    // The dialog is not told anything directly: it follows the feed, so a load from elsewhere
    // replaces the empty text with the reply and its two buttons.
    await(m_feed->loadReplies());
    QVERIFY(ui::findAccessible(d, QStringLiteral("Envíos hoy")));
    QVERIFY(ui::findAccessible(d, QStringLiteral("Editar")));
    QVERIFY(ui::findAccessible(d, QStringLiteral("Borrar")));
    // "Agregar respuesta" opens the editor for a new reply.
    QVERIFY(press(d, QStringLiteral("Agregar respuesta")));
    // The editor opens on top while the list stays open, so it is the second visible dialog.
    ui::StudioDialog* editor = shownDialog(m_window.get(), 2);
    QVERIFY(editor);
    QTRY_VERIFY(ui::findAccessible(editor, QStringLiteral("Nueva respuesta rápida")));
    // Closed from the inside out: the editor first, then the list it was opened from.
    editor->reject();
    d->reject();
    await(std::move(open));
}

void TestModeration::unchangedPollRebuildsNothing() {
    m_answers.insert(
        QStringLiteral("studio_quick_replies"),
        QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")},
                               {QStringLiteral("body"), QStringLiteral("Envíos hoy")}}});
    // Loaded before opening, so the reply is already on screen when its widget is looked up.
    await(m_feed->loadReplies());
    auto open = openQuickReplies(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    // Returns a QPointer, which turns null when its widget is deleted. That is how the test
    // notices a rebuild even if the new widget shows the same text.
    auto shownBody = [d] {
        for (auto* t : d->findChildren<ui::SText*>()) {
            if (t->text() == QStringLiteral("Envíos hoy"))
                return QPointer<ui::SText>(t);
        }
        return QPointer<ui::SText>();
    };
    const QPointer<ui::SText> before = shownBody();
    QVERIFY(before);
    QSignalSpy changed(m_feed.get(), &ChatFeed::changed);
    // A notification that changes nothing the dialog shows.
    m_feed->forget(QStringLiteral("m-none"));
    // Makes sure a notification really went out; without one, the unchanged widget would prove
    // nothing.
    QCOMPARE(changed.size(), 1);
    // Widgets dropped with deleteLater live on until their deferred delete is handled. Forcing it
    // here makes a replaced widget disappear before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(before);
    QCOMPARE(shownBody(), before);
    d->reject();
    await(std::move(open));
}

// ---- Automatic filters and the moderation switch -------------------------------------------

void TestModeration::moderationSwitch_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("modeAfter");
    QTest::addColumn<QString>("notice");
    QTest::newRow("switched off") << false << false << QStringLiteral("Modo moderación apagado");
    // On failure the mode goes back to on, and the backend's message is shown instead of the usual
    // notice.
    QTest::newRow("failure rolls back") << true << true << QStringLiteral("No se pudo");
}

void TestModeration::moderationSwitch() {
    QFETCH(bool, fails);
    QFETCH(bool, modeAfter);
    QFETCH(QString, notice);
    if (fails)
        m_failing.insert(QStringLiteral("studio_set_moderation_mode"));
    // Loads the summary with the mode on, so the toggle starts checked and the press switches it
    // off.
    await(m_feed->loadSummary());
    auto open = openAutoFilters(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(ui::findAccessible(d, QStringLiteral("Modo moderación")));
    auto* toggle = d->findChild<ui::ToggleRow*>();
    QVERIFY(toggle && toggle->isChecked());
    QVERIFY(press(d, QStringLiteral("Modo moderación")));
    QTRY_VERIFY(ui::currentToast(d));
    // The same call is expected in both rows, since the failure shows in the answer and not in
    // what is sent.
    QCOMPARE(calls(QStringLiteral("studio_set_moderation_mode")),
             (QList<QJsonObject>{{{QStringLiteral("p_on"), false}}}));
    QCOMPARE(ui::currentToast(d)->message(), notice);
    QCOMPARE(ui::currentToast(d)->isError(), fails);
    // The feed's own state is checked next to the toggle: false after the switch, true again after
    // the failure.
    QCOMPARE(m_feed->summary()->moderationMode, modeAfter);
    // The toggle is looked up again because the dialog may have been redrawn, and the first
    // visible one counts, in case an old one has not been deleted yet.
    QTRY_VERIFY(d->findChild<ui::ToggleRow*>() && d->findChild<ui::ToggleRow*>()->isVisible() &&
                [&] {
                    for (auto* t : d->findChildren<ui::ToggleRow*>()) {
                        if (t->isVisible())
                            return t->isChecked() == modeAfter;
                    }
                    return false;
                }());
    d->reject();
    await(std::move(open));
}

void TestModeration::filtersLine_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<QString>("line");
    // The noun follows the number: 1 gives "palabra", 3 gives "palabras".
    QTest::newRow("one") << 1 << QStringLiteral("1 palabra en tu lista.");
    QTest::newRow("three") << 3 << QStringLiteral("3 palabras en tu lista.");
}

void TestModeration::filtersLine() {
    QFETCH(int, words);
    QFETCH(QString, line);
    // Changes the backend's answer but not the feed, which still has no summary when the dialog
    // opens.
    m_answers.insert(QStringLiteral("studio_moderation_summary"),
                     QJsonObject{{QStringLiteral("blocked_words"), words}});
    auto open = openAutoFilters(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    // Before the summary arrives the default one stands in: no words.
    QVERIFY(ui::findAccessible(d, QStringLiteral("0 palabras en tu lista.")));
    // The open dialog has to follow the arriving summary and replace the line with zero words.
    await(m_feed->loadSummary());
    QVERIFY(ui::findAccessible(d, line));
    d->reject();
    await(std::move(open));
}

void TestModeration::activityNewestFirst() {
    QJsonObject chat = m_answers.value(QStringLiteral("studio_live_chat")).toObject();
    chat.insert(
        QStringLiteral("activity"),
        QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("joined")},
                               {QStringLiteral("who"), QStringLiteral("Primera")},
                               {QStringLiteral("at"), QStringLiteral("2026-03-01T14:00:00Z")}},
                   QJsonObject{{QStringLiteral("kind"), QStringLiteral("purchased")},
                               {QStringLiteral("who"), QStringLiteral("Segunda")},
                               {QStringLiteral("what"), QStringLiteral("Zapatillas")},
                               {QStringLiteral("at"), QStringLiteral("2026-03-01T14:09:00Z")}}});
    // Opened before the activity is in the answer, so the empty text shows first and the later
    // refresh has to fill the open dialog.
    auto open = openActivity(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QVERIFY(ui::findAccessible(d, QStringLiteral("Todavía no hay actividad")));
    m_answers.insert(QStringLiteral("studio_live_chat"), chat);
    await(m_feed->refresh());
    QStringList names;
    // Walks the accessible tree in its order and keeps the first word of each row's name: "Segunda
    // compró Zapatillas" gives "Segunda". The space in the prefix leaves out elements that hold
    // the name alone.
    for (QAccessibleInterface* i : ui::accessibleTree(d)) {
        const QString n = i->text(QAccessible::Name);
        if (n.startsWith(QStringLiteral("Primera ")) || n.startsWith(QStringLiteral("Segunda ")))
            names << n.section(QLatin1Char(' '), 0, 0);
    }
    // The answer lists the 14:00 entry before the 14:09 one, and the dialog shows them the other
    // way round.
    QCOMPARE(names, (QStringList{QStringLiteral("Segunda"), QStringLiteral("Primera")}));
    QVERIFY(ui::findAccessible(d, QStringLiteral("Segunda compró Zapatillas")));
    d->reject();
    await(std::move(open));
}

// ---- Screenshots ---------------------------------------------------------------------------

void TestModeration::screenshots() {
    const QString dir = test::screenshotDir() + QStringLiteral("/chat-dialogs");
    // This test also saves three pictures itself, so it prepares the folder and does not rely on
    // shoot alone.
    QDir().mkpath(dir);
    QJsonObject chat = m_answers.value(QStringLiteral("studio_live_chat")).toObject();
    chat.insert(QStringLiteral("pinned"),
                QJsonObject{{QStringLiteral("id"), QStringLiteral("m7")},
                            {QStringLiteral("author"), QStringLiteral("Tienda Ana")},
                            {QStringLiteral("body"),
                             QStringLiteral("¡Bienvenidos! Envíos a todo el país y pagás al "
                                            "recibir. Preguntá por tu talla.")},
                            {QStringLiteral("at"), QStringLiteral("2026-03-01T14:05:00Z")}});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Times are set back from now, so at(12) lies 720 seconds in the past and the pictures show
    // the same recent ages whenever they are taken.
    auto at = [&](int minutesAgo) { return now.addSecs(-60 * minutesAgo).toString(Qt::ISODate); };
    chat.insert(
        QStringLiteral("activity"),
        QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("joined")},
                               {QStringLiteral("who"), QStringLiteral("Lucía Fernández")},
                               {QStringLiteral("at"), at(12)}},
                   QJsonObject{{QStringLiteral("kind"), QStringLiteral("liked")},
                               {QStringLiteral("who"), QStringLiteral("Marcos")},
                               {QStringLiteral("at"), at(7)}},
                   QJsonObject{{QStringLiteral("kind"), QStringLiteral("purchased")},
                               {QStringLiteral("who"), QStringLiteral("Ana Quispe")},
                               {QStringLiteral("what"), QStringLiteral("Zapatillas urbanas 38")},
                               {QStringLiteral("at"), at(2)}}});
    m_answers.insert(QStringLiteral("studio_live_chat"), chat);
    m_answers.insert(
        QStringLiteral("studio_quick_replies"),
        QJsonArray{
            QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")},
                        {QStringLiteral("body"),
                         QStringLiteral("Envíos a todo el país por courier, llegan en 2 a "
                                        "4 días hábiles.")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("q2")},
                        {QStringLiteral("body"),
                         QStringLiteral("Pagás con QR, transferencia o al recibir.")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("q3")},
                        {QStringLiteral("body"), QStringLiteral("¡Gracias por tu compra!")}}});
    m_answers.insert(
        QStringLiteral("studio_blocked_words"),
        QJsonArray{QJsonObject{{QStringLiteral("word"), QStringLiteral("estafa")}},
                   QJsonObject{{QStringLiteral("word"), QStringLiteral("precio por interno")}},
                   QJsonObject{{QStringLiteral("word"), QStringLiteral("trucho")}},
                   QJsonObject{{QStringLiteral("word"), QStringLiteral("mándame al privado")}},
                   QJsonObject{{QStringLiteral("word"), QStringLiteral("barato")}}});
    // Covers a mute with an end about seven minutes ahead, a mute without one, and a block, so
    // both forms of the muted status and the other dialog have something to show.
    m_answers.insert(
        QStringLiteral("studio_chat_restrictions"),
        QJsonArray{
            QJsonObject{{QStringLiteral("global_user_id"), QStringLiteral("u1")},
                        {QStringLiteral("name"), QStringLiteral("Carla Rojas")},
                        {QStringLiteral("kind"), QStringLiteral("muted")},
                        {QStringLiteral("until"), now.addSecs(7 * 60 + 20).toString(Qt::ISODate)}},
            QJsonObject{{QStringLiteral("global_user_id"), QStringLiteral("u2")},
                        {QStringLiteral("name"), QStringLiteral("Jorge Mamani")},
                        {QStringLiteral("kind"), QStringLiteral("muted")}},
            QJsonObject{{QStringLiteral("global_user_id"), QStringLiteral("u3")},
                        {QStringLiteral("name"), QStringLiteral("Pedro Vargas")},
                        {QStringLiteral("kind"), QStringLiteral("blocked")}}});
    // Has to say 5, as many as the words listed above: the filters dialog counts as ready when "5
    // palabras en tu lista." appears.
    m_answers.insert(QStringLiteral("studio_moderation_summary"),
                     QJsonObject{{QStringLiteral("moderation_mode"), true},
                                 {QStringLiteral("blocked_words"), 5}});
    // The pinned message, the activity, the replies and the summary are read from the feed, so all
    // of it is loaded before the first dialog opens.
    await(m_feed->refresh());
    await(m_feed->loadReplies());
    await(m_feed->loadSummary());

    ChatFeed& feed = *m_feed;
    QWidget* w = m_window.get();
    // The lambdas refer to locals of this function, which works because shoot runs them all before
    // it returns.
    const QList<Shot> shots{
        {QStringLiteral("pinned"), [&] { return openPinnedMessages(w, feed); },
         QStringLiteral("Desfijar")},
        {QStringLiteral("quick-replies"), [&] { return openQuickReplies(w, feed); },
         QStringLiteral("¡Gracias por tu compra!")},
        {QStringLiteral("blocked-words"), [&] { return openBlockedWords(w, feed); },
         QStringLiteral("trucho")},
        {QStringLiteral("muted-users"),
         [&] { return openRestrictions(w, feed, QStringLiteral("muted")); },
         QStringLiteral("Jorge Mamani")},
        {QStringLiteral("blocked-users"),
         [&] { return openRestrictions(w, feed, QStringLiteral("blocked")); },
         QStringLiteral("Pedro Vargas")},
        {QStringLiteral("auto-filters"), [&] { return openAutoFilters(w, feed); },
         QStringLiteral("5 palabras en tu lista.")},
        {QStringLiteral("activity"), [&] { return openActivity(w, feed); },
         QStringLiteral("Ana Quispe compró Zapatillas urbanas 38")},
    };
    shoot(shots);
    {
        // On air, with nothing pinned yet.
        chat.remove(QStringLiteral("pinned"));
        m_answers.insert(QStringLiteral("studio_live_chat"), chat);
        // Without this refresh the feed would still hold the pinned message from the first
        // pictures.
        await(m_feed->refresh());
        QCoro::Task<QVariant> open = openPinnedOnAir();
        ui::StudioDialog* d = shownDialog(w);
        d->findChild<QPlainTextEdit*>()->setPlainText(
            QStringLiteral("Hoy 20% en toda la tienda. Envíos a todo el país."));
        QTest::qWait(50);
        QVERIFY(d->grab().toImage().save(dir + QStringLiteral("/pinned-on-air.png")));
        d->reject();
        await(std::move(open));
    }
    // The editor and the block confirmation.
    QCoro::Task<bool> edit =
        editQuickReply(w, feed,
                       QuickReply{QStringLiteral("q2"),
                                  QStringLiteral("Pagás con QR, transferencia o al recibir.")});
    ui::StudioDialog* editor = shownDialog(w);
    QTest::qWait(50);
    QVERIFY(editor->grab().toImage().save(dir + QStringLiteral("/quick-reply-editor.png")));
    editor->reject();
    // Closing the editor without saving gives false, so taking the picture changes no reply.
    QVERIFY(!await(std::move(edit)));
    ChatActions actions(w, feed, {});
    QCoro::Task<bool> block = actions.block(line(QStringLiteral("m2"), QStringLiteral("Beto")));
    ui::StudioDialog* ask = shownDialog(w);
    QTest::qWait(50);
    QVERIFY(ask->grab().toImage().save(dir + QStringLiteral("/block-confirm.png")));
    ask->reject();
    // Likewise the rejected question ends with false and Beto is not blocked.
    QVERIFY(!await(std::move(block)));
}

void TestModeration::emptyScreenshots() {
    // The empty text for replies appears only after a load has returned no rows, so without this
    // the first picture would never be ready.
    await(m_feed->loadReplies());
    ChatFeed& feed = *m_feed;
    QWidget* w = m_window.get();
    shoot({
        {QStringLiteral("quick-replies-empty"), [&] { return openQuickReplies(w, feed); },
         QStringLiteral("Todavía no guardaste respuestas")},
        {QStringLiteral("blocked-words-empty"), [&] { return openBlockedWords(w, feed); },
         QStringLiteral("Todavía no bloqueaste ninguna palabra.")},
        {QStringLiteral("muted-users-empty"),
         [&] { return openRestrictions(w, feed, QStringLiteral("muted")); },
         QStringLiteral("No hay nadie silenciado")},
        {QStringLiteral("activity-empty"), [&] { return openActivity(w, feed); },
         QStringLiteral("Todavía no hay actividad")},
        {QStringLiteral("pinned-empty"), [&] { return openPinnedMessages(w, feed); },
         QStringLiteral("Fijar un mensaje nuevo")},
    });
    // The filters with the moderation mode off: the three that depend on it greyed.
    m_answers.insert(QStringLiteral("studio_moderation_summary"),
                     QJsonObject{{QStringLiteral("moderation_mode"), false}});
    // The filters dialog takes the mode from the feed, so the changed summary is loaded first.
    // That is also why this picture needs its own call to shoot, after the others.
    await(m_feed->loadSummary());
    // The answer leaves out blocked_words, which reads as 0 and gives the line waited for.
    shoot({{QStringLiteral("auto-filters-off"), [&] { return openAutoFilters(w, feed); },
            QStringLiteral("0 palabras en tu lista.")}});
}

QTEST_MAIN(TestModeration)
#include "tst_moderation.moc"
