// The add and edit dialogs on fake planes: the add form's checks in their order, publishing
// with two photos of which one is refused on attach, the twelve-photo limit of the picker;
// the edit form's variants, a stock under the reserved units refused before sending, a
// description-only change, a large price move not confirmed, a photo removed after its
// confirmation; and pictures of both (build/screenshots/products).
#include "hub_fixture.h"

#include "catalog/category_book.h"
#include "pages/products/product_forms.h"
#include "platform/files/fake_file_selector.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

using namespace zo;
using namespace zo::test;

namespace {

// Encodes a real 64 × 48 picture in memory, so that the dialogs have something they can decode.
// The buffer writes into the byte array, which is returned by value and needs no file.
QByteArray png(const QColor& color) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a variant row of listing l1. Prices are minor units sent as text, so 34900 is 349 BOB.
// Without a compare-at price the key is left out altogether, not sent as zero.
QJsonObject variant(const QString& id, const QString& size, int price, int onHand, int reserved,
                    std::optional<int> compareAt = std::nullopt) {
    QJsonObject o{{QStringLiteral("variant_id"), id},
                  {QStringLiteral("listing_id"), QStringLiteral("l1")},
                  {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("talla"), size}}},
                  {QStringLiteral("currency"), QStringLiteral("BOB")},
                  {QStringLiteral("price_text"), QString::number(price)},
                  {QStringLiteral("on_hand"), onHand},
                  {QStringLiteral("reserved"), reserved}};
    if (compareAt)
        o.insert(QStringLiteral("compare_at_text"), QString::number(*compareAt));
    return o;
}

// The product handed to the edit dialog. Its id matches the variant rows, and it is active and
// moderated, which is the state in which changing the title brings up the warning checked in
// editLargeMoveConfirmed().
StudioProduct listing() {
    StudioProduct p;
    p.id = QStringLiteral("l1");
    p.title = QStringLiteral("Zapatillas Aire");
    p.description = QStringLiteral("Suela de goma.");
    p.status = QStringLiteral("active");
    p.moderated = true;
    return p;
}

// The CRC-32 that PNG chunks use, bit by bit and without a table, which is fast enough for the 17
// bytes it is given here. It starts from all ones and is inverted at the end, as the format
// requires.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        // The cast keeps a byte above 0x7F from being sign-extended where char is signed, which
        // would flip the upper 24 bits as well.
        crc ^= quint8(c);
        // Each round shifts out one bit. Subtracting the low bit from zero gives all ones when it
        // is set and zero when it is not, so the polynomial is applied only for a set bit, without
        // a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims 40 000 × 40 000 pixels, with a valid checksum.
QByteArray bomb() {
    QByteArray bytes = png(QColor(0xEF4444));
    // Points at the four letters of the chunk type. After them come 13 bytes of data, beginning
    // with the width at +4 and the height at +8, and then the checksum at +17.
    const int ihdr = int(bytes.indexOf("IHDR"));
    // Writes a number with its highest byte first, as PNG stores it: 40000 is 0x9C40 and becomes
    // the bytes 00 00 9C 40.
    auto put = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put(ihdr + 4, 40000);
    put(ihdr + 8, 40000);
    // Has to come after both sizes are written, because the checksum covers the type and the 13
    // data bytes. With the old one a reader could reject the file as damaged and never get to
    // judge its size.
    put(ihdr + 4 + 13, crc32(bytes.mid(ihdr, 4 + 13)));
    return bytes;
}

} // namespace

// Each test opens a dialog over a fresh host and hub and works it through its named widgets. The
// fake backend keeps what it was sent in the members below, so the tests can check both what the
// seller sees and what left the studio.
class TstProductForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addChecks_data();
    void addChecks();
    void addPublishesWithPhotos();
    void pickerKeepsTwelve();
    void hostilePhotosStayPlaceholders();
    void editStockUnderReserved();
    void editDescriptionOnly();
    void editLargeMoveNotConfirmed();
    void editRemovesAPhoto();
    void editLargeMoveConfirmed();

