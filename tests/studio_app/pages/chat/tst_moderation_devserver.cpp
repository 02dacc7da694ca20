// The row actions and the moderation dialogs against a real zolvo_devserver: the demo seller
// on air (live started on the server), buyers' lines injected through the admin interface.
#include "chat/chat_feed.h"
#include "devserver_session.h"
#include "devserver_studio.h"
#include "hub_fixture.h"
#include "live_helpers.h"
#include "pages/chat/chat_actions.h"
#include "pages/chat/moderation_dialogs.h"
#include "ui/kit/kit.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace zo;
using test::await;

namespace {

// Works the chat's row actions and dialogs as a seller would, then checks the outcome in two
// places: in the feed, and in what the server answers when another line is injected. One server,
// studio, window and feed are built once and shared by all the tests, so whatever a test leaves on
// the server is still there for the next one. Before each test the server's clock moves on and the
// feed is reloaded. Dialog tests start a task, find the visible dialog with shownDialog, work it,
// and await the task only after the dialog has been answered or closed.
ui::StudioDialog* shownDialog(QWidget* window) {
    ui::StudioDialog* found = nullptr;
    // On failure QTRY_VERIFY returns from the enclosing function without a value, so it sits in a
    // void lambda. The failure is still recorded and the helper then returns null.
    [&] {
        QTRY_VERIFY([&] {
            for (auto* d : window->findChildren<ui::StudioDialog*>()) {
                // Hidden dialogs that are still children of the window are skipped. With several
                // visible at once, the last one found wins.
                if (d->isVisible())
                    found = d;
            }
            return found != nullptr;
        }());
    }();
    return found;
}

} // namespace

// Qt Test runs the slots in the order they are declared. The exact counts below (1 muted, 1
// blocked, 1 word) hold because each test lifts its own restrictions before it ends.
class TestModerationDevserver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sendThenPinShowsThePinnedLine();
    void hideRemovesTheLine();
    void muteStopsTheBuyerAndShowsInTheList();
    void blockedWordStopsMessages();
    void blockListsTheBuyer();
    void quickReplySavedAppears();
    void moderationSwitchReachesTheServer();

private:
    // A buyer's line through the server's restrictions and filters: {id, stopped, buyer_id}.
    QJsonObject inject(const QString& buyer, const QString& body) {
        // In the answer, "stopped" is null when the line got through, or else the reason, such as
        // "muted" or "blocked_word".
        return m_server
            ->admin("POST", QStringLiteral("/admin/chat/messages"),
                    {{QStringLiteral("session_id"), m_live},
                     {QStringLiteral("buyer_name"), buyer},
                     {QStringLiteral("body"), body}})
            .object();
    }
    // The line of the feed with that id.
    std::optional<ChatLine> lineOf(const QString& id) const {
        // Looks only at the messages loaded so far, so a change on the server shows here after a
        // refresh.
        for (const ChatLine& l : m_feed->chat().messages) {
            if (l.id == id)
                return l;
        }
        return std::nullopt;
    }
    // Injects a line and loads it into the feed.
    ChatLine fresh(const QString& buyer, const QString& body) {
        const QString id = inject(buyer, body).value(QStringLiteral("id")).toString();
        await(m_feed->refresh());
        // A line that did not reach the feed gives a default ChatLine, which is why callers check
        // that the id is not empty before acting on it.
        return lineOf(id).value_or(ChatLine{});
    }

    // Declared first, so that it would also be destroyed last, after everything that talks to it.
    std::unique_ptr<zolvo::testing::DevServer> m_server;
    QTemporaryDir m_dir;
    // The studio's services hold a plain pointer to it, so it must outlive m_studio.
    test::FakeNotifier m_notifier;
    test::DevServerStudio m_studio;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ChatFeed> m_feed;
    // The id of the live on the server, and the session that every injected line goes to.
    QString m_live;
};

void TestModerationDevserver::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
    m_server = std::make_unique<zolvo::testing::DevServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    // The live starts on the server before the studio exists, so loadSessions below has a session
    // to find. Its id must then match the hub's.
    m_live = livehelpers::goLive(*m_server, m_server->demoDataToken());
    QVERIFY(!m_live.isEmpty());

    const QString prefs = m_dir.filePath(QStringLiteral("prefs.ini"));
    StudioServices services;
    services.notifier = &m_notifier;
    // The path is captured by value because the studio calls this later, through services that
    // have been moved away.
    services.openPreferences = [prefs](ZolvoSession&) {
        return std::make_unique<QSettings>(prefs, QSettings::IniFormat);
    };
    // An empty optional means that the start reported no error.
    QCOMPARE(m_studio.start(*m_server, m_server->demoEmail(), prefs, QStringLiteral("Demo"),
                            std::move(services)),
             std::nullopt);
    await(m_studio.hub->loadSessions());
    QCOMPARE(m_studio.hub->sessionId(), std::optional<QString>(m_live));

    m_window = std::make_unique<QWidget>();
    ui::ThemeScope::attach(m_window.get(), ui::SC::theme());
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_feed = std::make_unique<ChatFeed>(*m_studio.hub);
}

