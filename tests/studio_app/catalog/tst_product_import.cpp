// The spreadsheet reader and the import's checks and texts.
#include "catalog/csv.h"
#include "catalog/product_import.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QStringList>;

// Three sample categories that cover a root with a child (c1 and c2) and a root without one (c3).
// The fifth field of c2 repeats the name of its parent c1, and the label "Deportes › Zapatillas y
// botines" expected further down is made of those two names. Changing a name or the order here
// breaks the expected labels in helpTexts and cells.
const QList<CatalogCategory>& categories() {
    static const QList<CatalogCategory> list = {
        {QStringLiteral("c1"), QStringLiteral("deportes"), std::nullopt, QStringLiteral("Deportes"),
         std::nullopt},
        {QStringLiteral("c2"), QStringLiteral("zapatillas"), QStringLiteral("c1"),
         QStringLiteral("Zapatillas y botines"), QStringLiteral("Deportes")},
        {QStringLiteral("c3"), QStringLiteral("remeras"), std::nullopt, QStringLiteral("Remeras"),
         std::nullopt},
    };
    return list;
}

// Ends the last row with a line break too, so a text built here closes with "\r\n". An empty
// string in the list becomes a blank line, which fileProblems_data uses on purpose.
QString lines(const QStringList& rows) {
    return rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot of the same name then runs once per row, reading the row with QFETCH. The checks go
// from raw text (parse, decoding) to whole sheets (headers, fileProblems), single rows (rowChecks)
// and the texts made from them (texts, helpTexts, cells). No state is kept in the class, so the
// tests do not depend on each other's order.
class TestProductImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("plain") << QStringLiteral("a,b\nc,d")
                               << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
        QTest::newRow("bom and semicolons")
            << QStringLiteral("\uFEFFtitulo;precio\r\nRemera;1.225,50\r\n")
            << Rows{{u"titulo"_s, u"precio"_s}, {u"Remera"_s, u"1.225,50"_s}};
        // The first line holds two tabs and one comma, so the tab wins and both commas remain as
        // text.
        QTest::newRow("tabs") << QStringLiteral("a\tb\tc,d\n1\t2,3")
                              << Rows{{u"a"_s, u"b"_s, u"c,d"_s}, {u"1"_s, u"2,3"_s}};
        // Two commas against two semicolons: on equal counts the comma is preferred, and the
        // semicolons stay in the cells.
        QTest::newRow("tie comma wins") << QStringLiteral("a,b,c;d;e\n1,2;3")
                                        << Rows{{u"a"_s, u"b"_s, u"c;d;e"_s}, {u"1"_s, u"2;3"_s}};
        // One semicolon against one tab: the semicolon comes before the tab in the order of
        // preference, so "b\tc" is a single cell.
        QTest::newRow("tie semicolon over tab")
            << QStringLiteral("a;b\tc\n1;2") << Rows{{u"a"_s, u"b\tc"_s}, {u"1"_s, u"2"_s}};
        // A header of one column has nothing to count, so the comma is the fallback. The second
        // row is therefore split, and the space after its comma is kept because the parser does
        // not trim cells.
        QTest::newRow("no separator gives comma") << QStringLiteral("titulo\nRemera, azul")
                                                  << Rows{{u"titulo"_s}, {u"Remera"_s, u" azul"_s}};
        // The choice is made once, from "a;b", and holds for the whole text. The comma in the
        // second line is then plain text, giving "x,y" and "z".
        QTest::newRow("separator only from the first line")
            << QStringLiteral("a;b\nx,y;z") << Rows{{u"a"_s, u"b"_s}, {u"x,y"_s, u"z"_s}};
        QTest::newRow("quoted separator")
            << QStringLiteral("\"a,b\",c") << Rows{{u"a,b"_s, u"c"_s}};
        QTest::newRow("doubled quotes")
            << QStringLiteral("\"dijo \"\"hola\"\"\",x") << Rows{{u"dijo \"hola\""_s, u"x"_s}};
        // A line break inside quotes belongs to the cell and keeps its carriage return, unlike the
        // one outside quotes tested further down.
        QTest::newRow("multi-line cell") << QStringLiteral("\"uno\r\ndos\",3\n4,5")
                                         << Rows{{u"uno\r\ndos"_s, u"3"_s}, {u"4"_s, u"5"_s}};
        // A quote opens a quoted cell only at the start of a field. After "15" it is an ordinary
        // character, so measures in inches survive.
        QTest::newRow("quote inside a started field")
            << QStringLiteral("15\" pulgadas,b") << Rows{{u"15\" pulgadas"_s, u"b"_s}};
        // After the closing quote the field goes on as unquoted text, so "ab" and cd join into one
        // cell until the next separator.
        QTest::newRow("text after closing quote")
            << QStringLiteral("\"ab\"cd,e") << Rows{{u"abcd"_s, u"e"_s}};
        // A missing closing quote is no error: the rest of the text, line breaks included, becomes
        // the last cell.
        QTest::newRow("unclosed quote runs to the end")
            << QStringLiteral("a,\"b\nc") << Rows{{u"a"_s, u"b\nc"_s}};
        QTest::newRow("carriage return outside quotes dropped")
            << QStringLiteral("a\rb,c\r\n") << Rows{{u"ab"_s, u"c"_s}};
        // A row is dropped when its cells hold nothing but whitespace, even if they were quoted.
        // Here the empty line, " , ", ",," and the quoted blanks go, and two rows remain.
        QTest::newRow("blank rows dropped")
            << QStringLiteral("a,b\n\n , \n,,\r\n\"\",\"  \"\nc,d\n")
            << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
        QTest::newRow("empty") << QString() << Rows{};
        QTest::newRow("only bom") << QStringLiteral("\uFEFF") << Rows{};
        // The separator before the line end opens one more cell, so the row has two cells and
        // keeps its width. The row stays because "a" is not blank.
        QTest::newRow("trailing empty cell kept")
            << QStringLiteral("a,\n") << Rows{{u"a"_s, u""_s}};
        QTest::newRow("last row without line feed")
            << QStringLiteral("a\nb") << Rows{{u"a"_s}, {u"b"_s}};
        // Just one leading mark is removed. A second one counts as content and stays in the first
        // cell.
        QTest::newRow("second bom kept")
            << QStringLiteral("\uFEFF\uFEFFa") << Rows{{QStringLiteral("\uFEFFa")}};
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(parseCsv(text), rows);
    }

    void decoding() {
        const QString title = QStringLiteral("Camión de juguete, año niño");
        QCOMPARE(decodeCsv(title.toUtf8()), title);
        // In Latin-1 the "ó" is the single byte 0xF3 followed by "n", which cannot be valid UTF-8,
        // so the decoder falls back and the same title comes out.
        QCOMPARE(decodeCsv(title.toLatin1()), title);
        // A lone continuation byte is not UTF-8: the whole file is read as Latin-1.
        QCOMPARE(decodeCsv(QByteArray("ok \xE9\x80 z")), QString::fromLatin1("ok \xE9\x80 z"));
        // The length is passed explicitly because a constructor that looks for the terminator
        // would stop at the NUL after "a". The decoded text must keep its three characters.
        const QByteArray withNul("a\0b", 3);
        QCOMPARE(decodeCsv(withNul).size(), 3);
    }

    void headers_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("problem");
        // An empty problem means the header is accepted. Matching ignores case and accents, so
        // "CATEGORÍA" and "categoria" are the same column.
        QTest::newRow("accents and case")
            << QStringLiteral("Título;Descripción;CATEGORÍA;PRECIO;Cantidad") << QString();
        QTest::newRow("english") << QStringLiteral("title,category,price,stock") << QString();
        QTest::newRow("other names")
            << QStringLiteral("Producto,Detalle,Categoria,Precio,Inventario") << QString();
        // Surrounding spaces and signs such as the asterisk, the colon and the parentheses do not
        // take part in the match.
        QTest::newRow("spaces and symbols")
            << QStringLiteral(" nombre* , categoria: ,(precio), unidades ") << QString();
        QTest::newRow("no price")
            << QStringLiteral("titulo,categoria,stock")
            << QStringLiteral("Faltan columnas: «precio». La primera fila tiene que ser el "
                              "encabezado (titulo, descripcion, categoria, precio, stock). "
                              "Descargá la plantilla para empezar.");
        // The description is absent from the list of missing columns because it is optional, which
        // is also why the English header above passes without one. The missing names come in the
        // order of the template.
        QTest::newRow("nothing known")
            << QStringLiteral("a,b,c")
            << QStringLiteral("Faltan columnas: «titulo», «categoria», «precio», «stock». La "
                              "primera fila tiene que ser el encabezado (titulo, descripcion, "
                              "categoria, precio, stock). Descargá la plantilla para empezar.");
    }
    void headers() {
        QFETCH(QString, header);
        QFETCH(QString, problem);
        const QString sep =
            header.contains(QLatin1Char(';')) ? QStringLiteral(";") : QStringLiteral(",");
        const QStringList cells = header.split(sep);
        QStringList row;
        // Builds one product row that fits whatever header is under test, by putting a valid value
        // under each known kind of column. Columns not recognised here, such as the description or
        // the stock, get "3", which is valid for a stock and harmless as a description.
        for (const QString& h : cells) {
            const QString n = h.toLower();
            if (n.contains(QStringLiteral("tul")) || n.contains(QStringLiteral("title")) ||
                n.contains(QStringLiteral("nombre")) || n.contains(QStringLiteral("producto")))
                row << QStringLiteral("Zapatillas Run");
            else if (n.contains(QStringLiteral("categ")))
                row << QStringLiteral("zapatillas");
            else if (n.contains(QStringLiteral("prec")) || n.contains(QStringLiteral("price")))
                row << QStringLiteral("100");
            else
                row << QStringLiteral("3");
        }
        const ImportSheet sheet =
            readSheet(lines({header, row.join(sep)}), categories(), QStringLiteral("BOB"));
        QCOMPARE(sheet.problem.value_or(QString()), problem);
        // The row is inspected only for accepted headers. The price cell "100" has to become 10000
        // because prices are held in hundredths of the currency.
        if (problem.isEmpty()) {
            QCOMPARE(sheet.rows.size(), 1);
            QCOMPARE(sheet.rows[0].problems, QStringList());
            QCOMPARE(sheet.rows[0].title, QStringLiteral("Zapatillas Run"));
            QCOMPARE(sheet.rows[0].price, std::optional<qint64>(10000));
            QCOMPARE(sheet.rows[0].stock, std::optional<qint64>(3));
        }
    }

    // Both "nombre" and "titulo" stand for the title, and "precio" appears twice. The leftmost
    // match is used, so the title is "Primero" and the price is 10, stored as 1000, not the 20 of
    // the last column.
    void firstMatchingColumnWins() {
        const ImportSheet sheet =
            readSheet(lines({QStringLiteral("nombre,titulo,categoria,precio,stock,precio"),
                             QStringLiteral("Primero,Segundo,remeras,10,1,20")}),
                      categories(), QStringLiteral("BOB"));
        QCOMPARE(sheet.rows[0].title, QStringLiteral("Primero"));
        QCOMPARE(sheet.rows[0].price, std::optional<qint64>(1000));
    }

    void fileProblems_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        const QString header = QStringLiteral("titulo,descripcion,categoria,precio,stock");
        QTest::newRow("empty") << QString() << QStringLiteral("El archivo está vacío.");
        // Rows made of separators and spaces are blank, so this text is reported just like an
        // empty one and not as a header with missing columns.
        QTest::newRow("only separators")
            << QStringLiteral(",,,\n,,\n \n") << QStringLiteral("El archivo está vacío.");
        // The blank rows under the header do not count as products, so the sheet is one without
        // products.
        QTest::newRow("no rows") << lines({header, QStringLiteral(",,,,"), QString()})
                                 << QStringLiteral("La planilla no tiene productos debajo del "
                                                   "encabezado.");
        QStringList many = {header};
        // The loop makes "Producto 0" to "Producto 200", which is 201 products and one more than
        // the limit.
        for (int i = 0; i < 201; ++i)
            many << QStringLiteral("Producto %1,,remeras,10,1").arg(i);
        QTest::newRow("201 rows") << lines(many)
                                  << QStringLiteral(
                                         "La planilla tiene 201 productos. Importá hasta "
                                         "200 por vez.");
        // Without its last product the sheet has exactly 200, the largest number accepted.
        many.removeLast();
        // Blank lines do not count toward the limit.
        many.insert(50, QStringLiteral(",,,,"));
        many.insert(10, QString());
        QTest::newRow("200 rows and blank lines") << lines(many) << QString();
    }
    void fileProblems() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        const ImportSheet sheet = readSheet(text, categories(), QStringLiteral("BOB"));
        QCOMPARE(sheet.problem.value_or(QString()), problem);
        if (problem.isEmpty()) {
            QCOMPARE(sheet.rows.size(), 200);
            // Line numbers count the header as 1 and skip blank rows, so product n has number n +
            // 2: "Producto 199" is 201. "Producto 9" is 11 although one blank line stands before
            // it in the text. Counting physical lines instead would give 12 and fail here.
            QCOMPARE(sheet.rows.last().lineNumber, 201);
            QCOMPARE(sheet.rows[9].lineNumber, 11);
            QCOMPARE(sheet.rows[9].title, QStringLiteral("Producto 9"));
            QCOMPARE(sheet.rows[10].title, QStringLiteral("Producto 10"));
        }
    }

    void rowChecks_data() {
        // Cells come in the fixed order title, description, category, price and stock. The value
        // columns are optional so that a row can tell "could not be read" (no value) from "was
        // read but is not allowed" (a value plus a problem).
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QString>("category");
        QTest::addColumn<std::optional<qint64>>("price");
        QTest::addColumn<std::optional<qint64>>("stock");
        using I = std::optional<qint64>;
        // The dot groups thousands and the comma marks decimals, so "$ 1.225,50" gives 122550 and
        // a stock of "1.200" gives 1200. The category is given by its full label, with its parent.
        QTest::newRow("valid with symbol and thousands")
            << QStringList{u" Zapatillas Run "_s, u"Livianas"_s,
                           u"Deportes › Zapatillas y botines"_s, u"$ 1.225,50"_s, u"1.200"_s}
            << QStringList{} << QStringLiteral("c2") << I(122550) << I(1200);
        // Zero and -2 are readable, so the row keeps them as values while still listing them as
        // problems. The problems come in column order, and one bad cell does not stop the checks
        // of the others.
        QTest::newRow("short title, no category, zero price, negative stock")
            << QStringList{u"ab"_s, u""_s, u""_s, u"0"_s, u"-2"_s}
            << QStringList{u"título muy corto"_s, u"falta la categoría"_s, u"precio inválido"_s,
                           u"stock inválido"_s}
            << QString() << I(0) << I(-2);
        // A title of 181 letters is one above the limit of 180. The unknown category is quoted in
        // its problem, so the person importing can find it in the sheet.
        QTest::newRow("long title, unknown category, unreadable")
            << QStringList{QString(181, QLatin1Char('x')), u""_s, u"Juguetes"_s, u"gratis"_s,
                           u"muchos"_s}
            << QStringList{u"título de más de 180 letras"_s, u"categoría «Juguetes» no existe"_s,
                           u"precio inválido"_s, u"stock inválido"_s}
            << QString() << I() << I();
        // Cells missing at the end of a row are treated as empty ones, so three cells are enough
        // to check the row. The category matches in spite of the capitals.
        QTest::newRow("short row") << QStringList{u"Remera lisa"_s, u""_s, u"REMERAS"_s}
                                   << QStringList{u"precio inválido"_s, u"stock inválido"_s}
                                   << QStringLiteral("c3") << I() << I();
        // Spaces around and between the digits of a stock are ignored, so " 1 000 " is read as
        // 1000.
        QTest::newRow("stock with spaces")
            << QStringList{u"Remera lisa"_s, u""_s, u"remeras"_s, u"10"_s, u" 1 000 "_s}
            << QStringList{} << QStringLiteral("c3") << I(1000) << I(1000);
        // The lower limits that still pass: a title of three letters and a stock of 0. A single
        // decimal digit means tenths, so "10,5" is 1050 and not 1005.
        QTest::newRow("three letters")
            << QStringList{u"abc"_s, u""_s, u"remeras"_s, u"10,5"_s, u"0"_s} << QStringList{}
            << QStringLiteral("c3") << I(1050) << I(0);
    }
    void rowChecks() {
        QFETCH(QStringList, cells);
        QFETCH(QStringList, problems);
        QFETCH(QString, category);
        QFETCH(std::optional<qint64>, price);
        QFETCH(std::optional<qint64>, stock);
        const ImportRow row = checkRow(2, cells, categories(), QStringLiteral("BOB"));
        QCOMPARE(row.problems, problems);
        QCOMPARE(row.category ? row.category->id : QString(), category);
        QCOMPARE(row.price, price);
        QCOMPARE(row.stock, stock);
        // The state follows from the problems: a row without problems is ready and one with any
        // problem is invalid.
        QCOMPARE(row.state, problems.isEmpty() ? RowState::ready : RowState::invalid);
        // The title is stored trimmed even when it is rejected. value(0) gives an empty string if
        // the row has no cells, where an index would be out of range.
        QCOMPARE(row.title, cells.value(0).trimmed());
    }

    // Runs the whole path for a file that is not UTF-8: decoding, the semicolon as separator, the
    // accented header and the accented title.
    void latin1File() {
        const QString text = QStringLiteral("Título;Categoría;Precio;Stock\r\nCamión rojo;remeras;"
                                            "10;1\r\n");
        const ImportSheet sheet =
            readSheet(decodeCsv(text.toLatin1()), categories(), QStringLiteral("BOB"));
        QVERIFY(!sheet.problem);
        QCOMPARE(sheet.rows[0].title, QStringLiteral("Camión rojo"));
    }

    void streamingMatchesParsedRows() {
        // The import's own reading and parseCsv followed by the checks agree on any input.
        const QString alphabet = QStringLiteral("ab ,;\t\"\r\n1.$-é");
        // The fixed seed produces the same 2000 texts on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int round = 0; round < 2000; ++round) {
            QString text = QStringLiteral("titulo,categoria,precio,stock\n");
            // Every third round, starting with the first, has no ready header, so the random text
            // has to serve as one. The other rounds get past the header and exercise the row
            // checks.
            if (round % 3 == 0)
                text.clear();
            // The upper bound is exclusive, so the random part has 0 to 79 characters and an empty
            // text can occur as well.
            const int length = int(random.bounded(80));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(random.bounded(int(alphabet.size())));
            // One side reads the text directly and the other goes through parseCsv first. A change
            // to quoting, blank rows or the choice of separator must be made in both paths, or the
            // problems or rows differ here.
            const ImportSheet a = readSheet(text, categories(), QStringLiteral("BOB"));
            const ImportSheet b =
                readSheetRows(parseCsv(text), categories(), QStringLiteral("BOB"));
            QCOMPARE(a.problem, b.problem);
            QCOMPARE(a.rows, b.rows);
        }
    }

    void texts() {
        // The template starts with the UTF-8 byte order mark, which lets spreadsheet programs
        // recognise the encoding, and ends its header line with "\r\n".
        QCOMPARE(importTemplate(),
                 QByteArray("\xEF\xBB\xBFtitulo,descripcion,categoria,precio,stock\r\n"));
        // The template reads back as a header without rows.
        QCOMPARE(
            readSheet(decodeCsv(importTemplate()), categories(), QStringLiteral("BOB")).problem,
            std::optional<QString>(
                QStringLiteral("La planilla no tiene productos debajo del encabezado.")));
        QCOMPARE(importTemplateName(), QStringLiteral("plantilla-productos-zolvo.csv"));
        QCOMPARE(withCsvExtension(QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a.csv"));
        // An extension already there is recognised in any case and left as typed, so no second
        // ".csv" is added.
        QCOMPARE(withCsvExtension(QStringLiteral("/tmp/a.CSV")), QStringLiteral("/tmp/a.CSV"));
        QCOMPARE(publishButtonText(0), QStringLiteral("Nada para publicar"));
        QCOMPARE(publishButtonText(1), QStringLiteral("Publicar 1 producto"));
        QCOMPARE(publishButtonText(3), QStringLiteral("Publicar 3 productos"));
        QCOMPARE(publishingText(2, 5), QStringLiteral("Publicando 2 de 5…"));
        // The arguments are the products published, those that failed while publishing and those
        // left out for errors. Each part has its own singular and plural.
        QCOMPARE(importSummary(1, 1, 1),
                 QStringLiteral("1 producto publicado: quedan en revisión. 1 no se pudo publicar "
                                "(mirá el motivo en la tabla). 1 con errores no se importó."));
        // A part whose count is zero is left out: no failures here, and nothing published or
        // invalid in the next check.
        QCOMPARE(importSummary(3, 0, 2),
                 QStringLiteral("3 productos publicados: quedan en "
                                "revisión. 2 con errores no se importaron."));
        QCOMPARE(importSummary(0, 2, 0),
                 QStringLiteral("2 no se pudieron publicar (mirá el motivo en la tabla)."));
    }

    void hostileFiles() {
        // 10 000 columns: the header has none of the names.
        QString wide;
        // Each name ends in a comma, so the header finishes with an empty cell as well. None of
        // the names is known, and the message must still begin with the first missing column.
        for (int i = 0; i < 10000; ++i)
            wide += QStringLiteral("c%1,").arg(i);
        QVERIFY(readSheet(wide + QStringLiteral("\n1\n"), categories(), QStringLiteral("BOB"))
                    .problem->startsWith(QStringLiteral("Faltan columnas: «titulo»")));
        // 10 000 columns after the known ones are ignored.
        const QString known = QStringLiteral("titulo,categoria,precio,stock,") + wide +
                              QStringLiteral("\nRemera lisa,remeras,10,1,") + wide;
        ImportSheet sheet = readSheet(known, categories(), QStringLiteral("BOB"));
        QVERIFY(!sheet.problem);
        QCOMPARE(sheet.rows.size(), 1);
        QCOMPARE(sheet.rows[0].state, RowState::ready);
        // One huge quoted field that never closes.
        const QString huge = QStringLiteral("titulo,categoria,precio,stock\n\"") +
                             QString(4 * 1024 * 1024, QLatin1Char('x'));
        // The unclosed quote makes the remaining four million letters a single title cell. The
        // sheet itself is accepted and has one row, whose other cells are missing and reported as
        // such.
        sheet = readSheet(huge, categories(), QStringLiteral("BOB"));
        QVERIFY(!sheet.problem);
        QCOMPARE(sheet.rows[0].problems,
                 QStringList({u"título de más de 180 letras"_s, u"falta la categoría"_s,
                              u"precio inválido"_s, u"stock inválido"_s}));
        // NUL bytes and invalid UTF-8 read as Latin-1.
        static constexpr char raw[] = "titulo,categoria,precio,stock\nCami\xf3n\0x,remeras,10,1\n";
        // sizeof counts the whole array, including the NUL in the middle, and the subtraction
        // removes just the terminator. Without an explicit size the text would end at "Camión".
        const QByteArray bytes(raw, sizeof(raw) - 1);
        sheet = readSheet(decodeCsv(bytes), categories(), QStringLiteral("BOB"));
        QVERIFY(!sheet.problem);
        // The length 8 covers the six letters of "Camión", the NUL and the "x". The NUL has to
        // survive in the title, and the row is still ready.
        QCOMPARE(sheet.rows[0].title, QString::fromLatin1("Cami\xf3n\0x", 8));
        QCOMPARE(sheet.rows[0].state, RowState::ready);
        // Only separators and line breaks.
        QCOMPARE(readSheet(QString(100000, QLatin1Char(';')) + QString(100000, QLatin1Char('\n')),
                           categories(), QStringLiteral("BOB"))
                     .problem,
                 std::optional<QString>(u"El archivo está vacío."_s));
    }

    void helpTexts() {
        // The host passed in is placed in the explanation of the category column, so the text
        // names the site in use.
        const QList<ImportColumnHelp> help = importColumnHelp(QStringLiteral("zolvo.com"));
        QCOMPARE(help.size(), 5);
        QCOMPARE(help[2].column, QStringLiteral("categoria"));
        QCOMPARE(help[2].explanation, u"El nombre de la categoría como en zolvo.com (por ejemplo "
                                      "«Deportes»)."_s);
        // A child category is labelled with its parent first and a root with its name alone, in
        // the order of the list. Such a full label is also accepted in the category cell, as the
        // first row of rowChecks_data shows.
        QCOMPARE(validCategoryLabels(categories()),
                 QStringList({u"Deportes"_s, u"Deportes › Zapatillas y botines"_s, u"Remeras"_s}));
        const CsvPickerSpec spec = csvPickerSpec();
        QCOMPARE(spec.label, QStringLiteral("Planilla CSV"));
        QCOMPARE(spec.suggestedName, importTemplateName());
        QTemporaryDir dir;
        const QString path = withCsvExtension(dir.filePath(QStringLiteral("plantilla")));
        // An empty result means the template was saved; otherwise the optional holds an error.
        QCOMPARE(saveImportTemplate(path), std::nullopt);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file is opened without text mode, so the comparison covers the exact bytes, with the
        // mark and the "\r\n".
        QCOMPARE(saved.readAll(), importTemplate());
        // Missing folders are not created on the way: saving into one has to give an error.
        QVERIFY(saveImportTemplate(dir.filePath(QStringLiteral("no/such/folder/a.csv"))));
        QCOMPARE(templateSavedText(path), QStringLiteral("Plantilla guardada en ") + path);
    }

    void cells() {
        // A good row shows its values in normal form: the short name "zapatillas" turns into the
        // full label, and "1225,5" is stored as 122550 and shown as "Bs. 1.225,50".
        ImportRow row = checkRow(2, {u"Zapatillas"_s, u""_s, u"zapatillas"_s, u"1225,5"_s, u"3"_s},
                                 categories(), QStringLiteral("BOB"));
        QCOMPARE(rowCategoryCell(row), QStringLiteral("Deportes › Zapatillas y botines"));
        QCOMPARE(rowPriceCell(row, QStringLiteral("BOB")), QStringLiteral("Bs. 1.225,50"));
        QCOMPARE(rowStockCell(row), QStringLiteral("3"));
        QCOMPARE(rowStateCell(row), QStringLiteral("Listo"));
        // A cell that could not be read shows the text as typed, so the person sees what to
        // correct. The state cell joins the problems with " · ".
        row = checkRow(3, {u"ab"_s, u""_s, u"Juguetes"_s, u"caro"_s, u"x"_s}, categories(),
                       QStringLiteral("BOB"));
        QCOMPARE(rowCategoryCell(row), QStringLiteral("Juguetes"));
        QCOMPARE(rowPriceCell(row, QStringLiteral("BOB")), QStringLiteral("caro"));
        QCOMPARE(rowStockCell(row), QStringLiteral("x"));
        QCOMPARE(rowStateCell(row), QStringLiteral("título muy corto · categoría «Juguetes» no "
                                                   "existe · precio inválido · stock inválido"));
        // Cells that were not filled in show a dash instead of an empty space.
        row = checkRow(4, {u"abc"_s}, categories(), QStringLiteral("BOB"));
        QCOMPARE(rowCategoryCell(row), QStringLiteral("—"));
        QCOMPARE(rowPriceCell(row, QStringLiteral("BOB")), QStringLiteral("—"));
        QCOMPARE(rowStockCell(row), QStringLiteral("—"));
        // This row still carries its problems from the check, but the state decides what is shown.
        // A failed row shows its message, or a general text while the message is empty.
        row.state = RowState::failed;
        QCOMPARE(rowStateCell(row), QStringLiteral("No se pudo publicar"));
        row.message = QStringLiteral("Sin conexión");
        QCOMPARE(rowStateCell(row), QStringLiteral("Sin conexión"));
        // The message "Sin conexión" is still set here. Published and publishing rows must ignore
        // it, so an old failure does not show after another attempt.
        row.state = RowState::published;
        QCOMPARE(rowStateCell(row), QStringLiteral("Publicado · en revisión"));
        row.state = RowState::publishing;
        QCOMPARE(rowStateCell(row), QStringLiteral("Publicando…"));
    }
};

QTEST_GUILESS_MAIN(TestProductImport)
#include "tst_product_import.moc"