private:
    void open();
    QDialog* dialog() const;
    // Looks for a named widget in the dialog that is visible now, and gives null when there is
    // none, so it can be polled while a dialog is opening. Once a question is open over the form
    // either of them may be found, which is why those tests hold on to the form's pointer.
    template <typename T>
    T* find(const QString& name) const {
        return dialog() ? dialog()->findChild<T*>(name) : nullptr;
    }
    void fillAdd(const QString& title, bool category, const QString& price, const QString& stock);
    void shoot(const QString& name);

    std::unique_ptr<HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    std::unique_ptr<QWidget> m_host;
    // The fixture gets the address of this selector, not a copy. It belongs to the test object and
    // so outlives every fixture, which cleanup() drops after each test.
    zolvo::platform::FakeFileSelector m_files;
    QTemporaryDir m_photosDir;
    // Counts the attach requests of the current test, and the fake backend refuses the second one
    // by this number. init() has to reset it, or the refusal would fall on another photo or on
    // none.
    int m_attachCalls = 0;
    QStringList m_stored;
    QStringList m_removed;
    QList<QJsonObject> m_updates;
    QList<QJsonObject> m_bulk;
};

// Resets the records, sets up the fake backend and builds the hub last. The handlers capture this
// object and write into its members, so they stay valid for as long as the fixture that holds
// them.
void TstProductForms::init() {
    m_fx = std::make_unique<HubFixture>();
    QVERIFY(m_fx->start());
    // The book is cleared through a static call, so what it remembers is not tied to a hub.
    // Forgetting it makes each test read the categories from its own fake backend.
    CategoryBook::forget();
    m_attachCalls = 0;
    m_stored.clear();
    m_removed.clear();
    m_updates.clear();
    m_bulk.clear();
    auto& data = m_fx->planes.data;
    // Two levels: "zapatillas" hangs from "calzado" through parent_id. fillAdd() picks the child.
    data.route("GET", QStringLiteral("/rest/v1/categories"), [](const FakeRequest&) {
        return FakeResponse::json(
            200, QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                        {QStringLiteral("slug"), QStringLiteral("calzado")}},
                            QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")},
                                        {QStringLiteral("slug"), QStringLiteral("zapatillas")},
                                        {QStringLiteral("parent_id"), QStringLiteral("c1")}}});
    });
    data.route("POST", QStringLiteral("/rest/v1/rpc/publish_listing"), [](const FakeRequest&) {
        return FakeResponse::json(
            200, QJsonArray{QJsonObject{{QStringLiteral("listing_id"), QStringLiteral("new-1")}}});
    });
    data.route("POST", QStringLiteral("/rest/v1/rpc/seller_add_media"),
               [this](const FakeRequest& r) {
                   ++m_attachCalls;
                   Q_UNUSED(r);
                   // Refuses the second photo with the kind of message a database function raises,
                   // a code followed by a colon and a text. The other attach requests succeed.
                   if (m_attachCalls == 2)
                       return FakeResponse::json(
                           400, QJsonObject{{QStringLiteral("message"),
                                             QStringLiteral("invalid_mime: not an image")}});
                   return FakeResponse::json(200, QJsonValue());
               });
    data.route("GET", QStringLiteral("/rest/v1/seller_listings"),
               [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{}); });
    data.route("POST", QStringLiteral("/rest/v1/rpc/my_live_hold"),
               [](const FakeRequest&) { return FakeResponse::json(200, QJsonArray{}); });
    // The two variants differ where the tests need it: size 38 has 3 units reserved and a
    // compare-at price of 39900, size 40 has neither. The forms list them in this order, so index
    // 0 is 38 and index 1 is 40.
    data.route("POST", QStringLiteral("/rest/v1/rpc/seller_variants"), [](const FakeRequest&) {
        return FakeResponse::json(
            200,
            QJsonArray{variant(QStringLiteral("v1"), QStringLiteral("38"), 34900, 10, 3, 39900),
                       variant(QStringLiteral("v2"), QStringLiteral("40"), 34900, 5, 0)});
    });
    data.route("POST", QStringLiteral("/rest/v1/rpc/seller_listing_media"),
               [this](const FakeRequest&) {
                   QJsonArray rows;
                   const QStringList paths{QStringLiteral("u-ana/l1/a.png"),
                                           QStringLiteral("u-ana/l1/b.png")};
                   // The rows are built anew for each request and leave out the removed ones, so a
                   // form that reads the photos again sees the effect of its own removal. The ids
                   // stay m0 and m1, because they follow the path's position and not the row's.
                   for (int i = 0; i < paths.size(); ++i) {
                       if (m_removed.contains(QStringLiteral("m%1").arg(i)))
                           continue;
                       QJsonObject row{{QStringLiteral("media_id"), QStringLiteral("m%1").arg(i)},
                                       {QStringLiteral("storage_path"), paths[i]},
                                       {QStringLiteral("kind"), QStringLiteral("image")}};
                       // The second photo carries a blocking date, so the edit form also has a
                       // blocked photo to show next to a normal one.
                       if (i == 1)
                           row.insert(QStringLiteral("blocked_at"),
                                      QStringLiteral("2026-01-01T10:00:00Z"));
                       rows.append(row);
                   }
                   return FakeResponse::json(200, rows);
               });
    data.route(
        "POST", QStringLiteral("/rest/v1/rpc/seller_remove_media"), [this](const FakeRequest& r) {
            m_removed.append(r.json().toObject().value(QStringLiteral("p_media_id")).toString());
            return FakeResponse::json(200, QJsonValue());
        });
    data.route("POST", QStringLiteral("/rest/v1/rpc/seller_update_listing"),
               [this](const FakeRequest& r) {
                   m_updates.append(r.json().toObject());
                   return FakeResponse::json(200, QJsonValue());
               });
    data.route(
        "POST", QStringLiteral("/rest/v1/rpc/seller_bulk_update"), [this](const FakeRequest& r) {
            const QJsonObject p = r.json().toObject();
            m_bulk.append(p);
            QJsonArray out;
            // Answers one outcome per change, in the order received. A price above 100000 minor
            // units is refused unless the request allows large moves: 349000 is refused at first
            // and applied when it is sent again with the flag, while 34900 would pass either way.
            for (const QJsonValue& c : p.value(QStringLiteral("p_changes")).toArray()) {
                const QJsonObject change = c.toObject();
                const bool large =
                    change.contains(QStringLiteral("price_minor")) &&
                    change.value(QStringLiteral("price_minor")).toInteger() > 100000 &&
                    !p.value(QStringLiteral("p_allow_large_moves")).toBool();
                out.append(QJsonObject{
                    {QStringLiteral("variant_id"), change.value(QStringLiteral("variant_id"))},
                    {QStringLiteral("field"), QStringLiteral("price")},
                    {QStringLiteral("outcome"),
                     large ? QStringLiteral("refused") : QStringLiteral("applied")},
                    {QStringLiteral("refused_because"),
                     large ? QStringLiteral("el precio cambia de Bs. 349 a Bs. 3.490")
                           : QString()}});
            }
            return FakeResponse::json(200, out);
        });
    // Handles the storage paths, which contain names made up at run time and so cannot have a
    // fixed route. Uploads are recorded in m_stored, and deletions are answered without being
    // recorded there.
    data.setFallback([this](const FakeRequest& r) {
        if (r.path.startsWith(QStringLiteral("/storage/v1/object/listing-media-public/"))) {
            if (r.method == "DELETE")
                return FakeResponse::json(200, QJsonArray{});
            m_stored.append(r.path);
            return FakeResponse::json(200, QJsonObject{{QStringLiteral("Key"), r.path}});
        }
        // Reading a public picture gives a real PNG, so the photos of the edit form can be
        // decoded.
        if (r.path.startsWith(QStringLiteral("/storage/v1/object/public/")))
            return FakeResponse::text(200, png(QColor(0x3B82F6)));
        // The path goes back as the message, so a request without an answer names itself in the
        // error instead of failing without a trace.
        return FakeResponse::json(404, QJsonObject{{QStringLiteral("message"), r.path}});
    });
    // Set before makeHub(), because the hub is built from what the fixture holds at that moment.
    m_fx->files = &m_files;
    m_hub = m_fx->makeHub();
}

