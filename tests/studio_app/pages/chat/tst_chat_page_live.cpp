// The Chat section and the live page's chat tab on air, against the local backend and a
// livekit-server on loopback: buyers' lines arrive, a line the seller writes appears with its
// id, pinning it shows the pinned band; pictures of both on air (build/screenshots/chat).
#include "../live/live_page_support.h"

#include "chat/chat_feed.h"
#include "pages/chat/chat_composer.h"
#include "pages/chat/chat_list.h"
#include "pages/chat/chat_list_model.h"
#include "pages/chat/chat_page.h"
#include "pages/chat/live_chat_tab.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QtTest>

using namespace zo;
using namespace zo::test;

// Puts one seller on air for the whole run and drives the chat widgets with real requests instead
// of canned ones. The fixture and hub are started once and shared, so the lines written by the
// first test are still in the chat when the tab is tested; the tab's row check relies on that
// order. Buyers' lines enter through the server's admin endpoint, while the seller's go through
// the composer as a user would send them. Arrivals are waited for in the feed and then synced into
// the widgets where rows are compared.
class TstChatPageLive : public QObject {
    Q_OBJECT
    std::unique_ptr<StudioFixture> fx;
    // The hub is started with this notifier and the launcher, so both are declared before it and
    // are destroyed after it.
    FakeNotifier notifier;
    FakeLauncher launcher;
    std::unique_ptr<StudioHub> hub;

    // Makes a bare window with theme, hub and toast settings attached, ready for a page or tab to
    // be added to its layout. The hub must already be started, and the caller must drop the window
    // before the hub goes.
    std::unique_ptr<QWidget> host(QSize size) {
        auto w = std::make_unique<QWidget>();
        w->setAutoFillBackground(true);
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, ui::SC::theme().colors.background);
        w->setPalette(palette);
        ui::ThemeScope::attach(w.get(), ui::SC::theme());
        StudioScope::attach(w.get(), *hub);
        // Toasts last 30 seconds here, long enough to be found by a test on a slow machine; the
        // picture steps therefore hide them by hand.
        ui::KitScope::attach(w.get(), {.toastDuration = std::chrono::seconds(30)});
        auto* fill = new QVBoxLayout(w.get());
        fill->setContentsMargins(0, 0, 0, 0);
        w->resize(size);
        return w;
    }
    // Writes a line as a buyer of the current live. The session id is dereferenced without a
    // check, so this may be called only once the hub has a session.
    void inject(const QString& buyer, const QString& body) {
        const QJsonObject r = fx->server
                                  ->admin("POST", QStringLiteral("/admin/chat/messages"),
                                          {{QStringLiteral("session_id"), *hub->sessionId()},
                                           {QStringLiteral("buyer_name"), buyer},
                                           {QStringLiteral("body"), body}})
                                  .object();
        // A string id in the answer means the server stored the line; the buyer's name in the
        // failure message tells which call it was.
        QVERIFY2(r.value(QStringLiteral("id")).isString(), qPrintable(buyer));
    }
    void shoot(QWidget* w, const QString& name) {
        const QString dir = screenshotDir() + QStringLiteral("/chat");
        QDir().mkpath(dir);
        QVERIFY(w->grab().toImage().save(dir + QStringLiteral("/") + name));
    }

