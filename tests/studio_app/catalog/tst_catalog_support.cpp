// The catalogue's texts, categories, photo rules and the edit form's change building.
#include "catalog/catalog_text.h"
#include "catalog/category_book.h"
#include "catalog/listing_photos.h"
#include "catalog/product_edit.h"
#include "core/api_exception.h"
#include "data/catalog_records.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace zo;

// Registers std::optional<QString> with the meta-type system, through which addColumn and QFETCH
// carry the values of a data row. The macro specialises a Qt template, so it has to stand at
// global scope, outside the unnamed namespace below, and before the first column that uses the
// type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Passed to the functions whose texts name the site. The expected texts further down spell the
// host out, so a change here has to be made in those rows as well.
const QString kSite = QStringLiteral("zolvo.com");

// Builds a category with the label before the parent, unlike the field order of CatalogCategory.
// Leaving out the last two arguments gives a root category; giving parentId alone gives a child
// that does not know its parent's label, which categoryOrder relies on.
CatalogCategory category(const QString& id, const QString& slug, const QString& label,
                         std::optional<QString> parentId = {},
                         std::optional<QString> parentLabel = {}) {
    // The braces fill the fields by position: id, slug, parent id, label, parent label. Label and
    // slug are both strings, so swapping them would still compile and only show up as wrong
    // matches.
    return {id, slug, std::move(parentId), label, std::move(parentLabel)};
}

// Builds a variant of listing L1, the id that product() uses too. Amounts are in minor units, so
// 10000 stands for Bs. 100.
Variant variant(const QString& id, qint64 price, std::optional<qint64> compareAt, qint64 onHand,
                qint64 reserved, const QString& label = QStringLiteral("Talle M")) {
    Variant v;
    v.variantId = id;
    v.listingId = QStringLiteral("L1");
    v.label = label;
    v.currency = QStringLiteral("BOB");
    v.price = price;
    v.compareAt = compareAt;
    v.onHand = onHand;
    v.reserved = reserved;
    // The two input texts are derived from the stored numbers, so the variant looks like a form
    // nobody has typed in yet: price 10000 gives "100" and 5 on hand gives "5".
    v.priceInput = minorToInput(price, v.currency);
    v.stockInput = QString::number(onHand);
    return v;
}

// The baseline is a product that may be shown live, both active and moderated. Tests change just
// the fields they are about, and the title and description here are what buildEditPlan compares
// the form against.
StudioProduct product() {
    StudioProduct p;
    p.id = QStringLiteral("L1");
    p.title = QStringLiteral("Remera azul");
    p.description = QStringLiteral("Algodón");
    p.status = QStringLiteral("active");
    p.moderated = true;
    return p;
}

