// The offer calls and OffersFeed against a real zolvo_devserver with a live on air.
#include "core/api_exception.h"
#include "data/studio_api.h"
#include "devserver_session.h"
#include "live/live_api.h"
#include "offers/offer_logic.h"
#include "offers/offers_feed.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;
using zo::test::await;
using zolvo::testing::DevServer;

// Plays a seller's offer calls against a running dev server while the buyers are simulated through
// its admin routes. initTestCase puts one live with one listing on air, signs the seller in and
// points a StudioHub at that live. Tests that need an offer inject a new one, act on it through
// m_api and read the result back from the live's board. Server, live, listing and offer rules are
// shared and never reset between tests, so a test that switches the rules on or moves the clock
// affects those after it. Qt Test runs the slots in the order they are declared.
class TestOffersDevServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void simulatedOfferAppearsWithinOnePoll();
    void acceptOnceSecondRefused();
    void doubleAcceptAnswersOnce();
    void counterAcceptedByTheBuyer();
    void counterExpiresWithTheClock();
    void rulesAnswerAutomatically();
    void fourthAttemptRefused();
    void anotherSellerCannotReadOrAnswer();
    void noteThenAnswer();
    void rulesSavedAndRead();

private:
    // A buyer's offer at `percent` of the list price: {offer_id, status} or a refusal.
    zolvo::testing::HttpReply inject(const QString& buyer, int percent) const;
    // Gives the id of a new offer from the next buyer, or an empty string when the reply carries
    // no offer_id.
    QString freshOffer(int percent = 70);
    std::optional<StudioOffer> offerWithId(const QString& id) const;
    QString freshBuyer();

    // Declared first and so destroyed last: the session talks to this server, and the APIs and the
    // hub are built on the session.
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ZolvoSession> m_session;
    std::unique_ptr<StudioApi> m_api;
    std::unique_ptr<LiveApi> m_liveApi;
    // Has to stay above m_settings: members are destroyed in reverse, so QSettings writes out its
    // ini file before the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<StudioPrefs> m_prefs;
    std::unique_ptr<StudioHub> m_hub;
    QString m_live;
    QString m_listing;
    // Position of the next name in freshBuyer's list. It grows through the whole run, so tests
    // don't share buyers until the list wraps.
    int m_nextBuyer = 0;
};