private Q_SLOTS:
    void initTestCase() {
        ZOLVO_REQUIRE_LIVEKIT();
        QVERIFY(ui::loadFonts().ok());
        fx = std::make_unique<StudioFixture>(StudioFixture::Options{.liveKit = true});
        QVERIFY2(fx->start(), qPrintable(fx->failure));
        hub = startedHub(*fx, notifier, launcher, QStringLiteral("Tienda Luna"), true);
        QVERIFY(hub->studio().cameraTrack());
        // Returns an empty text on success and otherwise the reason, which the next check prints.
        const QString offAir = fx->goOnAir(hub->studio());
        QVERIFY2(offAir.isEmpty(), qPrintable(offAir));
    }

    void cleanupTestCase() {
        // The hub may be null or not on air if setup stopped early. Ending the live needs the
        // server, so it happens before hub and fixture are released, in that order.
        if (hub && hub->studio().phase() == StudioPhase::onAir)
            await(hub->studio().end(), std::chrono::seconds(30));
        hub.reset();
        fx.reset();
    }

    void sectionOnAir() {
        // Written before the page exists, so the three lines are part of what it loads first.
        inject(QStringLiteral("Camila Rojas"),
               QStringLiteral("¡Hola! ¿Hacen envíos a Cochabamba?"));
        inject(QStringLiteral("Mateo Quispe"), QStringLiteral("Qué lindas las zapatillas"));
        inject(QStringLiteral("Valentina Mamani"), QStringLiteral("¿Tienen talla 37?"));

        auto w = host({1600, 900});
        auto* page = new ChatPage(w.get());
        w->layout()->addWidget(page);
        w->show();
        // Waits for permission to send as well as for the chat: the composer turns ready only when
        // the live accepts lines.
        QTRY_VERIFY_WITH_TIMEOUT(page->feed().canSend() && page->feed().loaded(), 15000);
        page->syncNow();
        ChatComposer* composer = page->composer();
        QVERIFY(composer->state() == chattext::ComposerState::ready);
        QCOMPARE(composer->field()->placeholderText(), QStringLiteral("Escribe un mensaje..."));
        // A lower bound, because joins and other activity may add rows beside the three messages.
        QTRY_VERIFY(page->list()->model()->rowCount() >= 3);

        // The seller writes: the line comes back from the backend with its id.
        composer->field()->setText(
            QStringLiteral("¡Bienvenidos! Envíos a todo el país, talla 37 a Bs. 349"));
        await(composer->send());
        QCOMPARE(composer->field()->text(), QString());
        QString id;
        // The lambda runs again on each retry and stores the id when the line turns up. It
        // requires isHost, so a buyer's line with the same start would not match.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const ChatLine& l : page->feed().chat().messages) {
                    if (l.isHost && l.body.startsWith(QStringLiteral("¡Bienvenidos!")))
                        id = l.id;
                }
                return !id.isEmpty();
            }(),
            10000);
        // The wait above looked at the feed only; the list has to be synced before its rows are
        // checked.
        page->syncNow();
        QVERIFY(page->list()->model()->rowOf(QStringLiteral("m") + id) >= 0);

        // Pinned: the band shows it and the list no longer repeats it.
        await(hub->api().pinMessage(id, true));
        await(page->feed().refresh());
        page->syncNow();
        QVERIFY(page->list()->pinnedRow()->isVisible());
        // -1 is the answer for a key with no row: the same line had a row a moment ago, and
        // pinning moved it to the band.
        QCOMPARE(page->list()->model()->rowOf(QStringLiteral("m") + id), -1);
        inject(QStringLiteral("Camila Rojas"), QStringLiteral("¡Gracias! Ya compro"));
        await(page->feed().refresh());
        page->syncNow();
        QTest::qWait(100);
        // The toast would still be up and would cover part of the picture.
        if (ui::Toast* t = ui::currentToast(page))
            t->hide();
        shoot(w.get(), QStringLiteral("chat-page-on-air.png"));

        // The emoji picker writes at the end of a field that never had the cursor.
        composer->field()->setText(QStringLiteral("Hola"));
        auto* emoji =
            qobject_cast<ui::IconButton*>(visibleControl(composer, QStringLiteral("Emojis")));
        QVERIFY(emoji);
        QTest::mouseClick(emoji, Qt::LeftButton);
        QMenu* menu = nullptr;
        // The menu opens after the click has been handled, so the active popup is polled for until
        // it is a QMenu.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        shoot(menu, QStringLiteral("composer-emojis.png"));
        auto* fire = visibleControl(menu, QStringLiteral("🔥"));
        QVERIFY(fire);
        QTest::mouseClick(fire, Qt::LeftButton);
        // The emoji is added to "Hola", not put in place of it or in front of it.
        QCOMPARE(composer->field()->text(), QStringLiteral("Hola🔥"));

        // A quick reaction is sent at once; the field keeps its text.
        auto* reactions = qobject_cast<ui::IconButton*>(
            visibleControl(composer, QStringLiteral("Reacciones rápidas")));
        QVERIFY(reactions);
        QTest::mouseClick(reactions, Qt::LeftButton);
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        shoot(menu, QStringLiteral("composer-reactions.png"));
        ui::SButton* welcome = buttonIn(menu, QStringLiteral("¡Bienvenidos! 👋"));
        QVERIFY(welcome);
        QTest::mouseClick(welcome, Qt::LeftButton);
        // Compares the whole body, so the reaction must arrive exactly as on its button, without
        // the "Hola🔥" waiting in the field.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(page->feed().chat().messages.begin(), page->feed().chat().messages.end(),
                        [](const ChatLine& l) {
                            return l.isHost && l.body == QStringLiteral("¡Bienvenidos! 👋");
                        }),
            10000);
        QCOMPARE(composer->field()->text(), QStringLiteral("Hola🔥"));
    }

    void tabOnAir() {
        auto w = host({440, 780});
        auto* tab = new LiveChatTab(w.get());
        w->layout()->setContentsMargins(12, 12, 12, 12);
        w->layout()->addWidget(tab);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(tab->feed().canSend() && tab->feed().loaded(), 15000);
        tab->syncNow();
        QVERIFY(tab->composer()->state() == chattext::ComposerState::ready);
        // These are the lines left by sectionOnAir(); run alone, this test has no buyers' lines to
        // count on.
        QVERIFY(tab->list()->model()->rowCount() >= 3);

        // A quick reply saved from the add chip is a chip at once.
        const QStringList before = tab->chipTexts();
        // The add chip is last in either case. Alone it carries the long label; with saved replies
        // before it, the short one.
        QCOMPARE(before.last(), before.size() == 1 ? QStringLiteral("Respuesta rápida")
                                                   : QStringLiteral("Agregar"));
        // Found by object name, since its label depends on how many replies there are.
        auto* add = tab->findChild<ui::SButton*>(QStringLiteral("addReplyChip"));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        ui::StudioDialog* d = nullptr;
        QTRY_VERIFY((d = studioDialog(QStringLiteral("Nueva respuesta rápida"))));
        auto* field = d->findChild<QPlainTextEdit*>();
        QVERIFY(field);
        field->setPlainText(QStringLiteral("Envíos a todo el país 🚚"));
        QTest::mouseClick(buttonIn(d, QStringLiteral("Guardar")), Qt::LeftButton);
        // No syncNow() here: the tab has to show the saved reply by itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            tab->chipTexts().contains(QStringLiteral("Envíos a todo el país 🚚")), 10000);
        // At least one reply exists now, so the add chip must have the short label whatever it
        // said before.
        QCOMPARE(tab->chipTexts().last(), QStringLiteral("Agregar"));
        QTest::qWait(100);
        if (ui::Toast* t = ui::currentToast(tab))
            t->hide();
        shoot(w.get(), QStringLiteral("live-chat-tab-on-air.png"));
    }
};

QTEST_MAIN(TstChatPageLive)
#include "tst_chat_page_live.moc"