void TestModerationDevserver::init() {
    // The repeat and rate windows of the previous test run out.
    QVERIFY(m_server->advanceClock(121));
    // Reloaded after the clock has moved, so each test starts from the server's state at the new
    // time and from a feed without an error.
    await(m_feed->refresh());
    QVERIFY(m_feed->loaded());
    QCOMPARE(m_feed->error(), std::nullopt);
}

void TestModerationDevserver::cleanupTestCase() {
    // The feed refers to the studio's hub and the studio talks to the server, so they go in that
    // order, the server last.
    m_feed.reset();
    m_window.reset();
    m_studio.reset();
    m_server.reset();
}

void TestModerationDevserver::sendThenPinShowsThePinnedLine() {
    // The spaces around the text are part of the test: the pinned body must come back without
    // them.
    QVERIFY(await(sendAndPin(m_window.get(), *m_feed,
                             QStringLiteral("  Envíos a todo el país desde hoy  "))));
    QVERIFY(m_feed->pinned());
    QCOMPARE(m_feed->pinned()->body, QStringLiteral("Envíos a todo el país desde hoy"));
    QCOMPARE(ui::currentToast(m_window.get())->message(),
             QStringLiteral("Mensaje enviado y fijado"));
    // Unpinning from the row.
    ChatActions actions(m_window.get(), *m_feed, {});
    // With false the same action takes the pin away, and the feed must show that as soon as the
    // task ends, with no refresh from here.
    QVERIFY(await(actions.pin(*m_feed->pinned(), false)));
    QVERIFY(!m_feed->pinned());
}

void TestModerationDevserver::hideRemovesTheLine() {
    const ChatLine target = fresh(QStringLiteral("Camila Rojas"), QStringLiteral("Hola a todos"));
    QVERIFY(!target.id.isEmpty());
    ChatActions actions(m_window.get(), *m_feed, {});
    QVERIFY(await(actions.hide(target)));
    // After a refresh the line must be missing from what the server sends, not just taken out of
    // the local list.
    await(m_feed->refresh());
    QVERIFY(!lineOf(target.id));
}

void TestModerationDevserver::muteStopsTheBuyerAndShowsInTheList() {
    const QString buyer = QStringLiteral("Mateo Quispe");
    const ChatLine target = fresh(buyer, QStringLiteral("¿Hacen envíos a Sucre?"));
    QVERIFY(!target.id.isEmpty());
    ChatActions actions(m_window.get(), *m_feed, {});
    QVERIFY(await(actions.mute(target)));
    QCOMPARE(m_feed->summary()->muted, 1);
    // A buyer is injected by name alone, so reusing the same name is what makes this the muted
    // buyer's next line.
    QCOMPARE(inject(buyer, QStringLiteral("¿Y a Tarija?")).value(QStringLiteral("stopped")),
             QJsonValue(QStringLiteral("muted")));

    // The task stays pending while the dialog is open. It is kept here and awaited only after
    // reject, since waiting for it earlier would leave nobody to close the dialog.
    auto open = openRestrictions(m_window.get(), *m_feed, QStringLiteral("muted"));
    ui::StudioDialog* d = shownDialog(m_window.get());
    QTRY_VERIFY(ui::findAccessible(d, buyer));
    // The time left, as the server's clock (moved by the tests) sees it.
    bool timeLeft = false;
    // Only the start of the text is checked, because the number after it depends on how far the
    // clock has moved.
    for (QAccessibleInterface* i : ui::accessibleTree(d))
        timeLeft = timeLeft || i->text(QAccessible::Name).startsWith(QStringLiteral("Quedan "));
    QVERIFY(timeLeft);
    QVERIFY(ui::pressAccessible(ui::findAccessible(d, QStringLiteral("Quitar"))));
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("No hay nadie silenciado")));
    QTRY_COMPARE(m_feed->summary()->muted, 0);
    d->reject();
    await(std::move(open));
    // A null reason shows that the server itself lifted the mute, not just the dialog's list.
    QVERIFY(inject(buyer, QStringLiteral("Gracias")).value(QStringLiteral("stopped")).isNull());
}

