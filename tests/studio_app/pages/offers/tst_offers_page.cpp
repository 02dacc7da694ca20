// The Ofertas section, its detail panel and dialogs and the live offers tab against a real
// zolvo_devserver with a live on air: offers in every tab, the buyer profile, each dialog with a
// validation error, a double click that answers once, a poll that rebuilds nothing; pictures of
// each for people to look at (build/screenshots/offers).
#include "core/api_exception.h"
#include "data/studio_api.h"
#include "devserver_session.h"
#include "hub_fixture.h"
#include "live/live_api.h"
#include "offers/offer_list_model.h"
#include "offers/offers_feed.h"
#include "pages/offers/live_offers_tab.h"
#include "pages/offers/offer_detail.h"
#include "pages/offers/offer_dialogs.h"
#include "pages/offers/offer_rows.h"
#include "pages/offers/offer_widgets.h"
#include "pages/offers/offers_page.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;
using zo::test::await;
using zolvo::testing::DevServer;

// Checks the Ofertas page, its dialogs and the live offers tab against one server, one signed-in
// hub and one live on air, all made once in initTestCase. Qt Test runs the slots in the order they
// are declared here, and the tests share the server's offers: what one answers or injects is there
// for the next. Each test puts the widget it needs in its own host(), waits for the feed to load,
// and calls syncNow() before it reads the rows. Moving a test, or adding one that answers offers,
// can leave a later test without the pending offers it counts on.
class TestOffersPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyTabWithOffers();
    void detailAndBuyerProfile();
    void detailChecksWhatIsTyped();
    void counterDialogShowsTheProblem();
    void rulesDialogShowsTheProblem();
    void priceOfferDialogRefusesZero();
    void doubleClickAnswersOnce();
    void keysActOnTheCurrentRow();
    void bulkRejectCountsWhatWasDone();
    void pollWithNothingNewRebuildsNothing();
    void countdownTurnsAmberThenEnds();
    void closedRowShows_data();
    void closedRowShows();
    void liveTabOnAir();
    void liveCardKeys_data();
    void liveCardKeys();
    void focusOpensTheOffersTab();
    void statisticsDialog();

private:
    // Makes a buyer's offer in the live through the server's admin endpoint and returns its id, or
    // an empty string when the reply holds none. An empty listing means m_listing.
    QString inject(const QString& buyer, int percent, const QString& note = {},
                   const QString& listing = {}) const;
    // The caller owns the window; pages added to its layout become its children and go with it at
    // the end of the test, while the hub still exists.
    std::unique_ptr<QWidget> host(QSize size);
    void shoot(QWidget* w, const QString& name);
    // Never returns null: it aborts the run when no dialog comes. The dialog is not the caller's
    // to delete.
    ui::StudioDialog* openDialog(QWidget* w);

    // From here to m_hub, each object is built from ones declared above it. Members are destroyed
    // in reverse order, so keep a user below what it uses.
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ZolvoSession> m_session;
    std::unique_ptr<LiveApi> m_liveApi;
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<StudioPrefs> m_prefs;
    std::unique_ptr<StudioHub> m_hub;
    // Id of the one live every offer is injected into.
    QString m_live;
    // The listing made for these tests, at 100000 hundredths, that is 1000.00 BOB.
    QString m_listing;
    // Id of a second active listing, from the demo store.
    QString m_pictured;
    // Names used by index: 0 to 7 make the offers of initTestCase, and 8 is kept for tests that
    // add an offer of their own.
    QStringList m_buyers;
};

