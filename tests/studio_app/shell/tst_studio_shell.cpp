// The shell with real widgets over a hub on fake planes: rail and pages, the scope pages
// reach the hub (and the host's file dialogs) through, the menus of the top bar, the bell and the
// connection indicator. Also renders the shell to PNG files under build/screenshots.
#include "channels/plugin_registry.h"
#include "fake_file_selector.h"
#include "hub_fixture.h"
#include "notifications/notification_bell.h"
#include "notifications/notification_feed.h"
#include "pages/live/live_desk.h"
#include "pages/live/live_page.h"
#include "root/default_pages.h"
#include "shell/connection_indicator_view.h"
#include "shell/live_status_pill.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "shell/studio_shell.h"
#include "studio/studio_controller.h"
#include "system/network_monitor.h"
#include "system/run_sentinel.h"
#include "ui/a11y/accessible.h"
#include "ui/kit/feedback.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/kit_scope.h"
#include "ui/kit/layout.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme_scope.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace zo;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

// The route set in open() and the counts in the bell tests both use this path, so the two cannot
// drift apart.
const QString kMarkRead = QStringLiteral("/rest/v1/rpc/mark_notifications_read");

// A page that reaches the hub the way section pages do, and counts what it sees.
class ProbePage : public QWidget {
public:
    // Looks the hub up while the page is still being built, when its parent is the only way to it.
    // The callback adds one for each refresh the scope passes on. Both counts live in the test, so
    // they keep adding up when one page replaces another.
    explicit ProbePage(QWidget* parent, int* made, int* refreshes)
        : QWidget(parent)
        , hub(&StudioScope::of(this, [refreshes] { ++*refreshes; })) {
        ++*made;
    }
    // Kept as an address, so a test can check that it is the very hub the shell was given.
    StudioHub* hub;
};

// Leaves out separators and widget actions. The header of the account menu is a widget action, so
// accountMenu() reads it apart, through its default widget.
QStringList actionTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a))
            texts << a->text();
    }
    return texts;
}

// Looks by object name because the visible text differs: "market:PE" is shown as "Mercado: Perú".
// Gives null when no action has the name.
QAction* actionNamed(QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions()) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

// Collects the text of the SText widgets at any depth below root. Text held by other kinds of
// widget, or by root itself, is not in the list.
QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* t : root->findChildren<ui::SText*>())
        out << t->text();
    return out;
}

// One unread row as my_notifications answers it: read_at is null, so each row adds one to the
// badge. The title travels inside params_json, and that is the text the bell tests look for on
// screen. createdAt is ISO text, from which the list works out the age it shows.
QJsonObject notification(const QString& id, const QString& title, const QString& body,
                         const QString& createdAt) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), QStringLiteral("order.new")},
            {QStringLiteral("title_key"), QStringLiteral("notify.none")},
            {QStringLiteral("body_key"), QStringLiteral("notify.none")},
            {QStringLiteral("params_json"), QJsonObject{{QStringLiteral("title"), title}}},
            {QStringLiteral("created_at"), createdAt},
            {QStringLiteral("read_at"), QJsonValue()},
            {QStringLiteral("body"), body}};
}

} // namespace

// Each test starts with a new fixture from init() and calls open() itself. Whatever the hub must
// find from the beginning, such as the inbox, the file selector or the sentinel, is set between
// the two.
class TestStudioShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void railListsTheSections();
    void topBarMenusReachTheirItems_data();
    void topBarMenusReachTheirItems();
    void switchingSectionsCreatesEachPageAnew();
    void unbuiltSectionsShowTheirName();
    void pagesReachTheHubThroughTheScope();
    void pagesAskForFilesThroughTheHub();
    void startsTheHubWhenShown();
    void settingsButtonOpensSettings();
    void storeMenuWithOneMarket();
    void storeMenuChoosesAnotherMarket();
    void accountMenu();
    void bellListsAndMarksRead();
    void bellWithNothingToShow();
    void connectionIndicator();
    void shortcutsRunTheLiveActions();
    void unreadableScreensOfferToLookAgain();
    void anUncleanEndIsToldAndTheSectionReopened();
    void screenshots();