// The host goes first because its dialogs use the hub, and the hub goes before the fixture whose
// fakes it talks to.
void TstProductForms::cleanup() {
    m_host.reset();
    m_hub.reset();
    m_fx.reset();
}

// Prepares the window that the dialogs open over. It is made large enough for them, and carries
// the theme and the hub as scopes, since the dialogs are given just this widget.
void TstProductForms::open() {
    m_host = std::make_unique<QWidget>();
    ui::ThemeScope::attach(m_host.get(), ui::SC::theme());
    StudioScope::attach(m_host.get(), *m_hub);
    m_host->resize(1400, 940);
    m_host->show();
}

// A closed dialog can remain a child of the host until it is deleted, so being visible is the test
// and not merely existing. The result is null between dialogs, and callers that poll have to allow
// for it.
QDialog* TstProductForms::dialog() const {
    for (QDialog* d : m_host->findChildren<QDialog*>()) {
        if (d->isVisible())
            return d;
    }
    return nullptr;
}

// Needs a visible dialog, because the result of dialog() is used without a check. The short wait
// lets the last changes be painted.
void TstProductForms::shoot(const QString& name) {
    const QString dir = screenshotDir() + QStringLiteral("/products");
    QDir().mkpath(dir);
    QTest::qWait(60);
    QVERIFY(dialog()->grab().toImage().save(dir + QLatin1Char('/') + name));
}

