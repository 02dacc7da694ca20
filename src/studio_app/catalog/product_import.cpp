/*
 * Reads a product spreadsheet, checks its rows and publishes the good ones. The CSV reader feeds
 * SheetSink cell by cell; the sink finds the columns from the header, keeps the rows up to the
 * limit, and finish() passes them to checkRow, which marks a row ready or invalid. ProductImport
 * runs this for a dialog: it needs the market's categories first, reads on a worker thread, moves
 * to the preview and then publishes row by row. Its state changes after an await, so it checks
 * there that it still exists, and it tells its watchers through changed() and rowChanged().
 */
#include "catalog/product_import.h"

#include "catalog/catalog_text.h"
#include "catalog/category_book.h"
#include "catalog/csv.h"
#include "core/money.h"
#include "data/studio_api.h"
#include "studio/studio_controller.h"

#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <array>

namespace zo {

namespace {

// The values index headerNames(), the sink's arrays and the cell list given to checkRow, so these
// share one order. `fieldCount` has to stay last, as it gives the arrays their size.
enum Field { title, description, category, price, stock, fieldCount };

// Accepted header names per field, in the order of Field. They are compared with the output of
// normalize(), so a new name must be written in the form that function returns.
const std::array<QStringList, fieldCount>& headerNames() {
    static const std::array<QStringList, fieldCount> names = {
        QStringList{QStringLiteral("titulo"), QStringLiteral("title"), QStringLiteral("nombre"),
                    QStringLiteral("producto")},
        QStringList{QStringLiteral("descripcion"), QStringLiteral("description"),
                    QStringLiteral("detalle")},
        QStringList{QStringLiteral("categoria"), QStringLiteral("category")},
        QStringList{QStringLiteral("precio"), QStringLiteral("price")},
        QStringList{QStringLiteral("stock"), QStringLiteral("cantidad"), QStringLiteral("unidades"),
                    QStringLiteral("inventario")}};
    return names;
}

bool blank(QStringView cell) {
    return cell.trimmed().isEmpty();
}

// Reads the header from the first non-blank row and keeps, of each later non-blank row, only
// the cells of the five columns, and only of the first rows up to the limit (the others are
// counted).
struct SheetSink {
    bool haveHeader = false;
    // -1 means "not found". A new field needs its own -1 here, in `candidate` and in the reset in
    // endRow; left out, it would start as 0 and pass for the first column.
    std::array<qsizetype, fieldCount> column{-1, -1, -1, -1, -1};
    std::array<qsizetype, fieldCount> candidate{-1, -1, -1, -1, -1};
    std::array<QString, fieldCount> cells;
    bool rowHasText = false;
    qsizetype dataRows = 0;
    QList<QStringList> kept;

    void cell(qsizetype index, QString& text) {
        const bool hasText = !blank(text);
        // Noted before the early returns below, because endRow needs it for header rows and for
        // rows past the limit too.
        rowHasText = rowHasText || hasText;
        if (!haveHeader) {
            if (hasText) {
                const QString name = normalize(text);
                for (int f = 0; f < fieldCount; ++f) {
                    // The first matching column wins: with "titulo" in column 0 and "nombre" in
                    // column 3, the title is read from column 0.
                    if (candidate[f] < 0 && headerNames()[f].contains(name)) {
                        candidate[f] = index;
                    }
                }
            }
            return;
        }
        // Past the limit the cells are dropped but endRow goes on counting. A file of 250 products
        // keeps 200 rows in memory, and finish() can still name the 250 in its message.
        if (dataRows >= kMaxImportRows) {
            return; // only counted
        }
        for (int f = 0; f < fieldCount; ++f) {
            if (column[f] == index) {
                cells[f] = text;
            }
        }
    }

    // Closes a row: the first one with text becomes the header, later ones become data, and blank
    // ones are skipped without being counted.
    void endRow(qsizetype) {
        if (rowHasText) {
            if (!haveHeader) {
                haveHeader = true;
                column = candidate;
            } else {
                if (dataRows < kMaxImportRows) {
                    // A kept row has one cell per field in Field order, whatever the order in the
                    // file; a column that is absent or beyond the end of a short row gives an
                    // empty cell.
                    QStringList row;
                    for (QString& c : cells) {
                        row << std::move(c);
                    }
                    kept << row;
                }
                ++dataRows;
            }
        } else if (!haveHeader) {
            candidate = {-1, -1, -1, -1, -1};
        }
        // The strings may have been moved from, and a shorter next row would not overwrite them
        // all, so they are emptied before that row starts.
        for (QString& c : cells) {
            c.clear();
        }
        rowHasText = false;
    }

