// Every LiveApi call against a real zolvo_devserver on loopback.
#include "core/api_exception.h"
#include "devserver_session.h"
#include "live/live_api.h"
#include "live/live_rules.h"
#include "platform/prefs/prefs_store.h"
#include "platform/secrets/memory_secret_store.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace zo;
using zo::test::await;
using zolvo::testing::DevServer;

namespace {

// The picture is encoded into memory through the open QBuffer, so bytes holds the JPEG only once
// save has returned. Base64 is plain ASCII, which makes fromLatin1 lossless here.
QString jpegBase64() {
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// One server, one signed-in session and one LiveApi serve the whole run, and Qt Test calls the
// slots in declaration order. What a test changes on the server, such as accepted rules or a hold,
// is therefore still there for the tests after it.
class TestLiveDevServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void storeAndListings();
    void aLiveFromStartToEnd();
    void cancelAScheduledLive();
    void liveTokenIsOnlyForTheOwner();
    void hold();
    void noStoreOnThisMarket();

private:
    std::unique_ptr<ZolvoSession> signedIn(const QString& email);
    QString scheduleWithThreeListings(LiveApi& api);

    // Each member is built on the one before it. Members are destroyed in reverse order, so the
    // api goes before its session and the session before the server.
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ZolvoSession> m_session;
    std::unique_ptr<LiveApi> m_api;
};

// A failed check returns from here at once, and Qt Test then runs none of the test functions, so
// they can use m_api without a null check.
void TestLiveDevServer::initTestCase() {
    m_server = std::make_unique<DevServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_session = signedIn(m_server->demoEmail());
    QVERIFY(m_session);
    m_api = std::make_unique<LiveApi>(*m_session);
}

void TestLiveDevServer::cleanupTestCase() {
    m_api.reset();
    m_session.reset();
    m_server.reset();
}

std::unique_ptr<ZolvoSession> TestLiveDevServer::signedIn(const QString& email) {
    auto session = test::startDevServerSession(*m_server);
    // A result that tests true counts as a failed sign-in: the session is dropped and the caller
    // gets null, which it has to check before use.
    if (await(session->signIn(email, m_server->demoPassword()))) {
        return nullptr;
    }
    return session;
}

// Returns the id of a new live, so a test that ends or cancels its live does not disturb another
// test's.
QString TestLiveDevServer::scheduleWithThreeListings(LiveApi& api) {
    const QList<ShowableListing> listings = await(api.showableListings());
    QStringList ids;
    // The second condition keeps the index in range when there are few listings. With the 50 of
    // the demo account it takes indexes 0, 1 and 2.
    for (int i = 0; i < 3 && i < listings.size(); ++i) {
        ids << listings[i].id;
    }
    return await(api.scheduleNow(QStringLiteral("Vivo de prueba"), ids));
}

void TestLiveDevServer::storeAndListings() {
    QCOMPARE(await(m_api->storeName()), std::optional<QString>(QStringLiteral("Tienda Luna")));
    const QList<ShowableListing> listings = await(m_api->showableListings());
    // The exact number ties this test to the server's demo data, so a change in one needs a change
    // in the other.
    QCOMPARE(listings.size(), 50);
    for (const ShowableListing& l : listings) {
        QVERIFY(!l.id.isEmpty());
        QVERIFY(!l.title.isEmpty());
        // QVERIFY leaves the function when the price is absent, so the dereference in the next
        // check is never reached with an empty one.
        QVERIFY(l.price);
        QCOMPARE(l.price->currency(), QStringLiteral("BOB"));
    }
}

void TestLiveDevServer::aLiveFromStartToEnd() {
    QVERIFY(!await(m_api->holdReason()));
    const QString id = scheduleWithThreeListings(*m_api);
    QVERIFY(!id.isEmpty());
    // Choosing the camera must not start the live: the status read right after is still
    // "scheduled".
    await(m_api->useDesktopCamera(id));
    QCOMPARE(await(m_api->state(id))->status, std::optional<QString>(QStringLiteral("scheduled")));

    // The rules of the demo are not accepted yet: the server refuses with the hint.
    try {
        await(m_api->goOnAir(id));
        // Reached only when goOnAir did not throw. Without it a start that wrongly succeeds would
        // pass unnoticed.
        QFAIL("went on air without the rules");
    } catch (const SellerApiException& e) {
        QCOMPARE(e.hint(), std::optional<QString>(QStringLiteral("live_rules_not_accepted")));
    }
    // A bare QObject is enough as the gate's context. It has to stay alive through both gate calls
    // below.
    QObject screen;
    int shown = 0;
    // The rules are not accepted yet, so the gate runs the callback, which ticks the box, accepts
    // on the server and hands the outcome back as the gate's answer. await blocks until that is
    // done, so the captured reference to shown stays valid.
    const bool accepted = await(ensureLiveRulesAccepted(
        &screen, *m_api, [this, &shown](const LiveRules& rules) -> QCoro::Task<bool> {
            ++shown;
            LiveRulesForm form(*m_api, rules);
            form.setChecked(true);
            const bool ok = co_await form.accept();
            co_return ok;
        }));
    QVERIFY(accepted);
    QCOMPARE(shown, 1);
    const auto rules = await(m_api->rules());
    QVERIFY(rules->accepted);
    QCOMPARE(rules->sections.size(), 4);
    // Accepted now: the gate does not show the screen again.
    QVERIFY(await(
        ensureLiveRulesAccepted(&screen, *m_api, [&shown](const LiveRules&) -> QCoro::Task<bool> {
            // If this callback ran, it would raise shown to 2 and make the gate answer false. A
            // true answer with shown still at 1 proves that it was skipped.
            ++shown;
            co_return false;
        })));
    QCOMPARE(shown, 1);

    await(m_api->goOnAir(id));
    const auto state = await(m_api->state(id));
    QCOMPARE(state->status, std::optional<QString>(QStringLiteral("live")));
    QVERIFY(state->startedAt);

    QList<LiveProduct> products = await(m_api->products(id));
    QCOMPARE(products.size(), 3);
    // The second product is pinned rather than the first, which shows that the pin follows the
    // listing id and not the place in the list.
    await(m_api->pin(id, products[1].listingId));
    // The list is a snapshot of the earlier answer, so it is read again after each change.
    // Comparing by index relies on the server keeping the order.
    products = await(m_api->products(id));
    QVERIFY(products[1].pinned);
    QVERIFY(!products[0].pinned);
    await(m_api->unpin(id));
    products = await(m_api->products(id));
    QVERIFY(!products[1].pinned);

    // Simulated buyers bring viewers, chat and offers.
    QVERIFY(m_server->simulate(40) >= 1);
    QVERIFY(await(m_api->state(id))->viewerCount > 0);
    const QList<LiveMessage> chat = await(m_api->messages(id));
    QVERIFY(!chat.isEmpty());
    QVERIFY(chat.size() <= 40);
    const QList<LiveOffer> offers = await(m_api->inbox(id));
    // The simulation is not required to bring offers. With an empty inbox this loop checks
    // nothing.
    for (const LiveOffer& o : offers) {
        QVERIFY(!o.offerId.isEmpty());
        QCOMPARE(o.offer.currency(), QStringLiteral("BOB"));
    }

    const PublishGrant grant = await(m_api->publishGrant(id));
    QCOMPARE(grant.serverUrl, QStringLiteral("ws://127.0.0.1:7880"));
    // Two dots mean the three parts of a JWT: header, payload and signature. Only the form is
    // checked here, not the signature.
    QCOMPARE(grant.token.count(QLatin1Char('.')), 2);

    const QString jpeg = jpegBase64();
    const auto plain = await(m_api->checkFrame(id, jpeg));
    QCOMPARE(plain->action, QStringLiteral("none"));
    // The verdicts are used up in order: the next checkFrame gets "paused" and the one after it
    // "grace".
    QVERIFY(m_server->setNextFrameVerdicts(
        QJsonArray{QJsonObject{{QStringLiteral("action"), QStringLiteral("paused")}},
                   QJsonObject{{QStringLiteral("action"), QStringLiteral("grace")},
                               {QStringLiteral("contact_type"), QStringLiteral("phone")},
                               {QStringLiteral("grace_seconds"), 30}}}));
    const auto paused = await(m_api->checkFrame(id, jpeg));
    QCOMPARE(paused->action, QStringLiteral("paused"));
    // The queued "paused" verdict carries no grace_seconds, and a missing value reads as 0.
    QCOMPARE(paused->graceSeconds, qint64(0));
    const auto warned = await(m_api->checkFrame(id, jpeg));
    QVERIFY(warned->isWarning());
    // The contact type "phone" arrives here as the Spanish words meant for the seller.
    QCOMPARE(warned->what(), QStringLiteral("un número de teléfono"));
    QCOMPARE(warned->graceSeconds, qint64(30));
    // A picture that is not a JPEG is refused: no verdict.
    QVERIFY(!await(m_api->checkFrame(id, QStringLiteral("bm90IGEganBlZw=="))));

    await(m_api->end(id));
    QCOMPARE(await(m_api->state(id))->status, std::optional<QString>(QStringLiteral("ended")));
    try {
        await(m_api->goOnAir(id));
        QFAIL("an ended live started again");
    } catch (const SellerApiException& e) {
        // Refusals share one exception type, so the hint is what tells this one from the missing
        // rules above.
        QCOMPARE(e.hint(), std::optional<QString>(QStringLiteral("live_ended")));
        QVERIFY(!e.message().isEmpty());
    }
}

void TestLiveDevServer::cancelAScheduledLive() {
    const QString id = scheduleWithThreeListings(*m_api);
    await(m_api->cancel(id));
    QCOMPARE(await(m_api->state(id))->status, std::optional<QString>(QStringLiteral("cancelled")));
    // Another store's session reads as missing.
    QVERIFY(!await(m_api->state(QStringLiteral("00000000-0000-0000-0000-000000000000"))));
}

void TestLiveDevServer::liveTokenIsOnlyForTheOwner() {
    const QString id = scheduleWithThreeListings(*m_api);
    auto other = signedIn(DevServer::otherEmail());
    QVERIFY(other);
    // The api is built on *other, so the session is declared first and is destroyed after it.
    LiveApi stranger(*other);
    try {
        await(stranger.publishGrant(id));
        QFAIL("a stranger got a broadcaster grant");
    } catch (const SellerApiException& e) {
        QCOMPARE(e.message(), QStringLiteral("Esta cuenta no puede transmitir en esta emisión."));
    }
    // The stranger's session works for its own store, so the refusal above came from ownership and
    // not from a bad sign-in.
    QVERIFY(await(stranger.storeName()) == std::optional<QString>(QStringLiteral("Bazar Andino")));
    // The owner's api removes the live, so it does not stay scheduled on the shared server.
    await(m_api->cancel(id));
}

void TestLiveDevServer::hold() {
    QVERIFY(
        m_server->setHold(m_server->demoEmail(), true, QStringLiteral("Tenés pagos pendientes.")));
    QCOMPARE(await(m_api->holdReason()),
             std::optional<QString>(QStringLiteral("Tenés pagos pendientes.")));
    // The server outlives this test, so the hold is lifted again. The empty reason that follows
    // shows that lifting it works.
    QVERIFY(m_server->setHold(m_server->demoEmail(), false));
    QVERIFY(!await(m_api->holdReason()));
}

void TestLiveDevServer::noStoreOnThisMarket() {
    auto session = signedIn(DevServer::noStoreEmail());
    QVERIFY(session);
    LiveApi api(*session);
    // An account without a store gives an empty optional, not an exception.
    QCOMPARE(await(api.storeName()), std::optional<QString>());
}

// The network calls need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestLiveDevServer)
#include "tst_live_devserver.moc"