// Fills in the form as a seller would, without publishing. With category set to false the dropdown
// is left untouched, which is how the missing category is tested.
void TstProductForms::fillAdd(const QString& title, bool category, const QString& price,
                              const QString& stock) {
    find<QLineEdit>(QStringLiteral("title"))->setText(title);
    if (category) {
        // The dropdown may not be there until the categories have been read, so it is waited for.
        // It is set by slug, not by the id c2.
        QTRY_VERIFY(find<ui::SDropdown>(QStringLiteral("category")));
        find<ui::SDropdown>(QStringLiteral("category"))->setValue(QStringLiteral("zapatillas"));
    }
    find<QLineEdit>(QStringLiteral("price"))->setText(price);
    find<QLineEdit>(QStringLiteral("stock"))->setText(stock);
}

// Each row has a single wrong field and good values in the others, so the message that appears can
// be traced to one check.
void TstProductForms::addChecks_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("category");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("error");
    // Five characters are typed but two are letters: the spaces around them must not help to reach
    // the minimum of 3.
    QTest::newRow("two letters") << QStringLiteral("  ab ") << true << QStringLiteral("10")
                                 << QStringLiteral("1")
                                 << QStringLiteral("El título tiene que tener al menos 3 letras.");
    QTest::newRow("no category") << QStringLiteral("Zapatillas") << false << QStringLiteral("10")
                                 << QStringLiteral("1") << QStringLiteral("Elegí la categoría.");
    QTest::newRow("zero price") << QStringLiteral("Zapatillas") << true << QStringLiteral("0")
                                << QStringLiteral("1")
                                << QStringLiteral("Escribí el precio (por ejemplo 1225,50).");
    // "1.225,50" is a valid price, with a dot for thousands and a comma for decimals, so the check
    // gets as far as the empty stock. Empty is not taken as 0, which would be allowed.
    QTest::newRow("no stock") << QStringLiteral("Zapatillas") << true << QStringLiteral("1.225,50")
                              << QString()
                              << QStringLiteral("Escribí cuántas unidades tenés (0 o más).");
}