    // Problems of the whole file come first and return without rows: no header, missing columns,
    // no products, too many products. A file over the limit is refused whole, not cut down to the
    // first 200.
    ImportSheet finish(const QList<CatalogCategory>& categories, const QString& currency) const {
        ImportSheet sheet;
        if (!haveHeader) {
            sheet.problem = QObject::tr("El archivo está vacío.");
            return sheet;
        }
        QStringList missing;
        // These are the names shown to the seller. The null entry makes the description optional:
        // its column may be missing without a problem.
        const std::array<const char*, fieldCount> reported = {"titulo", nullptr, "categoria",
                                                              "precio", "stock"};
        for (int f = 0; f < fieldCount; ++f) {
            if (reported[f] && column[f] < 0) {
                missing << QStringLiteral("«") + QLatin1String(reported[f]) + QStringLiteral("»");
            }
        }
        if (!missing.isEmpty()) {
            sheet.problem = QObject::tr("Faltan columnas: ") + missing.join(QStringLiteral(", ")) +
                            QObject::tr(". La primera fila tiene que ser el encabezado (titulo, "
                                        "descripcion, categoria, precio, stock). Descargá la "
                                        "plantilla para empezar.");
            return sheet;
        }
        if (dataRows == 0) {
            sheet.problem = QObject::tr("La planilla no tiene productos debajo del encabezado.");
            return sheet;
        }
        if (dataRows > kMaxImportRows) {
            sheet.problem = QObject::tr("La planilla tiene ") + QString::number(dataRows) +
                            QObject::tr(" productos. Importá hasta ") +
                            QString::number(kMaxImportRows) + QObject::tr(" por vez.");
            return sheet;
        }
        for (qsizetype k = 0; k < kept.size(); ++k) {
            sheet.rows << checkRow(int(k) + 2, kept[k], categories, currency);
        }
        return sheet;
    }
};

// Dots and spaces are dropped as thousands separators: "1.500" and "1 500" both give 1500. A
// comma, a letter or an empty text gives none, while a negative number comes through and is turned
// down by checkRow.
std::optional<qint64> stockNumber(QString text) {
    static const QRegularExpression dropped(QStringLiteral("[.\\s]"));
    text.remove(dropped);
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Strips currency signs, letters and spaces before parsing: "$ 1.500,00" reaches parseMinor as
// "1.500,00". Dots and commas are left for parseMinor to interpret with the currency.
std::optional<qint64> priceNumber(QString text, const QString& currency) {
    static const QRegularExpression dropped(QStringLiteral("[^0-9.,]"));
    text.remove(dropped);
    return parseMinor(text, currency);
}

} // namespace

// Collects the problems of the row instead of stopping at the first, so the seller can correct
// them in one go. The texts are kept as written, apart from trimming, for the preview to show when
// a value could not be read. A cell list that is too short reads as empty cells.
ImportRow checkRow(int lineNumber, const QStringList& cells,
                   const QList<CatalogCategory>& categories, const QString& currency) {
    ImportRow row;
    row.lineNumber = lineNumber;
    row.title = cells.value(title).trimmed();
    row.description = cells.value(description).trimmed();
    row.categoryText = cells.value(category).trimmed();
    row.priceText = cells.value(price).trimmed();
    row.stockText = cells.value(stock).trimmed();
    row.category = CategoryBook::match(categories, row.categoryText);
    row.price = priceNumber(row.priceText, currency);
    row.stock = stockNumber(row.stockText);
    if (row.title.size() < 3) {
        row.problems << QObject::tr("título muy corto");
    }
    if (row.title.size() > 180) {
        row.problems << QObject::tr("título de más de 180 letras");
    }
    // The empty text is tested before the failed match, so a blank cell is reported as missing and
    // not as an unknown category.
    if (row.categoryText.isEmpty()) {
        row.problems << QObject::tr("falta la categoría");
    } else if (!row.category) {
        row.problems << QObject::tr("categoría «") + row.categoryText + QObject::tr("» no existe");
    }
    // Zero is refused for the price, while the stock check below accepts it.
    if (!row.price || *row.price <= 0) {
        row.problems << QObject::tr("precio inválido");
    }
    if (!row.stock || *row.stock < 0) {
        row.problems << QObject::tr("stock inválido");
    }
    row.state = row.problems.isEmpty() ? RowState::ready : RowState::invalid;
    return row;
}

ImportSheet readSheet(const QString& text, const QList<CatalogCategory>& categories,
                      const QString& currency) {
    SheetSink sink;
    // readCsv drives the sink through cell() and endRow(), so the parsed file is not held whole as
    // a table.
    readCsv(text, sink);
    return sink.finish(categories, currency);
}

QCoro::Task<ImportReading> readSheetOffThread(std::function<QByteArray()> read,
                                              QList<CatalogCategory> categories, QString currency) {
    // The future is made before co_await: g++ 12 destroys lambda captures inside a co_await
    // expression twice.
    QFuture<ImportReading> future = QtConcurrent::run([read, categories, currency] {
        ImportReading out;
        try {
            out.sheet = readSheet(decodeCsv(read()), categories, currency);
        } catch (...) {
            out.unreadable = true;
        }
        return out;
    });
    ImportReading reading = co_await future;
    co_return reading;
}

ImportSheet readSheetRows(const QList<QStringList>& rows, const QList<CatalogCategory>& categories,
                          const QString& currency) {
    SheetSink sink;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // A copy, because cell() takes a non-const reference and `rows` is const.
            QString cell = row[i];
            sink.cell(i, cell);
        }
        sink.endRow(row.size());
    }
    return sink.finish(categories, currency);
}