void TestModerationDevserver::blockedWordStopsMessages() {
    auto open = openBlockedWords(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("Todavía no bloqueaste ninguna palabra.")));
    d->findChild<QLineEdit*>()->setText(QStringLiteral(" trucho "));
    QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Return);
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("trucho")));
    // The summary can be empty while it is being reloaded. The -1 then makes the check try again
    // instead of reading an empty value.
    QTRY_COMPARE(m_feed->summary() ? m_feed->summary()->blockedWords : -1, 1);
    // Another buyer, with no restriction of their own, so only the word can be what stops the
    // line.
    QCOMPARE(inject(QStringLiteral("Valentina Mamani"), QStringLiteral("esto es trucho"))
                 .value(QStringLiteral("stopped")),
             QJsonValue(QStringLiteral("blocked_word")));
    QVERIFY(ui::pressAccessible(ui::findAccessible(d, QStringLiteral("Desbloquear"))));
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("Todavía no bloqueaste ninguna palabra.")));
    d->reject();
    await(std::move(open));
}

void TestModerationDevserver::blockListsTheBuyer() {
    const QString buyer = QStringLiteral("Santiago Flores");
    const ChatLine target = fresh(buyer, QStringLiteral("Buenas"));
    QVERIFY(!target.id.isEmpty());
    ChatActions actions(m_window.get(), *m_feed, {});
    // Blocking asks for confirmation first, so the task is held unawaited until the dialog's
    // button has been pressed.
    QCoro::Task<bool> block = actions.block(target);
    ui::StudioDialog* ask = shownDialog(m_window.get());
    QVERIFY(ui::pressAccessible(ui::findAccessible(ask, QStringLiteral("Bloquear"))));
    QVERIFY(await(std::move(block)));
    await(m_feed->refresh());
    // The block also takes away the line the buyer had already sent, with no separate hide.
    QVERIFY(!lineOf(target.id));
    QCOMPARE(m_feed->summary()->blocked, 1);

    auto open = openRestrictions(m_window.get(), *m_feed, QStringLiteral("blocked"));
    ui::StudioDialog* d = shownDialog(m_window.get());
    QTRY_VERIFY(ui::findAccessible(d, buyer));
    QVERIFY(ui::findAccessible(d, QStringLiteral("Bloqueado")));
    // Unblocking here also leaves the shared server without restrictions for the tests that
    // follow.
    QVERIFY(ui::pressAccessible(ui::findAccessible(d, QStringLiteral("Desbloquear"))));
    QTRY_VERIFY(ui::findAccessible(d, QStringLiteral("No bloqueaste a nadie")));
    d->reject();
    await(std::move(open));
}

void TestModerationDevserver::quickReplySavedAppears() {
    await(m_feed->loadReplies());
    // Counted first, so the test does not depend on how many replies the demo store starts with.
    const qsizetype before = m_feed->replies().size();
    QCoro::Task<bool> edit = editQuickReply(m_window.get(), *m_feed);
    ui::StudioDialog* d = shownDialog(m_window.get());
    d->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("Pagás al recibir"));
    QVERIFY(ui::pressAccessible(ui::findAccessible(d, QStringLiteral("Guardar"))));
    QVERIFY(await(std::move(edit)));
    QCOMPARE(m_feed->replies().size(), before + 1);
    QCOMPARE(m_feed->replies().last().body, QStringLiteral("Pagás al recibir"));
    // The summary's own count has to grow with the list: with 3 replies before, both must say 4.
    QCOMPARE(m_feed->summary()->quickReplies, before + 1);
}

void TestModerationDevserver::moderationSwitchReachesTheServer() {
    QVERIFY(await(setModeration(m_window.get(), *m_feed, false)));
    // Read again from the server, so the check does not rest on a value the feed changed locally.
    await(m_feed->loadSummary());
    QVERIFY(!m_feed->summary()->moderationMode);
    // Off: shouting passes.
    QVERIFY(inject(QStringLiteral("Lucía Vargas"), QStringLiteral("QUIERO LAS ZAPATILLAS YA"))
                .value(QStringLiteral("stopped"))
                .isNull());
    // Switched back on because the server is shared. The toast checked below is the one from this
    // second switch.
    QVERIFY(await(setModeration(m_window.get(), *m_feed, true)));
    await(m_feed->loadSummary());
    QVERIFY(m_feed->summary()->moderationMode);
    QCOMPARE(ui::currentToast(m_window.get())->message(),
             QStringLiteral("Modo moderación encendido"));
}

QTEST_MAIN(TestModerationDevserver)
#include "tst_moderation_devserver.moc"