void TstProductForms::addChecks() {
    QFETCH(QString, title);
    QFETCH(bool, category);
    QFETCH(QString, price);
    QFETCH(QString, stock);
    QFETCH(QString, error);
    open();
    // The dialog's task is held in a local and not awaited, since it finishes when the dialog
    // closes and the steps below have to run while it is open.
    auto adding = showAddProductDialog(m_host.get());
    QTRY_VERIFY(find<QLineEdit>(QStringLiteral("title")));
    fillAdd(title, category, price, stock);
    find<ui::SButton>(QStringLiteral("publish"))->activate();
    auto* box = find<ui::FormError>(QStringLiteral("formError"));
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), error);
    // The form stopped the product by itself: no publishing request was made.
    QCOMPARE(m_fx->planes.data.count("POST", QStringLiteral("/rest/v1/rpc/publish_listing")), 0);
    // What the seller typed stays.
    QCOMPARE(find<QLineEdit>(QStringLiteral("title"))->text(), title);
}

// Follows a product from picking the files to the closing toast. A photo that fails does not undo
// the product: the dialog still returns the new id, and the toast names the file that was left
// out.
void TstProductForms::addPublishesWithPhotos() {
    open();
    const QString first = m_photosDir.filePath(QStringLiteral("first.png"));
    const QString second = m_photosDir.filePath(QStringLiteral("second.png"));
    for (const QString& path : {first, second}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(QColor(0xEC4899)));
    }
    m_files.answer({first, second});
    std::optional<QString> created;
    // The lambda captures nothing and takes what it needs as parameters, because it is a temporary
    // that is gone at the end of this statement. The coroutine keeps copies of its parameters in
    // its own frame, whereas captures would dangle once it resumed.
    auto adding = [](std::optional<QString>* out, QWidget* host) -> QCoro::Task<> {
        auto showing = showAddProductDialog(host);
        *out = co_await std::move(showing);
    }(&created, m_host.get());
    QTRY_VERIFY(find<QLineEdit>(QStringLiteral("title")));
    fillAdd(QStringLiteral("Zapatillas Aire"), true, QStringLiteral("1.225,50"),
            QStringLiteral("4"));
    find<ui::AddPhotoTile>(QStringLiteral("addPhotos"))->activate();
    // The answer was prepared in advance, so this confirms that the form asked the selector once
    // and did not get its photos in some other way.
    QTRY_COMPARE(m_files.asked().size(), 1);
    QTRY_COMPARE(dialog()->findChildren<ui::PhotoTile*>().size(), 2);
    shoot(QStringLiteral("add-form.png"));
    find<ui::SButton>(QStringLiteral("publish"))->activate();
    // The id is written when the dialog's task returns, so waiting for it also waits for both
    // photos to be uploaded and attached.
    QTRY_COMPARE(created, std::optional<QString>(QStringLiteral("new-1")));
    QCOMPARE(m_attachCalls, 2);
    // The photo refused on attach leaves nothing in storage.
    QCOMPARE(m_stored.size(), 2);
    const int deletes = int(std::count_if(
        m_fx->planes.data.requests().begin(), m_fx->planes.data.requests().end(),
        [](const FakeRequest& r) {
            // Storage can be told to delete in two ways, a DELETE on the object or a POST on the
            // bucket, and either counts. An upload is also a POST but has the object's name after
            // the bucket, so it does not match.
            return r.method == "DELETE" ||
                   (r.path.endsWith(QStringLiteral("listing-media-public")) && r.method == "POST");
        }));
    QVERIFY(deletes >= 1);
    QTRY_VERIFY(ui::currentToast(m_host.get()));
    const QString toast = ui::currentToast(m_host.get())->message();
    QVERIFY2(toast.startsWith(QStringLiteral("Producto creado, pero no se subieron: second.png (")),
             qPrintable(toast));
}

// Offers 15 files at once: 12 become tiles and the other 3 are dropped. The tile for adding more
// goes away at the limit, so no further pick can exceed it.
void TstProductForms::pickerKeepsTwelve() {
    open();
    QStringList paths;
    for (int i = 0; i < 15; ++i) {
        const QString path = m_photosDir.filePath(QStringLiteral("p%1.jpg").arg(i));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(QColor(0x22C55E)));
        paths << path;
    }
    m_files.answer(paths);
    auto adding = showAddProductDialog(m_host.get());
    QTRY_VERIFY(find<ui::AddPhotoTile>(QStringLiteral("addPhotos")));
    find<ui::AddPhotoTile>(QStringLiteral("addPhotos"))->activate();
    QTRY_COMPARE(dialog()->findChildren<ui::PhotoTile*>().size(), 12);
    QTRY_VERIFY(!find<ui::AddPhotoTile>(QStringLiteral("addPhotos")));
}

