// What the live page reads from the controller: the checklist, the go-live button, the
// notices above the stage, the tools, and the product on the stage and on the overlay.
#include "hub_fixture.h"

#include "data/studio_api.h"
#include "pages/live/live_catalog.h"
#include "pages/live/live_page_model.h"

#include <QtTest>

using namespace zo;
using namespace zo::livepage;

namespace {

// Amounts are in minor units. The price checks compare against format() of the same helper, so
// they don't depend on how an amount is written out.
Money bob(qint64 minor) {
    return Money(BigInt(minor), QStringLiteral("BOB"));
}

// Ready to go live, in setup.
StudioView ready() {
    // Baseline for nearly all the tests below: every checklist item is done and nothing holds the
    // seller back, so a test changes just the fields it is about. If a default here stopped being
    // ready, headline() would fail on its first check.
    StudioView v;
    v.cameraLabel = QStringLiteral("Cámara virtual de Zolvo");
    v.cameraTrack = true;
    v.title = QStringLiteral("Zapatillas nuevas");
    v.micStatus = MicStatus::hearing;
    v.chosenIds = {QStringLiteral("l1")};
    v.canGoLive = true;
    // The second listing has no price on purpose. The stage product tests need it to reach the
    // empty price and, later, the price carried by the live itself.
    v.listings = {{QStringLiteral("l1"), QStringLiteral("Zapatilla Andes"), bob(42000)},
                  {QStringLiteral("l2"), QStringLiteral("Mochila"), std::nullopt}};
    return v;
}

// The optional arguments come last, so a call can leave out the offer or the pictures. A product
// made without them has no offer price and an empty image list, which is the case where the
// catalogue must report no image.
StudioProduct product(const QString& id, const QString& title, std::optional<Money> price,
                      std::optional<Money> offer = std::nullopt, QStringList images = {}) {
    StudioProduct p;
    p.id = id;
    p.title = title;
    p.price = price;
    p.offerPrice = offer;
    p.images = images;
    p.status = QStringLiteral("active");
    p.moderated = true;
    return p;
}

} // namespace

// Rows and checks come in pairs: Qt Test calls name_data() first and then runs name() once for
// each row it added. The tests build their own view and catalogue, and share just the fixture and
// the api.
class TestLivePageModel : public QObject {
    Q_OBJECT
    test::HubFixture fx;
    // Declared after the fixture, so it is destroyed first, while the fixture whose session it was
    // built from still exists.
    std::unique_ptr<StudioApi> api;

private Q_SLOTS:
    // Runs once before the tests. If the fixture can't start, QVERIFY leaves this function before
    // the session is dereferenced, and Qt Test then skips the test functions, so none of them sees
    // a null api.
    void initTestCase() {
        QVERIFY(fx.start());
        api = std::make_unique<StudioApi>(*fx.session);
    }