// Sets up in order: listings, accepted rules, a live on air, a signed-in hub, then the offers. Qt
// Test skips the tests when a check fails in here.
void TestOffersPage::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
    m_server = std::make_unique<DevServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString token = m_server->demoDataToken();
    m_listing = m_server->createListing(m_server->demoEmail(), u"Poncho de alpaca"_s, 100000);
    // A product of the demo store, with its pictures.
    for (const QJsonValue& row :
         m_server
             ->table(token, u"seller_listings?select=id&status=eq.active&"
                            "moderation_passed_at=not.is.null&order=updated_at.desc.nullslast"_s)
             .array())
        if (m_pictured.isEmpty() && row.toObject().value("id"_L1).toString() != m_listing)
            m_pictured = row.toObject().value("id"_L1).toString();
    // Stops here when the demo store has no other active listing, because the live and two of the
    // offers below need its id.
    QVERIFY(!m_pictured.isEmpty());
    // The version to accept is read from the server, so a new version of the rules needs no change
    // here.
    const QString version = m_server->rpc(token, u"live_rules"_s)
                                .array()
                                .first()
                                .toObject()
                                .value("version"_L1)
                                .toString();
    m_server->rpc(token, u"accept_live_rules"_s, {{u"p_version"_s, version}});
    // Scheduled for the present moment and started right after. Both listings are attached, and
    // the plain string in the reply is the session id that start_live_session takes.
    m_live = m_server
                 ->rpc(token, u"schedule_live_session"_s,
                       {{u"p_title"_s, u"Ofertas de invierno"_s},
                        {u"p_scheduled_for"_s,
                         QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                        {u"p_listing_ids"_s, QJsonArray{m_listing, m_pictured}}})
                 .json.toString();
    QCOMPARE(m_server->rpc(token, u"start_live_session"_s, {{u"p_session_id"_s, m_live}}).status,
             200);
    m_buyers = {u"Camila Rojas"_s,    u"Mateo Quispe"_s,  u"Valentina Mamani"_s,
                u"Santiago Flores"_s, u"Lucía Vargas"_s,  u"Diego Choque"_s,
                u"Sofía Gutiérrez"_s, u"Joaquín Pérez"_s, u"Isabella Condori"_s};

    m_session = test::startDevServerSession(*m_server);
    // The result of signIn counts as true when something went wrong, hence the negation.
    QVERIFY(!await(m_session->signIn(m_server->demoEmail(), m_server->demoPassword())));
    m_liveApi = std::make_unique<LiveApi>(*m_session);
    // The preferences live in a temporary folder, so a run neither reads nor changes those of the
    // person who runs it.
    m_settings = std::make_unique<QSettings>(m_dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
    m_prefs = std::make_unique<StudioPrefs>(*m_settings);
    StudioServices services;
    services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
    m_hub =
        std::make_unique<StudioHub>(*m_liveApi, *m_prefs, *m_session, u"Tienda Luna"_s, services);
    // Comes after the live has started, so that the sessions the hub loads can include it.
    await(m_hub->loadSessions());

    // Offers in every state: answered by hand, by the rules, countered, declined.
    const StudioApi& api = m_hub->api();
    // Each offer is injected first and answered by the id that came back, so the answers do not
    // depend on the order of the board.
    const QString accepted = inject(m_buyers[0], 80, u"¿Me lo dejás en este precio?"_s);
    await(api.answerOffer(accepted, true));
    const QString rejected = inject(m_buyers[1], 55);
    await(api.answerOffer(rejected, false));
    const QString countered = inject(m_buyers[2], 70, u"Llevo dos si me hacés precio."_s);
    // Amounts are in hundredths: 90000 is 900.00 BOB, between the offer of 70 percent and the
    // price of 1000.00.
    await(api.counterOffer(countered, Money(BigInt(90000), u"BOB"_s)));
    const QString declined = inject(m_buyers[3], 65);
    await(api.counterOffer(declined, Money(BigInt(85000), u"BOB"_s)));
    // Declining is the buyer's move, so it goes through the admin endpoint and not through the
    // seller's api. It has to follow the counter-offer, which is what the buyer declines.
    m_server->admin("POST", u"/admin/offers/buyer"_s,
                    {{u"offer_id"_s, declined}, {u"action"_s, u"decline"_s}});
    // The rules are on for a single offer. At 95 percent of the price the discount is 5, within
    // the 10 of acceptUpTo, so the server accepts it by itself and the automated tab gets its row.
    OfferRules rules;
    rules.enabled = true;
    rules.acceptUpTo = 10;
    await(api.saveOfferRules(rules));
    inject(m_buyers[4], 95);
    // Off again before the next offers, which must stay pending for the tests that answer them.
    rules.enabled = false;
    await(api.saveOfferRules(rules));
    // This offer and the two after it are left unanswered: they are the first rows of the pending
    // tab.
    inject(m_buyers[5], 75, u"Es para regalo, ¿se puede?"_s, m_pictured);
    inject(m_buyers[6], 68, {}, m_pictured);
    inject(m_buyers[7], 85);
}

// Takes things down from user to used: the hub holds the api and the session, and the session
// talks to the server, which goes last. The preferences are left to the destructor, after the hub
// that refers to them.
void TestOffersPage::cleanupTestCase() {
    m_hub.reset();
    m_liveApi.reset();
    m_session.reset();
    m_server.reset();
}

QString TestOffersPage::inject(const QString& buyer, int percent, const QString& note,
                               const QString& listing) const {
    return m_server
        ->admin("POST", u"/admin/offers"_s,
                {{u"session_id"_s, m_live},
                 {u"buyer_name"_s, buyer},
                 {u"listing_id"_s, listing.isEmpty() ? m_listing : listing},
                 {u"percent"_s, percent},
                 {u"note"_s, note},
                 {u"attributes"_s, QJsonObject{{u"color"_s, u"Rojo"_s}, {u"talle"_s, u"M"_s}}}})
        .object()
        .value("offer_id"_L1)
        .toString();
}

// Attaches the theme, the hub and the kit settings to the root widget, so it must be the parent or
// ancestor of whatever needs them. The long toast time keeps a toast on screen until a test has
// read it.
std::unique_ptr<QWidget> TestOffersPage::host(QSize size) {
    auto w = std::make_unique<QWidget>();
    // Without this the widget would not paint the window colour set below, and the pictures would
    // miss the theme's background.
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, ui::SC::theme().colors.background);
    w->setPalette(palette);
    ui::ThemeScope::attach(w.get(), ui::SC::theme());
    StudioScope::attach(w.get(), *m_hub);
    ui::KitScope::attach(w.get(), {.toastDuration = std::chrono::seconds(30)});
    // The layout is owned by the widget; tests reach it through layout() to add their page, which
    // then fills the window edge to edge.
    auto* fill = new QVBoxLayout(w.get());
    fill->setContentsMargins(0, 0, 0, 0);
    w->resize(size);
    return w;
}

// A failed QVERIFY in here returns from this helper only: the test is marked as failed, but the
// calling function goes on.
void TestOffersPage::shoot(QWidget* w, const QString& name) {
    const QString dir = test::screenshotDir() + u"/offers"_s;
    QDir().mkpath(dir);
    QVERIFY(w->grab().toImage().save(dir + u"/"_s + name));
}