void TstProductForms::hostilePhotosStayPlaceholders() {
    open();
    QStringList paths;
    // Four cases by content. The first claims 1600 million pixels, several gigabytes once decoded.
    // The second is cut at 40 bytes, just past the 33 of the signature and header, so its size can
    // be read but its pixels cannot. The third begins like a GIF under a webp name. The last is a
    // good picture.
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("bomba.png"), bomb()},
        {QStringLiteral("cortada.jpg"), png(QColor(0x22C55E)).left(40)},
        {QStringLiteral("miente.webp"), QByteArray("GIF89a this is not a webp at all")},
        {QStringLiteral("bien.png"), png(QColor(0x3B82F6))}};
    for (const auto& [name, bytes] : files) {
        const QString path = m_photosDir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        paths << path;
    }
    m_files.answer(paths);
    auto adding = showAddProductDialog(m_host.get());
    QTRY_VERIFY(find<ui::AddPhotoTile>(QStringLiteral("addPhotos")));
    QElapsedTimer timer;
    timer.start();
    find<ui::AddPhotoTile>(QStringLiteral("addPhotos"))->activate();
    // All four files get a tile, readable or not, so the seller can see and remove each of them.
    QTRY_COMPARE(dialog()->findChildren<ui::PhotoTile*>().size(), 4);
    QTest::qWait(300);
    // The time includes the pause above, so it leaves well over four seconds for the form. Trying
    // to decode the claimed 40 000 × 40 000 pixels is what would use them up.
    QVERIFY(timer.elapsed() < 5000);
    // Only the sound picture gets a thumbnail; the others are placeholders, and the backend
    // judges their type from the bytes when they are sent.
    auto decoded = [this] {
        QList<bool> out;
        for (ui::PhotoTile* tile : dialog()->findChildren<ui::PhotoTile*>())
            out << tile->hasImage();
        return out;
    };
    // The tiles are in the order the files were picked, so the single true belongs to "bien.png".
    QTRY_COMPARE(decoded(), (QList<bool>{false, false, false, true}));
}

// Size 38 has 10 units, 3 of them reserved, so lowering the stock to 2 would leave a promised unit
// uncovered. The form knows the reserved number from the variant row and refuses without asking
// the backend.
void TstProductForms::editStockUnderReserved() {
    open();
    auto editing = showEditProductDialog(m_host.get(), listing());
    // The form opens before its variants have arrived, so the poll has to cope both with no dialog
    // and with too few fields.
    QTRY_COMPARE(
        dialog() ? dialog()->findChildren<QLineEdit*>(QStringLiteral("variantStock")).size() : 0,
        2);
    shoot(QStringLiteral("edit-form.png"));
    dialog()->findChildren<QLineEdit*>(QStringLiteral("variantStock"))[0]->setText(
        QStringLiteral("2"));
    find<ui::SButton>(QStringLiteral("save"))->activate();
    QTRY_VERIFY(find<ui::FormError>(QStringLiteral("formError"))->isVisible());
    QCOMPARE(find<ui::FormError>(QStringLiteral("formError"))->text(),
             QStringLiteral("«38» tiene 3 unidades reservadas en pedidos o carritos: el stock no "
                            "puede bajar de ahí."));
    QVERIFY(m_bulk.isEmpty());
    QVERIFY(m_updates.isEmpty());
}