private:
    // By default the shell gets the application's own pages and a single market. A second plane
    // adds Perú next to Bolivia.
    void open(StudioPages pages = defaultStudioPages(), int planes = 1);

    // These four build on one another: the hub comes from the fixture, and the shell uses the hub
    // and sits in the window. cleanup() takes them down in the opposite order.
    std::unique_ptr<test::HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<StudioShell> m_shell;
    // The route in open() reads this at each request, so the answer is whatever it holds at that
    // moment.
    QJsonArray m_inbox;
};

// Runs once, before any widget exists. If the fonts fail to load, Qt Test runs none of the test
// functions.
void TestStudioShell::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
}

// Only creates the fixture. Its planes start in open(), which leaves room for a test to change the
// fixture first. Qt Test calls this before every data row too, so the rows share nothing.
void TestStudioShell::init() {
    m_fx = std::make_unique<test::HubFixture>();
    m_inbox = {};
}

void TestStudioShell::cleanup() {
    // The shell has two owners, this pointer and its parent window. Deleting it first takes it out
    // of the window's children; with the window first, the shell would be deleted as a child and
    // then again through the pointer.
    m_shell.reset();
    m_window.reset();
    // The hub goes after the shell that refers to it and before the fixture it was made from.
    m_hub.reset();
    m_fx.reset();
}

// Brings up the planes, the hub, the window and the shell, in that order, and returns once the
// window is on screen. Nothing here starts the hub: showing the shell does.
void TestStudioShell::open(StudioPages pages, int planes) {
    QVERIFY(m_fx->start(planes));
    // The routes are set before the window is shown, because the hub then starts and asks for the
    // notifications.
    m_fx->planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/my_notifications"),
        [this](const FakeRequest&) { return FakeResponse::json(200, m_inbox); });
    m_fx->planes.data.route("POST", kMarkRead, [](const FakeRequest&) {
        return FakeResponse::json(200, QJsonValue());
    });
    // This name comes back as the name of the store button and as the first line of the account
    // menu.
    m_hub = m_fx->makeHub(QStringLiteral("Tienda de Ana"));
    // As in the application: the shell inside a window of the brand look.
    m_window = std::make_unique<QWidget>();
    // The window is light on purpose of contrast with the studio's own look:
    // shortcutsRunTheLiveActions() checks that a toast of the shell takes the latter.
    ui::ThemeScope::attach(m_window.get(), ui::ZoTheme::light());
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = std::make_unique<StudioShell>(*m_hub, std::move(pages), m_window.get());
    layout->addWidget(m_shell.get());
    m_window->resize(1280, 800);
    m_window->show();
    // Key presses, popups and positions on screen need a window that is really there.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestStudioShell::railListsTheSections() {
    open();
    QStringList labels;
    // Walks the rail as a screen reader would and keeps the tabs only, so the order of the labels
    // is checked along with their names.
    for (auto* iface : ui::accessibleTree(m_shell->rail())) {
        if (iface->role() == QAccessible::PageTab)
            labels << iface->text(QAccessible::Name);
    }
    QCOMPARE(labels, (QStringList{QStringLiteral("En vivo"), QStringLiteral("Productos"),
                                  QStringLiteral("Chat"), QStringLiteral("Ofertas"),
                                  QStringLiteral("Pedidos"), QStringLiteral("Analíticas"),
                                  QStringLiteral("Ajustes")}));
    // With no earlier run to go back to, the studio opens on the live section.
    QVERIFY(ui::findAccessible(m_shell->rail(), QStringLiteral("En vivo"), QAccessible::PageTab)
                ->state()
                .selected);
    // The expected version is written out, so this line has to change together with the version
    // the rail shows.
    QVERIFY(texts(m_shell->rail()).contains(QStringLiteral("v0.3.0")));
}