// Tries up to 200 times with 10 ms between tries, so about two seconds, and lets the event loop
// run in each wait.
ui::StudioDialog* TestOffersPage::openDialog(QWidget* w) {
    // The dialog opens on the next turns of the event loop.
    for (int i = 0; i < 200; ++i) {
        // Searches from the top window, since a dialog may hang from it and not from the widget
        // given. The visibility check passes over a dialog that is in the tree but not shown.
        if (auto* dialog = w->window()->findChild<ui::StudioDialog*>();
            dialog && dialog->isVisible()) {
            // Gives the dialog a few more turns of the event loop before the caller looks inside
            // it or takes its picture.
            QTest::qWait(50);
            return dialog;
        }
        QTest::qWait(10);
    }
    // Ends the whole run, which is why the callers use the pointer without a null check.
    qFatal("no dialog opened");
}

// Relies on initTestCase having left at least one offer for each of the four tabs.
void TestOffersPage::everyTabWithOffers() {
    auto w = host({1600, 900});
    auto* page = new OffersPage(w.get());
    w->layout()->addWidget(page);
    w->show();
    // The feed loads by itself once the page is there; until then board() is empty and must not be
    // read.
    QTRY_VERIFY_WITH_TIMEOUT(page->feed().loaded() && page->feed().board(), 10000);
    page->syncNow();
    QVERIFY(page->feed().onAir());
    const struct {
        OfferTab tab;
        const char* file;
    } tabs[] = {{OfferTab::pending, "offers-pending.png"},
                {OfferTab::accepted, "offers-accepted.png"},
                {OfferTab::rejected, "offers-rejected.png"},
                {OfferTab::automated, "offers-automated.png"}};
    for (const auto& t : tabs) {
        page->setTab(t.tab);
        page->syncNow();
        // Without this check an empty tab would pass, because the loop below would have nothing to
        // compare. The file name doubles as the failure message.
        QVERIFY2(page->model()->rowCount() > 0, t.file);
        for (const StudioOffer& o : page->model()->offers())
            QVERIFY(offers::inTab(o, t.tab));
        QTest::qWait(30);
        shoot(w.get(), QString::fromLatin1(t.file));
    }
    // Search by a part of the user name.
    page->setTab(OfferTab::pending);
    // Typed in lower case on purpose: the search has to find the capitalised name. The query also
    // stays when the tab changes, so the same text gives 0 rows in one tab and 1 in the other.
    page->setQuery(u"camila"_s);
    page->syncNow();
    QCOMPARE(page->model()->rowCount(), 0); // Camila's offer was accepted
    page->setTab(OfferTab::accepted);
    page->syncNow();
    QCOMPARE(page->model()->rowCount(), 1);
}

void TestOffersPage::detailAndBuyerProfile() {
    auto w = host({1600, 900});
    auto* page = new OffersPage(w.get());
    w->layout()->addWidget(page);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(page->feed().board(), 10000);
    page->syncNow();
    QVERIFY(page->model()->rowCount() > 0);
    const StudioOffer first = page->model()->offer(0);
    // The second argument asks for the custom answer, which is what makes mode() 1 below.
    page->select(first.id, true);
    page->syncNow();
    QVERIFY(page->detail() && page->detail()->isVisible());
    QCOMPARE(page->detail()->offer().id, first.id);
    QCOMPARE(page->detail()->mode(), 1); // the message button asks for the custom answer
    QTest::qWait(30);
    shoot(w.get(), u"offers-detail.png"_s);
    // A QCoro task starts running when it is called, so the dialog is on its way before anything
    // is awaited. The task ends only when the dialog is finished.
    QCoro::Task<> profile = showBuyerProfile(page, first);
    ui::StudioDialog* dialog = openDialog(page);
    // The profile is fetched after the dialog opens. Either the store section or a tile shows that
    // it has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(ui::findAccessible(dialog, u"Con tu tienda"_s) != nullptr ||
                                 !dialog->findChildren<ui::KpiTile*>().isEmpty(),
                             10000);
    QTest::qWait(50);
    shoot(dialog, u"offers-buyer-profile.png"_s);
    // Must come before the await, which would otherwise wait for a dialog nobody closes. Awaiting
    // the task also makes it end before the host window is destroyed.
    dialog->finish({});
    await(std::move(profile));
}

// Works on an offer made by hand, so the panel's rules are checked with known amounts: listed at
// 150.00 and offered at 100.00.
void TestOffersPage::detailChecksWhatIsTyped() {
    auto w = host({1400, 900});
    auto* detail = new OfferDetail(w.get());
    w->layout()->addWidget(detail);
    w->show();
    StudioOffer offer;
    offer.id = u"x"_s;
    offer.listed = Money(BigInt(15000), u"BOB"_s);
    offer.offer = Money(BigInt(10000), u"BOB"_s);
    offer.buyer.name = u"Camila Rojas"_s;
    offer.title = u"Poncho"_s;
    offer.createdAt = QDateTime::currentDateTime();
    detail->setInputs({.offer = offer, .onAir = false});
    QCOMPARE(detail->quickChoice(), offers::Answer::accept); // off air, despite suggestions
    QCOMPARE(detail->suggestions().size(), 2);
    // Same offer id as before, with the live on air and one custom request more. The request
    // switches the mode, while the choice already made stays.
    detail->setInputs({.offer = offer, .onAir = true, .customRequests = 1});
    QCOMPARE(detail->mode(), 1);
    QCOMPARE(detail->customChoice(), offers::Answer::accept); // kept: the same offer
    detail->chooseCustom(offers::Answer::counter);
    QVERIFY(detail->amountField());
    QVERIFY(!detail->answerEnabled()); // blank amount
    // 100 is exactly the offer of 10000 hundredths. A counter-offer has to be higher than the
    // offer, so an equal amount is refused too.
    QTest::keyClicks(detail->amountField()->edit(), u"100"_s);
    QVERIFY(!detail->answerEnabled());
    QCOMPARE(detail->shownProblem(), u"Tiene que ser más alta que la oferta ("_s +
                                         offer.offer.format() +
                                         u"). Si te sirve ese precio, aceptala."_s);
    detail->amountField()->edit()->clear();
    // The comma separates the decimals: 120,50 is 12050 hundredths, between the offer of 10000 and
    // the price of 15000, so the answer button comes on.
    QTest::keyClicks(detail->amountField()->edit(), u"120,50"_s);
    QVERIFY(detail->answerEnabled());
    // The amount is valid by now, so the problem that shows up can come only from the e-mail
    // address in the message.
    QTest::keyClicks(detail->messageField(), u"escribime a ana@correo.com"_s);
    QVERIFY(!detail->answerEnabled());
    QCOMPARE(detail->shownProblem(), u"El mensaje no puede llevar teléfonos, correos ni enlaces: "
                                     "Zolvo te protege dentro de la compra."_s);
    QTest::qWait(30);
    shoot(w.get(), u"offers-detail-problem.png"_s);
}