void TstProductForms::editDescriptionOnly() {
    open();
    auto editing = showEditProductDialog(m_host.get(), listing());
    QTRY_VERIFY(find<QPlainTextEdit>(QStringLiteral("description")) &&
                find<ui::SButton>(QStringLiteral("save")));
    find<QPlainTextEdit>(QStringLiteral("description"))->setPlainText(QStringLiteral("Nueva."));
    find<ui::SButton>(QStringLiteral("save"))->activate();
    QTRY_COMPARE(m_updates.size(), 1);
    // Apart from the product's id just the changed field is sent, so an untouched title is not
    // written again. QJsonObject gives its keys sorted, which makes the comparison independent of
    // the order they were put in.
    QCOMPARE(m_updates[0].keys(),
             (QStringList{QStringLiteral("p_description"), QStringLiteral("p_listing_id")}));
    QTRY_VERIFY(!dialog());
    QCOMPARE(ui::currentToast(m_host.get())->message(), QStringLiteral("Cambios guardados."));
    // Prices and stock go through a separate request, and with no change in the variants it is not
    // made.
    QVERIFY(m_bulk.isEmpty());
}

void TstProductForms::editLargeMoveNotConfirmed() {
    open();
    auto editing = showEditProductDialog(m_host.get(), listing());
    QTRY_COMPARE(
        dialog() ? dialog()->findChildren<QLineEdit*>(QStringLiteral("variantPrice")).size() : 0,
        2);
    // Taken now, while the form is the one visible dialog. Later the question has to be told apart
    // from it by this pointer.
    QDialog* form = dialog();
    // Size 40 has no compare-at price, so the price is the only change. 3490 becomes 349000 minor
    // units, above the fake's limit of 100000, and is refused at first.
    form->findChildren<QLineEdit*>(QStringLiteral("variantPrice"))[1]->setText(
        QStringLiteral("3490"));
    find<ui::SButton>(QStringLiteral("save"))->activate();
    // The confirmation comes over the form; "Volver" says no.
    QDialog* question = nullptr;
    // Each poll looks for a visible dialog other than the form. The cast on the last return is
    // needed because both returns of a lambda must have the same type, and a bare nullptr is not a
    // QDialog pointer.
    QTRY_VERIFY((question = [&] {
                    for (QDialog* d : m_host->findChildren<QDialog*>())
                        if (d != form && d->isVisible())
                            return d;
                    return static_cast<QDialog*>(nullptr);
                }()) != nullptr);
    const auto buttons = question->findChildren<ui::SButton*>();
    // The button is found by its label, the same text the seller reads.
    auto back = std::find_if(buttons.begin(), buttons.end(), [](ui::SButton* b) {
        return b->options().label == QStringLiteral("Volver");
    });
    QVERIFY(back != buttons.end());
    (*back)->activate();
    QTRY_VERIFY(form->findChild<ui::FormError*>(QStringLiteral("formError")) &&
                form->findChild<ui::FormError*>(QStringLiteral("formError"))->isVisible());
    QCOMPARE(form->findChild<ui::FormError*>(QStringLiteral("formError"))->text(),
             QStringLiteral("El precio no se cambió."));
    // One request is the first one, which the backend refused. Saying no sends nothing more, and
    // the form stays open with what was typed.
    QCOMPARE(m_bulk.size(), 1);
    QVERIFY(form->isVisible());
    // The typed price is still there.
    QCOMPARE(form->findChildren<QLineEdit*>(QStringLiteral("variantPrice"))[1]->text(),
             QStringLiteral("3490"));
}

// The cross on a photo only asks; the request goes out after "Quitar foto". The first tile is m0,
// so that is the id the backend must receive, and the blocked photo m1 is the one that stays.
void TstProductForms::editRemovesAPhoto() {
    open();
    auto editing = showEditProductDialog(m_host.get(), listing());
    QTRY_COMPARE(dialog() ? dialog()->findChildren<ui::PhotoTile*>().size() : 0, 2);
    QDialog* form = dialog();
    form->findChildren<ui::PhotoTile*>()[0]->removeButton()->activate();
    QDialog* question = nullptr;
    QTRY_VERIFY((question = [&] {
                    for (QDialog* d : m_host->findChildren<QDialog*>())
                        if (d != form && d->isVisible())
                            return d;
                    return static_cast<QDialog*>(nullptr);
                }()) != nullptr);
    const auto buttons = question->findChildren<ui::SButton*>();
    auto yes = std::find_if(buttons.begin(), buttons.end(), [](ui::SButton* b) {
        return b->options().label == QStringLiteral("Quitar foto");
    });
    QVERIFY(yes != buttons.end());
    (*yes)->activate();
    // The removal is recorded by the fake before the form has taken away the tile, so the two are
    // waited for one after the other.
    QTRY_COMPARE(m_removed, QStringList{QStringLiteral("m0")});
    QTRY_COMPARE(form->findChildren<ui::PhotoTile*>().size(), 1);
}

