// The product and studio-state operations of StudioApi against a real zolvo_devserver.
#include "core/api_exception.h"
#include "data/studio_api.h"
#include "devserver_session.h"
#include "live/live_api.h"
#include "platform/prefs/prefs_store.h"
#include "platform/secrets/memory_secret_store.h"

#include <QJsonArray>
#include <QTest>

using namespace zo;
using zo::test::await;
using zolvo::testing::DevServer;

// Drives StudioApi and LiveApi over one signed-in session against a dev server that the test
// starts itself, so a check covers the request, the server's reaction and the reading of the
// reply. The chain of server, session and API objects is built once and shared, which means that
// what one slot writes is still in the store for the next. Qt Test runs slots in declaration
// order, and the exact counts in catalogue() rely on it, because publishFeatureTagArchive() adds a
// product afterwards. Written values are mostly read back by a second route, through find() or the
// server's own session record.
class TestStudioApiDevServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<DevServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        m_session = test::startDevServerSession(*m_server);
        QVERIFY(m_session);
        // The awaited result tests false when signing in worked, hence the negation.
        QVERIFY(!await(m_session->signIn(m_server->demoEmail(), m_server->demoPassword())));
        m_api = std::make_unique<StudioApi>(*m_session);
        m_live = std::make_unique<LiveApi>(*m_session);
    }

    void cleanupTestCase() {
        // Released in the reverse order of creation: both API objects were built on the session,
        // and the session on the server, so nothing outlives what it refers to.
        m_live.reset();
        m_api.reset();
        m_session.reset();
        m_server.reset();
    }

    void catalogue() {
        const QList<StudioProduct> products = await(m_api->products());
        // The exact totals, here and below, belong to the demo store as it is first served. A slot
        // that publishes must stay below this one.
        QCOMPARE(products.size(), 60);
        int showable = 0;
        for (const StudioProduct& p : products) {
            QVERIFY(!p.id.isEmpty());
            QVERIFY(!p.title.isEmpty());
            // Adds 1 for a showable product and 0 otherwise.
            showable += p.showable();
            if (p.price)
                QCOMPARE(p.price->currency(), QStringLiteral("BOB"));
        }
        QCOMPARE(showable, 50);
        QVERIFY(std::any_of(products.begin(), products.end(),
                            [](const StudioProduct& p) { return !p.images.isEmpty(); }));
    }

    void publishFeatureTagArchive() {
        const QString id = await(m_api->publishListing(QStringLiteral("remeras"),
                                                       QStringLiteral("Algodón peinado"), 8900, 4,
                                                       QStringLiteral("Remera de prueba")));
        QVERIFY(!id.isEmpty());
        // Read again from the server's list, so the values checked next are the stored ones and
        // not an echo of the arguments.
        StudioProduct p = find(id);
        QCOMPARE(p.title, QStringLiteral("Remera de prueba"));
        QCOMPARE(p.status, QStringLiteral("pending_review"));
        // The 8900 that was sent comes back as 8900: no step between publishing and reading scales
        // the amount.
        QCOMPARE(p.price->amount().toString(), QStringLiteral("8900"));
        QCOMPARE(p.stock, 4);

        await(m_api->setFeatured(id, true));
        // The second tag equals the first once its spaces are trimmed, so three tags go in and two
        // come back, in the order given.
        await(m_api->setTags(
            id, {QStringLiteral("verano"), QStringLiteral(" verano "), QStringLiteral("oferta")}));
        p = find(id);
        QVERIFY(p.featured);
        QCOMPARE(p.tags, QStringList({QStringLiteral("verano"), QStringLiteral("oferta")}));

        await(m_api->archive(id));
        QVERIFY(find(id).status != QLatin1String("active"));
    }

    void refusalsCarryTheServersMessage() {
        try {
            // The refusal surfaces as an exception out of await(), not as an empty id.
            await(
                m_api->publishListing(QStringLiteral("remeras"), {}, 100, 1, QStringLiteral("ab")));
            QFAIL("a two-letter title was accepted");
        } catch (const SellerApiException& e) {
            QVERIFY2(e.message().contains(QStringLiteral("title needs between")),
                     qPrintable(e.message()));
        }
    }

    void liveProductsAndStudioState() {
        const QList<ShowableListing> listings = await(m_live->showableListings());
        // Three are needed: the first two go into the session at once and the third is added to it
        // later.
        QVERIFY(listings.size() >= 3);
        const QString session = await(m_live->scheduleNow(QStringLiteral("Vivo de prueba"),
                                                          {listings[0].id, listings[1].id}));

        // The last argument adds or removes: the session goes from listings 0 and 1 to 0, 1 and 2,
        // then to 1 and 2.
        await(m_api->setLiveProduct(session, listings[2].id, true));
        await(m_api->setLiveProduct(session, listings[0].id, false));
        QStringList ids;
        for (const LiveProduct& p : await(m_live->products(session)))
            ids << p.listingId;
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids.contains(listings[1].id) && ids.contains(listings[2].id));

        // Pinned through one API and read through the other, which shows that both work on the
        // same session.
        await(m_live->pin(session, listings[2].id));
        const LiveProductStatsMap stats = await(m_api->liveProductStats(session));
        QVERIFY(stats.contains(listings[2].id));
        QVERIFY(stats.value(listings[2].id).pinnedAt);

        await(m_api->setScene(session, QStringLiteral("pause")));
        await(m_api->setOverlays(session, {{QStringLiteral("logo"), false},
                                           {QStringLiteral("offer"), true},
                                           {QStringLiteral("comments"), true},
                                           {QStringLiteral("product_card"), false}}));
        await(m_api->setAudioMix(session, {{QStringLiteral("mic_db"), -6.0},
                                           {QStringLiteral("music_db"), -18.0},
                                           {QStringLiteral("mic_muted"), true},
                                           {QStringLiteral("music_muted"), false}}));
        await(m_api->setVideoLook(session, {{QStringLiteral("zoom"), 1.5},
                                            {QStringLiteral("x"), 0.25},
                                            {QStringLiteral("y"), 0.0},
                                            {QStringLiteral("brightness"), 10},
                                            {QStringLiteral("contrast"), 0},
                                            {QStringLiteral("saturation"), -5},
                                            {QStringLiteral("filter"), QStringLiteral("warm")}}));
        await(m_api->setPauseMessage(session, QStringLiteral("Ya vuelvo")));
        // Read once, after all the setters have run, so it also proves that a later call leaves
        // the parts written by earlier ones in place.
        const QJsonObject state =
            m_server->liveSession(session).value(QStringLiteral("studio_state")).toObject();
        QCOMPARE(state.value(QStringLiteral("scene")).toString(), QStringLiteral("pause"));
        // Compared as a QJsonValue because toBool() would turn a missing key into false and let
        // the check pass.
        QCOMPARE(state.value(QStringLiteral("overlays")).toObject().value(QStringLiteral("logo")),
                 QJsonValue(false));
        QCOMPARE(state.value(QStringLiteral("mix")).toObject().value(QStringLiteral("mic_db")),
                 QJsonValue(-6.0));
        QCOMPARE(state.value(QStringLiteral("look")).toObject().value(QStringLiteral("filter")),
                 QJsonValue(QStringLiteral("warm")));
        QCOMPARE(state.value(QStringLiteral("pause_message")).toString(),
                 QStringLiteral("Ya vuelvo"));

        // An unknown scene is refused with the server's own words.
        try {
            await(m_api->setScene(session, QStringLiteral("baile")));
            QFAIL("an unknown scene was accepted");
        } catch (const SellerApiException& e) {
            QVERIFY(!e.message().isEmpty());
        }
        await(m_live->cancel(session));
    }

private:
    // Fetches the whole list on each call and searches it by id. An id that is not listed gives a
    // default product, with an empty title and no price, instead of an error.
    StudioProduct find(const QString& id) {
        for (const StudioProduct& p : await(m_api->products()))
            if (p.id == id)
                return p;
        return {};
    }

    // Declared in order of dependency: members are destroyed from the last to the first, so the
    // server would go last even without cleanupTestCase().
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ZolvoSession> m_session;
    std::unique_ptr<StudioApi> m_api;
    std::unique_ptr<LiveApi> m_live;
};

QTEST_GUILESS_MAIN(TestStudioApiDevServer)
#include "tst_studio_api_devserver.moc"