QByteArray importTemplate() {
    // The byte order mark lets spreadsheet programs recognise UTF-8. The "t" after it also ends
    // the hex escape: a first column starting with a letter from a to f would be read as part of
    // "\xBF".
    return QByteArrayLiteral("\xEF\xBB\xBFtitulo,descripcion,categoria,precio,stock\r\n");
}

QString importTemplateName() {
    return QStringLiteral("plantilla-productos-zolvo.csv");
}

// "lista.CSV" stays as it is; "lista.txt" becomes "lista.txt.csv", since another extension is not
// replaced.
QString withCsvExtension(const QString& path) {
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        return path;
    }
    return path + QStringLiteral(".csv");
}

CsvPickerSpec csvPickerSpec() {
    return {QObject::tr("Planilla CSV"), QStringLiteral("text/csv"), {QStringLiteral("*.csv")},
            QObject::tr("Importar"),     QObject::tr("Guardar"),     importTemplateName()};
}

std::optional<QString> saveImportTemplate(const QString& path) {
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an existing file at that path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(importTemplate()) < 0 || !file.commit()) {
        return QObject::tr("No se pudo guardar la plantilla en ") + path + QObject::tr(".");
    }
    return std::nullopt;
}

QString templateSavedText(const QString& path) {
    return QObject::tr("Plantilla guardada en ") + path;
}

QList<ImportColumnHelp> importColumnHelp(const QString& site) {
    QString category =
        QObject::tr("El nombre de la categoría como en {site} (por ejemplo «Deportes»).");
    // Filled in after tr(), so that the translated sentence keeps one fixed key and can place the
    // name where its language needs it.
    category.replace(QStringLiteral("{site}"), site);
    return {{QStringLiteral("titulo"), QObject::tr("Nombre del producto (3 a 180 letras).")},
            {QStringLiteral("descripcion"), QObject::tr("Opcional. Sin teléfonos ni redes.")},
            {QStringLiteral("categoria"), category},
            {QStringLiteral("precio"),
             QObject::tr("En la moneda de tu mercado, con coma o punto para los centavos.")},
            {QStringLiteral("stock"), QObject::tr("Unidades disponibles (número entero).")}};
}

QStringList validCategoryLabels(const QList<CatalogCategory>& categories) {
    QStringList labels;
    for (const CatalogCategory& c : categories) {
        labels << c.fullLabel();
    }
    return labels;
}

// Shows the matched category's full label, so the seller sees what the text was taken for; without
// a match it shows the text as typed, or a dash when there was none. The price and stock cells
// follow the same rule.
QString rowCategoryCell(const ImportRow& row) {
    if (row.category) {
        return row.category->fullLabel();
    }
    return row.categoryText.isEmpty() ? QStringLiteral("—") : row.categoryText;
}

QString rowPriceCell(const ImportRow& row, const QString& currency) {
    if (row.price) {
        return Money(*row.price, currency).format();
    }
    return row.priceText.isEmpty() ? QStringLiteral("—") : row.priceText;
}

QString rowStockCell(const ImportRow& row) {
    if (row.stock) {
        return QString::number(*row.stock);
    }
    return row.stockText.isEmpty() ? QStringLiteral("—") : row.stockText;
}