void TestStudioShell::switchingSectionsCreatesEachPageAnew() {
    int made = 0;
    int refreshes = 0;
    StudioPages pages;
    // All the sections share the same two counts, so made is the total over the whole test.
    for (StudioSection s : allSections())
        pages[s] = [&made, &refreshes](QWidget* parent) {
            return new ProbePage(parent, &made, &refreshes);
        };
    open(pages);
    QCOMPARE(made, 1);
    QPointer<QWidget> previous = m_shell->page();
    // Live is already open, so the round takes the other sections first and comes back to live at
    // the end. Every step is then a real change of section.
    QList<StudioSection> order = allSections().mid(1);
    order << StudioSection::live;
    for (StudioSection s : order) {
        QVERIFY(ui::pressAccessible(
            ui::findAccessible(m_shell->rail(), sectionLabel(s), QAccessible::PageTab)));
        QCOMPARE(m_hub->section(), s);
        QCOMPARE(m_shell->pageSection(), s);
        QCOMPARE(m_shell->page()->objectName(), QStringLiteral("page:") + sectionKey(s));
        // The pointer turns null when the old page is destroyed. That may wait for the event loop,
        // so it is polled, while the new page is expected at once.
        QTRY_VERIFY(!previous);
        previous = m_shell->page();
        QVERIFY(ui::findAccessible(m_shell->rail(), sectionLabel(s), QAccessible::PageTab)
                    ->state()
                    .selected);
    }
    // One page from open(), one for each of the six other sections and one more for live on the
    // way back: 1 + 6 + 1 = 8.
    QCOMPARE(made, 8);
    QCOMPARE(m_shell->pagesCreated(), 8);
    // Staying on the section keeps its page.
    m_hub->go(StudioSection::live);
    QCOMPARE(m_shell->page(), previous.data());
    QCOMPARE(made, 8);
}

void TestStudioShell::unbuiltSectionsShowTheirName() {
    // With no page registered, the shell falls back to a note that carries the section's name.
    open(StudioPages{});
    for (StudioSection s : allSections()) {
        // The first turn asks for the section that is already open, so it checks the page that
        // open() made.
        m_hub->go(s);
        auto* note = qobject_cast<ui::EmptyNote*>(m_shell->page());
        QVERIFY(note);
        QVERIFY(texts(note).contains(sectionLabel(s)));
    }
}

void TestStudioShell::pagesReachTheHubThroughTheScope() {
    int made = 0;
    int refreshes = 0;
    StudioPages pages;
    // Only live has a page of its own here. Going to chat later replaces it with the plain note,
    // which counts nothing.
    pages[StudioSection::live] = [&](QWidget* parent) {
        return new ProbePage(parent, &made, &refreshes);
    };
    open(pages);
    // ProbePage has no Q_OBJECT, so qobject_cast cannot be used. The cast holds because live is
    // open and its maker returns nothing else.
    auto* page = static_cast<ProbePage*>(m_shell->page());
    QCOMPARE(page->hub, m_hub.get());
    // Starting up may already have caused refreshes, so only the difference counts.
    const int before = refreshes;
    m_hub->setShortcutsHeld(true);
    // One change in the hub gives exactly one refresh, and it has arrived by the time the setter
    // returns.
    QCOMPARE(refreshes, before + 1);
    // A dialog belongs to the window, not to the page that opened it; it still finds the hub.
    QDialog dialog(page->window());
    auto* inside = new QWidget(&dialog);
    QCOMPARE(&StudioScope::read(inside), m_hub.get());
    QCOMPARE(&StudioScope::read(page), m_hub.get());
    // Once the page is gone it hears nothing more.
    m_hub->go(StudioSection::chat);
    // Taken after the change of section, since that change may itself refresh the page that is
    // leaving.
    const int after = refreshes;
    // The value was true until here, so this is a real change that a listening page would have
    // heard.
    m_hub->setShortcutsHeld(false);
    QCOMPARE(refreshes, after);
}