// Flattens a list of changes into one line, in list order, so that a single comparison checks the
// variant, the kind of change, its value and the sequence. Clearing a compare-at price and then
// setting the price to 150 reads as v1:compare_at="" v1:price=15000.
QString changesText(const QList<VariantChange>& changes) {
    QStringList parts;
    for (const VariantChange& c : changes) {
        const QJsonObject o = c.toJson();
        QString part = o.value(QStringLiteral("variant_id")).toString();
        // The kind is told by which key the JSON holds, not by the field member, so the text
        // reflects what toJson really writes. Stock is the fallback: an object with none of the
        // three keys would print as on_hand=0.
        if (o.contains(QStringLiteral("price_minor"))) {
            part += QStringLiteral(":price=") +
                    QString::number(o.value(QStringLiteral("price_minor")).toInteger());
        } else if (o.contains(QStringLiteral("compare_at_minor"))) {
            // The value is read as text and put in quotes so that a cleared compare-at price stays
            // visible as "". toString also gives empty text for a JSON value that is not a string.
            part += QStringLiteral(":compare_at=\"") +
                    o.value(QStringLiteral("compare_at_minor")).toString() + QLatin1Char('"');
        } else {
            part += QStringLiteral(":on_hand=") +
                    QString::number(o.value(QStringLiteral("on_hand")).toInteger());
        }
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs every private slot as a test, except that a slot ending in _data fills the table
// for the slot of the same name, which then runs once per row. Helpers therefore live outside the
// class. Columns are looked up by name, and the type in QFETCH must be the one given to addColumn.
// No members are shared, so the tests do not depend on their order.
class TestCatalogSupport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down how texts are made comparable: accents are folded, letters become lower
    // case, each run of other characters turns into a single space and the ends are trimmed. The
    // dash in "Niño—Azul" thus separates two words.
    void normalizeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("accents and dash")
            << QStringLiteral("  Remera Niño—Azul ") << QStringLiteral("remera nino azul");
        QTest::newRow("upper accents")
            << QStringLiteral("ÁRBOL, ñandú!") << QStringLiteral("arbol nandu");
        // A letter that is not folded counts as a separator and is not kept as it is. Both ø in
        // "smørrebrød" become spaces, which leaves "sm rrebr d".
        QTest::newRow("outside the table")
            << QStringLiteral("smørrebrød") << QStringLiteral("sm rrebr d");
        // With nothing but symbols the result is empty, so callers have to expect an empty key.
        // QString's equality treats null and empty as the same, so this row accepts either.
        QTest::newRow("only symbols") << QStringLiteral(" -- !! ") << QString();
        QTest::newRow("digits kept")
            << QStringLiteral("Talle 42/43") << QStringLiteral("talle 42 43");
        QTest::newRow("cedilla and tilde")
            << QStringLiteral("Açaí São") << QStringLiteral("acai sao");
    }
    void normalizeText() {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(normalize(text), normalized);
    }

    // A slug becomes readable text by turning runs of dashes and underscores into one space,
    // trimming, and raising the first letter: "--ropa--_de-bebe-" gives "Ropa de bebe". A missing
    // slug, an empty one and one made of separators alone share the same fallback text.
    void prettifySlug_data() {
        QTest::addColumn<std::optional<QString>>("slug");
        QTest::addColumn<QString>("text");
        // The value is wrapped by hand because a row checks the streamed type against its column;
        // a plain QString would not be accepted for an optional column.
        QTest::newRow("underscore") << std::optional<QString>(QStringLiteral("zapatillas_running"))
                                    << QStringLiteral("Zapatillas running");
        QTest::newRow("runs") << std::optional<QString>(QStringLiteral("--ropa--_de-bebe-"))
                              << QStringLiteral("Ropa de bebe");
        QTest::newRow("empty") << std::optional<QString>(QString())
                               << QStringLiteral("Sin categoría");
        QTest::newRow("only dashes")
            << std::optional<QString>(QStringLiteral("-_-")) << QStringLiteral("Sin categoría");
        QTest::newRow("none") << std::optional<QString>() << QStringLiteral("Sin categoría");
    }
    void prettifySlug() {
        QFETCH(std::optional<QString>, slug);
        QFETCH(QString, text);
        QCOMPARE(CategoryBook::prettify(slug), text);
    }

    // The order of the statuses is part of the check, as both lists are compared element by
    // element. Adding a status means extending both expectations at the same position.
    void statusLabels() {
        QCOMPARE(productStatuses(),
                 QStringList({QStringLiteral("active"), QStringLiteral("pending_review"),
                              QStringLiteral("paused"), QStringLiteral("rejected"),
                              QStringLiteral("draft")}));
        QStringList labels;
        for (const QString& s : productStatuses())
            labels << statusLabel(s);
        QCOMPARE(labels, QStringList({QStringLiteral("Activo"), QStringLiteral("En revisión"),
                                      QStringLiteral("Pausado"), QStringLiteral("Rechazado"),
                                      QStringLiteral("Borrador")}));
        // A status outside the list still gets a readable label, made from its own text: the
        // underscore becomes a space and the first letter is raised.
        QCOMPARE(statusLabel(QStringLiteral("on_hold")), QStringLiteral("On hold"));
    }

    // An empty optional means the product can be shown; otherwise it holds the sentence that says
    // why not. Being showable takes both the active status and moderation, so "active" with
    // moderated false still has a reason.
    void notShowable_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("moderated");
        QTest::addColumn<std::optional<QString>>("reason");
        QTest::newRow("showable") << QStringLiteral("active") << true << std::optional<QString>();
        QTest::newRow("active unmoderated")
            << QStringLiteral("active") << false
            << std::optional<QString>(
                   QStringLiteral("Sólo se muestran en vivo productos aprobados y activos."));
        QTest::newRow("review") << QStringLiteral("pending_review") << false
                                << std::optional<QString>(QStringLiteral(
                                       "En revisión: vas a poder mostrarlo apenas Zolvo lo "
                                       "apruebe."));
        // Moderation does not outweigh the status: this product is moderated, yet being paused
        // keeps it from being shown.
        QTest::newRow("paused") << QStringLiteral("paused") << true
                                << std::optional<QString>(QStringLiteral(
                                       "Pausado: activalo de nuevo en zolvo.com para mostrarlo en "
                                       "vivo."));
        QTest::newRow("rejected") << QStringLiteral("rejected") << false
                                  << std::optional<QString>(QStringLiteral(
                                         "Rechazado en la revisión: corregilo en zolvo.com para "
                                         "volver a enviarlo."));
        QTest::newRow("draft") << QStringLiteral("draft") << false
                               << std::optional<QString>(QStringLiteral(
                                      "Borrador: terminá de publicarlo en zolvo.com."));
        // A status without a sentence of its own falls back to the general one, the same that an
        // active but unmoderated product gets, so an unexpected value is never showable by
        // default.
        QTest::newRow("unknown") << QStringLiteral("banned") << true
                                 << std::optional<QString>(QStringLiteral(
                                        "Sólo se muestran en vivo productos aprobados y activos."));
    }
    void notShowable() {
        QFETCH(QString, status);
        QFETCH(bool, moderated);
        QFETCH(std::optional<QString>, reason);
        // Starting from the showable baseline leaves status and moderated as the only things that
        // can produce a reason.
        StudioProduct p = product();
        p.status = status;
        p.moderated = moderated;
        QCOMPARE(notShowableReason(p, kSite), reason);
    }

    // Server messages are recognised by fragments, without regard to case, and swapped for a
    // Spanish text. Several wordings may lead to one text, as "A price is required" and "A price
    // is a positive amount" do.
    void explain_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("seller") << QStringLiteral("You need to REGISTER AS A SELLER first")
                                << QStringLiteral(
                                       "Primero registrate como vendedor en zolvo.com (Vender).");
        QTest::newRow("contact") << QStringLiteral("Listings cannot include contact details")
                                 << QStringLiteral("El título, la descripción o las etiquetas no "
                                                   "pueden llevar datos de contacto.");
        QTest::newRow("title") << QStringLiteral("The title needs between 3 and 180 characters")
                               << QStringLiteral("El título tiene que tener entre 3 y 180 letras.");
        QTest::newRow("category") << QStringLiteral("The category x does not exist")
                                  << QStringLiteral("Esa categoría no existe en este mercado.");
        // The word "category" is not enough to be recognised, so this message comes back
        // untouched. The row above also says that the category does not exist.
        QTest::newRow("category alone")
            << QStringLiteral("Unknown category") << QStringLiteral("Unknown category");
        QTest::newRow("price required") << QStringLiteral("A price is required")
                                        << QStringLiteral("Escribí un precio mayor a cero.");
        QTest::newRow("price positive") << QStringLiteral("A price is a positive amount")
                                        << QStringLiteral("Escribí un precio mayor a cero.");
        QTest::newRow("stock") << QStringLiteral("Stock cannot be negative")
                               << QStringLiteral("El stock no puede ser negativo.");
        // This message contains "does not exist" as well, but must not be taken for the missing
        // category, which would send the seller looking for the wrong problem.
        QTest::newRow("not yours") << QStringLiteral("That listing is not yours or does not exist")
                                   << QStringLiteral("Ese producto no es de tu tienda.");
        QTest::newRow("signed in")
            << QStringLiteral("Not signed in: sign in to upload files")
            << QStringLiteral("Tu sesión venció: entrá de nuevo a tu cuenta.");
        QTest::newRow("payload") << QStringLiteral("Payload too large")
                                 << QStringLiteral("La foto pesa demasiado (máximo 50 MB).");
        QTest::newRow("max size") << QStringLiteral("The object exceeded the maximum allowed size")
                                  << QStringLiteral("La foto pesa demasiado (máximo 50 MB).");
        QTest::newRow("mime") << QStringLiteral("mime type image/gif is not supported")
                              << QStringLiteral("Ese tipo de archivo no se acepta: usá JPG, PNG, "
                                                "WEBP o AVIF.");
        QTest::newRow("invalid_mime") << QStringLiteral("invalid_mime_type")
                                      << QStringLiteral("Ese tipo de archivo no se acepta: usá "
                                                        "JPG, PNG, WEBP o AVIF.");
        // The first fragment in the table's order wins.
        QTest::newRow("order") << QStringLiteral("not yours: contact details")
                               << QStringLiteral("El título, la descripción o las etiquetas no "
                                                 "pueden llevar datos de contacto.");
        // A message that matches no fragment is returned word for word, so the user still sees
        // something specific and not an empty or generic notice.
        QTest::newRow("unknown") << QStringLiteral("Algo raro pasó")
                                 << QStringLiteral("Algo raro pasó");
    }
    // Each row is checked twice, once as bare text and once wrapped in the exception the API
    // raises, so both routes have to end in the same sentence. make_exception_ptr builds the
    // exception_ptr that explainError takes without a throw in the test.
    void explain() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(explainMessage(message, kSite), text);
        QCOMPARE(explainError(std::make_exception_ptr(SellerApiException(message)), kSite), text);
    }

    // An exception that is not a SellerApiException goes through the same table by way of its
    // what() text. The lower-case message gives the same answer as "Payload too large" in the rows
    // above.
    void explainOtherFailures() {
        const QString text =
            explainError(std::make_exception_ptr(std::runtime_error("payload too large")), kSite);
        QCOMPARE(text, QStringLiteral("La foto pesa demasiado (máximo 50 MB)."));
    }

    // Minor units become the text of an input field: a decimal comma, two digits padded with a
    // zero, no decimals when they are zero and no thousands separator. So 12345 reads "123,45",
    // 1205 reads "12,05" and 12300 reads "123".
    void amounts_data() {
        QTest::addColumn<qint64>("minor");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("input");
        QTest::newRow("cents") << qint64(12345) << QStringLiteral("BOB")
                               << QStringLiteral("123,45");
        QTest::newRow("whole") << qint64(12300) << QStringLiteral("BOB") << QStringLiteral("123");
        QTest::newRow("padded") << qint64(1205) << QStringLiteral("BOB") << QStringLiteral("12,05");
        QTest::newRow("below one") << qint64(7) << QStringLiteral("BOB") << QStringLiteral("0,07");
        // Zero is a valid amount here and reads back as zero, not as an empty optional. Refusing a
        // price of zero is left to buildEditPlan.
        QTest::newRow("zero") << qint64(0) << QStringLiteral("BOB") << QStringLiteral("0");
        // CLP has no minor unit, so 15000 stays "15000"; dividing by 100 would show a price a
        // hundred times too small. An unknown code, as in the next row, is treated as having two
        // decimals.
        QTest::newRow("no decimals")
            << qint64(15000) << QStringLiteral("CLP") << QStringLiteral("15000");
        QTest::newRow("unknown code")
            << qint64(1234567) << QStringLiteral("XYZ") << QStringLiteral("12345,67");
    }
    void amounts() {
        QFETCH(qint64, minor);
        QFETCH(QString, currency);
        QFETCH(QString, input);
        QCOMPARE(minorToInput(minor, currency), input);
        // What the field shows reads back as the same amount.
        QCOMPARE(parseMinor(input, currency), std::optional<qint64>(minor));
    }

    // A currency without a known symbol shows its own code, so an amount is never displayed
    // without a unit.
    void symbols() {
        QCOMPARE(currencySymbol(QStringLiteral("BOB")), QStringLiteral("Bs."));
        QCOMPARE(currencySymbol(QStringLiteral("ARS")), QStringLiteral("$"));
        QCOMPARE(currencySymbol(QStringLiteral("XYZ")), QStringLiteral("XYZ"));
    }

    // The type is decided from the name alone, by what follows the last dot and without regard to
    // case. "a.b.jpeg" is therefore a JPEG while "foto.jpg.exe" has no type, and a bare "jpg"
    // without a dot has none either.
    void mimes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("mime");
        // Wraps the literal in the optional that the column expects; rows without a type stream an
        // empty optional instead.
        const auto m = [](const char* t) { return std::optional<QString>(QString::fromLatin1(t)); };
        QTest::newRow("JPG") << QStringLiteral("FOTO.JPG") << m("image/jpeg");
        QTest::newRow("jpeg") << QStringLiteral("a.b.jpeg") << m("image/jpeg");
        QTest::newRow("png") << QStringLiteral("x.png") << m("image/png");
        QTest::newRow("webp") << QStringLiteral("x.WebP") << m("image/webp");
        QTest::newRow("avif") << QStringLiteral("x.avif") << m("image/avif");
        QTest::newRow("gif") << QStringLiteral("foto.gif") << std::optional<QString>();
        QTest::newRow("no dot") << QStringLiteral("jpg") << std::optional<QString>();
        QTest::newRow("trailing dot") << QStringLiteral("foto.") << std::optional<QString>();
        QTest::newRow("lying double") << QStringLiteral("foto.jpg.exe") << std::optional<QString>();
    }
    void mimes() {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, mime);
        QCOMPARE(photoMime(name), mime);
    }

    // Both ends of the size range are inclusive: 1 byte and exactly kMaxPhotoBytes pass, while 0
    // and kMaxPhotoBytes + 1 do not. The GIF is well within the range, so it is refused for its
    // type alone.
    void photoRules_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("50 MiB exactly")
            << QStringLiteral("C:\\fotos\\FOTO.JPG") << kMaxPhotoBytes << true;
        QTest::newRow("one byte more")
            << QStringLiteral("/home/a/foto.jpg") << kMaxPhotoBytes + 1 << false;
        QTest::newRow("empty") << QStringLiteral("foto.png") << qint64(0) << false;
        QTest::newRow("one byte") << QStringLiteral("foto.png") << qint64(1) << true;
        QTest::newRow("gif") << QStringLiteral("foto.gif") << qint64(1000) << false;
    }
    // The name goes through photoFileName first, so the rows can hold full paths with either kind
    // of slash.
    void photoRules() {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        QCOMPARE(acceptablePhoto(photoFileName(path), size), accepted);
    }

    // The five paths each meet a different case: usable, wrong type, empty, too large and not on
    // disk. The temporary directory is removed with its files when the test ends.
    void pickedFilesAreReadAndNamed() {
        QTemporaryDir dir;
        // Creates a file of a given length without building its content in memory, which matters
        // for the one above the limit. The QFile closes as it leaves the lambda, before anything
        // reads it. QVERIFY expands to a bare return, so the lambda has to return void.
        const auto write = [&dir](const QString& name, qint64 size) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.resize(size);
        };
        write(QStringLiteral("a.jpg"), 10);
        write(QStringLiteral("b.gif"), 10);
        write(QStringLiteral("c.png"), 0);
        write(QStringLiteral("d.webp"), kMaxPhotoBytes + 1);
        // No file called missing.jpg was written, so it stands for one that vanished after being
        // picked. It has to land among the refused ones, without stopping the others from being
        // read.
        const PickedPhotos picked = readPickedPhotos(
            {dir.filePath(QStringLiteral("a.jpg")), dir.filePath(QStringLiteral("b.gif")),
             dir.filePath(QStringLiteral("c.png")), dir.filePath(QStringLiteral("d.webp")),
             dir.filePath(QStringLiteral("missing.jpg"))});
        QCOMPARE(picked.accepted.size(), 1);
        QCOMPARE(picked.accepted[0].name, QStringLiteral("a.jpg"));
        QCOMPARE(picked.accepted[0].mime, QStringLiteral("image/jpeg"));
        QCOMPARE(picked.accepted[0].bytes.size(), 10);
        // Refused files are listed by name without their directory and in the order they were
        // picked, and the notice below repeats that order.
        QCOMPARE(picked.refused,
                 QStringList({QStringLiteral("b.gif"), QStringLiteral("c.png"),
                              QStringLiteral("d.webp"), QStringLiteral("missing.jpg")}));
        QCOMPARE(refusedPhotosNotice(picked.refused),
                 QStringLiteral("No se pueden usar: b.gif, c.png, d.webp, missing.jpg (sólo JPG, "
                                "PNG, WEBP o AVIF de hasta 50 MB)."));
        // With nothing refused the notice is empty, which lets a caller tell from the text whether
        // there is anything to show.
        QCOMPARE(refusedPhotosNotice({}), QString());
    }

    // An id is exactly 16 lower-case hexadecimal digits, that is 64 bits. A set drops duplicates,
    // so a single repeat among the 200 would leave fewer than 200 entries; with evenly random
    // digits a chance repeat is practically ruled out.
    void randomIds() {
        static const QRegularExpression form(QStringLiteral("^[0-9a-f]{16}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = randomId();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
    }

    // The text can name a category by slug, by label or by parent and label together, and is
    // compared in normalized form. That is why the typed "moda > remeras y poleras" equals "Moda ›
    // Remeras y poleras": both signs turn into a space.
    void matchCategory_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::newRow("slug") << QStringLiteral("remeras") << QStringLiteral("c2");
        QTest::newRow("label any case")
            << QStringLiteral("  REMERAS y POLERAS ") << QStringLiteral("c2");
        QTest::newRow("full label")
            << QStringLiteral("Moda › Remeras y poleras") << QStringLiteral("c2");
        QTest::newRow("full label typed")
            << QStringLiteral("moda > remeras y poleras") << QStringLiteral("c2");
        QTest::newRow("accents") << QStringLiteral("electronica") << QStringLiteral("c3");
        // Both c4 and c5 carry the label "Audio", and the one that comes first in the list is
        // taken. The order of the categories therefore decides between equal labels.
        QTest::newRow("first wins") << QStringLiteral("Audio") << QStringLiteral("c4");
        QTest::newRow("none") << QStringLiteral("Juguetes") << QString();
        // This text normalizes to nothing and must match no category, just like a name that is not
        // in the list.
        QTest::newRow("empty") << QStringLiteral(" ¡! ") << QString();
    }
    void matchCategory() {
        QFETCH(QString, text);
        QFETCH(QString, id);
        const QList<CatalogCategory> categories = {
            category(QStringLiteral("c1"), QStringLiteral("moda"), QStringLiteral("Moda")),
            category(QStringLiteral("c2"), QStringLiteral("remeras"),
                     QStringLiteral("Remeras y poleras"), QStringLiteral("c1"),
                     QStringLiteral("Moda")),
            category(QStringLiteral("c3"), QStringLiteral("electronica"),
                     QStringLiteral("Electrónica")),
            category(QStringLiteral("c4"), QStringLiteral("audio"), QStringLiteral("Audio"),
                     QStringLiteral("c3"), QStringLiteral("Electrónica")),
            category(QStringLiteral("c5"), QStringLiteral("audio-pro"), QStringLiteral("Audio")),
        };
        const auto found = CategoryBook::match(categories, text);
        // An empty id in the table stands for no match, so the optional is reduced to an id before
        // comparing.
        QCOMPARE(found ? found->id : QString(), id);
    }

    // Each root is followed directly by its own children, and both keep the order of the input: p2
    // with k2, then p1 with k1 and k3. Rows that fit neither place come last, again in input
    // order: g1, whose parent is itself a child, and o1, whose parent is not in the list. No row
    // is dropped.
    void categoryOrder() {
        const QList<CatalogCategory> rows = {
            category(QStringLiteral("k1"), QStringLiteral("remeras"), QStringLiteral("Remeras"),
                     QStringLiteral("p1")),
            category(QStringLiteral("p2"), QStringLiteral("hogar"), QStringLiteral("Hogar")),
            category(QStringLiteral("g1"), QStringLiteral("lino"), QStringLiteral("Lino"),
                     QStringLiteral("k2")),
            category(QStringLiteral("p1"), QStringLiteral("moda"), QStringLiteral("Moda")),
            category(QStringLiteral("k2"), QStringLiteral("textiles"), QStringLiteral("Textiles"),
                     QStringLiteral("p2")),
            category(QStringLiteral("o1"), QStringLiteral("huerfana"), QStringLiteral("Huérfana"),
                     QStringLiteral("nadie")),
            category(QStringLiteral("k3"), QStringLiteral("camperas"), QStringLiteral("Camperas"),
                     QStringLiteral("p1")),
        };
        QStringList ids;
        for (const CatalogCategory& c : CategoryBook::ordered(rows))
            ids << c.id;
        QCOMPARE(ids, QStringList({QStringLiteral("p2"), QStringLiteral("k2"), QStringLiteral("p1"),
                                   QStringLiteral("k1"), QStringLiteral("k3"), QStringLiteral("g1"),
                                   QStringLiteral("o1")}));
        // The full label depends on parentLabel, not on parentId. This row has a parent id but no
        // parent label, so it shows its own label alone until the copy below is given one.
        QCOMPARE(rows[0].fullLabel(), QStringLiteral("Remeras"));
        CatalogCategory child = rows[0];
        child.parentLabel = QStringLiteral("Moda");
        QCOMPARE(child.fullLabel(), QStringLiteral("Moda › Remeras"));
    }

    // The rows cover how a variant gets its label: from its attribute values if it has any,
    // otherwise from a fixed text when it is the only one of its listing, otherwise from its SKU,
    // and at last "Variante".
    void variantRows_data() {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<QStringList>("labels");
        const auto row = [](const char* id, const char* listing, const QJsonValue& attributes,
                            const QJsonValue& sku) {
            QJsonObject o{{QStringLiteral("variant_id"), QString::fromLatin1(id)},
                          {QStringLiteral("listing_id"), QString::fromLatin1(listing)},
                          {QStringLiteral("price_text"), QStringLiteral("12990")},
                          {QStringLiteral("on_hand"), 4}};
            // A default QJsonValue is null, not undefined, so the rows that pass one do carry the
            // key with a null value. An undefined value would leave the key out.
            if (!attributes.isUndefined())
                o.insert(QStringLiteral("attributes"), attributes);
            if (!sku.isUndefined())
                o.insert(QStringLiteral("sku"), sku);
            return o;
        };
        // QJsonObject keeps its keys sorted, so color comes before talle although it is written
        // second, and the label reads "Azul - M". Values are trimmed, and the blank one adds
        // neither text nor a dash.
        const QJsonObject sizeColor{{QStringLiteral("talle"), QStringLiteral("M")},
                                    {QStringLiteral("color"), QStringLiteral(" Azul ")},
                                    {QStringLiteral("vacío"), QStringLiteral("  ")}};
        QTest::newRow("attributes")
            << QJsonArray{row("v1", "L1", sizeColor, QJsonValue()),
                          row("v2", "L1", QJsonObject{{QStringLiteral("talle"), 42}}, QJsonValue())}
            << QStringList({QStringLiteral("Azul - M"), QStringLiteral("42")});
        // The second row belongs to L2 and is filtered out, which leaves a single variant without
        // attributes. It is labelled "Precio y stock" even though it has a SKU, so being alone is
        // decided after the filter and comes before the SKU.
        QTest::newRow("lone variant")
            << QJsonArray{row("v1", "L1", QJsonObject{}, QStringLiteral("SKU-1")),
                          row("v9", "L2", QJsonValue(), QJsonValue())}
            << QStringList({QStringLiteral("Precio y stock")});
        // With several variants the SKU tells them apart. A null SKU and one of blanks count alike
        // as missing.
        QTest::newRow("sku or variante")
            << QJsonArray{row("v1", "L1", QJsonValue(), QStringLiteral("SKU-1")),
                          row("v2", "L1", QJsonValue(), QJsonValue()),
                          row("v3", "L1", QJsonValue(), QStringLiteral(" "))}
            << QStringList({QStringLiteral("SKU-1"), QStringLiteral("Variante"),
                            QStringLiteral("Variante")});
    }
    // The labels are compared as a list, so the variants also have to come out in the order of
    // their rows.
    void variantRows() {
        QFETCH(QJsonArray, rows);
        QFETCH(QStringList, labels);
        QList<QJsonObject> objects;
        for (const QJsonValue& v : rows)
            objects << v.toObject();
        QStringList got;
        for (const Variant& v :
             variantsOfListing(objects, QStringLiteral("L1"), QStringLiteral("BOB")))
            got << v.label;
        QCOMPARE(got, labels);
    }

    // Prices arrive as text that already counts minor units: "122550" is 122550 and is shown as
    // "1225,50". A decimal part adds nothing, so "150000.00" is 150000 and not a hundred times
    // that. The fraction of a stock of 7.8 is dropped, giving 7.
    void variantAmounts() {
        const Variant v =
            Variant::fromRow({{QStringLiteral("variant_id"), QStringLiteral("v1")},
                              {QStringLiteral("price_text"), QStringLiteral("122550")},
                              {QStringLiteral("compare_at_text"), QStringLiteral("150000.00")},
                              {QStringLiteral("on_hand"), 7.8},
                              {QStringLiteral("reserved"), 3}},
                             QStringLiteral("BOB"), 1);
        QCOMPARE(v.price, 122550);
        QCOMPARE(v.compareAt, std::optional<qint64>(150000));
        QCOMPARE(v.onHand, 7);
        QCOMPARE(v.reserved, 3);
        QCOMPARE(v.priceInput, QStringLiteral("1225,50"));
        QCOMPARE(v.stockInput, QStringLiteral("7"));
        // Unreadable amounts do not make the row fail. The price becomes 0, while the compare-at
        // price becomes absent, since 0 there would look like a real amount.
        const Variant bare =
            Variant::fromRow({{QStringLiteral("variant_id"), QStringLiteral("v2")},
                              {QStringLiteral("price_text"), QStringLiteral("abc")},
                              {QStringLiteral("compare_at_text"), QStringLiteral("x")}},
                             QStringLiteral("BOB"), 1);
        QCOMPARE(bare.price, 0);
        QCOMPARE(bare.compareAt, std::optional<qint64>());
    }

    // A large price move is a refusal about the price. Each copy changes one field of the same
    // outcome, so the two later checks show that neither a refused stock change nor an applied
    // price change counts as one.
    void outcomes() {
        const BulkOutcome large =
            BulkOutcome::fromRow({{QStringLiteral("variant_id"), QStringLiteral("v1")},
                                  {QStringLiteral("field"), QStringLiteral("price")},
                                  {QStringLiteral("outcome"), QStringLiteral("refused")},
                                  {QStringLiteral("refused_because"),
                                   QStringLiteral("el precio cambia de Bs. 100 a Bs. 1.000")}});
        QVERIFY(large.refused());
        QVERIFY(large.largePriceMove());
        BulkOutcome stock = large;
        stock.field = QStringLiteral("stock");
        QVERIFY(!stock.largePriceMove());
        BulkOutcome applied = large;
        applied.outcome = QStringLiteral("applied");
        QVERIFY(!applied.largePriceMove());
    }

    // Each row is a filled-in form and what should come of it. Prices and stocks hold one text per
    // variant, in the order of the variants. Rows that expect an error leave the later columns
    // empty or false because changeBuilding stops before reading them.
    void changeBuilding_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("stocks");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<bool>("titleSent");
        QTest::addColumn<bool>("descriptionSent");
        // Variants: v1 100,00 compare-at 150,00, 5 on hand, 3 reserved; v2 80,00, 2 on hand.
        const QStringList same = {QStringLiteral("100"), QStringLiteral("80")};
        // Together with the prices above, these texts stand for the stored values, since "100"
        // reads as 10000 and "5" as 5. A row that uses both lists has no variant change.
        const QStringList stocks = {QStringLiteral("5"), QStringLiteral("2")};
        // The title has spaces around it but is equal once trimmed, so nothing is sent. An
        // unneeded title would matter, as a new title sends the product back to review.
        QTest::newRow("nothing changed")
            << QStringLiteral(" Remera azul ") << QStringLiteral("Algodón") << same << stocks
            << QString() << QString() << false << false;
        QTest::newRow("description only")
            << QStringLiteral("Remera azul") << QStringLiteral(" Algodón peinado ") << same
            << stocks << QString() << QString() << false << true;
        QTest::newRow("title") << QStringLiteral("Remera celeste") << QStringLiteral("Algodón")
                               << same << stocks << QString() << QString() << true << false;
        // 12050 is still under the compare-at price of 15000, so that one stays and a single
        // change is enough.
        QTest::newRow("price below compare-at")
            << QStringLiteral("Remera azul") << QStringLiteral("Algodón")
            << QStringList({QStringLiteral("120,50"), QStringLiteral("80")}) << stocks << QString()
            << QStringLiteral("v1:price=12050") << false << false;
        // A compare-at price is kept only while it is above the price. At 150 both are 15000, so
        // it is cleared, and the clearing comes before the new price so that the two are not equal
        // in between.
        QTest::newRow("price at compare-at clears it first")
            << QStringLiteral("Remera azul") << QStringLiteral("Algodón")
            << QStringList({QStringLiteral("150"), QStringLiteral("80")}) << stocks << QString()
            << QStringLiteral("v1:compare_at=\"\" v1:price=15000") << false << false;
        // The dot groups thousands and the comma marks decimals, so "1.225,50" is 122550. The
        // changes go variant by variant: compare-at, price, then stock. Stock 0 is fine for v2,
        // which has no units reserved.
        QTest::newRow("price above compare-at and stock")
            << QStringLiteral("Remera azul") << QStringLiteral("Algodón")
            << QStringList({QStringLiteral("1.225,50"), QStringLiteral("80")})
            << QStringList({QStringLiteral(" 9 "), QStringLiteral("0")}) << QString()
            << QStringLiteral("v1:compare_at=\"\" v1:price=122550 v1:on_hand=9 v2:on_hand=0")
            << false << false;
        // The length is counted after trimming: the text has four characters but only two remain,
        // below the minimum of 3. The next row goes one past the maximum of 180.
        QTest::newRow("title too short")
            << QStringLiteral(" ab ") << QString() << same << stocks
            << QStringLiteral("El título tiene que tener entre 3 y 180 letras.") << QString()
            << false << false;
        QTest::newRow("title too long")
            << QString(181, QLatin1Char('a')) << QString() << same << stocks
            << QStringLiteral("El título tiene que tener entre 3 y 180 letras.") << QString()
            << false << false;
        // "0,00" can be read as an amount, yet a price has to be above zero. The error names the
        // variant by its label, here the second one, so the user can find the field.
        QTest::newRow("price zero")
            << QStringLiteral("Remera azul") << QString()
            << QStringList({QStringLiteral("100"), QStringLiteral("0,00")}) << stocks
            << QStringLiteral("Revisá el precio de «Talle L».") << QString() << false << false;
        QTest::newRow("price unreadable")
            << QStringLiteral("Remera azul") << QString()
            << QStringList({QStringLiteral("1,2,3"), QStringLiteral("80")}) << stocks
            << QStringLiteral("Revisá el precio de «Talle M».") << QString() << false << false;
        QTest::newRow("stock unreadable")
            << QStringLiteral("Remera azul") << QString() << same
            << QStringList({QStringLiteral("5"), QStringLiteral("dos")})
            << QStringLiteral("Revisá el stock de «Talle L».") << QString() << false << false;
        // A negative number is answered like unreadable text. It is also under the 3 reserved
        // units, so this row shows that the check of the number itself comes first.
        QTest::newRow("stock negative")
            << QStringLiteral("Remera azul") << QString() << same
            << QStringList({QStringLiteral("-1"), QStringLiteral("2")})
            << QStringLiteral("Revisá el stock de «Talle M».") << QString() << false << false;
        // Stock may not fall below what is already reserved, and 2 is under the 3 reserved for v1.
        // The later row with exactly 3 is accepted, so the limit itself is allowed.
        QTest::newRow("stock under reserved")
            << QStringLiteral("Remera azul") << QString() << same
            << QStringList({QStringLiteral("2"), QStringLiteral("2")})
            << QStringLiteral("«Talle M» tiene 3 unidades reservadas en pedidos o carritos: el "
                              "stock no puede bajar de ahí.")
            << QString() << false << false;
        QTest::newRow("stock at reserved")
            << QStringLiteral("Remera azul") << QStringLiteral("Algodón") << same
            << QStringList({QStringLiteral("3"), QStringLiteral("2")}) << QString()
            << QStringLiteral("v1:on_hand=3") << false << false;
    }
    void changeBuilding() {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, stocks);
        QFETCH(QString, error);
        QFETCH(QString, changes);
        QFETCH(bool, titleSent);
        QFETCH(bool, descriptionSent);
        // These are the two variants that every row is measured against. Only v1 has a compare-at
        // price and reserved units, so those rules can be reached through the first entry of each
        // list alone.
        const QList<Variant> variants = {
            variant(QStringLiteral("v1"), 10000, 15000, 5, 3),
            variant(QStringLiteral("v2"), 8000, std::nullopt, 2, 0, QStringLiteral("Talle L"))};
        // The form is filled by position: title, description, prices, stocks. The last two have
        // the same type, so swapping them would compile and compare prices with stock.
        const EditCheck check =
            buildEditPlan(product(), variants, {title, description, prices, stocks});
        QCOMPARE(check.error.value_or(QString()), error);
        // After an expected error the plan is not looked at, so the rows make no promise about
        // what it holds then.
        if (!error.isEmpty())
            return;
        QCOMPARE(changesText(check.plan.changes), changes);
        QCOMPARE(check.plan.title.has_value(), titleSent);
        QCOMPARE(check.plan.description.has_value(), descriptionSent);
        // The plan carries the trimmed description, not the typed one: " Algodón peinado " is sent
        // without its outer spaces. It is read only when present, as dereferencing an empty
        // optional is undefined.
        if (descriptionSent)
            QCOMPARE(*check.plan.description, description.trimmed());
        QCOMPARE(check.plan.listingId, QStringLiteral("L1"));
        // Every price change in the list must also be found in priceChanges under its variant id,
        // as an equal copy. Stock and compare-at changes are left out of this check.
        for (const VariantChange& c : check.plan.changes)
            if (c.field == VariantChange::Field::price)
                QCOMPARE(check.plan.priceChanges.value(c.variantId), c);
    }

    // The question puts the reason of each refused change on its own line, in the given order,
    // then a blank line and the fixed warning. Only refusedBecause is filled in, so the text has
    // to come from that field.
    void largeMoveQuestionText() {
        BulkOutcome a;
        a.refusedBecause = QStringLiteral("el precio cambia de Bs. 100 a Bs. 1.000");
        BulkOutcome b;
        b.refusedBecause = QStringLiteral("el precio cambia de Bs. 80 a Bs. 8");
        const LargeMoveQuestion q = largeMoveQuestion({a, b});
        QCOMPARE(q.title, QStringLiteral("Cambio de precio grande"));
        QCOMPARE(q.text, QStringLiteral("el precio cambia de Bs. 100 a Bs. 1.000\nel precio cambia "
                                        "de Bs. 80 a Bs. 8\n\nCasi siempre es una coma o un cero "
                                        "de más. ¿Seguro que el precio nuevo está bien?"));
        QCOMPARE(q.confirm, QStringLiteral("Sí, cambiar el precio"));
        // The flag says whether the title changed. Only then does the message add that the product
        // goes back to review; other edits get the short form.
        QCOMPARE(editSavedText(true),
                 QStringLiteral("Cambios guardados. Con el título nuevo, el producto vuelve a "
                                "revisión."));
        QCOMPARE(editSavedText(false), QStringLiteral("Cambios guardados."));
    }
};

// Starts the tests with a QCoreApplication, so they run without a display. The class with Q_OBJECT
// is declared in a source file, which is why the moc output has to be included after it, under
// this file's name.
QTEST_GUILESS_MAIN(TestCatalogSupport)
#include "tst_catalog_support.moc"