void TestOffersPage::counterDialogShowsTheProblem() {
    auto w = host({1280, 800});
    w->show();
    const OffersBoard board = await(m_hub->api().liveOffers(m_live));
    // The loop has no early exit, so this ends up as the last pending offer of the board.
    std::optional<StudioOffer> pending;
    for (const StudioOffer& o : board.offers)
        if (o.status == "pending"_L1)
            pending = o;
    QVERIFY(pending);
    QCoro::Task<bool> counter = showCounterDialog(w.get(), *pending);
    ui::StudioDialog* dialog = openDialog(w.get());
    auto* field = dialog->findChild<offerui::AmountField*>(u"counterAmount"_s);
    QVERIFY(field);
    // "Otro importe" and the offer's own amount.
    QVERIFY(ui::pressAccessible(ui::findAccessible(dialog, u"Otro importe"_s)));
    QTRY_VERIFY(field->isVisible());
    // The offer's own amount (whole units here).
    QTest::keyClicks(field->edit(),
                     QString::number(pending->offer.amount().toInt64Clamped() / 100));
    auto* problem = dialog->findChild<ui::SText*>(u"counterProblem"_s);
    QTRY_VERIFY(problem->isVisible());
    QCOMPARE(problem->text(), u"Tiene que ser más alta que la oferta ("_s +
                                  pending->offer.format() +
                                  u"). Si te sirve ese precio, aceptala."_s);
    QVERIFY(!dialog->findChild<ui::SButton*>(u"sendCounter"_s)->isEnabled());
    QTest::qWait(30);
    shoot(dialog, u"counter-dialog-problem.png"_s);
    // Closing with false sends no counter-offer, so the offer stays pending for the tests that
    // follow.
    dialog->finish(false);
    QCOMPARE(await(std::move(counter)), false);
}

void TestOffersPage::rulesDialogShowsTheProblem() {
    auto w = host({1280, 800});
    w->show();
    QCoro::Task<> rules = showOfferRules(w.get());
    ui::StudioDialog* dialog = openDialog(w.get());
    // The save button appears once the current rules have come from the server, so it marks the
    // form as ready.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<ui::SButton*>(u"saveRules"_s), 10000);
    // Looks the switches up again on each call instead of keeping pointers, so a form rebuilt
    // after a change does no harm. Gives null when there is no switch at that place yet.
    const auto switchAt = [&](int i) {
        const QList<ui::SSwitch*> all = dialog->findChildren<ui::SSwitch*>();
        return i < all.size() ? all.at(i) : nullptr;
    };
    // Main on, then accept and reject on and counter off (rows: accept, counter, reject).
    const auto turn = [&](int i, bool on) {
        // Waits until the switch can be used, presses it only when its state differs, then waits
        // for the new state. It can therefore be called whatever the saved rules were.
        QTRY_VERIFY(switchAt(i) && switchAt(i)->isEnabled() && switchAt(i)->isVisible());
        if (switchAt(i)->isChecked() != on)
            switchAt(i)->activate();
        QTRY_COMPARE(switchAt(i)->isChecked(), on);
        QTest::qWait(10);
    };
    // The main switch goes first, as the rows below it are of use only with the rules on.
    turn(0, true);
    turn(1, true);
    turn(2, false);
    turn(3, true);
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    // All three fields exist although the counter row is off, so index 2 is still the reject row.
    QCOMPARE(edits.size(), 3);
    // Selecting the text first makes the typed number replace the saved one instead of adding to
    // it.
    edits[0]->selectAll();
    QTest::keyClicks(edits[0], u"10"_s);
    edits[2]->selectAll();
    // Both limits are 10. The accept limit has to be strictly lower than the reject limit, so
    // equal values already show the problem.
    QTest::keyClicks(edits[2], u"10"_s);
    auto* problem = dialog->findChild<ui::SText*>(u"rulesProblem"_s);
    QTRY_COMPARE(problem->text(),
                 u"El descuento para aceptar sola tiene que ser menor que el de rechazar sola."_s);
    QVERIFY(!dialog->findChild<ui::SButton*>(u"saveRules"_s)->isEnabled());
    QTest::qWait(30);
    shoot(dialog, u"rules-dialog-problem.png"_s);
    // Closed without saving, so the server keeps the rules switched off and later offers are not
    // answered by them.
    dialog->finish({});
    await(std::move(rules));
}