void TestStudioShell::pagesAskForFilesThroughTheHub() {
    // The host's file selector, as its plug-in publishes it.
    zolvo::platform::FakeFileSelector selector;
    engine::PluginRegistry registry;
    QVERIFY(registry.publish(QStringLiteral("zolvo_file_selector"),
                             QLatin1String(zolvo::platform::kFileSelectorService),
                             static_cast<zolvo::platform::FileSelector*>(&selector)));
    // The services find the selector by the name it was published under. With no registry there is
    // none, and files is null.
    QCOMPARE(StudioServices::fromHost(nullptr, &registry).files, &selector);
    QVERIFY(!StudioServices::fromHost(nullptr, nullptr).files);

    // Has to be set before open(), where the hub is made.
    m_fx->files = &selector;
    int made = 0;
    int refreshes = 0;
    StudioPages pages;
    pages[StudioSection::live] = [&](QWidget* parent) {
        return new ProbePage(parent, &made, &refreshes);
    };
    open(pages);
    QWidget* page = m_shell->page();
    zolvo::platform::FileSelector* files = StudioScope::read(page).files();
    QCOMPARE(files, &selector);
    // The answer is prepared before the request, and the fake gives it to the next one.
    selector.answer({QStringLiteral("/tmp/ventas.csv")});
    // Empty means that the callback has not run yet, which an empty list of paths could not tell
    // apart from a cancelled choice.
    std::optional<QStringList> picked;
    const zolvo::platform::FileRequest request{
        .title = tr("Importar productos"),
        .filters = {{tr("Hojas de cálculo CSV"), {QStringLiteral("*.csv")}}}};
    files->openFile(page, request, [&](const QStringList& paths) { picked = paths; });
    QTRY_VERIFY(picked.has_value());
    QCOMPARE(*picked, QStringList{QStringLiteral("/tmp/ventas.csv")});
    // The selector was asked once, and the title of the page's request reached it unchanged.
    QCOMPARE(selector.asked().size(), 1);
    QCOMPARE(selector.asked().first().request.title, tr("Importar productos"));
}

void TestStudioShell::startsTheHubWhenShown() {
    open();
    // open() never calls start(), so this holds only because showing the shell did.
    QVERIFY(m_hub->started());
    QVERIFY(m_shell->shortcuts());
    // The fixture keeps one ticker per job. This one runs as soon as the hub has started, while
    // the one for notifications is waited for below.
    QVERIFY(m_fx->tickers.at(StudioJob::speedTest)->isActive());
    QTRY_COMPARE(m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/studio_settings")),
                 1);
    QTRY_VERIFY(m_fx->tickers.at(StudioJob::notifications)->isActive());
}

void TestStudioShell::settingsButtonOpensSettings() {
    open();
    // The rail has an "Ajustes" too, as a tab. Searching the top bar for a button reaches the
    // right one.
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(m_shell->topBar(), QStringLiteral("Ajustes"), QAccessible::Button)));
    QCOMPARE(m_hub->section(), StudioSection::settings);
    QCOMPARE(m_shell->pageSection(), StudioSection::settings);
}

// The store and account menus are reached from their buttons like a screen reader would:
// pressing the button opens the menu, whose items are then children of the button.
void TestStudioShell::topBarMenusReachTheirItems_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("item");
    QTest::newRow("store") << QStringLiteral("Tienda de Ana")
                           << QStringLiteral("Ver mi tienda en zolvo.test");
    QTest::newRow("account") << QStringLiteral("Cuenta") << QStringLiteral("Cerrar sesión");
}

void TestStudioShell::topBarMenusReachTheirItems() {
    QFETCH(QString, button);
    QFETCH(QString, item);
    open();
    // The same interface is asked again after the press, so its collapsed and expanded states
    // follow one button through opening and closing.
    QAccessibleInterface* menuButton =
        ui::findAccessible(m_shell->topBar(), button, QAccessible::ButtonMenu);
    QVERIFY(menuButton);
    QVERIFY(menuButton->state().hasPopup);
    QVERIFY(menuButton->state().collapsed);
    QVERIFY(ui::pressAccessible(menuButton));
    QTRY_VERIFY(menuButton->state().expanded);
    // Searched from the top bar and not from the menu: the entry is found only if the open menu
    // hangs below its button in the accessible tree.
    QAccessibleInterface* entry = ui::findAccessible(m_shell->topBar(), item);
    QVERIFY(entry);
    QCOMPARE(entry->role(), QAccessible::MenuItem);
    // The row does not say which of the two menus is open. Hiding both covers it, as hiding a
    // hidden menu does nothing.
    m_shell->storeMenu()->hide();
    m_shell->accountMenu()->hide();
    QTRY_VERIFY(menuButton->state().collapsed);
}

