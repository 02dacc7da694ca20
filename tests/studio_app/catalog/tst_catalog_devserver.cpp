// The catalogue's logic against a real zolvo_devserver with the demo store: categories and
// their names, photos (and what storage keeps), the edit form's save with a large price move,
// the import with valid, invalid and failing rows, the link to the live, and two sellers who
// never reach each other's listings or photos.
#include "catalog/catalog_text.h"
#include "catalog/category_book.h"
#include "catalog/listing_photos.h"
#include "catalog/live_link.h"
#include "catalog/product_edit.h"
#include "catalog/product_import.h"
#include "core/api_exception.h"
#include "data/studio_api.h"
#include "devserver_session.h"
#include "live/live_api.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;
using zo::test::await;
using zolvo::testing::DevServer;

namespace {

// A plain 64 by 48 picture encoded in memory. The hue gives each photo different bytes, and the
// format is named because a buffer has no file extension to take it from.
QByteArray jpeg(int hue) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Plays the seller's reply to the large-move question and records what was asked. The question is
// taken by value so that it lives in the coroutine's own frame; the list is only pointed to and
// must outlive the task.
QCoro::Task<bool> answer(bool yes, QStringList* asked, LargeMoveQuestion question) {
    *asked << question.text;
    co_return yes;
}

} // namespace

// One server, one signed-in seller and one hub serve all the tests, and the listings they create
// pile up. So tests look for their own product by id or title and never count the whole catalogue.
// They run in the order written.
class TestCatalogDevServer : public QObject {
    Q_OBJECT

private:
    // Members are destroyed from the last to the first, so the hub goes before the preferences,
    // APIs and session it is built from, and the settings go before the temporary folder that
    // holds their file.
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<ZolvoSession> m_session;
    std::unique_ptr<StudioApi> m_api;
    std::unique_ptr<LiveApi> m_live;
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<StudioPrefs> m_prefs;
    std::unique_ptr<StudioHub> m_hub;
    // The signed-in seller's id, which is also the first folder of the storage path of their
    // photos.
    QString m_uid;