    void cameraItem_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("track");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("done");
        QTest::newRow("no camera")
            << false << false << true << QStringLiteral("Conectá una cámara") << false;
        QTest::newRow("on") << true << true << true << QStringLiteral("USB Cam conectada") << true;
        QTest::newRow("off") << true << true << false << QStringLiteral("Apagada") << false;
        // The text and the tick use different facts. A label with the camera switched on is enough
        // for the text to say it is connected, but the item isn't done until there is also a
        // track.
        QTest::newRow("chosen, not open")
            << true << false << true << QStringLiteral("USB Cam conectada") << false;
    }
    void cameraItem() {
        QFETCH(bool, chosen);
        QFETCH(bool, track);
        QFETCH(bool, on);
        QFETCH(QString, detail);
        QFETCH(bool, done);
        StudioView v = ready();
        // The label carries an identifier in brackets while the expected text is "USB Cam
        // conectada", so the item has to drop that part. No chosen camera is a missing label, not
        // an empty one.
        v.cameraLabel =
            chosen ? std::optional<QString>(QStringLiteral("USB Cam (046d:0825)")) : std::nullopt;
        v.cameraTrack = track;
        v.cameraOn = on;
        // The checklist is read by position throughout these tests: camera 0, title 1, microphone
        // 2, products 3. Reordering the items breaks them even if the texts stay the same.
        const ChecklistItem item = checklist(v).items.at(0);
        QCOMPARE(item.name, QStringLiteral("Cámara"));
        QCOMPARE(item.detail, detail);
        QCOMPARE(item.done, done);
        QCOMPARE(item.tap, ChecklistItem::Tap::settings);
    }

    void titleItem_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("done");
        // The title is trimmed before it is judged. Two spaces count as nothing and bring the
        // prompt; " ab " has four characters but two after trimming, so it is shown as "ab" and
        // isn't done; "abc" is just long enough.
        QTest::newRow("empty") << QStringLiteral("  ")
                               << QStringLiteral("Escribí el título del vivo") << false;
        QTest::newRow("two letters") << QStringLiteral(" ab ") << QStringLiteral("ab") << false;
        QTest::newRow("three letters") << QStringLiteral("abc") << QStringLiteral("abc") << true;
    }
    void titleItem() {
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(bool, done);
        StudioView v = ready();
        v.title = title;
        const ChecklistItem item = checklist(v).items.at(1);
        QCOMPARE(item.detail, detail);
        QCOMPARE(item.done, done);
        QCOMPARE(item.tap, ChecklistItem::Tap::title);
    }

    // The status travels through the table as an int and is cast back in the test, so the enum
    // needs no metatype of its own.
    void microphoneItem_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("done");
        QTest::newRow("missing") << int(MicStatus::missing) << QStringLiteral("Sin micrófono")
                                 << false;
        QTest::newRow("muted") << int(MicStatus::muted) << QStringLiteral("Silenciado") << false;
        QTest::newRow("silent") << int(MicStatus::silent) << QStringLiteral("No llega sonido")
                                << false;
        QTest::newRow("hearing") << int(MicStatus::hearing) << QStringLiteral("Niveles correctos")
                                 << true;
        // A quiet microphone is good enough: it gets the same text and tick as one that is heard
        // well. The item stays open for a missing, muted or silent one.
        QTest::newRow("quiet") << int(MicStatus::quiet) << QStringLiteral("Niveles correctos")
                               << true;
    }
    void microphoneItem() {
        QFETCH(int, status);
        QFETCH(QString, detail);
        QFETCH(bool, done);
        StudioView v = ready();
        v.micStatus = MicStatus(status);
        const ChecklistItem item = checklist(v).items.at(2);
        QCOMPARE(item.detail, detail);
        QCOMPARE(item.done, done);
    }

    // The count has two sources. In setup it is the number of chosen ids; on air it is the number
    // of products in the live. The rows give the two different values so that reading the wrong
    // one shows.
    void productsItemCountsTheLiveOnAir_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("inLive");
        QTest::addColumn<QString>("detail");
        QTest::newRow("none chosen")
            << int(StudioPhase::setup) << 0 << 0 << QStringLiteral("Elegí qué vas a mostrar");
        // Five products in the live must be ignored during setup: the answer is one, and the text
        // is singular.
        QTest::newRow("one chosen")
            << int(StudioPhase::setup) << 1 << 5 << QStringLiteral("1 producto listo");
        QTest::newRow("two chosen")
            << int(StudioPhase::setup) << 2 << 0 << QStringLiteral("2 productos listos");
        QTest::newRow("on air") << int(StudioPhase::onAir) << 1 << 4
                                << QStringLiteral("4 productos listos");
    }
    void productsItemCountsTheLiveOnAir() {
        QFETCH(int, phase);
        QFETCH(int, chosen);
        QFETCH(int, inLive);
        QFETCH(QString, detail);
        StudioView v = ready();
        v.phase = StudioPhase(phase);
        // mid() takes the first ids of a list of two, so the column can ask for 0, 1 or 2. These
        // ids match no listing in the view, which shows that the item counts ids without looking
        // them up.
        v.chosenIds = QStringList{QStringLiteral("a"), QStringLiteral("b")}.mid(0, chosen);
        v.liveProducts = inLive;
        const ChecklistItem item = checklist(v).items.at(3);
        QCOMPARE(item.detail, detail);
        QCOMPARE(item.tap, ChecklistItem::Tap::products);
    }

    void headline() {
        StudioView v = ready();
        Checklist c = checklist(v);
        QCOMPARE(c.headline, QStringLiteral("Listo para transmitir"));
        QVERIFY(c.ready);
        // A hold alone is enough to stop the seller, although the camera, title, microphone and
        // products are still as they were in the ready view.
        v.holdReason = QStringLiteral("Tenés un reclamo abierto.");
        c = checklist(v);
        QCOMPARE(c.headline, QStringLiteral("Antes de transmitir"));
        QVERIFY(!c.ready);
        // Starting again from the baseline removes the hold, so the next headline can come from
        // the muted microphone alone.
        v = ready();
        v.micStatus = MicStatus::muted;
        QCOMPARE(checklist(v).headline, QStringLiteral("Antes de transmitir"));
        // The microphone is still muted here. Once on air, the phase decides the headline and open
        // items no longer change it.
        v.phase = StudioPhase::onAir;
        QCOMPARE(checklist(v).headline, QStringLiteral("Transmitiendo"));
    }

    // The two phases of waiting, connecting and ending, show a spinner and can't be pressed. A cut
    // live offers the same button as setup.
    void goLiveButton_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("setup") << int(StudioPhase::setup) << QStringLiteral("Salir en vivo")
                               << int(GoLiveIcon::broadcast) << true;
        QTest::newRow("connecting") << int(StudioPhase::connecting) << QStringLiteral("Conectando…")
                                    << int(GoLiveIcon::spinner) << false;
        QTest::newRow("on air") << int(StudioPhase::onAir) << QStringLiteral("Terminar vivo")
                                << int(GoLiveIcon::stop) << true;
        QTest::newRow("ending") << int(StudioPhase::ending) << QStringLiteral("Terminando…")
                                << int(GoLiveIcon::spinner) << false;
        QTest::newRow("cut") << int(StudioPhase::cut) << QStringLiteral("Salir en vivo")
                             << int(GoLiveIcon::broadcast) << true;
    }
    void goLiveButton() {
        QFETCH(int, phase);
        QFETCH(QString, label);
        QFETCH(int, icon);
        QFETCH(bool, enabled);
        StudioView v = ready();
        v.phase = StudioPhase(phase);
        // False in every phase but setup, including the cut row, which still expects an enabled
        // button. Whether the button can be pressed therefore doesn't follow from this flag alone.
        v.canGoLive = v.phase == StudioPhase::setup;
        const GoLiveLook look = goLiveLook(v, QStringLiteral("zolvo.test"));
        QCOMPARE(look.label, label);
        QCOMPARE(int(look.icon), icon);
        QCOMPARE(look.enabled, enabled);
        // The host name passed in ends up in the tooltip. Only the on-air row has a different one;
        // connecting and ending keep the tooltip for going live.
        QCOMPARE(look.tooltip, v.phase == StudioPhase::onAir
                                   ? QStringLiteral("Terminar la transmisión")
                                   : QStringLiteral("Salir al aire en zolvo.test"));
    }

    // Dimmed and disabled are separate states. The button looks inactive while something is
    // missing, yet it still takes the press, and its tooltip gives the reason in place of the host
    // name.
    void goLiveDimmedAndNamesWhatIsMissing() {
        StudioView v = ready();
        v.canGoLive = false;
        v.holdReason = QStringLiteral("Tenés un reclamo abierto.");
        v.missing = v.holdReason;
        const GoLiveLook look = goLiveLook(v, QStringLiteral("zolvo.test"));
        QVERIFY(look.enabled); // still tappable: the action says what is missing
        QVERIFY(look.dimmed);
        QCOMPARE(look.tooltip, QStringLiteral("Tenés un reclamo abierto."));
    }

    // The same error is set in each row and the phase decides its fate: in setup it offers a
    // retry, on air it is shown without one, and after a cut it isn't listed.
    void notices_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<bool>("shown");
        QTest::newRow("setup: retry") << int(StudioPhase::setup) << true << true;
        QTest::newRow("on air: no retry") << int(StudioPhase::onAir) << false << true;
        QTest::newRow("cut: the cut notice instead") << int(StudioPhase::cut) << false << false;
    }
    void notices() {
        QFETCH(int, phase);
        QFETCH(bool, retry);
        QFETCH(bool, shown);
        StudioView v = ready();
        v.phase = StudioPhase(phase);
        v.error = QStringLiteral("No se pudo abrir la cámara o el micrófono.");
        // The namespace is spelled out because inside this class the plain name finds the test
        // function notices() first.
        const QList<Notice> list = livepage::notices(v);
        QCOMPARE(list.size(), shown ? 1 : 0);
        // The size check above leaves the test when it fails, so first() isn't reached with an
        // empty list.
        if (shown) {
            QCOMPARE(list.first().kind, NoticeKind::error);
            QVERIFY(!list.first().red);
            QCOMPARE(list.first().retry, retry);
        }
    }

    // All four causes are present at once, and the list must come out as hold, error,
    // reconnecting, frame warning, whatever order the fields were set in.
    void noticesInOrder() {
        StudioView v = ready();
        v.phase = StudioPhase::onAir;
        v.holdReason = QStringLiteral("En pausa por un reclamo.");
        v.error = QStringLiteral("No se pudo cambiar a esa cámara.");
        v.reconnecting = true;
        FrameVerdict verdict;
        verdict.action = QStringLiteral("warned");
        verdict.contactType = QStringLiteral("phone");
        verdict.graceSeconds = 20;
        v.verdict = verdict;
        const QList<Notice> list = livepage::notices(v);
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(0), (Notice{NoticeKind::hold, *v.holdReason, true, false}));
        QCOMPARE(list.at(1).kind, NoticeKind::error);
        QCOMPARE(list.at(2),
                 (Notice{NoticeKind::reconnecting,
                         QStringLiteral("Se cortó la conexión. Reconectando…"), false, false}));
        QCOMPARE(list.at(3).kind, NoticeKind::frameWarning);
        QVERIFY(list.at(3).red);
        QVERIFY(list.at(3).text.contains(QStringLiteral("20 s")));
        // The action decides whether there is a warning. The contact type and the 20 seconds are
        // still filled in, but "none" leaves just the other three notices.
        verdict.action = QStringLiteral("none");
        v.verdict = verdict;
        QCOMPARE(livepage::notices(v).size(), 3);
    }

    // Pins which flag answers to which setting: zoom lights the first and contrast the second,
    // while the filter, the mirror and the viewer preview together light the last three. A
    // negative value counts as a change too.
    void toolsLightUp() {
        StudioView v = ready();
        QCOMPARE(tools(v), Tools{});
        v.look = VideoLook().copyWith({.zoom = 1.5});
        QCOMPARE(tools(v), (Tools{true, false, false, false, false}));
        // Starts again from a default look, so the zoom of the previous step is gone and its flag
        // must go out.
        v.look = VideoLook().copyWith({.contrast = -5});
        QCOMPARE(tools(v), (Tools{false, true, false, false, false}));
        v.look = VideoLook().copyWith({.filter = QStringLiteral("mono")});
        v.mirror = true;
        v.viewerPreview = true;
        QCOMPARE(tools(v), (Tools{false, false, true, true, true}));
    }

    void stageProductPicksPinnedThenQueuedThenChosen() {
        LiveCatalog catalog(*api);
        StudioView v = ready();
        // Here the order of choice matters: l2 was chosen first, so it is shown although l1 comes
        // first in the listings.
        v.chosenIds = {QStringLiteral("l2"), QStringLiteral("l1")};
        // The first chosen: the listing's title; no price anywhere.
        std::optional<StageProduct> shown = stageProduct(v, catalog);
        QVERIFY(shown);
        QCOMPARE(shown->title, QStringLiteral("Mochila"));
        QCOMPARE(shown->price, QString());
        // Queued wins over chosen.
        v.queuedPin = QStringLiteral("l1");
        QCOMPARE(stageProduct(v, catalog)->title, QStringLiteral("Zapatilla Andes"));
        QCOMPARE(stageProduct(v, catalog)->price, bob(42000).format());
        // The catalogue's title, offer price and picture win over the listing's.
        catalog.setProducts(
            {product(QStringLiteral("l1"), QStringLiteral("Zapatilla Andes Pro"), bob(45000),
                     bob(39900), {QStringLiteral("s/l1/a.jpg"), QStringLiteral("s/l1/b.jpg")})});
        shown = stageProduct(v, catalog);
        QCOMPARE(shown->title, QStringLiteral("Zapatilla Andes Pro"));
        QCOMPARE(shown->price, bob(39900).format());
        // Just the end is compared, since the start of the address depends on the api. The path
        // must use the first of the two pictures.
        QVERIFY(shown->imageUrl.endsWith(
            QStringLiteral("/storage/v1/object/public/listing-media-public/s/l1/a.jpg")));
        // The pinned live product wins over all.
        v.pinned =
            LiveProduct{QStringLiteral("l2"), QStringLiteral("Mochila roja"), bob(15000), 3, true};
        shown = stageProduct(v, catalog);
        QCOMPARE(shown->title, QStringLiteral("Mochila"));
        // Neither the catalogue nor the listing has a price: the live's own price.
        QCOMPARE(shown->price, bob(15000).format());
        // The catalogue has no l2, so there is no picture. The one found for l1 a moment ago must
        // not linger.
        QVERIFY(shown->imageUrl.isEmpty());
        // An empty view gives no product, even though the catalogue still holds one.
        v = StudioView{};
        QVERIFY(!stageProduct(v, catalog));
    }

    void overlayProductIsPinnedOrFirstChosenListing() {
        StudioView v = ready();
        v.chosenIds = {QStringLiteral("l2"), QStringLiteral("l1")};
        // In the listings' order, not the choice's.
        QCOMPARE(overlayProduct(v),
                 (StageProduct{QStringLiteral("Zapatilla Andes"), bob(42000).format(), QString()}));
        // This id is in no listing, so the overlay has to take the title from the pinned product
        // itself.
        v.pinned = LiveProduct{QStringLiteral("l9"), QStringLiteral("Gorra"), bob(5000), 1, true};
        QCOMPARE(overlayProduct(v)->title, QStringLiteral("Gorra"));
        v = StudioView{};
        QVERIFY(!overlayProduct(v));
    }

    void catalogueImages() {
        LiveCatalog catalog(*api);
        // A spy counts what is emitted after it is made, so it has to exist before the products
        // are set. Two products set in one call must give a single signal.
        QSignalSpy changed(&catalog, &LiveCatalog::changed);
        catalog.setProducts({product(QStringLiteral("a"), QStringLiteral("A"), std::nullopt),
                             product(QStringLiteral("b"), QStringLiteral("B"), std::nullopt, {},
                                     {QStringLiteral("x.png")})});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(catalog.products().size(), 2);
        QCOMPARE(catalog.image(QStringLiteral("a")), std::nullopt);
        // A missing picture becomes an empty string here, so the check fails plainly instead of
        // reading an empty optional.
        QVERIFY(catalog.image(QStringLiteral("b"))
                    .value_or(QString())
                    .endsWith(QStringLiteral("/x.png")));
        QCOMPARE(catalog.image(QStringLiteral("zz")), std::nullopt);
        QCOMPARE(catalog.product(QStringLiteral("b"))->title, QStringLiteral("B"));
    }

    void catalogueKeepsItsProductsWhenLoadingFails() {
        // The fake data plane has no studio_products: the load fails quietly.
        LiveCatalog catalog(*api);
        catalog.setProducts({product(QStringLiteral("a"), QStringLiteral("A"), std::nullopt)});
        // Made after the products are set, so their own signal isn't counted and zero means that
        // the failed load announced nothing.
        QSignalSpy changed(&catalog, &LiveCatalog::changed);
        test::await(catalog.load());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(catalog.products().size(), 1);
    }
};

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class lives in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLivePageModel)
#include "tst_live_page_model.moc"
