/*
 * Walks a seller through publishing products from a CSV file inside one dialog. A ProductImport
 * holds the stage, the rows and the counts, and the widget here is drawn from it: its change
 * signal replaces the whole content, while its row signal refreshes one table line. Reading a
 * file, publishing and going back are requests to that object, and the screen moves on when it
 * signals. File selectors answer through callbacks that may come after the dialog is gone, so
 * those hold guarded pointers. The exported coroutine gives its caller no result.
 */
#include "product_import_dialog.h"

#include "catalog_actions.h"

#include "catalog/catalog_text.h"
#include "catalog/product_import.h"
#include "platform/files/file_selector.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zo {

namespace {

// The dialog's content: it draws the import's state and hands the seller's choices to it.
class ImportFlow : public QWidget {
public:
    // The import is a child of this widget and ends with it. The closing rebuild() is needed
    // because the signals only report later changes, and nothing has been drawn yet.
    ImportFlow(StudioHub& hub, ui::StudioDialog* dialog)
        : m_hub(&hub)
        , m_dialog(dialog)
        , m_import(new ProductImport(hub.api(), &hub.studio(), this)) {
        setObjectName(QStringLiteral("importFlow"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        connect(m_import, &ProductImport::changed, this, [this] { rebuild(); });
        connect(m_import, &ProductImport::rowChanged, this, [this](int i) { syncRow(i); });
        rebuild();
    }

    ProductImport& import() { return *m_import; }

private:
    // Drops the present content and builds the one for the current stage. The old widget is hidden
    // at once but deleted later, because the press that led here may come from a button inside it,
    // such as the one that shows the categories; a direct delete would destroy that button while
    // its handler is still running.
    void rebuild() {
        const auto stage = m_import->stage();
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        // The old table goes away with the old content. With the pointer cleared, syncRow()
        // returns early until sheet() makes another table, and the intro stage makes none.
        m_table = nullptr;
        m_content = new QWidget;
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_column->addWidget(m_content);
        if (stage == ImportStage::intro)
            intro(column);
        else
            sheet(column);
    }

    // The column help comes from importColumnHelp() for the current site, so no column name is
    // repeated here and the list follows what that function returns.
    void intro(QVBoxLayout* column) {
        const QString site = siteName(m_hub->api());
        auto* panel = new QWidget;
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        l->addWidget(new ui::SText(
            {.text = tr("Cómo tiene que ser la planilla"), .size = 14.5, .weight = 800}));
        l->addWidget(new ui::SText(
            {.text =
                 tr("Una fila por producto. La primera fila es el encabezado con estas columnas:"),
             .size = 13,
             .color = &ui::Tokens::mutedText,
             .wrap = true}));
        for (const ImportColumnHelp& help : importColumnHelp(site)) {
            auto* line = new QHBoxLayout;
            auto* key =
                new ui::SText({.text = help.column, .size = 13, .weight = 700, .tabular = true});
            key->setFixedWidth(110);
            line->addWidget(key);
            line->addWidget(new ui::SText({.text = help.explanation, .size = 13, .wrap = true}), 1);
            l->addLayout(line);
        }
        l->addWidget(
            new ui::TextButton({.label = m_showCategories ? tr("Ocultar categorías válidas")
                                                          : tr("Ver categorías válidas"),
                                .color = &ui::Tokens::accent,
                                .fontSize = 13,
                                .height = 28,
                                .padding = 0,
                                .link = true},
                               [this] {
                                   m_showCategories = !m_showCategories;
                                   rebuild();
                               }));
        if (m_showCategories)
            l->addWidget(categories());
        column->addWidget(new ui::Card(panel, {.padding = 16, .color = &ui::Tokens::inset}));
        column->addWidget(new ui::SText(
            {.text = tr("Cada producto se publica en revisión, igual que desde el formulario. Las "
                        "fotos se agregan después desde «Editar»."),
             .size = 12.5,
             .color = &ui::Tokens::mutedText,
             .wrap = true}));
        if (const auto& error = m_import->error())
            column->addWidget(new ui::FormError(*error));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* save = new ui::SButton({.label = tr("Descargar plantilla"),
                                      .kind = ui::SButton::Kind::outline,
                                      .icon = ui::icon::download,
                                      .height = 42,
                                      .fontSize = 13.5},
                                     [this] { saveTemplate(); });
        save->setObjectName(QStringLiteral("saveTemplate"));
        buttons->addWidget(save);
        // The busy look is read from the import while drawing, so it changes only when a change
        // signal rebuilds the page.
        auto* choose = new ui::SButton({.label = tr("Elegir archivo CSV"),
                                        .icon = ui::icon::upload_file,
                                        .height = 42,
                                        .busy = m_import->busy(),
                                        .fontSize = 13.5},
                                       [this] { chooseFile(); });
        choose->setObjectName(QStringLiteral("chooseCsv"));
        buttons->addWidget(choose);
        column->addLayout(buttons);
    }

    QWidget* categories() {
        // Loading is tested before absence, so that a list still on its way is not shown as one
        // that failed.
        if (m_import->categoriesLoading())
            return new ui::Spinner(20);
        if (!m_import->categories()) {
            return new ui::TextButton({.label = tr("No se pudieron leer. Reintentar"),
                                       .color = &ui::Tokens::danger,
                                       .fontSize = 12.5,
                                       .height = 26,
                                       .padding = 0},
                                      [this] { m_import->retryCategories(); });
        }
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        QHBoxLayout* line = nullptr;
        int used = 0;
        // Breaks the pills into lines by hand, adding a gap of 6 after each. With widths 300, 300
        // and 200, used grows to 306 and then 612; 612 + 200 is over 780, so the third pill opens
        // a new line and used restarts at 206. The null test makes the first pill open a line, and
        // a pill wider than 780 gets a line where nothing stands before it.
        for (const QString& label : validCategoryLabels(*m_import->categories())) {
            auto* pill = new ui::SPill({.text = label, .size = 11.5});
            const int w = pill->sizeHint().width();
            if (!line || used + w > 780) {
                line = new QHBoxLayout;
                line->setSpacing(6);
                line->setAlignment(Qt::AlignLeft);
                column->addLayout(line);
                used = 0;
            }
            line->addWidget(pill);
            used += w + 6;
        }
        return box;
    }

    // Draws the three stages after the intro. The file name, the table and the button row are
    // common to them; the pills, the progress bar and the summary card each belong to one stage.
    void sheet(QVBoxLayout* column) {
        const auto stage = m_import->stage();
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new ui::IconBadge(ui::icon::table_view, &ui::Tokens::accent, 32));
        header->addWidget(
            new ui::SText(
                {.text = m_import->fileName().value_or(QString()), .size = 14, .weight = 700}),
            1);
        if (stage == ImportStage::preview) {
            header->addWidget(new ui::SPill(
                {.text = QString::number(m_import->count(RowState::ready)) + tr(" listos"),
                 .color = &ui::Tokens::success}));
            // The ready count is shown even at zero, but the error pill appears only when there is
            // something to report.
            if (const int invalid = m_import->count(RowState::invalid))
                header->addWidget(
                    new ui::SPill({.text = QString::number(invalid) + tr(" con errores"),
                                   .color = &ui::Tokens::danger}));
        }
        column->addLayout(header);
        if (stage == ImportStage::publishing) {
            column->addWidget(
                new ui::SText({.text = publishingText(m_import->published(), m_import->toPublish()),
                               .size = 13}));
            // Kept at 1 or more so that an import with nothing to publish does not divide by zero.
            // With 3 of 12 rows published the bar starts at 0.25, which lets a rebuild in mid-run
            // pick up at the right place.
            const int total = std::max(1, m_import->toPublish());
            m_progress = new ui::ThinBar(qreal(m_import->published()) / total);
            column->addWidget(m_progress);
        }
        if (stage == ImportStage::done) {
            const int published = m_import->count(RowState::published);
            // One published row is enough for the green card: 1 published and 5 failed still
            // counts as good, and the text gives the three counts. Red means that nothing was
            // published.
            const bool good = published > 0;
            auto* body = new QWidget;
            auto* l = new QHBoxLayout(body);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(new ui::IconBadge(
                good ? ui::icon::check_circle : ui::icon::error_outline,
                good ? ui::Ink(&ui::Tokens::success) : ui::Ink(&ui::Tokens::danger), 32));
            l->addWidget(
                new ui::SText({.text = importSummary(published, m_import->count(RowState::failed),
                                                     m_import->count(RowState::invalid)),
                               .size = 13,
                               .wrap = true}),
                1);
            auto* summary = new ui::Card(body, {.padding = 12,
                                                .color = good ? ui::Ink(&ui::Tokens::successFill)
                                                              : ui::Ink(&ui::Tokens::dangerFill)});
            summary->setObjectName(QStringLiteral("importSummary"));
            column->addWidget(summary);
        }
        // The table gets one line per import row, in the same order, so that the index carried by
        // rowChanged is also the table's line. The six columns are filled by number in syncRow()
        // and must stay in step with it.
        m_table = new QTableWidget(int(m_import->rows().size()), 6);
        m_table->setObjectName(QStringLiteral("importTable"));
        m_table->setHorizontalHeaderLabels(
            {tr("Fila"), tr("Título"), tr("Categoría"), tr("Precio"), tr("Stock"), tr("Estado")});
        m_table->verticalHeader()->hide();
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->setSelectionMode(QAbstractItemView::NoSelection);
        m_table->setWordWrap(true);
        // Title and state hold the longest texts, so they share the spare width and wrap in it.
        m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        m_table->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
        m_table->setMinimumHeight(320);
        m_table->setShowGrid(false);
        m_table->setAlternatingRowColors(false);
        const ui::Tokens& t = ui::Theme::of(this).colors;
        // One arg() call with five values fills the markers in a single pass and replaces repeated
        // ones too, so %3 colours the three borders and %4 both header backgrounds.
        m_table->setStyleSheet(
            QStringLiteral("QTableWidget { background: %1; color: %2; border: 1px solid %3; "
                           "border-radius: 10px; } QTableWidget::item { padding: 6px; "
                           "border-bottom: 1px solid %3; } QHeaderView::section { background: %4; "
                           "color: %5; border: none; border-bottom: 1px solid %3; padding: 6px; "
                           "font-weight: 700; } QTableCornerButton::section { background: %4; }")
                .arg(t.inset.name(), t.text.name(), t.line.name(), t.panel.name(),
                     t.mutedText.name()));
        for (int i = 0; i < m_import->rows().size(); ++i)
            syncRow(i);
        // The first column is narrowed before the row heights are measured, because the two
        // stretched columns take up the width it gives back and wrapped text changes height with
        // its column.
        m_table->resizeColumnToContents(0);
        m_table->resizeRowsToContents();
        column->addWidget(m_table, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        if (stage == ImportStage::preview) {
            buttons->addWidget(new ui::SButton({.label = tr("Elegir otro archivo"),
                                                .kind = ui::SButton::Kind::outline,
                                                .height = 42,
                                                .fontSize = 13.5},
                                               [this] { m_import->chooseAnother(); }));
            const int ready = m_import->count(RowState::ready);
            // With no ready row the button gets an empty action, so a press cannot start a
            // publication with nothing in it.
            auto* publish =
                new ui::SButton({.label = publishButtonText(ready),
                                 .icon = ui::icon::check,
                                 .height = 42,
                                 .fontSize = 13.5},
                                ready > 0 ? ui::SButton::Action([this] { m_import->publish(); })
                                          : ui::SButton::Action{});
            publish->setObjectName(QStringLiteral("publishRows"));
            buttons->addWidget(publish);
        } else if (stage == ImportStage::publishing) {
            buttons->addWidget(new ui::SButton(
                {.label = tr("Publicando…"), .height = 42, .busy = true, .fontSize = 13.5}, {}));
        } else {
            // The handler holds its own guarded pointer to the dialog and does not go through this
            // widget, so it can tell whether the dialog still exists before finishing it.
            QPointer<ui::StudioDialog> dialog(m_dialog);
            auto* close =
                new ui::SButton({.label = tr("Listo"), .height = 42, .fontSize = 13.5}, [dialog] {
                    if (dialog)
                        dialog->finish(true);
                });
            close->setObjectName(QStringLiteral("importDone"));
            buttons->addWidget(close);
        }
        column->addLayout(buttons);
    }

    // Rewrites the six cells of one row from the import's present state. It serves both the first
    // filling of the table and later row signals, so a signal that comes while there is no table,
    // or with an index out of range, is ignored.
    void syncRow(int i) {
        if (!m_table || i < 0 || i >= m_import->rows().size())
            return;
        const ImportRow& row = m_import->rows()[i];
        const ui::Tokens& t = ui::Theme::of(this).colors;
        auto cell = [&](int column, const QString& text, bool bad) {
            // The table owns its items, and setItem() deletes the one it replaces, so repeated
            // calls for a row do not pile up.
            auto* item = new QTableWidgetItem(text);
            item->setForeground(bad ? t.danger : t.text);
            m_table->setItem(i, column, item);
        };
        cell(0, QString::number(row.lineNumber), false);
        cell(1, row.title.isEmpty() ? QStringLiteral("—") : row.title, false);
        // A missing category, price or stock is what turns its own cell red, whatever the state of
        // the row as a whole.
        cell(2, rowCategoryCell(row), !row.category);
        cell(3, rowPriceCell(row, m_import->currency()), !row.price);
        cell(4, rowStockCell(row), !row.stock);
        const bool bad = row.state == RowState::invalid || row.state == RowState::failed;
        cell(5, rowStateCell(row), bad);
        // Green is set after the cell is made, because cell() creates a new item and knows only
        // red and the normal colour. States other than published, ready, invalid and failed keep
        // the normal text colour.
        if (row.state == RowState::published || row.state == RowState::ready)
            m_table->item(i, 5)->setForeground(t.success);
        m_table->resizeRowToContents(i);
        // The bar belongs to the publishing stage alone, hence the stage test beside the pointer
        // test. Moving it here spares a rebuild of the whole table for each row.
        if (m_progress && m_import->stage() == ImportStage::publishing)
            m_progress->setValue(qreal(m_import->published()) / std::max(1, m_import->toPublish()));
    }

    void chooseFile() {
        zolvo::platform::FileSelector* selector = fileSelector(this);
        if (!selector) {
            ui::toast(this, tr("Esta computadora no ofrece cómo elegir archivos."), true);
            return;
        }
        const CsvPickerSpec spec = csvPickerSpec();
        zolvo::platform::FileRequest request;
        request.title = spec.openConfirm;
        request.filters = {{spec.label, spec.patterns}};
        // The answer comes through a callback, by which time the dialog may be closed. An empty
        // list of paths leaves the import as it was, and of several paths only the first is read.
        QPointer<ImportFlow> self(this);
        selector->openFile(this, request, [self](const QStringList& paths) {
            if (!self || paths.isEmpty())
                return;
            self->m_import->readFile(paths.first());
        });
    }

    // Follows the same steps as chooseFile(), with a suggested name added, and writes the template
    // without touching the import's state.
    void saveTemplate() {
        zolvo::platform::FileSelector* selector = fileSelector(this);
        if (!selector) {
            ui::toast(this, tr("Esta computadora no ofrece cómo elegir archivos."), true);
            return;
        }
        const CsvPickerSpec spec = csvPickerSpec();
        zolvo::platform::FileRequest request;
        request.title = spec.saveConfirm;
        request.filters = {{spec.label, spec.patterns}};
        request.suggestedName = spec.suggestedName;
        QPointer<ImportFlow> self(this);
        selector->saveFile(this, request, [self](const QStringList& paths) {
            if (!self || paths.isEmpty())
                return;
            // The extension is settled before writing, so the path that is written and the path
            // named in the message are the same.
            const QString path = withCsvExtension(paths.first());
            const std::optional<QString> error = saveImportTemplate(path);
            // An empty optional means the template was saved. In that case the toast shows the
            // saved path, otherwise the error text in the error style.
            ui::toast(self, error.value_or(templateSavedText(path)), error.has_value());
        });
    }

    StudioHub* m_hub;
    QPointer<ui::StudioDialog> m_dialog;
    ProductImport* m_import;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    // Points into m_content and is null while the intro is shown.
    QTableWidget* m_table = nullptr;
    ui::ThinBar* m_progress = nullptr;
    // Kept here and not in the content, so that the category list stays open or closed across
    // rebuilds.
    bool m_showCategories = false;
};

} // namespace

// Completes once the awaited dialog does. It does not say whether anything was published, so a
// caller that shows products has to read them again.
QCoro::Task<> showImportProductsDialog(QWidget* context) {
    StudioHub& hub = StudioScope::read(context);
    ui::DialogBuilder builder = [&hub](ui::StudioDialog* dialog) {
        return new ImportFlow(hub, dialog);
    };
    auto showing = ui::showStudioDialog(
        context, builder, QObject::tr("Importar productos"), 900,
        QObject::tr("Publicá varios productos de una vez desde una planilla CSV (Excel o Google "
                    "Sheets)."));
    co_await std::move(showing);
}

} // namespace zo
