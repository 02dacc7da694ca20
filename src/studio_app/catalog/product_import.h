// The product import from a CSV spreadsheet as logic: reading the file (off the UI thread),
// the header and the rows with their checks, publishing the ready rows one by one, and the
// texts of the preview table and the summary. `ProductImport` holds one import's state for
// the dialog, which only draws it.
#pragma once

#include "data/catalog_records.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zo {

class StudioApi;
class StudioController;

// Import at most this many products at once.
inline constexpr int kMaxImportRows = 200;

enum class RowState { ready, invalid, publishing, published, failed };
enum class ImportStage { intro, preview, publishing, done };

// One data line of the file after its checks.
struct ImportRow {
    int lineNumber = 0; // among the non-blank data rows, + 2 (the header is line 1)
    QString title;
    QString description;
    QString categoryText;
    std::optional<CatalogCategory> category;
    QString priceText;
    std::optional<qint64> price; // minor units
    QString stockText;
    std::optional<qint64> stock;
    QStringList problems;
    RowState state = RowState::ready;
    std::optional<QString> message; // for failed: why

    friend bool operator==(const ImportRow&, const ImportRow&) = default;
};

// A file read: either a problem of the file as a whole or its rows.
struct ImportSheet {
    std::optional<QString> problem;
    QList<ImportRow> rows;
};

// The header, the limits and the row checks, over the text of a file.
ImportSheet readSheet(const QString& text, const QList<CatalogCategory>& categories,
                      const QString& currency);
// The same over rows already parsed (parseCsv's), for tests and the fuzz target.
ImportSheet readSheetRows(const QList<QStringList>& rows, const QList<CatalogCategory>& categories,
                          const QString& currency);
// The file's bytes read (decoded, parsed, checked) on a worker thread; the UI thread only
// waits. `read` runs on the worker too and may throw (an unreadable file gives
// `unreadable`).
struct ImportReading {
    ImportSheet sheet;
    bool unreadable = false;
};
QCoro::Task<ImportReading> readSheetOffThread(std::function<QByteArray()> read,
                                              QList<CatalogCategory> categories, QString currency);
// One row's checks (cells: title, description, category, price, stock as written).
ImportRow checkRow(int lineNumber, const QStringList& cells,
                   const QList<CatalogCategory>& categories, const QString& currency);

// The template: a byte order mark and "titulo,descripcion,categoria,precio,stock" CRLF.
QByteArray importTemplate();
QString importTemplateName();
// The chosen path with ".csv" added when it does not end so (in any case).
QString withCsvExtension(const QString& path);

// What the file pickers of the import offer: one type group "Planilla CSV".
struct CsvPickerSpec {
    QString label;         // "Planilla CSV"
    QString mimeType;      // "text/csv"
    QStringList patterns;  // "*.csv"
    QString openConfirm;   // "Importar"
    QString saveConfirm;   // "Guardar"
    QString suggestedName; // importTemplateName()
};
CsvPickerSpec csvPickerSpec();
// Writes the template there (replacing any file); the error text, or none when saved.
std::optional<QString> saveImportTemplate(const QString& path);
// "Plantilla guardada en " + path
QString templateSavedText(const QString& path);

// The intro stage's column table, in order.
struct ImportColumnHelp {
    QString column;
    QString explanation;
};
QList<ImportColumnHelp> importColumnHelp(const QString& site);
// The valid categories as the intro lists them ("Moda › Remeras" for a child), in the book's
// order.
QStringList validCategoryLabels(const QList<CatalogCategory>& categories);

// The preview table's cells and the stage texts.
QString rowCategoryCell(const ImportRow& row);
QString rowPriceCell(const ImportRow& row, const QString& currency);
QString rowStockCell(const ImportRow& row);
QString rowStateCell(const ImportRow& row);
// "Publicar 3 productos", "Publicar 1 producto", or "Nada para publicar".
QString publishButtonText(int ready);
// The summary of the done stage (sentences with a count above zero).
QString importSummary(int published, int failed, int invalid);
// "Publicando 2 de 5…"
QString publishingText(int published, int total);

class ProductImport : public QObject {
    Q_OBJECT
public:
    // `controller` may be null (its showable listings are reloaded after publishing). The
    // market's categories start loading at once.
    ProductImport(StudioApi& api, StudioController* controller, QObject* parent = nullptr);
    ~ProductImport() override;

    ImportStage stage() const { return m_stage; }
    const std::optional<QString>& fileName() const { return m_fileName; }
    const QList<ImportRow>& rows() const { return m_rows; }
    int published() const { return m_published; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    QString currency() const;

    // The categories: loading, loaded, or failed.
    bool categoriesLoading() const { return m_categoriesLoading; }
    const std::optional<QList<CatalogCategory>>& categories() const { return m_categories; }
    bool categoriesFailed() const { return !m_categoriesLoading && !m_categories; }
    void retryCategories();

    int count(RowState state) const;
    // Rows that are not invalid (the publishing progress's total).
    int toPublish() const;

    // Reads the chosen file (off the UI thread); preview on success, else the error in intro.
    QCoro::Task<> readFile(QString path);
    // The same from bytes already read (tests).
    QCoro::Task<> readBytes(QString fileName, QByteArray bytes);
    // Back to intro, rows cleared.
    void chooseAnother();
    // Publishes the ready rows one by one; stops when the import goes away.
    QCoro::Task<> publish();

Q_SIGNALS:
    void changed();
    // One row's state changed (the table redraws that line).
    void rowChanged(int index);

private:
    QCoro::Task<> loadCategories();
    QCoro::Task<QList<CatalogCategory>> waitCategories();
    QCoro::Task<> readWith(QString fileName, std::function<QByteArray()> read);

    StudioApi* m_api;
    QPointer<StudioController> m_controller;
    ImportStage m_stage = ImportStage::intro;
    std::optional<QString> m_fileName;
    QList<ImportRow> m_rows;
    int m_published = 0;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_categoriesLoading = false;
    std::optional<QList<CatalogCategory>> m_categories;
    std::optional<QString> m_categoriesError;
    int m_categoriesGeneration = 0;
};

} // namespace zo