void TestStudioShell::storeMenuWithOneMarket() {
    open();
    QVERIFY(ui::findAccessible(m_shell->topBar(), QStringLiteral("Tienda de Ana")));
    // Fills the menu without opening it, so its actions can be read and triggered with no popup on
    // screen.
    m_shell->fillStoreMenu();
    // A single market leaves nothing to choose, so no "Mercado" entry appears.
    QCOMPARE(actionTexts(m_shell->storeMenu()),
             QStringList{QStringLiteral("Ver mi tienda en zolvo.test")});
    actionNamed(m_shell->storeMenu(), QStringLiteral("OpenStore"))->trigger();
    // The launcher of the fixture only records the address, and no browser opens.
    QCOMPARE(m_fx->launcher.opened.size(), 1);
    QCOMPARE(m_fx->launcher.opened.first().path(), QStringLiteral("/bo/vender"));
}

void TestStudioShell::storeMenuChoosesAnotherMarket() {
    open(defaultStudioPages(), 2);
    m_shell->fillStoreMenu();
    QCOMPARE(actionTexts(m_shell->storeMenu()),
             (QStringList{QStringLiteral("Ver mi tienda en zolvo.test"),
                          QStringLiteral("Mercado: Bolivia"), QStringLiteral("Mercado: Perú")}));
    QAction* peru = actionNamed(m_shell->storeMenu(), QStringLiteral("market:PE"));
    QVERIFY(peru->isEnabled());
    peru->trigger();
    // The change of market is not finished when trigger() returns, so the session is polled until
    // it has moved to Perú.
    QTRY_COMPARE(m_fx->session->plane().code, QStringLiteral("PE"));
}

void TestStudioShell::accountMenu() {
    open();
    m_shell->fillAccountMenu();
    QMenu* menu = m_shell->accountMenu();
    // The header with the name and the mail is the first action and holds a widget, which is why
    // the list of texts below starts with the seller panel.
    auto* header = qobject_cast<QWidgetAction*>(menu->actions().first());
    QVERIFY(header);
    QCOMPARE(texts(header->defaultWidget()),
             (QStringList{QStringLiteral("Tienda de Ana"), QStringLiteral("ana@tienda.bo")}));
    QCOMPARE(actionTexts(menu), (QStringList{QStringLiteral("Panel de vendedor en zolvo.test"),
                                             QStringLiteral("Cerrar sesión")}));
    actionNamed(menu, QStringLiteral("SellerPanel"))->trigger();
    QCOMPARE(m_fx->launcher.opened.last().path(), QStringLiteral("/bo/vender"));
    actionNamed(menu, QStringLiteral("SignOut"))->trigger();
    // This studio is not on air, so the sign-out goes through. It takes a while, hence the
    // polling.
    QTRY_VERIFY(!m_fx->session->signedIn());
}

void TestStudioShell::bellListsAndMarksRead() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The ages are set back from the current time: 300 s reads "Hace 5 min" and 7200 s reads "Hace
    // 2 h". Fixed dates would give other texts on every run.
    m_inbox = {notification(QStringLiteral("n2"), QStringLiteral("Vendiste Gorra andina"),
                            QString(), now.addSecs(-300).toString(Qt::ISODate)),
               notification(QStringLiteral("n1"), QStringLiteral("Nuevo pedido"), QString(),
                            now.addSecs(-7200).toString(Qt::ISODate))};
    open();
    NotificationBell* bell = m_shell->bell();
    // The rows arrive by request after the start, so the badge is waited for. Opening the list
    // earlier could find it empty.
    QTRY_COMPARE(bell->button()->badge(), 2);
    QCOMPARE(bell->button()->toolTip(), QStringLiteral("2 avisos sin leer"));
    bell->toggle();
    QVERIFY(bell->isOpen());
    QFrame* list = bell->list();
    QCOMPARE(list->width(), NotificationBell::listWidth);
    QVERIFY(list->height() <= NotificationBell::listMaxHeight);
    QVERIFY(list->findChild<QWidget*>(QStringLiteral("notification:n2")));
    QVERIFY(texts(list).contains(QStringLiteral("Vendiste Gorra andina")));
    QVERIFY(texts(list).contains(QStringLiteral("Hace 5 min")));
    QVERIFY(texts(list).contains(QStringLiteral("Hace 2 h")));
    // Opening the list is what marks the notices as read: one request for both of them, and the
    // badge and the tooltip go back to their resting state.
    QTRY_COMPARE(m_fx->planes.data.count("POST", kMarkRead), 1);
    QCOMPARE(bell->button()->badge(), 0);
    QCOMPARE(bell->button()->toolTip(), QStringLiteral("Avisos"));
    bell->toggle();
    QTRY_VERIFY(!bell->isOpen());
}