void TestOffersPage::priceOfferDialogRefusesZero() {
    auto w = host({1280, 800});
    w->show();
    QCoro::Task<bool> created = showCreateOfferDialog(
        w.get(), m_listing, Money(BigInt(100000), u"BOB"_s), u"Poncho de alpaca"_s);
    ui::StudioDialog* dialog = openDialog(w.get());
    auto* field = dialog->findChild<offerui::AmountField*>(u"offerPrice"_s);
    QVERIFY(field);
    // The example in the field is 15 percent below the current price: 85000 for a price of 100000.
    QCOMPARE(field->edit()->placeholderText(),
             u"Ej.: "_s + Money(BigInt(85000), u"BOB"_s).format());
    QTest::keyClicks(field->edit(), u"0"_s);
    // Return tries to send. With a zero the dialog stays open and shows the error, so the same
    // field can be used again below.
    QTest::keyClick(field->edit(), Qt::Key_Return);
    auto* error = dialog->findChild<ui::SText*>(u"priceOfferError"_s);
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->text(), u"Escribí el precio de oferta."_s);
    QTest::qWait(30);
    shoot(dialog, u"price-offer-dialog-problem.png"_s);
    // A price above the current one is taken.
    field->edit()->clear();
    // The dot groups thousands here: 1.200 is 1200.00 BOB, against a current price of 1000.00.
    QTest::keyClicks(field->edit(), u"1.200"_s);
    QTest::keyClick(field->edit(), Qt::Key_Return);
    // Nobody calls finish() this time: the dialog closes by itself after the offer is created, and
    // the task gives true.
    QVERIFY(await(std::move(created)));
}

void TestOffersPage::doubleClickAnswersOnce() {
    const QString id = inject(m_buyers[8], 72);
    auto w = host({1600, 900});
    auto* page = new OffersPage(w.get());
    w->layout()->addWidget(page);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(page->feed().board(), 10000);
    // The log holds the calls of the earlier tests too; only those from this position on are
    // counted.
    const qint64 since = m_server->callLog().size();
    // Both tasks are started before either is awaited, so the second call comes while the first
    // answer is still under way, as in a double click.
    QCoro::Task<> first = page->answer(id, true);
    QCoro::Task<> second = page->answer(id, true);
    await(std::move(first));
    await(std::move(second));
    QCOMPARE(test::countCalls(*m_server, u"/rest/v1/rpc/answer_live_offer"_s, since), 1);
    // The board is read afresh on each try, because the new status arrives with a later refresh of
    // the feed.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const StudioOffer& o : page->feed().board()->offers)
                if (o.id == id)
                    return o.status == "accepted"_L1;
            return false;
        }(),
        10000);
}

// Enter shows the current row's detail, Space ticks it, A accepts it; the list keeps the focus
// and the row after the answered one becomes the current row.
void TestOffersPage::keysActOnTheCurrentRow() {
    // One more pending offer, so the table has the two rows or more that this test needs even
    // after it accepts one.
    QVERIFY(!inject(m_buyers[6], 73).isEmpty());
    auto w = host({1600, 900});
    auto* page = new OffersPage(w.get());
    w->layout()->addWidget(page);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(
        page->feed().board() && page->model() && page->model()->rowCount() >= 2, 10000);
    page->syncNow();
    QListView* table = page->table();
    table->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(table->hasFocus(), 5000);
    // Starts at row 0 so that the Down key has a row to move to; the test then acts on row 1.
    table->setCurrentIndex(page->model()->index(0));
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    // The ids are noted before answering because the rows shift: once row 1 is gone, the offer of
    // row 2 stands in its place.
    const QString id = page->model()->offer(1).id;
    const QString next = page->model()->rowCount() > 2 ? page->model()->offer(2).id : QString();
    QVERIFY(offers::awaitsSeller(page->model()->offer(1)));

    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(page->selectedId(), std::optional<QString>(id));
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(page->ticked().contains(id));
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(!page->ticked().contains(id));

    const qint64 since = m_server->callLog().size();
    QTest::keyClick(table, Qt::Key_A);
    QTRY_COMPARE_WITH_TIMEOUT(
        test::countCalls(*m_server, u"/rest/v1/rpc/answer_live_offer"_s, since), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page->model()->rowOf(id) < 0, 10000);
    QVERIFY(table->hasFocus());
    // When row 1 was the last one there is no next offer, and the check of the current row is left
    // out.
    if (!next.isEmpty())
        QCOMPARE(page->model()->offer(table->currentIndex().row()).id, next);
    QTest::qWait(50);
    shoot(w.get(), u"offers-keyboard.png"_s);
}

void TestOffersPage::bulkRejectCountsWhatWasDone() {
    auto w = host({1600, 900});
    auto* page = new OffersPage(w.get());
    w->layout()->addWidget(page);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(page->feed().board(), 10000);
    page->syncNow();
    QStringList pending;
    for (const StudioOffer& o : page->feed().board()->offers)
        if (o.status == "pending"_L1)
            pending << o.id;
    QVERIFY(pending.size() >= 2);
    page->toggleTick(pending[0]);
    page->toggleTick(pending[1]);
    // Both ticked offers count as targets. The page does not yet know about the answer given just
    // below, so it will send both.
    QCOMPARE(page->bulkTargets().size(), 2);
    // One of them is answered elsewhere first: the bulk action reports 1 of 2.
    await(m_hub->api().answerOffer(pending[1], true));
    await(page->bulk(false, false));
    ui::Toast* shown = ui::currentToast(page);
    QVERIFY(shown);
    // Compares the first 19 characters, which are the count and its full stop and space. The words
    // after them are left open.
    QCOMPARE(shown->accessibleName().left(19), u"1 de 2 rechazadas. "_s);
    QTRY_VERIFY_WITH_TIMEOUT(page->bulkTargets().isEmpty(), 10000);
}