// The counterpart of editLargeMoveNotConfirmed(): the same price on the other variant, which also
// has a compare-at price, and this time accepted. It ends with two requests, the refused one and
// its repetition with the flag.
void TstProductForms::editLargeMoveConfirmed() {
    open();
    auto editing = showEditProductDialog(m_host.get(), listing());
    QTRY_COMPARE(
        dialog() ? dialog()->findChildren<QLineEdit*>(QStringLiteral("variantPrice")).size() : 0,
        2);
    QDialog* form = dialog();
    // A new title of an active product warns that it goes back to review.
    auto* note = form->findChild<QWidget*>(QStringLiteral("titleNote"));
    // Visibility is asked relative to the form, so the answer depends on the note and the widgets
    // between them, not on the window being on screen.
    QVERIFY(note && !note->isVisibleTo(form));
    form->findChild<QLineEdit*>(QStringLiteral("title"))
        ->setText(QStringLiteral("Zapatillas Aire 2"));
    QVERIFY(note->isVisibleTo(form));
    form->findChild<QLineEdit*>(QStringLiteral("title"))
        ->setText(QStringLiteral("Zapatillas Aire"));
    // Typing the original title again hides the warning, so it follows the difference from the
    // saved title and not the mere fact of editing.
    QVERIFY(!note->isVisibleTo(form));
    // This is size 38, with a compare-at price of 39900. The new price of 349000 is above it, so
    // the old compare-at price can no longer stand.
    form->findChildren<QLineEdit*>(QStringLiteral("variantPrice"))[0]->setText(
        QStringLiteral("3490"));
    find<ui::SButton>(QStringLiteral("save"))->activate();
    QDialog* question = nullptr;
    QTRY_VERIFY((question = [&] {
                    for (QDialog* d : m_host->findChildren<QDialog*>())
                        if (d != form && d->isVisible())
                            return d;
                    return static_cast<QDialog*>(nullptr);
                }()) != nullptr);
    const auto buttons = question->findChildren<ui::SButton*>();
    auto yes = std::find_if(buttons.begin(), buttons.end(), [](ui::SButton* b) {
        return b->options().label == QStringLiteral("Sí, cambiar el precio");
    });
    QVERIFY(yes != buttons.end());
    (*yes)->activate();
    QTRY_VERIFY(!form->isVisible());
    // The first request was refused for its size. Accepting sends a second one, and that one has
    // p_allow_large_moves set.
    QCOMPARE(m_bulk.size(), 2);
    QVERIFY(m_bulk[1].value(QStringLiteral("p_allow_large_moves")).toBool());
    // The first send cleared the compare-at price before the price at or above it.
    const QJsonArray first = m_bulk[0].value(QStringLiteral("p_changes")).toArray();
    // A missing key would also read as an empty string here, so the next check makes sure that the
    // key was really sent, as an explicit clearing.
    QCOMPARE(first[0].toObject().value(QStringLiteral("compare_at_minor")).toString(), QString());
    QVERIFY(first[0].toObject().contains(QStringLiteral("compare_at_minor")));
    // 3490 BOB typed in the form is 349000 in minor units. It is the second change in the list,
    // after the clearing, so the price is not applied while the lower compare-at price is still in
    // place.
    QCOMPARE(first[1].toObject().value(QStringLiteral("price_minor")).toInteger(), 349000);
    QCOMPARE(ui::currentToast(m_host.get())->message(), QStringLiteral("Cambios guardados."));
}

QTEST_MAIN(TstProductForms)
#include "tst_product_forms.moc"