    // Reads the whole product list again on each call, so the answer is what the server holds now
    // and not a copy from before a change. It is empty when the list lacks the id, as with an
    // archived product.
    std::optional<StudioProduct> product(const QString& id) const {
        for (const StudioProduct& p : await(m_api->products()))
            if (p.id == id)
                return p;
        return std::nullopt;
    }
    // Asks the server's admin side and not the seller's API, so it also shows objects that no
    // listing refers to, and those in another seller's folder.
    QStringList storedUnder(const QString& prefix) const {
        QStringList paths;
        const QJsonArray objects =
            m_server->admin("GET", u"/admin/storage/objects?prefix="_s + prefix)
                .object()
                .value("objects"_L1)
                .toArray();
        for (const QJsonValue& o : objects)
            paths << o.toObject().value("path"_L1).toString();
        return paths;
    }
    // Makes the next count calls to one backend function fail, after which calls work again. The
    // default kind answers with status 503; "drop" loses the answer instead. The path must match
    // exactly, so other functions are not touched.
    int faultOn(const QString& rpc, int count, const QString& kind = u"status"_s) const {
        return m_server->injectFault({{u"listener"_s, u"data"_s},
                                      {u"path"_s, QString(u"/rest/v1/rpc/"_s + rpc)},
                                      {u"exact"_s, true},
                                      {u"kind"_s, kind},
                                      {u"status"_s, 503},
                                      {u"count"_s, count}});
    }
    // The import starts loading categories by itself when it is created. The tests wait here
    // before giving it a file, for up to ten seconds, with the event loop running so that the
    // answer can arrive.
    void waitForCategories(ProductImport& import) const {
        QTRY_VERIFY_WITH_TIMEOUT(!import.categoriesLoading(), 10000);
    }

private Q_SLOTS:
    void initTestCase() {
        // The book is shared by the whole process, so it is emptied before the first test and
        // again at the end.
        CategoryBook::forget();
        m_server = std::make_unique<DevServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        m_session = test::startDevServerSession(*m_server);
        QVERIFY(m_session);
        // signIn gives back an error or nothing, so the negation means success.
        QVERIFY(!await(m_session->signIn(m_server->demoEmail(), m_server->demoPassword())));
        m_api = std::make_unique<StudioApi>(*m_session);
        m_live = std::make_unique<LiveApi>(*m_session);
        // The preferences live in an INI file in the temporary folder, so a run neither reads nor
        // changes those of the person running it.
        m_settings =
            std::make_unique<QSettings>(m_dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        m_prefs = std::make_unique<StudioPrefs>(*m_settings);
        StudioServices services;
        // The factory ignores which job is asking and gives each one a ManualTicker of its own.
        services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
        m_hub =
            std::make_unique<StudioHub>(*m_live, *m_prefs, *m_session, u"Tienda Luna"_s, services);
        // Read after signing in, since the id belongs to the signed-in user.
        m_uid = m_session->userId();
        QVERIFY(!m_uid.isEmpty());
    }

    void cleanupTestCase() {
        // The hub goes first because it was built from the live API and the session, and the
        // server goes last, after everything that talks to it.
        m_hub.reset();
        m_live.reset();
        m_api.reset();
        m_session.reset();
        m_server.reset();
        CategoryBook::forget();
    }

    void categoriesAndTheirNames() {
        const QList<CatalogCategory> all = await(CategoryBook::all(*m_api));
        QCOMPARE(all.size(), 13);
        QCOMPARE(all[0].label, u"Moda"_s);
        QVERIFY(!all[0].parentId);
        // A child follows its parent and its full label joins both names with "›". The import
        // accepts this same form in its category column.
        QCOMPARE(all[1].fullLabel(), u"Moda › Remeras y poleras"_s);
        QCOMPARE(all[1].parentId, std::optional<QString>(all[0].id));
        QCOMPARE(CategoryBook::match(all, u"electronica › audio"_s)->slug, u"audio"_s);

        // The first part of a key names the language file and the rest is the path inside it:
        // categories.json, then calzado, then zapatillas.
        QCOMPARE(await(CategoryBook::translate(*m_api, u"categories.calzado.zapatillas"_s)),
                 std::optional<QString>(u"Zapatillas y botines"_s));
        // A key with only the file name, or one that stops at a group such as categories.moda,
        // leads to no text and gives nothing. The text of that group is under its title, read
        // further down.
        QCOMPARE(await(CategoryBook::translate(*m_api, u"categories"_s)), std::nullopt);
        QCOMPARE(await(CategoryBook::translate(*m_api, u"categories.moda"_s)), std::nullopt);
        // A missing file falls back to the slug and is asked for again next time.
        const qint64 since = m_server->callLog().size();
        // The fallback turns underscores and hyphens into spaces and puts a capital at the start:
        // ropa_de-bebe becomes "Ropa de bebe".
        QCOMPARE(await(CategoryBook::labelFor(*m_api, u"ropa_de-bebe"_s, u"nada.bebe"_s)),
                 u"Ropa de bebe"_s);
        QCOMPARE(await(CategoryBook::labelFor(*m_api, u"ropa_de-bebe"_s, u"nada.bebe"_s)),
                 u"Ropa de bebe"_s);
        // Two lookups, two requests: a failed read is not remembered. Only calls logged after
        // since are counted, so earlier traffic does not matter.
        QCOMPARE(test::countCalls(*m_server, u"/i18n/es/nada.json"_s, since), 2);
        // A file that was read is not asked for again.
        await(CategoryBook::translate(*m_api, u"categories.moda.title"_s));
        QCOMPARE(test::countCalls(*m_server, u"/i18n/es/categories.json"_s, since), 0);
    }

    void screensOpeningTogetherShareOneLoad() {
        // Earlier tests have filled the book. Without this there would be no request left to share
        // and the counts below would be 0.
        CategoryBook::forget();
        const qint64 since = m_server->callLog().size();
        // Both loads are started before either is awaited. QCoro tasks begin running when called,
        // so the second one arrives while the first is still waiting for its answer.
        QCoro::Task<QList<CatalogCategory>> first = CategoryBook::all(*m_api);
        QCoro::Task<QList<CatalogCategory>> second = CategoryBook::all(*m_api);
        // A task can only be moved, so it is handed over to await.
        const QList<CatalogCategory> a = await(std::move(first));
        const QList<CatalogCategory> b = await(std::move(second));
        QCOMPARE(a, b);
        QCOMPARE(a.size(), 13);
        QCOMPARE(test::countCalls(*m_server, u"/rest/v1/categories"_s, since), 1);
        QCOMPARE(test::countCalls(*m_server, u"/i18n/es/categories.json"_s, since), 1);
        // Loaded once for the life of the process.
        await(CategoryBook::all(*m_api));
        QCOMPARE(test::countCalls(*m_server, u"/rest/v1/categories"_s, since), 1);
    }

    void importReadsFilesFromDisk() {
        // No studio is given: reading a file and showing its preview works without one.
        ProductImport import(*m_api, nullptr);
        waitForCategories(import);
        await(import.readFile(m_dir.filePath(u"no-existe.csv"_s)));
        // A file that cannot be read leaves the import at its first step, ready for another try.
        QCOMPARE(import.error(), std::optional<QString>(u"No se pudo leer el archivo."_s));
        QCOMPARE(import.stage(), ImportStage::intro);
        QFile file(m_dir.filePath(u"latin1.csv"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In Latin-1 the accented letters are single bytes that do not form valid UTF-8 here, so
        // the title further down is right only if the reader notices the encoding.
        file.write(u"Título;Categoría;Precio;Stock\r\nCamión rojo;remeras;10;1\r\n"_s.toLatin1());
        file.close();
        await(import.readFile(file.fileName()));
        // The error of the missing file must be gone once another file has been read well.
        QCOMPARE(import.error(), std::nullopt);
        QCOMPARE(import.stage(), ImportStage::preview);
        QCOMPARE(import.fileName(), std::optional<QString>(u"latin1.csv"_s));
        QCOMPARE(import.rows()[0].title, u"Camión rojo"_s);
        import.chooseAnother();
        QCOMPARE(import.stage(), ImportStage::intro);
        QVERIFY(import.rows().isEmpty());
    }

    void addWithTwoPhotosOneFailingToAttach() {
        const QString id = await(
            m_api->publishListing(u"remeras"_s, u"Algodón"_s, 8900, 4, u"Remera con fotos"_s));
        QCOMPARE(product(id)->status, u"pending_review"_s);
        // Photos are stored under seller id / listing id /, so this prefix finds what belongs to
        // this one listing.
        const QString folder = m_uid + u'/' + id + u'/';

        await(uploadListingPhoto(*m_api, id, {u"portada.JPG"_s, jpeg(10), u"image/jpeg"_s}));
        // The upload has two steps, storing the object and attaching it to the listing. The fault
        // hits only the second, so the object is already stored and has to be taken away again.
        faultOn(u"seller_add_media"_s, 1);
        try {
            await(uploadListingPhoto(*m_api, id, {u"segunda.jpg"_s, jpeg(200), u"image/jpeg"_s}));
            QFAIL("the attach call was refused, yet the upload succeeded");
        } catch (const SellerApiException& e) {
            QCOMPARE(e.message(), u"Servicio no disponible por un momento."_s);
        }
        // The type is checked from the bytes: JPEG bytes named as PNG are refused by storage.
        try {
            await(uploadListingPhoto(*m_api, id, {u"falsa.png"_s, jpeg(90), u"image/png"_s}));
            QFAIL("a JPEG sent as PNG was stored");
        } catch (const SellerApiException& e) {
            QCOMPARE(e.message(), u"No se pudo subir «falsa.png»: Ese tipo de archivo no se "
                                  "acepta: usá JPG, PNG, WEBP o AVIF."_s);
        }
        // An attach whose answer is lost (twice: the network layer sends a request again once
        // when a kept-alive connection drops it): the photo is not attached, so its object
        // goes too.
        faultOn(u"seller_add_media"_s, 2, u"drop"_s);
        try {
            await(uploadListingPhoto(*m_api, id, {u"perdida.webp"_s, jpeg(120), u"image/jpeg"_s}));
            QFAIL("the attach call's answer was lost, yet the upload succeeded");
        } catch (const SellerApiException& e) {
            // Only the presence of a message is checked, since the wording for a lost connection
            // is not fixed here.
            QVERIFY(!e.message().isEmpty());
        }
        // If the network layer did not repeat the request, one of the two drops is still pending
        // and would hit a later test.
        QVERIFY(m_server->clearFaults());
        const QList<ListingPhoto> photos = await(listingPhotos(*m_api, id));
        // Of four uploads only the first is attached. Its name was portada.JPG, yet the stored
        // path ends in lower-case .jpg.
        QCOMPARE(photos.size(), 1);
        QVERIFY(photos[0].storagePath.startsWith(folder));
        QVERIFY(photos[0].storagePath.endsWith(u".jpg"_s));
        QVERIFY(!photos[0].blocked);
        // Only the attached photo stays in storage.
        QCOMPARE(storedUnder(folder), QStringList{photos[0].storagePath});
        // The product list has to show the same path as the photo list.
        QCOMPARE(product(id)->images, QStringList{photos[0].storagePath});

        // Removing takes away both the listing's photo and its stored object; the two checks below
        // look at each side.
        await(removeListingPhoto(*m_api, photos[0]));
        QVERIFY(await(listingPhotos(*m_api, id)).isEmpty());
        QCOMPARE(storedUnder(folder), QStringList());
    }

    void editVariantsWithALargeMove() {
        // A listing made through the server is active at once, unlike one from publishListing,
        // which waits for review. The status checks below depend on that start.
        const QString id = m_server->createListing(m_server->demoEmail(), u"Campera doble"_s);
        m_server->admin(
            "POST", u"/admin/listings/variants"_s,
            {{u"listing_id"_s, id},
             {u"variants"_s,
              QJsonArray{QJsonObject{{u"attributes"_s, QJsonObject{{u"talle"_s, u"M"_s}}},
                                     {u"price_minor"_s, 10000},
                                     {u"compare_at_minor"_s, 15000},
                                     {u"on_hand"_s, 5},
                                     {u"reserved"_s, 3}},
                         QJsonObject{{u"attributes"_s, QJsonObject{{u"talle"_s, u"L"_s}}},
                                     {u"price_minor"_s, 8000},
                                     {u"on_hand"_s, 2}}}}});
        const StudioProduct p = *product(id);
        QList<Variant> variants = await(m_api->variants(id));
        QCOMPARE(variants.size(), 2);
        QCOMPARE(variants[0].label, u"M"_s);
        // Prices are kept in minor units and edited in whole ones: 10000 is shown as 100.
        QCOMPARE(variants[0].priceInput, u"100"_s);
        QCOMPARE(variants[0].compareAt, std::optional<qint64>(15000));
        QCOMPARE(variants[0].reserved, 3);

        // Stock under the reserved units is refused before anything is sent.
        EditCheck check = buildEditPlan(
            p, variants, {p.title, p.description, {u"100"_s, u"80"_s}, {u"2"_s, u"2"_s}});
        // M has 3 units reserved and the form asks for a stock of 2, so the check fails and there
        // is no plan to save.
        QVERIFY(check.error && check.error->contains(u"3 unidades reservadas"_s));

        // M to 150 (clears the compare-at price first), L to 300 (a large move): not confirmed.
        check = buildEditPlan(p, variants,
                              {p.title, u"Abrigada"_s, {u"150"_s, u"300"_s}, {u"4"_s, u"2"_s}});
        QVERIFY(!check.error);
        QStringList asked;
        ConfirmLargeMoves no = [&asked](LargeMoveQuestion q) { return answer(false, &asked, q); };
        QStringList problems = await(saveEdit(*m_api, check.plan, no));
        // Refusing one price stops only that change. The other steps of the plan are still saved,
        // as the reads below show.
        QCOMPARE(problems, QStringList{u"El precio no se cambió."_s});
        // One question for two price changes: M from 100 to 150 is not a large move, L from 80 to
        // 300 is.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith(u"el precio cambia de Bs. 80 a Bs. 300"_s),
                 qPrintable(asked[0]));
        variants = await(m_api->variants(id));
        QCOMPARE(variants[0].price, 15000);
        // The new price of 15000 equals the old compare-at price, which would no longer be a
        // higher one, so it is cleared.
        QCOMPARE(variants[0].compareAt, std::nullopt);
        QCOMPARE(variants[0].onHand, 4);
        QCOMPARE(variants[1].price, 8000);
        QCOMPARE(product(id)->description, u"Abrigada"_s);
        // A new description alone keeps the product active; further down, a new title does not.
        QCOMPARE(product(id)->status, u"active"_s);

        // Confirmed, the move goes through; a new title sends the product back to review.
        check = buildEditPlan(
            *product(id), variants,
            {u"Campera doble faz"_s, u"Abrigada"_s, {u"150"_s, u"300"_s}, {u"4"_s, u"2"_s}});
        QVERIFY(check.plan.titleChanged());
        // The plan holds only what differs from the stored product. The description is already
        // "Abrigada", so it is left out.
        QVERIFY(!check.plan.description);
        ConfirmLargeMoves yes = [&asked](LargeMoveQuestion q) { return answer(true, &asked, q); };
        problems = await(saveEdit(*m_api, check.plan, yes));
        QCOMPARE(problems, QStringList());
        QCOMPARE(await(m_api->variants(id))[1].price, 30000);
        QCOMPARE(product(id)->status, u"pending_review"_s);

        // A refusal of the backend comes back explained.
        check = buildEditPlan(
            *product(id), await(m_api->variants(id)),
            {u"Campera 7001 2345"_s, u"Abrigada"_s, {u"150"_s, u"300"_s}, {u"4"_s, u"2"_s}});
        // The digits in the title read as a phone number. The form's own check does not look for
        // that; the backend refuses it, and the answer comes back as a text for the seller.
        problems = await(saveEdit(*m_api, check.plan, yes));
        QCOMPARE(problems, QStringList{u"El título, la descripción o las etiquetas no pueden "
                                       "llevar datos de contacto."_s});
    }

    // The sheet mixes the cases on purpose: a category with its full path, one in lower case,
    // amounts with a dot for thousands and a comma for decimals, a row wrong in several columns
    // and an empty row.
    void importValidInvalidAndFailingRows() {
        ProductImport import(*m_api, &m_hub->studio());
        waitForCategories(import);
        QVERIFY(import.categories());
        const QString text = u"Título;Descripción;Categoría;Precio;Stock\r\n"
                             "Camión de madera;Juguete;Hogar › Textiles y aguayos;$ 1.225,50;3\r\n"
                             "ab;;Juguetes;0;-1\r\n"
                             ";;;;\r\n"
                             "Zapatillas trekking;;zapatillas;450;1.200\r\n"
                             "Parlante portátil;;Audio;399,90;7\r\n"_s;
        // Saved by a spreadsheet in Latin-1.
        await(import.readBytes(u"planilla.csv"_s, text.toLatin1()));
        QCOMPARE(import.stage(), ImportStage::preview);
        QCOMPARE(import.error(), std::nullopt);
        // The sheet has five lines under the header, but the one with only separators is dropped
        // and not reported as an error.
        QCOMPARE(import.rows().size(), 4);
        QCOMPARE(import.rows()[0].title, u"Camión de madera"_s);
        QCOMPARE(import.rows()[3].lineNumber, 5);
        QCOMPARE(import.count(RowState::ready), 3);
        QCOMPARE(import.count(RowState::invalid), 1);

        // Rows are sent in order, so the single fault hits the first one. The others must still be
        // published after it.
        faultOn(u"publish_listing"_s, 1);
        await(import.publish());
        QCOMPARE(import.stage(), ImportStage::done);
        QCOMPARE(import.rows()[0].state, RowState::failed);
        QCOMPARE(import.rows()[0].message,
                 std::optional<QString>(u"Servicio no disponible por un momento."_s));
        // An invalid row keeps its state through publishing, and the summary counts it apart from
        // the failed one.
        QCOMPARE(import.rows()[1].state, RowState::invalid);
        QCOMPARE(import.rows()[2].state, RowState::published);
        QCOMPARE(import.rows()[3].state, RowState::published);
        // Not the same as count(RowState::published): it gives 3 here, with two rows published and
        // one failed.
        QCOMPARE(import.published(), 3);
        QCOMPARE(importSummary(import.count(RowState::published), import.count(RowState::failed),
                               import.count(RowState::invalid)),
                 u"2 productos publicados: quedan en revisión. 1 no se pudo publicar (mirá el "
                 "motivo en la tabla). 1 con errores no se importó."_s);
        // Without this flag the test would pass with the product missing, because the checks sit
        // inside the if.
        bool found = false;
        for (const StudioProduct& p : await(m_api->products()))
            if (p.title == u"Zapatillas trekking"_s) {
                found = true;
                QCOMPARE(p.status, u"pending_review"_s);
                // "1.200" is read as 1200 units and not as 1.2, and the price 450 becomes 45000 in
                // minor units.
                QCOMPARE(p.stock, 1200);
                QCOMPARE(p.price->amount().toString(), u"45000"_s);
            }
        QVERIFY(found);
    }

    void bigFilesAreRefusedWhole() {
        ProductImport import(*m_api, nullptr);
        waitForCategories(import);
        // This sheet uses commas and headers without accents or capitals, which are accepted as
        // well as the form with semicolons.
        QByteArray big = "titulo,categoria,precio,stock\n";
        for (int i = 0; i < 5000; ++i)
            big += "Producto " + QByteArray::number(i) + ",remeras,10,1\n";
        await(import.readBytes(u"grande.csv"_s, big));
        // One file over the limit of 200 is refused as a whole: no first 200 rows are kept, and
        // the import stays at its first step.
        QCOMPARE(import.stage(), ImportStage::intro);
        QCOMPARE(import.error(), std::optional<QString>(u"La planilla tiene 5000 productos. "
                                                        "Importá hasta 200 por vez."_s));
        // The three bytes are only the UTF-8 byte order mark. The file has a size but no text, so
        // it counts as empty.
        await(import.readBytes(u"vacia.csv"_s, QByteArray("\xEF\xBB\xBF")));
        QCOMPARE(import.error(), std::optional<QString>(u"El archivo está vacío."_s));
        // A refused file must also end the busy state, or the import could look as if it were
        // still reading.
        QVERIFY(!import.busy());
    }

    void archiveAndFeature() {
        const QString id = m_server->createListing(m_server->demoEmail(), u"Mochila urbana"_s);
        await(m_api->setFeatured(id, true));
        QVERIFY(product(id)->featured);
        await(m_api->setFeatured(id, false));
        QVERIFY(!product(id)->featured);
        await(m_api->setTags(id, {u"Trekking"_s, u"impermeable"_s}));
        // Tags keep their order and their capitals.
        QCOMPARE(product(id)->tags, (QStringList{u"Trekking"_s, u"impermeable"_s}));
        await(m_api->archive(id));
        // An archived product leaves the seller's list, so looking it up finds nothing.
        QVERIFY(!product(id));
        try {
            await(m_api->setFeatured(id, true));
            QFAIL("an archived product was featured");
        } catch (const SellerApiException& e) {
            // The backend's message is passed through explainMessage to get the text a seller
            // reads. An archived product gets the same answer as one of another shop.
            QCOMPARE(explainMessage(e.message(), siteName(*m_api)),
                     u"Ese producto no es de tu tienda."_s);
        }
    }

    void addToAndRemoveFromTheLive() {
        StudioController& studio = m_hub->studio();
        const QString site = siteName(*m_api);
        // Approved just now: missing from the studio's listings until they are read again.
        const QString id = m_server->createListing(m_server->demoEmail(), u"Aguayo nuevo"_s);
        // A copy taken before the product joins the live. It is used again below, after removing
        // and archiving, for its title and to add it back.
        const StudioProduct fresh = *product(id);
        QVERIFY(fresh.showable());
        LiveLinkResult r = await(addToLive(studio, fresh, site));
        QVERIFY2(r.ok, qPrintable(r.text));
        QCOMPARE(r.text, u"«Aguayo nuevo» queda listo para tu próximo vivo."_s);
        // The text alone is not enough; the studio's own selection has to hold the product too.
        QVERIFY(isInLive(studio, id));

        r = await(removeFromLive(studio, id, fresh.title));
        QVERIFY(r.ok);
        QCOMPARE(r.text, u"«Aguayo nuevo» ya no está en la selección del vivo."_s);
        QVERIFY(!isInLive(studio, id));

        // Under review: refused with its reason, nothing sent.
        const QString pending =
            await(m_api->publishListing(u"remeras"_s, QString(), 5000, 1, u"Remera en revisión"_s));
        r = await(addToLive(studio, *product(pending), site));
        QVERIFY(!r.ok);
        QCOMPARE(r.text, u"En revisión: vas a poder mostrarlo apenas Zolvo lo apruebe."_s);
        QVERIFY(!isInLive(studio, pending));

        // Archiving takes it out of the selection.
        QVERIFY(await(addToLive(studio, fresh, site)).ok);
        await(m_api->archive(id));
        // Archiving goes through the API, which the studio is not part of, so it is told
        // separately. The product must leave both the selection and the studio's listings.
        await(forgetArchived(studio, id));
        QVERIFY(!isInLive(studio, id));
        QVERIFY(std::none_of(studio.listings().begin(), studio.listings().end(),
                             [&id](const ShowableListing& l) { return l.id == id; }));
    }

    void sellersNeverReachEachOther() {
        const QString mine =
            await(m_api->publishListing(u"remeras"_s, QString(), 5000, 1, u"Remera propia"_s));
        await(uploadListingPhoto(*m_api, mine, {u"mia.png"_s, jpeg(30), u"image/jpeg"_s}));
        const ListingPhoto photo = await(listingPhotos(*m_api, mine)).first();

        // A second session on the same server, so two sellers are signed in at the same time with
        // separate credentials.
        auto other = test::startDevServerSession(*m_server);
        QVERIFY(!await(other->signIn(DevServer::otherEmail(), m_server->demoPassword())));
        StudioApi theirs(*other);
        const QString site = siteName(theirs);
        for (const StudioProduct& p : await(theirs.products()))
            QVERIFY(p.id != mine);
        // Reading another seller's variants gives an empty list and not an error, unlike the calls
        // below, which are refused.
        QVERIFY(await(theirs.variants(mine)).isEmpty());
        // Runs a task and gives the text the seller would read. It catches everything, so the kind
        // of exception does not matter. A call that succeeds gives an empty string, which fails
        // the comparison with the expected refusal.
        const auto refusedText = [&site](auto&& task) {
            try {
                await(std::move(task));
            } catch (...) {
                return explainError(std::current_exception(), site);
            }
            return QString();
        };
        QCOMPARE(refusedText(listingPhotos(theirs, mine)), u"Ese producto no es de tu tienda."_s);
        // The photo is a real one, read by its owner, so the refusal is about who asks and not
        // about a photo that does not exist.
        QCOMPARE(refusedText(removeListingPhoto(theirs, photo)),
                 u"Ese producto no es de tu tienda."_s);
        QCOMPARE(refusedText(theirs.updateListing(mine, u"Ahora es mía"_s, std::nullopt)),
                 u"Ese producto no es de tu tienda."_s);
        // Their upload lands in their own folder and is removed when the attach is refused.
        const QString theirUid = other->userId();
        QCOMPARE(
            refusedText(uploadListingPhoto(theirs, mine, {u"x.jpg"_s, jpeg(60), u"image/jpeg"_s})),
            u"Ese producto no es de tu tienda."_s);
        QCOMPARE(storedUnder(theirUid + u'/' + mine), QStringList());
        // Nothing of mine changed.
        QCOMPARE(await(listingPhotos(*m_api, mine)), QList<ListingPhoto>{photo});
        QCOMPARE(product(mine)->title, u"Remera propia"_s);
        QCOMPARE(storedUnder(m_uid + u'/' + mine), QStringList{photo.storagePath});
    }

    // Last: the server goes away in the middle of it.
    void importWhenTheBackendGoesDown() {
        ProductImport import(*m_api, nullptr);
        waitForCategories(import);
        await(import.readBytes(u"planilla.csv"_s,
                               "titulo,categoria,precio,stock\nUno uno,remeras,10,1\n"
                               "Dos dos,remeras,10,1\nTres tres,remeras,10,1\n"));
        // Three rows ready, so that there is one to publish before the stop and two to fail after
        // it.
        QCOMPARE(import.count(RowState::ready), 3);
        // The server stops as soon as the first row is reported as published, while publish() is
        // still running. The state is checked because the row can also change before that, and
        // stopping then would make it fail too.
        connect(&import, &ProductImport::rowChanged, this, [this, &import](int i) {
            if (i == 0 && import.rows()[0].state == RowState::published)
                m_server->stop();
        });
        await(import.publish());
        QCOMPARE(import.stage(), ImportStage::done);
        QCOMPARE(import.rows()[0].state, RowState::published);
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(import.rows()[i].state, RowState::failed);
            // The reason may differ with how the connection breaks, so the rows only need to have
            // some text.
            QVERIFY(import.rows()[i].message && !import.rows()[i].message->isEmpty());
        }
        QCOMPARE(import.count(RowState::published), 1);
        // With no invalid rows the sentence about errors is left out, and a single product takes
        // the singular form.
        QCOMPARE(importSummary(import.count(RowState::published), import.count(RowState::failed),
                               import.count(RowState::invalid)),
                 u"1 producto publicado: quedan en revisión. 2 no se pudieron publicar (mirá el "
                 "motivo en la tabla)."_s);
    }
};

// QImage and QColor work without a GUI application, so the photos can be drawn here with only a
// core one.
QTEST_GUILESS_MAIN(TestCatalogDevServer)
#include "tst_catalog_devserver.moc"