void TestStudioShell::bellWithNothingToShow() {
    open();
    // Waits until the feed has asked for the notifications, so the empty note is not checked
    // before any request was made.
    QTRY_VERIFY(m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/my_notifications")) >=
                1);
    NotificationBell* bell = m_shell->bell();
    bell->toggle();
    QVERIFY(bell->list()->findChild<QWidget*>(QStringLiteral("NotificationEmpty")));
    QVERIFY(texts(bell->list()).contains(NotificationBell::emptyText));
    // Gives a request to mark as read the chance to go out, so that the zero below means
    // something.
    QCoreApplication::processEvents();
    QCOMPARE(m_fx->planes.data.count("POST", kMarkRead), 0);
}

void TestStudioShell::connectionIndicator() {
    open();
    ConnectionIndicatorView* view = m_shell->connection();
    // The first speed test must be over, or its end could change the texts while they are
    // compared. It leaves no figure here, so the grade still reads "Midiendo" and the speed shows
    // a dash.
    QTRY_VERIFY(!m_hub->network().testing());
    QCOMPARE(view->indicator().gradeText, QStringLiteral("Midiendo"));
    QCOMPARE(view->gradePill()->toolTip(), QStringLiteral("Midiendo la conexión…"));
    QCOMPARE(view->indicator().speedText, QStringLiteral("— Mbps"));
    QCOMPARE(view->indicator().qualityText, QStringLiteral("1080p"));
    // The quality shown follows the preference at once, with no new measurement.
    m_hub->prefs().setResolution(720);
    QCOMPARE(view->indicator().qualityText, QStringLiteral("720p"));
    // The speed comes in kbps and is shown in Mbps: 4500 / 1000 = 4.5.
    m_hub->network().setLive(4500, LinkGrade::good);
    QCOMPARE(view->indicator().gradeText, QStringLiteral("Buena"));
    QCOMPARE(view->indicator().speedText, QStringLiteral("4.5 Mbps"));
}

// Without a way to list the screens (no media layer here) the seller is told so, and the toast
// offers to look again, which asks anew.
void TestStudioShell::unreadableScreensOfferToLookAgain() {
    open();
    // A long duration keeps the toast from closing by itself, so when it goes below it is the
    // button's doing.
    ui::KitScope::attach(m_window.get(), {.toastDuration = std::chrono::seconds(30)});
    auto* page = m_shell->findChild<LivePage*>();
    QVERIFY(page);
    // Runs the event loop until the coroutine has finished, so the toast is already there on the
    // next line.
    QCoro::waitFor(page->desk().shareScreen());
    // Watches this one toast. The second has the same message, and only the end of the first
    // proves that it is a new one.
    QPointer<ui::Toast> shown = ui::currentToast(page);
    QVERIFY(shown);
    QCOMPARE(shown->message(), LiveDesk::screensUnreadable);
    QVERIFY(shown->isError());
    QVERIFY(shown->actionButton());
    QCOMPARE(shown->actionButton()->accessibleName(), QStringLiteral("Reintentar"));
    QTest::mouseClick(shown->actionButton(), Qt::LeftButton);
    // A widget released with deleteLater() is destroyed only when the event loop gets to it. This
    // forces it now, before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shown);
    QVERIFY(ui::currentToast(page));
    QCOMPARE(ui::currentToast(page)->message(), LiveDesk::screensUnreadable);
}