// Prepares the live with direct RPC calls and the seller's token, and only then builds the client
// objects under test. A check that fails here makes Qt Test skip the test functions.
void TestOffersDevServer::initTestCase() {
    m_server = std::make_unique<DevServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString token = m_server->demoDataToken();
    m_listing = m_server->createListing(m_server->demoEmail(), u"Poncho de alpaca"_s, 100000);
    // The version is read from the server and sent back as accepted, so the test holds no version
    // of its own. A reply of another shape would end as an empty string in this chain.
    const QString version = m_server->rpc(token, u"live_rules"_s)
                                .array()
                                .first()
                                .toObject()
                                .value("version"_L1)
                                .toString();
    m_server->rpc(token, u"accept_live_rules"_s, {{u"p_version"_s, version}});
    // The reply is a bare JSON string, the session's id. A refusal has another shape and leaves
    // m_live empty, which the next check catches before the id is used to start the live.
    m_live = m_server
                 ->rpc(token, u"schedule_live_session"_s,
                       {{u"p_title"_s, u"Vivo de ofertas"_s},
                        {u"p_scheduled_for"_s,
                         QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                        {u"p_listing_ids"_s, QJsonArray{m_listing}}})
                 .json.toString();
    QVERIFY(!m_live.isEmpty());
    QCOMPARE(m_server->rpc(token, u"start_live_session"_s, {{u"p_session_id"_s, m_live}}).status,
             200);

    m_session = test::startDevServerSession(*m_server);
    QVERIFY(m_session);
    // signIn gives a value that tests true on failure, hence the negation.
    QVERIFY(!await(m_session->signIn(m_server->demoEmail(), m_server->demoPassword())));
    m_api = std::make_unique<StudioApi>(*m_session);
    m_liveApi = std::make_unique<LiveApi>(*m_session);
    m_settings = std::make_unique<QSettings>(m_dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
    m_prefs = std::make_unique<StudioPrefs>(*m_settings);
    StudioServices services;
    // Each job gets a ticker that is fired by hand, so no feed polls between two checks and the
    // tests decide when to refresh.
    services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
    m_hub =
        std::make_unique<StudioHub>(*m_liveApi, *m_prefs, *m_session, u"Tienda Luna"_s, services);
    // OffersFeed takes its live from the hub, so the hub must have settled on m_live before any
    // test builds a feed.
    await(m_hub->loadSessions());
    QCOMPARE(m_hub->sessionId(), std::optional<QString>(m_live));
}

// Releases users before what they use: the hub refers to the live API and the session, both APIs
// to the session, and the session to the server. Preferences and settings are left to the member
// destructors, after the hub that refers to them is gone.
void TestOffersDevServer::cleanupTestCase() {
    m_hub.reset();
    m_liveApi.reset();
    m_api.reset();
    m_session.reset();
    m_server.reset();
}

// Hands out the names in turn and starts over after the sixteenth. A new name matters because a
// buyer may make just three offers in one live, as fourthAttemptRefused shows.
QString TestOffersDevServer::freshBuyer() {
    static const QStringList names = {
        u"Camila Rojas"_s,     u"Mateo Quispe"_s,   u"Valentina Mamani"_s, u"Santiago Flores"_s,
        u"Lucía Vargas"_s,     u"Diego Choque"_s,   u"Sofía Gutiérrez"_s,  u"Joaquín Pérez"_s,
        u"Isabella Condori"_s, u"Nicolás Torrez"_s, u"Martina Villca"_s,   u"Benjamín Rocha"_s,
        u"Emilia Salazar"_s,   u"Tomás Aguilar"_s,  u"Renata Limachi"_s,   u"Gabriel Soliz"_s};
    return names[m_nextBuyer++ % names.size()];
}

// Returns the reply unchecked so a test can look at the status itself: 201 for an offer taken, 409
// for one refused.
zolvo::testing::HttpReply TestOffersDevServer::inject(const QString& buyer, int percent) const {
    return m_server->admin("POST", u"/admin/offers"_s,
                           {{u"session_id"_s, m_live},
                            {u"buyer_name"_s, buyer},
                            {u"listing_id"_s, m_listing},
                            {u"percent"_s, percent}});
}

QString TestOffersDevServer::freshOffer(int percent) {
    return inject(freshBuyer(), percent).object().value("offer_id"_L1).toString();
}

// Fetches the board anew on each call, so the result is the server's state and not a copy kept by
// the client. Answered and expired offers are found here too. Callers dereference the result at
// once, so the id must belong to an offer of m_live.
std::optional<StudioOffer> TestOffersDevServer::offerWithId(const QString& id) const {
    const OffersBoard board = await(m_api->liveOffers(m_live));
    for (const StudioOffer& o : board.offers)
        if (o.id == id)
            return o;
    return std::nullopt;
}

void TestOffersDevServer::simulatedOfferAppearsWithinOnePoll() {
    OffersFeed feed(*m_hub);
    // The feed makes its first request by itself when it is built; nothing here calls refresh
    // before this wait.
    QTRY_VERIFY(feed.loaded());
    QVERIFY(feed.onAir());
    // A feed can be loaded without a board, which counts as no offers.
    const qsizetype before = feed.board() ? feed.board()->offers.size() : 0;
    QCOMPARE(m_server->admin("POST", u"/admin/offers/rate"_s, {{u"per_minute"_s, 600}}).status,
             200);
    // The high rate set above makes sure that this step yields at least one offer. The rate then
    // goes back to 0 before the refresh, so that no simulated offer slips in between the two
    // refreshes compared below.
    QVERIFY(m_server->simulate(1) >= 1);
    QCOMPARE(m_server->admin("POST", u"/admin/offers/rate"_s, {{u"per_minute"_s, 0}}).status, 200);
    await(feed.refresh());
    QVERIFY(feed.board());
    QVERIFY(feed.board()->offers.size() > before);
    QCOMPARE(feed.boardSession(), std::optional<QString>(m_live));
    QCOMPARE(feed.currency(), u"BOB"_s);
    // Nothing new: no notification.
    int notified = 0;
    connect(&feed, &OffersFeed::changed, this, [&] { ++notified; });
    // The handler is connected after the refresh that brought the new offers, so only a
    // notification from this second, unchanged board would be counted.
    await(feed.refresh());
    QCOMPARE(notified, 0);
}

// Accepts an offer, then accepts it again. The second call must throw with the server's message,
// which is why a try block is used and not a macro that checks the type alone.
void TestOffersDevServer::acceptOnceSecondRefused() {
    const QString id = freshOffer();
    QVERIFY(!id.isEmpty());
    QCOMPARE(offerWithId(id)->status, u"pending"_s);
    await(m_api->answerOffer(id, true));
    const StudioOffer o = *offerWithId(id);
    QCOMPARE(o.status, u"accepted"_s);
    QCOMPARE(offers::outcomeOf(o).title, u"Oferta aceptada"_s);
    try {
        await(m_api->answerOffer(id, true));
        QFAIL("a second answer went through");
    } catch (const SellerApiException& e) {
        QCOMPARE(e.message(), u"Esta oferta ya fue respondida."_s);
    }
}

void TestOffersDevServer::doubleAcceptAnswersOnce() {
    const QString id = freshOffer();
    // Both requests are in flight before either answers.
    QCoro::Task<> first = m_api->answerOffer(id, true);
    // A QCoro task starts running when it is called, not when it is awaited, so this request goes
    // out without waiting for the first.
    QCoro::Task<> second = m_api->answerOffer(id, true);
    // Which of the two requests wins is not fixed, so refusals are counted and either order
    // passes.
    int refused = 0;
    // The loop goes over pointers because a QCoro task can be moved but not copied, and an
    // initializer list would copy its elements.
    for (QCoro::Task<>* task : {&first, &second}) {
        try {
            await(std::move(*task));
        } catch (const SellerApiException&) {
            ++refused;
        }
    }
    QCOMPARE(refused, 1);
    QCOMPARE(offerWithId(id)->status, u"accepted"_s);
}

// Follows a counter-offer to its end: pending, countered by the seller, accepted by the buyer. The
// buyer's side has no client here, so an admin route plays it.
void TestOffersDevServer::counterAcceptedByTheBuyer() {
    const QString id = freshOffer();
    const StudioOffer pending = *offerWithId(id);
    const QList<Money> suggested = offers::suggestedCounters(pending);
    QCOMPARE(suggested.size(), 2);
    await(m_api->counterOffer(id, suggested.last()));
    StudioOffer o = *offerWithId(id);
    QCOMPARE(o.status, u"countered"_s);
    QCOMPARE(o.counter, std::optional<Money>(suggested.last()));
    QVERIFY(o.expiresAt);
    QCOMPARE(m_server
                 ->admin("POST", u"/admin/offers/buyer"_s,
                         {{u"offer_id"_s, id}, {u"action"_s, u"accept"_s}})
                 .status,
             200);
    o = *offerWithId(id);
    QCOMPARE(o.status, u"accepted"_s);
    // The agreed price in the text is the seller's counter, not the amount the buyer first
    // offered.
    QCOMPARE(offers::outcomeOf(o).text, u"Precio acordado: "_s + suggested.last().format() +
                                            u". Es sólo para este comprador y tiene 30 minutos "
                                            "para pagarlo."_s);
}

void TestOffersDevServer::counterExpiresWithTheClock() {
    const QString id = freshOffer();
    const Money amount(BigInt(90000), u"BOB"_s);
    await(m_api->counterOffer(id, amount));
    // 601 seconds, one more than the ten minutes a counter-offer stands. The server's clock is not
    // set back, so the tests that follow run at the later time.
    QVERIFY(m_server->advanceClock(10 * 60 + 1));
    const StudioOffer o = *offerWithId(id);
    QCOMPARE(o.status, u"expired"_s);
    QCOMPARE(offers::outcomeOf(o).title, u"La contraoferta venció"_s);
    QCOMPARE(offers::outcomeOf(o).text, u"El comprador no respondió a tu contraoferta de "_s +
                                            amount.format() + u" en los 10 minutos."_s);
}

// The rules are saved before the offer is injected, since the server applies them as the offer
// comes in. An offer at 95 percent is 5 percent under the list price, inside the limit of 10, so
// it is already accepted when first read.
void TestOffersDevServer::rulesAnswerAutomatically() {
    OfferRules rules;
    rules.enabled = true;
    rules.acceptUpTo = 10;
    await(m_api->saveOfferRules(rules));
    const QString id = freshOffer(95);
    const StudioOffer o = *offerWithId(id);
    QCOMPARE(o.status, u"accepted"_s);
    QVERIFY(o.automated);
    QVERIFY(offers::inTab(o, OfferTab::automated));
    const OffersBoard board = await(m_api->liveOffers(m_live));
    QVERIFY(board.rulesActive);
    // The offer must pass the filter behind the Automated tab as well as inTab, so it is looked up
    // by id in the filtered list.
    bool listed = false;
    for (const StudioOffer& v : offers::visibleOffers(board.offers, OfferTab::automated, {}))
        listed = listed || v.id == id;
    QVERIFY(listed);
    QCOMPARE(offers::outcomeOf(o).title, u"Oferta aceptada por tus reglas de ofertas"_s);
    // Later tests expect their new offers to be pending, which holds only with the rules switched
    // off again.
    rules.enabled = false;
    await(m_api->saveOfferRules(rules));
}

// Uses one buyer throughout, new to this live so that earlier offers don't count. Offers at 60, 61
// and 62 percent are taken with 201; the fourth is refused although 70 is the highest bid.
void TestOffersDevServer::fourthAttemptRefused() {
    const QString who = freshBuyer();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(inject(who, 60 + i).status, 201);
    const auto fourth = inject(who, 70);
    QCOMPARE(fourth.status, 409);
    QCOMPARE(fourth.object().value("message"_L1).toString(),
             u"Ya hiciste las tres ofertas que permite un vivo."_s);
}

// Signs in a second seller on a separate session and tries the first seller's live and offer.
// Reading the board, answering and opening the buyer's card must each throw, and the answer's
// message says that the offer was not found among this seller's lives.
void TestOffersDevServer::anotherSellerCannotReadOrAnswer() {
    const QString id = freshOffer();
    std::unique_ptr<ZolvoSession> other = test::startDevServerSession(*m_server);
    QVERIFY(!await(other->signIn(DevServer::otherEmail(), m_server->demoPassword())));
    const StudioApi api(*other);
    QVERIFY_THROWS_EXCEPTION(SellerApiException, await(api.liveOffers(m_live)));
    try {
        await(api.answerOffer(id, true));
        QFAIL("another seller answered");
    } catch (const SellerApiException& e) {
        QCOMPARE(e.message(), u"No encontramos esa oferta en tus vivos."_s);
    }
    QVERIFY_THROWS_EXCEPTION(SellerApiException, await(api.buyerCard(id)));
    // Read through the first seller's session: the refused answer must have left the offer as it
    // was.
    QCOMPARE(offerWithId(id)->status, u"pending"_s);
}

void TestOffersDevServer::noteThenAnswer() {
    const QString id = freshOffer();
    // A note with contact details is refused. The next call sets a plain note on the same offer,
    // so a refusal doesn't block later notes.
    QVERIFY_THROWS_EXCEPTION(SellerApiException,
                             await(m_api->setOfferSellerNote(id, u"escribime a ana@correo.com"_s)));
    await(m_api->setOfferSellerNote(id, u"¡Trato hecho!"_s));
    // False rejects the offer. The note was set before it and must still be there afterwards.
    await(m_api->answerOffer(id, false));
    const StudioOffer o = *offerWithId(id);
    QCOMPARE(o.status, u"rejected"_s);
    QCOMPARE(o.sellerNote, std::optional<QString>(u"¡Trato hecho!"_s));
    const BuyerCard card = await(m_api->buyerCard(id));
    QVERIFY(card.offersWithYou >= 1);
    QVERIFY(card.firstSeen);
    // Earlier tests leave offers on the same live, so these figures are checked as at least 1 and
    // not as exact counts.
    const QJsonObject insights = await(m_api->offerInsights(30));
    QVERIFY(offers::insightNumber(insights, u"offers_received"_s) >= 1);
}

void TestOffersDevServer::rulesSavedAndRead() {
    OfferRules rules;
    rules.enabled = true;
    rules.rejectFrom = 40;
    rules.counterAt = 10;
    await(m_api->saveOfferRules(rules));
    // Compares the whole object, so a field lost or changed on the way to the server and back
    // fails the test.
    QCOMPARE(await(m_api->offerRules()), rules);
    rules.enabled = false;
    await(m_api->saveOfferRules(rules));
    // Passes as long as the call doesn't throw; no reply is inspected.
    await(m_api->createPriceOffer(m_listing, Money(BigInt(80000), u"BOB"_s), 30));
}

QTEST_MAIN(TestOffersDevServer)
#include "tst_offers_devserver.moc"