// An invalid row shows its problems joined; a failed one shows the message stored by publish(),
// with a general text when there is none.
QString rowStateCell(const ImportRow& row) {
    switch (row.state) {
    case RowState::ready:
        return QObject::tr("Listo");
    case RowState::invalid:
        return row.problems.join(QStringLiteral(" · "));
    case RowState::publishing:
        return QObject::tr("Publicando…");
    case RowState::published:
        return QObject::tr("Publicado · en revisión");
    case RowState::failed:
        return row.message.value_or(QObject::tr("No se pudo publicar"));
    }
    return {};
}

QString publishButtonText(int ready) {
    if (ready <= 0) {
        return QObject::tr("Nada para publicar");
    }
    return QObject::tr("Publicar ") + QString::number(ready) +
           (ready == 1 ? QObject::tr(" producto") : QObject::tr(" productos"));
}

// Sentences with a zero count are left out: 3, 1, 0 gives "3 productos publicados: quedan en
// revisión. 1 no se pudo publicar (mirá el motivo en la tabla)." Three zeros give an empty text.
QString importSummary(int published, int failed, int invalid) {
    QStringList sentences;
    if (published > 0) {
        sentences << QString::number(published) + QLatin1Char(' ') +
                         (published == 1 ? QObject::tr("producto publicado")
                                         : QObject::tr("productos publicados")) +
                         QObject::tr(": quedan en revisión.");
    }
    if (failed > 0) {
        sentences << QString::number(failed) + QObject::tr(" no se ") +
                         (failed == 1 ? QObject::tr("pudo") : QObject::tr("pudieron")) +
                         QObject::tr(" publicar (mirá el motivo en la tabla).");
    }
    if (invalid > 0) {
        sentences << QString::number(invalid) + QObject::tr(" con errores no se ") +
                         (invalid == 1 ? QObject::tr("importó") : QObject::tr("importaron")) +
                         QStringLiteral(".");
    }
    return sentences.join(QLatin1Char(' '));
}

QString publishingText(int published, int total) {
    return QObject::tr("Publicando ") + QString::number(published) + QObject::tr(" de ") +
           QString::number(total) + QStringLiteral("…");
}

// `api` is kept as a plain pointer and has to outlive the import; the controller is held by a
// QPointer and may go away earlier. The load begins inside the constructor, before anyone can
// connect to changed(), so a new watcher should read the current state first.
ProductImport::ProductImport(StudioApi& api, StudioController* controller, QObject* parent)
    : QObject(parent)
    , m_api(&api)
    , m_controller(controller) {
    loadCategories();
}

ProductImport::~ProductImport() = default;

QString ProductImport::currency() const {
    return m_api->currency();
}

void ProductImport::retryCategories() {
    // A running load is left alone; a retry makes sense once it has ended.
    if (!m_categoriesLoading) {
        loadCategories();
    }
}

QCoro::Task<> ProductImport::loadCategories() {
    QPointer<ProductImport> self(this);
    // Tells this load from a later one: a result whose number is no longer the current one is
    // dropped.
    const int generation = ++m_categoriesGeneration;
    m_categoriesLoading = true;
    m_categories.reset();
    Q_EMIT changed();
    std::optional<QList<CatalogCategory>> loaded;
    try {
        loaded = co_await CategoryBook::all(*m_api);
    } catch (...) {
        loaded.reset();
    }
    // `self` has to be tested first, since reading m_categoriesGeneration on a destroyed object
    // would be invalid.
    if (!self || generation != m_categoriesGeneration) {
        co_return;
    }
    m_categoriesLoading = false;
    // After a failure `loaded` is empty, and with the loading flag off that is what
    // categoriesFailed() reports.
    m_categories = loaded;
    Q_EMIT changed();
}

// Throws when the load fails, which readWith turns into its error text. No member is touched after
// the await, so no check of the object's life is needed here.
QCoro::Task<QList<CatalogCategory>> ProductImport::waitCategories() {
    if (m_categories) {
        QList<CatalogCategory> ready = *m_categories;
        co_return ready;
    }
    // The book shares a running load and tries again after a failed one.
    QList<CatalogCategory> loaded = co_await CategoryBook::all(*m_api);
    co_return loaded;
}

int ProductImport::count(RowState state) const {
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [state](const ImportRow& r) { return r.state == state; }));
}

// Published and failed rows count too, so the total holds still during a run: 10 rows with 2
// invalid give 8 from start to end.
int ProductImport::toPublish() const {
    return int(m_rows.size()) - count(RowState::invalid);
}

QCoro::Task<> ProductImport::readFile(QString path) {
    // Takes the name after the last slash or backslash: "C:\docs\lista.csv" gives "lista.csv".
    // With neither, both searches give -1 and mid(0) keeps the whole path.
    const QString name = path.mid(
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    // Runs on the worker thread, so it captures the path and not the import. The exception is what
    // readSheetOffThread turns into `unreadable`.
    std::function<QByteArray()> read = [path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("unreadable");
        }
        return file.readAll();
    };
    co_await readWith(name, std::move(read));
}