// A studio killed on air says so at the next start (sending nothing anywhere), opens the
// section the seller was in, and from then on keeps its own mark up to date.
void TestStudioShell::anUncleanEndIsToldAndTheSectionReopened() {
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("running.json"));
    {
        // The inner block closes the file, so the whole mark is on disk before the sentinel looks
        // at it.
        QFile left(mark);
        QVERIFY(left.open(QIODevice::WriteOnly));
        // The two values the test relies on are the section, which decides the page that opens,
        // and on_air, which adds "mientras estabas en vivo" to the message.
        left.write(R"({"started":"2026-12-15T10:00:00.000Z","section":"chat","on_air":true})");
    }
    RunSentinel sentinel(mark);
    sentinel.begin();
    // The sentinel has begun and is in the fixture before open(), because the hub made there
    // already opens the section named in the mark.
    m_fx->sentinel = &sentinel;
    open();
    QCOMPARE(m_hub->section(), StudioSection::chat);
    QPointer<ui::Toast> told = ui::currentToast(m_shell.get());
    QVERIFY(told);
    QVERIFY(!told->isError());
    QCOMPARE(told->message(),
             QStringLiteral("El estudio se cerró de forma inesperada mientras estabas en vivo. "
                            "Tus ajustes siguen intactos y no se envió ningún informe."));
    // Telling the seller uses up the finding, so it is told once.
    QVERIFY(!sentinel.unclean());

    // Moving to another section rewrites the mark at once: it goes from chat to offers, and on_air
    // from true to false, as this run is not live.
    m_hub->go(StudioSection::offers);
    QFile now(mark);
    QVERIFY(now.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(now.readAll()).object();
    QCOMPARE(o.value(QStringLiteral("section")).toString(), QStringLiteral("offers"));
    QCOMPARE(o.value(QStringLiteral("on_air")).toBool(), false);
    // An orderly end removes the mark. A mark found at the next start therefore means that the run
    // before it did not end this way.
    sentinel.end();
    QVERIFY(!QFile::exists(mark));
}