void TestOffersPage::pollWithNothingNewRebuildsNothing() {
    auto w = host({1600, 900});
    auto* page = new OffersPage(w.get());
    w->layout()->addWidget(page);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(page->feed().board(), 10000);
    page->syncNow();
    // Counts how often the page has built its widgets. An equal number later means that a refresh
    // changed the page in place.
    const int builds = page->builds();
    QSignalSpy reset(page->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(page->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(page->model(), &QAbstractItemModel::rowsInserted);
    int notified = 0;
    connect(&page->feed(), &OffersFeed::changed, this, [&] { ++notified; });
    // The server has nothing new, so the feed must not even announce a change, and the three spies
    // must stay empty.
    await(page->feed().refresh());
    page->syncNow();
    QCOMPARE(notified, 0);
    QCOMPARE(page->builds(), builds);
    QCOMPARE(reset.size() + changed.size() + inserted.size(), 0);
    // One new offer: one row inserted, nothing reset.
    inject(u"Nicolás Torrez"_s, 77);
    // The offer was injected behind the page's back, so the refresh has to find it and add only
    // that row.
    await(page->feed().refresh());
    page->syncNow();
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(page->builds(), builds);
}

void TestOffersPage::countdownTurnsAmberThenEnds() {
    auto w = host({400, 100});
    const QDateTime now = QDateTime::currentDateTime();
    auto* countdown =
        new offerui::CounterCountdown(now.addSecs(59).addMSecs(500), 13, u"Le quedan"_s, w.get());
    // The clock is fixed, so the result does not depend on how fast the test runs. With 59.5
    // seconds left the text shows 00:59: the part of a second is dropped.
    countdown->setClock([now] { return now; });
    QCOMPARE(countdown->text(), u"Le quedan 00:59"_s);
    QVERIFY(countdown->urgent());
    // Half a second past the end: the text changes to the ended one and the urgent colour goes
    // off.
    countdown->setClock([now] { return now.addSecs(60); });
    QCOMPARE(countdown->text(), u"Venció"_s);
    QVERIFY(!countdown->urgent());
    // Ten minutes earlier there are 600 + 59.5 seconds left, which is 10:59.
    countdown->setClock([now] { return now.addSecs(-600); });
    QCOMPARE(countdown->text(), u"Le quedan 10:59"_s);
}

// What a closed row of the live tab shows: the agreed or offered amount, and the countdown of a
// counter-offer that waits for the buyer.
void TestOffersPage::closedRowShows_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("countered");  // the offer has a counter amount
    QTest::addColumn<int>("secondsLeft"); // of the counter-offer's time, or -1 without an end
    QTest::addColumn<bool>("showsCounter");
    QTest::addColumn<QString>("countdown");
    QTest::newRow("countered, a minute left") << u"countered"_s << true << 59 << true << u"00:59"_s;
    // Zero seconds still gets the extra 500 ms of the test below, so this row covers the last half
    // second: less than a whole second left already reads as ended.
    QTest::newRow("countered, over") << u"countered"_s << true << 0 << true << u"Venció"_s;
    QTest::newRow("countered without an end") << u"countered"_s << true << -1 << true << QString();
    // The offer has an end time, but an accepted one waits for nobody, so there is no countdown,
    // only the agreed counter amount.
    QTest::newRow("accepted counter") << u"accepted"_s << true << 30 << true << QString();
    // A rejected counter-offer was never agreed, so the row goes back to the buyer's own amount.
    QTest::newRow("rejected after a counter") << u"rejected"_s << true << -1 << false << QString();
    QTest::newRow("accepted as offered") << u"accepted"_s << false << -1 << false << QString();
}

void TestOffersPage::closedRowShows() {
    QFETCH(QString, status);
    QFETCH(bool, countered);
    QFETCH(int, secondsLeft);
    QFETCH(bool, showsCounter);
    QFETCH(QString, countdown);
    const QDateTime now = QDateTime::currentDateTime();
    StudioOffer o;
    o.id = u"o1"_s;
    o.status = status;
    o.offer = Money(BigInt(70000), u"BOB"_s);
    o.listed = Money(BigInt(100000), u"BOB"_s);
    if (countered)
        o.counter = Money(BigInt(90000), u"BOB"_s);
    // The half second keeps the time left away from a whole second. With -1 the offer has no end
    // time at all.
    if (secondsLeft >= 0)
        o.expiresAt = now.addSecs(secondsLeft).addMSecs(500);
    // No row is opened here, so the open callback stays empty. The clock is the same moment the
    // end time was counted from.
    LiveRowDelegate rows({.open = {}, .now = [now] { return now; }});
    // The counter is read only in rows that expect it, and in the table each of those also sets
    // countered.
    QCOMPARE(LiveRowDelegate::shownAmount(o), showsCounter ? *o.counter : o.offer);
    QCOMPARE(rows.countdownText(o), countdown);
}

void TestOffersPage::liveTabOnAir() {
    auto w = host({420, 900});
    auto* tab = new LiveOffersTab(w.get());
    w->layout()->addWidget(tab);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(tab->feed().board(), 10000);
    tab->syncNow();
    QVERIFY(tab->feed().onAir());
    QVERIFY(ui::findAccessible(tab, u"Ver todas"_s));
    // Taken after the first sync, so what the tab builds when it opens is not counted.
    const int builds = tab->builds();
    QSignalSpy inserted(tab->cards()->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(tab->cards()->model(), &QAbstractItemModel::modelReset);
    await(tab->feed().refresh());
    tab->syncNow();
    QCOMPARE(tab->builds(), builds);
    QCOMPARE(inserted.size() + reset.size(), 0);
    // One new offer: one card inserted, the column changed in place.
    const int cards = tab->cards()->model()->rowCount();
    QVERIFY(!inject(m_buyers[8], 78).isEmpty());
    // A refresh of the feed's own timer may be on its way: ask until the offer is read.
    for (int i = 0; i < 100 && tab->cards()->model()->rowCount() == cards; ++i) {
        await(tab->feed().refresh());
        tab->syncNow();
        QTest::qWait(10);
    }
    // However many refreshes the loop took, the new offer must have been inserted once.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(tab->cards()->model()->rowCount(), cards + 1);
    QCOMPARE(tab->builds(), builds);
    // The heading counts the cards, so it has to grow by one without a rebuild of the tab.
    QVERIFY(ui::findAccessible(tab, u"Pendientes ("_s + QString::number(cards + 1) + u")"_s));
    // Below the cards: the countered offers with their countdowns, then at most 8 answered ones.
    auto* waiting = tab->findChild<QListView*>(u"waitingOffers"_s);
    auto* answered = tab->findChild<QListView*>(u"answeredOffers"_s);
    QVERIFY(waiting && answered);
    const auto* waitingRows = static_cast<const OfferListModel*>(waiting->model());
    // The offer countered in initTestCase keeps this list from being empty.
    QVERIFY(waitingRows->rowCount() >= 1);
    const auto* rows = qobject_cast<const LiveRowDelegate*>(waiting->itemDelegate());
    QVERIFY(rows);
    for (const StudioOffer& o : waitingRows->offers()) {
        QCOMPARE(o.status, u"countered"_s);
        // A countdown appears exactly when the offer has an end time.
        QCOMPARE(rows->countdownText(o).isEmpty(), !o.expiresAt.has_value());
    }
    QVERIFY(ui::findAccessible(tab, u"Esperando al comprador ("_s +
                                        QString::number(waitingRows->rowCount()) + u")"_s));
    QVERIFY(answered->model()->rowCount() >= 1 && answered->model()->rowCount() <= 8);
    // Enter on a closed row opens it in the section, as a click does.
    m_hub->go(StudioSection::live);
    // The hub was sent to the live section just before, so the change of section checked below can
    // come only from the Enter key.
    answered->setFocus(Qt::TabFocusReason);
    answered->setCurrentIndex(answered->model()->index(0, 0));
    QTest::keyClick(answered, Qt::Key_Return);
    QCOMPARE(m_hub->section(), StudioSection::offers);
    // The key also leaves the offer's id in the hub, where the Ofertas page finds which offer to
    // show.
    const std::optional<OfferFocus> focus = m_hub->takeFocus<OfferFocus>();
    QVERIFY(focus);
    QCOMPARE(focus->offerId, static_cast<const OfferListModel*>(answered->model())->offer(0).id);
    QTest::qWait(50);
    shoot(w.get(), u"live-offers-tab.png"_s);
}

// The live tab's cards with the keyboard: arrows and Tab move the current card, A accepts it, R
// asks first and rejects only when confirmed, C opens the counter-offer dialog, Enter opens the
// offer in the Ofertas section.
void TestOffersPage::liveCardKeys_data() {
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("confirmed"); // the answer to the confirmation, when one is asked
    QTest::addColumn<QString>("status"); // the offer's status afterwards
    QTest::addColumn<QString>("opens");  // "confirm", "counter", "section" or ""
    QTest::newRow("A accepts") << u"Nicolás Torrez"_s << int(Qt::Key_A) << false << u"accepted"_s
                               << QString();
    QTest::newRow("R rejects once confirmed")
        << u"Martina Villca"_s << int(Qt::Key_R) << true << u"rejected"_s << u"confirm"_s;
    QTest::newRow("R, then Volver, keeps it")
        << u"Benjamín Rocha"_s << int(Qt::Key_R) << false << u"pending"_s << u"confirm"_s;
    // The status stays pending because the test closes the counter-offer dialog without sending.
    QTest::newRow("C counters") << u"Emilia Salazar"_s << int(Qt::Key_C) << false << u"pending"_s
                                << u"counter"_s;
    QTest::newRow("Enter opens it in the section")
        << u"Tomás Aguilar"_s << int(Qt::Key_Return) << false << u"pending"_s << u"section"_s;
}

void TestOffersPage::liveCardKeys() {
    QFETCH(QString, buyer);
    QFETCH(int, key);
    QFETCH(bool, confirmed);
    QFETCH(QString, status);
    QFETCH(QString, opens);
    // Every data row brings a buyer and an offer of its own, so no row depends on how an earlier
    // one ended.
    const QString id = inject(buyer, 75);
    QVERIFY(!id.isEmpty());
    auto w = host({420, 900});
    auto* tab = new LiveOffersTab(w.get());
    w->layout()->addWidget(tab);
    w->show();
    QListView* cards = tab->cards();
    const auto rowOfOffer = [&] {
        const auto* model = static_cast<const OfferListModel*>(cards->model());
        return model->rowOf(id);
    };
    // At least one card has to stand above this one, or the Up key would have nowhere to go.
    QTRY_VERIFY_WITH_TIMEOUT(rowOfOffer() >= 1, 10000);
    tab->syncNow();
    cards->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(cards->hasFocus(), 5000);
    const int row = rowOfOffer();
    cards->setCurrentIndex(cards->model()->index(row, 0));
    QTest::keyClick(cards, Qt::Key_Up);
    QCOMPARE(cards->currentIndex().row(), row - 1);
    QTest::keyClick(cards, Qt::Key_Down);
    QCOMPARE(cards->currentIndex().row(), row);
    // Tab and Backtab would normally move the focus to another widget. Here they move between
    // cards, and the list must still have the focus afterwards.
    QTest::keyClick(cards, Qt::Key_Backtab);
    QCOMPARE(cards->currentIndex().row(), row - 1);
    QTest::keyClick(cards, Qt::Key_Tab);
    QCOMPARE(cards->currentIndex().row(), row);
    QVERIFY(cards->hasFocus());

    const qint64 since = m_server->callLog().size();
    // Leaves the Ofertas section first, so that arriving there proves the key did it.
    if (opens == "section"_L1)
        m_hub->go(StudioSection::live);
    QTest::keyClick(cards, Qt::Key(key));
    if (opens == "confirm"_L1) {
        ui::StudioDialog* dialog = openDialog(w.get());
        bool asked = false;
        // The question names the buyer, which shows that the dialog is about the current card and
        // not a neighbour.
        for (const ui::SText* text : dialog->findChildren<ui::SText*>())
            asked = asked || text->text().startsWith(u"¿Rechazás la oferta de "_s + buyer);
        QVERIFY(asked);
        // True confirms the rejection; false is the same as going back, and the offer stays
        // pending.
        dialog->finish(confirmed);
        // The dialog was the active window. A widget has the keyboard focus only in an active
        // window, so the host is activated before the check.
        w->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(cards->hasFocus(), 5000);
    } else if (opens == "counter"_L1) {
        ui::StudioDialog* dialog = openDialog(w.get());
        QVERIFY(dialog->findChild<offerui::AmountField*>(u"counterAmount"_s));
        QTest::qWait(30);
        shoot(dialog, u"live-card-counter.png"_s);
        dialog->finish(false);
        // Back in the window, the cards have the focus again.
        w->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(cards->hasFocus(), 5000);
    } else if (opens == "section"_L1) {
        QCOMPARE(m_hub->section(), StudioSection::offers);
        const std::optional<OfferFocus> focus = m_hub->takeFocus<OfferFocus>();
        QVERIFY(focus);
        QCOMPARE(focus->offerId, id);
    }
    // Accepting and rejecting both go through the same server call, so a changed status means
    // exactly one call and a pending one means none.
    const int answers = status == "pending"_L1 ? 0 : 1;
    QTRY_COMPARE_WITH_TIMEOUT(
        test::countCalls(*m_server, u"/rest/v1/rpc/answer_live_offer"_s, since), answers, 10000);
    // Asks the server and not the tab, so it shows what was really stored. An offer missing from
    // the board gives an empty text, which matches no expected status.
    const auto statusNow = [&] {
        const OffersBoard board = await(m_hub->api().liveOffers(m_live));
        for (const StudioOffer& o : board.offers)
            if (o.id == id)
                return o.status;
        return QString();
    };
    QCOMPARE(statusNow(), status);
    if (answers > 0) {
        // The answered card leaves; the list keeps the focus on the card in its place.
        QTRY_VERIFY_WITH_TIMEOUT(rowOfOffer() < 0, 10000);
        QVERIFY(cards->hasFocus());
        QVERIFY(cards->currentIndex().isValid());
    }
    if (key == Qt::Key_A) {
        QTest::qWait(50);
        shoot(w.get(), u"live-offers-keyboard.png"_s);
    }
}

void TestOffersPage::focusOpensTheOffersTab() {
    const OffersBoard board = await(m_hub->api().liveOffers(m_live));
    std::optional<StudioOffer> accepted;
    // Takes an offer accepted by hand, leaving out those the rules accepted, and keeps the last
    // one found.
    for (const StudioOffer& o : board.offers)
        if (o.status == "accepted"_L1 && !o.automated)
            accepted = o;
    QVERIFY(accepted);
    // The focus is left in the hub before the page exists. The page has to pick it up when it is
    // made, change to the tab that holds the offer and open its detail.
    m_hub->go(StudioSection::offers, OfferFocus{accepted->id});
    auto w = host({1600, 900});
    auto* page = new OffersPage(w.get());
    w->layout()->addWidget(page);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(page->feed().board(), 10000);
    page->syncNow();
    QCOMPARE(page->tab(), OfferTab::accepted);
    QCOMPARE(page->selectedId(), std::optional<QString>(accepted->id));
    QVERIFY(page->detail() && page->detail()->offer().id == accepted->id);
}

void TestOffersPage::statisticsDialog() {
    auto w = host({1600, 1000});
    w->show();
    // The dialog is given a board that has already been read, with the offers the earlier tests
    // left behind.
    const OffersBoard board = await(m_hub->api().liveOffers(m_live));
    QCoro::Task<> stats = showOfferStats(w.get(), board, u"Ofertas de invierno"_s);
    ui::StudioDialog* dialog = openDialog(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(ui::findAccessible(dialog, u"Cómo terminaron"_s), 10000);
    QTest::qWait(50);
    shoot(dialog, u"offer-stats.png"_s);
    dialog->finish({});
    await(std::move(stats));
}

// Makes a main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestOffersPage)
#include "tst_offers_page.moc"