QCoro::Task<> ProductImport::readBytes(QString fileName, QByteArray bytes) {
    std::function<QByteArray()> read = [bytes] { return bytes; };
    co_await readWith(std::move(fileName), std::move(read));
}

// Common path of both readers: categories first, as the row checks need them, then the file. A
// failure at either step sets the error and leaves the file name, rows and stage as they were.
QCoro::Task<> ProductImport::readWith(QString fileName, std::function<QByteArray()> read) {
    QPointer<ProductImport> self(this);
    const QString site = siteName(*m_api);
    const QString money = currency();
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();

    std::optional<QList<CatalogCategory>> categories;
    std::optional<QString> error;
    try {
        categories = co_await waitCategories();
    } catch (...) {
        error = explainError(std::current_exception(), site);
    }
    if (!self) {
        co_return;
    }
    if (!categories) {
        m_busy = false;
        m_error = error;
        Q_EMIT changed();
        co_return;
    }
    // A file chosen after a failed category load brings the categories with it, so the failed
    // state is cleared here as well.
    if (!m_categories) {
        m_categories = categories;
        m_categoriesLoading = false;
    }

    const QList<CatalogCategory> known = *categories;
    const ImportReading outcome = co_await readSheetOffThread(read, known, money);
    if (!self) {
        co_return;
    }
    m_busy = false;
    if (outcome.unreadable) {
        m_error = tr("No se pudo leer el archivo.");
    } else if (outcome.sheet.problem) {
        m_error = outcome.sheet.problem;
    } else {
        m_fileName = fileName;
        m_rows = outcome.sheet.rows;
        m_published = 0;
        m_stage = ImportStage::preview;
    }
    Q_EMIT changed();
}

// The categories are kept, so the next file does not have to load them again.
void ProductImport::chooseAnother() {
    m_stage = ImportStage::intro;
    m_rows.clear();
    m_fileName.reset();
    m_published = 0;
    m_error.reset();
    Q_EMIT changed();
}

QCoro::Task<> ProductImport::publish() {
    // Indexes are collected before the first await, so m_rows must keep its rows and their order
    // until the loop ends. Failed rows are no longer `ready`, so another call does not send them
    // again.
    QList<int> ready;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].state == RowState::ready) {
            ready << i;
        }
    }
    // The stage doubles as the lock against a second run while one is under way.
    if (ready.isEmpty() || m_stage == ImportStage::publishing) {
        co_return;
    }
    QPointer<ProductImport> self(this);
    const QString site = siteName(*m_api);
    m_stage = ImportStage::publishing;
    m_published = 0;
    Q_EMIT changed();
    for (const int i : ready) {
        // A slot connected to changed() may have destroyed the import, hence the check before the
        // row is touched.
        if (!self) {
            co_return;
        }
        m_rows[i].state = RowState::publishing;
        Q_EMIT rowChanged(i);
        // A copy, so the values handed to the request do not depend on m_rows while it is awaited.
        const ImportRow row = m_rows[i];
        // Locals, not temporaries, in the co_await expression (g++ 12 destroys those twice).
        const QString slug = row.category ? row.category->slug : QString();
        // checkRow marks a row ready when it has a category, a price above zero and a stock, so
        // the fallbacks are not expected to be used.
        const qint64 priceMinor = row.price.value_or(0);
        const qint64 units = row.stock.value_or(0);
        std::optional<QString> failure;
        try {
            co_await m_api->publishListing(slug, row.description, priceMinor, units, row.title);
        } catch (...) {
            failure = explainError(std::current_exception(), site);
        }
        if (!self) {
            co_return;
        }
        // A failure stays with its row and the loop goes on to the next one.
        m_rows[i].state = failure ? RowState::failed : RowState::published;
        m_rows[i].message = failure;
        // Counts the rows dealt with, failed ones included, so the progress reaches the total: 5
        // rows with 1 failure end at 5. count(RowState::published) gives the 4 that went through.
        ++m_published;
        Q_EMIT rowChanged(i);
        Q_EMIT changed();
    }
    // Tested after the loop because the controller may have gone away meanwhile. The stage becomes
    // `done` once the reload has finished, so the new listings are asked for before the summary
    // stage.
    if (m_controller) {
        co_await m_controller->loadListings();
        if (!self) {
            co_return;
        }
    }
    m_stage = ImportStage::done;
    Q_EMIT changed();
}

} // namespace zo