void TestStudioShell::shortcutsRunTheLiveActions() {
    open();
    ui::KitScope::attach(m_window.get(), {.toastDuration = std::chrono::seconds(30)});
    // Without a camera the go-live shortcut says what is missing.
    QTest::keyClick(m_shell.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(ui::currentToast(m_shell.get()));
    QCOMPARE(ui::currentToast(m_shell.get())->message(), QStringLiteral("Conectá una cámara."));
    QVERIFY(ui::currentToast(m_shell.get())->isError());
    // The toast of the studio speaks in the studio's look, not in the window's.
    QVERIFY(ui::currentToast(m_shell.get())->theme().isStudio());
    // Put away by hand, so that a toast found after the next key press can only be a new one.
    ui::currentToast(m_shell.get())->hide();
    // While the shortcuts editor holds them, the shell does nothing.
    m_hub->setShortcutsHeld(true);
    QTest::keyClick(m_shell.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // Lets pending work run first, so that a toast that was merely late would still be seen.
    QCoreApplication::processEvents();
    QVERIFY(!ui::currentToast(m_shell.get()));
    // The product card from the keyboard, with the toast that says which way it went.
    m_hub->setShortcutsHeld(false);
    // The card starts out shown, so the first press hides it.
    QTest::keyClick(m_shell.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(ui::currentToast(m_shell.get()));
    QCOMPARE(ui::currentToast(m_shell.get())->message(),
             QStringLiteral("Tarjeta de producto oculta"));
}

// Writes four pictures for people to look at. The checks only make sure that each part is visible
// and each file is saved; no picture is compared with an earlier one.
void TestStudioShell::screenshots() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_inbox = {notification(QStringLiteral("n3"),
                            QStringLiteral("Nueva oferta por Poncho de alpaca"), QString(),
                            now.addSecs(-40).toString(Qt::ISODate)),
               notification(QStringLiteral("n2"), QStringLiteral("Vendiste Gorra andina"),
                            QString(), now.addSecs(-900).toString(Qt::ISODate)),
               notification(QStringLiteral("n1"), QStringLiteral("Lucía te hizo una pregunta"),
                            QString(), now.addSecs(-3 * 3600).toString(Qt::ISODate))};
    open();
    // Waits for the three notices, or the first picture could be taken without the badge.
    QTRY_COMPARE(m_shell->bell()->button()->badge(), 3);
    m_hub->network().setLive(4500, LinkGrade::excellent);
    const QString dir = test::screenshotDir();
    QImage shell = m_shell->grab().toImage();
    QVERIFY(shell.save(dir + QStringLiteral("/shell.png")));

    m_shell->bell()->toggle();
    QFrame* list = m_shell->bell()->list();
    QTRY_VERIFY(list && list->isVisible());
    QTRY_VERIFY(list->findChild<QWidget*>(QStringLiteral("notification:n3"))->isVisible());
    QImage withList = m_shell->grab().toImage();
    {
        // The painter has to be finished before its image is saved, and the end of this block sees
        // to that.
        QPainter p(&withList);
        // The list is grabbed on its own and painted where it stands on screen, with its corner
        // translated into the shell's coordinates.
        const QPoint at = m_shell->mapFromGlobal(list->mapToGlobal(QPoint(0, 0)));
        p.drawImage(at, list->grab().toImage());
    }
    QVERIFY(withList.save(dir + QStringLiteral("/shell-notifications.png")));
    m_shell->bell()->toggle();

    // The menu drawn where it opens, under the account button at the right edge.
    QWidget* account = m_shell->findChild<QWidget*>(QStringLiteral("AccountMenuButton"));
    // popup() is called directly and not through the button, so the menu is filled by hand first.
    m_shell->fillAccountMenu();
    m_shell->accountMenu()->popup(account->mapToGlobal(QPoint(0, account->height() + 6)));
    QTRY_VERIFY(m_shell->accountMenu()->isVisible());
    QImage withMenu = m_shell->grab().toImage();
    {
        QPainter p(&withMenu);
        const QImage menu = m_shell->accountMenu()->grab().toImage();
        // The lower right corner of the button, with the same gap of 6 used for the popup.
        const QPoint corner =
            account->mapTo(m_shell.get(), QPoint(account->width(), account->height() + 6));
        // The image's width is in device pixels and the painter works in logical ones: at a ratio
        // of 2, an image 440 wide covers 220, so it starts 220 to the left of the corner. The
        // right edges of menu and button then meet.
        p.drawImage(QPoint(corner.x() - menu.width() / int(menu.devicePixelRatio()), corner.y()),
                    menu);
    }
    QVERIFY(withMenu.save(dir + QStringLiteral("/shell-account-menu.png")));
    m_shell->accountMenu()->hide();

    // Every state of the live status pill, on the top bar's colour.
    using namespace std::chrono_literals;
    QWidget strip;
    ui::ThemeScope::attach(&strip, ui::SC::theme());
    strip.setAutoFillBackground(true);
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(ui::studio::chrome));
    strip.setPalette(pal);
    auto* row = new QHBoxLayout(&strip);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    // The pause is a scene and not a phase, so onAir comes twice: once with the camera and once
    // paused. The clock is fixed at 12 min 34 s to give the same picture every time.
    for (auto [phase, scene] :
         {std::pair{StudioPhase::setup, Scene::camera},
          std::pair{StudioPhase::connecting, Scene::camera},
          std::pair{StudioPhase::onAir, Scene::camera}, std::pair{StudioPhase::onAir, Scene::pause},
          std::pair{StudioPhase::ending, Scene::camera},
          std::pair{StudioPhase::cut, Scene::camera}})
        row->addWidget(new LiveStatusPill(liveStatus(phase, scene, 12min + 34s), &strip));
    // The strip is never shown, so it takes its size from its row of pills here, before it is
    // grabbed.
    strip.adjustSize();
    QVERIFY(strip.grab().toImage().save(dir + QStringLiteral("/live-status-pills.png")));
}

QTEST_MAIN(TestStudioShell)
#include "tst_studio_shell.moc"
