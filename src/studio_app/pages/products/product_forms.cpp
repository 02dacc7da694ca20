/*
 * Holds the forms that add and edit a product, the field helpers they share, and the coroutines
 * that open them as dialogs. Adding creates the listing first, uploads the photos against the id
 * it returns, reloads the listings and closes with that id. Editing draws its body anew from
 * members in rebuild(), so values typed in the variant rows must pass through keepInputs() before
 * a redraw. There, photo changes go out at once, while text, prices and stock wait for
 * saveChanges(). Both forms watch themselves and their dialog with QPointers, since either can
 * vanish during a wait.
 */
#include "product_forms.h"

#include "catalog_actions.h"

#include "catalog/catalog_text.h"
#include "catalog/category_book.h"
#include "catalog/listing_photos.h"
#include "catalog/product_edit.h"
#include "core/money.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace zo {

namespace {

// The number is also written out in the title counter and in the error text of publish(); change
// them together.
constexpr int kMaxTitle = 180;
constexpr int kMaxDescription = 4000;
// Applied by the add form, whose hint text repeats the number.
constexpr int kMaxPhotos = 12;

// The validator only limits the characters: digits, dots and commas. It lets through an empty
// field and text such as "1.2,3.", so the value still has to be parsed and checked when the form
// is sent.
QLineEdit* priceField(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setPlaceholderText(QObject::tr("0,00"));
    edit->setMinimumHeight(40);
    return edit;
}

// Digits alone, so a minus sign cannot be typed, but the field may be empty or hold more digits
// than fit in 64 bits. publish() catches both when it converts the text.
QLineEdit* stockField(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setMinimumHeight(40);
    return edit;
}

// A field with a text before it (the currency) or after it ("unidades").
QWidget* affixed(QWidget* field, const QString& prefix, const QString& suffix) {
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    if (!prefix.isEmpty())
        l->addWidget(new ui::SText({.text = prefix, .size = 14, .weight = 700}));
    // The field takes all the spare width and moves into the new box, which from then on owns it,
    // whatever parent it was created with.
    l->addWidget(field, 1);
    if (!suffix.isEmpty())
        l->addWidget(new ui::SText({.text = suffix, .size = 13, .color = &ui::Tokens::mutedText}));
    return box;
}

// The height follows the widget's font: with a line spacing of 17, three to six lines come to
// between 67 and 118 pixels, the 16 being room around the text. Longer text scrolls.
QPlainTextEdit* descriptionField(int minLines, int maxLines) {
    auto* edit = new QPlainTextEdit;
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * minLines + 16);
    edit->setMaximumHeight(line * maxLines + 16);
    // QPlainTextEdit has no maximum length of its own, so the limit is kept here by cutting after
    // each change.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const QString text = edit->toPlainText();
        if (text.size() > kMaxDescription) {
            // Setting the text fires textChanged again. The second pass finds exactly
            // kMaxDescription characters and stops, so this does not loop. The cursor returns to
            // the start with the new text, hence the move to the end.
            edit->setPlainText(text.left(kMaxDescription));
            edit->moveCursor(QTextCursor::End);
        }
    });
    return edit;
}

// Breaks the tiles into lines by their size hints, as QHBoxLayout does not wrap. With hints of 88
// and a width of 600, six tiles end at 568 and a seventh would reach 576 + 88 = 664, so it opens a
// new line. A tile wider than the width gets its own line, and an empty list gives an empty box.
QWidget* flow(const QList<QWidget*>& tiles, int width) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QHBoxLayout* line = nullptr;
    int used = 0;
    for (QWidget* tile : tiles) {
        const int w = tile->sizeHint().width();
        if (!line || used + w > width) {
            line = new QHBoxLayout;
            line->setSpacing(8);
            // Without the alignment a short last line would spread its tiles over the full width.
            line->setAlignment(Qt::AlignLeft);
            column->addLayout(line);
            used = 0;
        }
        line->addWidget(tile);
        used += w + 8;
    }
    return box;
}

// ---- Add ----

class AddProductForm : public QWidget {
public:
    // Creates the fixed fields once. The category and photo areas are only empty layouts here,
    // which syncCategories() and syncPhotos() fill and refill later without touching the other
    // fields.
    AddProductForm(StudioHub& hub, ui::StudioDialog* dialog)
        : m_hub(&hub)
        , m_dialog(dialog) {
        setObjectName(QStringLiteral("addProductForm"));
        const QString currency = hub.api().currency();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* titleHead = new QHBoxLayout;
        titleHead->addWidget(new ui::FieldLabel(tr("Título")), 1);
        m_counter = new ui::SText(
            {.text = QStringLiteral("0/180"), .size = 11.5, .color = &ui::Tokens::faintText});
        titleHead->addWidget(m_counter);
        column->addLayout(titleHead);
        m_title = new QLineEdit;
        m_title->setObjectName(QStringLiteral("title"));
        m_title->setMaxLength(kMaxTitle);
        m_title->setPlaceholderText(tr("Qué es, marca y modelo"));
        m_title->setMinimumHeight(40);
        // The counter shows the text as typed, while publish() measures it trimmed, so the two can
        // differ by the outer spaces.
        connect(m_title, &QLineEdit::textChanged, this, [this](const QString& t) {
            m_counter->setText(QString::number(t.size()) + QStringLiteral("/180"));
        });
        column->addWidget(m_title);
        column->addWidget(new ui::FieldLabel(tr("Descripción"), true));
        m_description = descriptionField(3, 6);
        m_description->setObjectName(QStringLiteral("description"));
        m_description->setPlaceholderText(
            tr("Materiales, medidas, para qué sirve. Sin teléfonos ni "
               "redes: Zolvo los bloquea."));
        column->addWidget(m_description);
        column->addWidget(new ui::FieldLabel(tr("Categoría")));
        m_categoryBox = new QVBoxLayout;
        column->addLayout(m_categoryBox);
        auto* amounts = new QHBoxLayout;
        amounts->setSpacing(12);
        auto* priceColumn = new QVBoxLayout;
        priceColumn->addWidget(new ui::FieldLabel(tr("Precio")));
        m_price = priceField(this);
        m_price->setObjectName(QStringLiteral("price"));
        priceColumn->addWidget(affixed(m_price, currencySymbol(currency), {}));
        amounts->addLayout(priceColumn, 1);
        auto* stockColumn = new QVBoxLayout;
        stockColumn->addWidget(new ui::FieldLabel(tr("Stock")));
        m_stock = stockField(this);
        m_stock->setObjectName(QStringLiteral("stock"));
        m_stock->setPlaceholderText(tr("Unidades disponibles"));
        stockColumn->addWidget(affixed(m_stock, {}, tr("unidades")));
        amounts->addLayout(stockColumn, 1);
        column->addLayout(amounts);
        column->addWidget(new ui::FieldLabel(tr("Fotos"), true));
        column->addWidget(new ui::SText({.text = tr("La primera es la portada. JPG, PNG, WEBP o "
                                                    "AVIF; hasta 12."),
                                         .size = 12.5,
                                         .color = &ui::Tokens::mutedText,
                                         .wrap = true}));
        m_photosBox = new QVBoxLayout;
        column->addLayout(m_photosBox);
        auto* note = new ui::Card(
            new ui::SText(
                {.text = tr("Zolvo revisa cada producto nuevo antes de publicarlo. Cuando "
                            "lo apruebe vas a poder agregarlo a tus vivos desde "
                            "Productos."),
                 .size = 12.5,
                 .color = &ui::Tokens::accent,
                 .wrap = true}),
            {.padding = 12, .color = &ui::Tokens::selectionFill});
        column->addWidget(note);
        m_error = new ui::FormError({});
        m_error->setObjectName(QStringLiteral("formError"));
        m_error->hide();
        column->addWidget(m_error);
        auto* bottom = new QHBoxLayout;
        m_progress = new ui::SText({.size = 12.5, .color = &ui::Tokens::mutedText});
        m_progress->setObjectName(QStringLiteral("progress"));
        bottom->addWidget(m_progress, 1);
        m_cancel = new ui::SButton({.label = tr("Cancelar"),
                                    .kind = ui::SButton::Kind::outline,
                                    .height = 42,
                                    .fontSize = 13.5},
                                   [this] {
                                       if (m_dialog)
                                           m_dialog->finish({});
                                   });
        bottom->addWidget(m_cancel);
        m_publish = new ui::SButton({.label = tr("Publicar producto"),
                                     .icon = ui::icon::check,
                                     .height = 42,
                                     .fontSize = 13.5},
                                    [this] { publish(); });
        m_publish->setObjectName(QStringLiteral("publish"));
        bottom->addWidget(m_publish);
        column->addLayout(bottom);
        // Both calls come last because they use the boxes and flags set up above; loadCategories()
        // already draws before its first wait.
        syncPhotos();
        // The returned task is dropped; a QCoro task starts at once and goes on without its
        // handle.
        loadCategories();
    }

    QLineEdit* titleEdit() const { return m_title; }
    // Photos as the picker hands them (tests give them straight). Their thumbnails are
    // decoded on a worker, under the picture limits (a huge or damaged file stays a
    // placeholder).
    void addPhotos(const QList<PickedPhoto>& photos) {
        QList<std::pair<int, QByteArray>> pending;
        for (const PickedPhoto& p : photos) {
            // Photos over the limit are dropped without a message: with ten in the form and five
            // picked, the first two go in and the other three are left out.
            if (m_photos.size() >= kMaxPhotos)
                break;
            m_photos.append(p);
            m_thumbs.append(QImage());
            m_serials.append(++m_serial);
            pending.append({m_serial, p.bytes});
        }
        syncPhotos();
        if (!pending.isEmpty())
            decodeThumbnails(std::move(pending));
    }
    // The thumbnails decoded so far, in the photos' order (tests).
    const QList<QImage>& thumbnails() const { return m_thumbs; }

private:
    // Runs when the form opens and again from the retry button. Clearing both members first puts
    // the area back to the spinner. A choice made earlier stays in m_slug and is offered again
    // when the list arrives.
    QCoro::Task<> loadCategories() {
        QPointer<AddProductForm> self(this);
        m_categories.reset();
        m_categoriesFailed = false;
        syncCategories();
        std::optional<QList<CatalogCategory>> loaded;
        // Any exception leaves loaded empty, which the lines after the wait read as a failure. An
        // empty list that did load is not a failure and gives a dropdown without items.
        try {
            auto reading = CategoryBook::all(m_hub->api());
            loaded = co_await std::move(reading);
        } catch (...) {
        }
        if (!self)
            co_return;
        m_categories = loaded;
        m_categoriesFailed = !loaded;
        syncCategories();
    }

    // Draws one of three states: failed, still loading (no list and no failure), or the dropdown.
    // The failure is tested first because m_categories is empty in that case too.
    void syncCategories() {
        while (QLayoutItem* item = m_categoryBox->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // Deleted later rather than now, since the retry button inside this area may be
                // the one whose press led here. Hiding it keeps the old widget from showing beside
                // the new one until then.
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        // The old dropdown is on its way out, and setBusy() and publish() test this pointer before
        // using it.
        m_dropdown = nullptr;
        if (m_categoriesFailed) {
            auto* line = new QWidget;
            auto* l = new QHBoxLayout(line);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(new ui::SText({.text = tr("No se pudieron leer las categorías."),
                                        .size = 12.5,
                                        .color = &ui::Tokens::danger}));
            l->addWidget(new ui::TextButton({.label = tr("Reintentar"),
                                             .color = &ui::Tokens::accent,
                                             .fontSize = 12.5,
                                             .height = 26,
                                             .padding = 4,
                                             .link = true},
                                            [this] { loadCategories(); }));
            l->addStretch(1);
            m_categoryBox->addWidget(line);
            return;
        }
        if (!m_categories) {
            m_categoryBox->addWidget(new ui::Spinner(20));
            return;
        }
        QList<ui::SDropdown::Item> items;
        // A category with a parent is listed as "parent › own label", so equal labels under
        // different parents can be told apart. The slug is the value that gets sent.
        for (const CatalogCategory& c : *m_categories) {
            items.append({c.slug, c.parentLabel ? *c.parentLabel + QStringLiteral(" › ") + c.label
                                                : c.label});
        }
        m_dropdown = new ui::SDropdown(
            {.value = m_slug.value_or(QString()), .items = items, .name = tr("Categoría")},
            [this](const QString& v) { m_slug = v; });
        m_dropdown->setObjectName(QStringLiteral("category"));
        // The list can arrive while the form is publishing, after setBusy() has already run, so
        // the new dropdown has to take the state itself.
        m_dropdown->setEnabled(!m_busy);
        m_categoryBox->addWidget(m_dropdown);
    }

    void syncPhotos() {
        while (QLayoutItem* item = m_photosBox->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        QList<QWidget*> tiles;
        for (int i = 0; i < m_photos.size(); ++i) {
            QImage image;
            image.loadFromData(m_photos[i].bytes);
            auto* tile =
                new ui::PhotoTile({.image = image,
                                   .mark = i == 0 ? tr("Portada") : QString(),
                                   .tooltip = m_photos[i].name,
                                   .size = 88},
                                  [this, i] {
                                      if (m_busy || i >= m_photos.size())
                                          return;
                                      m_photos.removeAt(i);
                                      QTimer::singleShot(0, this, [this] { syncPhotos(); });
                                  });
            tile->setEnabled(!m_busy);
            tiles.append(tile);
        }
        // At the limit the add tile disappears; it comes back on the next redraw with fewer
        // photos.
        if (m_photos.size() < kMaxPhotos) {
            auto* add = new ui::AddPhotoTile([this] { pick(); }, 88);
            add->setObjectName(QStringLiteral("addPhotos"));
            add->setEnabled(!m_busy);
            tiles.append(add);
        }
        m_photosBox->addWidget(flow(tiles, 600));
    }

    // Decoding runs on a pool thread, so large pictures do not hold up the window. Each picture
    // travels with its serial number, and the results are placed by that number and not by their
    // order.
    QCoro::Task<> decodeThumbnails(QList<std::pair<int, QByteArray>> pending) {
        QPointer<AddProductForm> self(this);
        // The list is captured by copy and the limits are local, so the worker reads no member of
        // the form and is unaffected if the form is destroyed.
        auto decoding = QtConcurrent::run([pending] {
            ui::NetImageCache::Limits limits;
            limits.maxFileBytes = kMaxPhotoBytes;
            limits.maxSide = 256;
            QList<std::pair<int, QImage>> out;
            for (const auto& [serial, bytes] : pending)
                out.append({serial, ui::NetImageCache::decode(bytes, limits)});
            return out;
        });
        // The wait resumes on the form's own thread, where touching members and widgets is allowed
        // again.
        const QList<std::pair<int, QImage>> decoded = co_await std::move(decoding);
        if (!self)
            co_return;
        for (const auto& [serial, image] : decoded) {
            const int i = int(m_serials.indexOf(serial));
            if (i >= 0)
                m_thumbs[i] = image;
        }
        syncPhotos();
    }

    // A cancelled choice gives an empty list, for which addPhotos() adds nothing and only redraws
    // the tiles.
    QCoro::Task<> pick() {
        QPointer<AddProductForm> self(this);
        auto picking = pickPhotos(this);
        const QList<PickedPhoto> picked = co_await std::move(picking);
        if (!self)
            co_return;
        addPhotos(picked);
    }

    // An empty optional hides the line; a text shows it. Both parts are set together, so no old
    // message can reappear.
    void setError(const std::optional<QString>& text) {
        m_error->setText(text.value_or(QString()));
        m_error->setVisible(text.has_value());
    }

    // Locks or unlocks the whole form around publish(). Every way out of publish() that leaves the
    // form open has to call it with false, or the seller is stuck with dead fields.
    void setBusy(bool busy) {
        m_busy = busy;
        // The casts are needed because the braced list must have a single element type, and the
        // fields are of two classes.
        for (QWidget* w : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_description),
                           static_cast<QWidget*>(m_price), static_cast<QWidget*>(m_stock)})
            w->setEnabled(!busy);
        if (m_dropdown)
            m_dropdown->setEnabled(!busy);
        m_cancel->setEnabled(!busy);
        m_publish->setBusy(busy);
        // Comes after m_busy is set, because the photo tiles are made anew and read the flag to
        // decide whether they are enabled.
        syncPhotos();
    }

    // Checks the fields, creates the listing, uploads the photos one after another, reloads the
    // listings and closes. A failure before the listing exists returns the form to the seller;
    // once it exists, photo failures are collected and reported, and the form closes anyway, since
    // publishing again would create a second listing.
    QCoro::Task<> publish() {
        if (m_busy)
            co_return;
        QPointer<AddProductForm> self(this);
        const QString currency = m_hub->api().currency();
        // What the dropdown shows wins over the slug stored by its callback. While the categories
        // are loading or have failed there is no dropdown, and an earlier choice in m_slug still
        // counts.
        if (m_dropdown && !m_dropdown->value().isEmpty())
            m_slug = m_dropdown->value();
        const QString title = m_title->text().trimmed();
        const std::optional<qint64> price = parseMinor(m_price->text(), currency);
        bool stockOk = false;
        // An empty field, or a number too large for 64 bits, fails the conversion and leaves
        // stockOk false. That separates an empty stock, which is refused, from a typed 0, which is
        // accepted.
        const qint64 stock = m_stock->text().trimmed().toLongLong(&stockOk);
        // One problem is reported at a time, the first in the order the fields appear. The price
        // must be above zero, while the stock may be zero.
        std::optional<QString> problem;
        if (title.size() < 3)
            problem = tr("El título tiene que tener al menos 3 letras.");
        else if (title.size() > kMaxTitle)
            problem = tr("El título puede tener hasta 180 letras.");
        else if (!m_slug || m_slug->isEmpty())
            problem = tr("Elegí la categoría.");
        else if (!price || *price <= 0)
            problem = tr("Escribí el precio (por ejemplo 1225,50).");
        else if (!stockOk || stock < 0)
            problem = tr("Escribí cuántas unidades tenés (0 o más).");
        if (problem) {
            setError(problem);
            co_return;
        }
        setBusy(true);
        setError(std::nullopt);
        m_progress->setText(tr("Publicando…"));
        const QString site = siteName(m_hub->api());
        QString id;
        try {
            auto publishing = m_hub->api().publishListing(
                *m_slug, m_description->toPlainText().trimmed(), *price, stock, title);
            id = co_await std::move(publishing);
        } catch (...) {
            // The form is tested before any member is touched, as the wait may have ended after it
            // was closed. What the seller typed is still in the fields for another try.
            if (!self)
                co_return;
            setBusy(false);
            m_progress->setText({});
            setError(explainError(std::current_exception(), site));
            co_return;
        }
        if (!self)
            co_return;
        QStringList failed;
        // Each entry holds the photo's name and its reason, for the single message at the end.
        const QList<PickedPhoto> photos = m_photos;
        // Sent in order, one at a time, so the first photo is uploaded first and the progress text
        // can count them: "1 de 3", "2 de 3". One that fails does not stop those after it.
        for (int i = 0; i < photos.size(); ++i) {
            m_progress->setText(tr("Subiendo fotos: ") + QString::number(i + 1) + tr(" de ") +
                                QString::number(photos.size()) + QStringLiteral("…"));
            try {
                auto uploading = uploadListingPhoto(m_hub->api(), id, photos[i]);
                co_await std::move(uploading);
            } catch (...) {
                failed.append(photos[i].name + QStringLiteral(" (") +
                              explainError(std::current_exception(), site) + QLatin1Char(')'));
            }
            // If the form goes away during an upload, the photos not yet sent are left out; the
            // listing itself already exists.
            if (!self)
                co_return;
        }
        // The listings are read again before the dialog closes, so its caller resumes after the
        // reload.
        auto listings = m_hub->studio().loadListings();
        co_await std::move(listings);
        if (!self || !m_dialog)
            co_return;
        // Taken before finish(), because the dialog is closing and the message has to be shown on
        // something that stays. After finish() only locals are used.
        QWidget* context = m_dialog->parentWidget();
        m_dialog->finish(id);
        if (!failed.isEmpty())
            ui::toast(context,
                      tr("Producto creado, pero no se subieron: ") +
                          failed.join(QStringLiteral("; ")) + tr(". Agregalas desde «Editar»."),
                      true);
        else
            ui::toast(context,
                      tr("Producto enviado a revisión. Te avisamos cuando Zolvo lo apruebe."));
    }

    StudioHub* m_hub;
    QPointer<ui::StudioDialog> m_dialog;
    QLineEdit* m_title;
    ui::SText* m_counter;
    QPlainTextEdit* m_description;
    QVBoxLayout* m_categoryBox;
    ui::SDropdown* m_dropdown = nullptr;
    QLineEdit* m_price;
    QLineEdit* m_stock;
    QVBoxLayout* m_photosBox;
    ui::FormError* m_error;
    ui::SText* m_progress;
    ui::SButton* m_cancel;
    ui::SButton* m_publish;
    // Empty means not loaded; m_categoriesFailed tells whether that is a failure or a read still
    // under way.
    std::optional<QList<CatalogCategory>> m_categories;
    bool m_categoriesFailed = false;
    std::optional<QString> m_slug;
    QList<PickedPhoto> m_photos;
    QList<QImage> m_thumbs;
    QList<int> m_serials;
    int m_serial = 0;
    bool m_busy = false;
};

// ---- Edit ----

class EditProductForm : public QWidget {
public:
    // Makes only the two fields that live as long as the form; everything else is drawn by
    // rebuild() once load() has the variants.
    EditProductForm(StudioHub& hub, ui::StudioDialog* dialog, StudioProduct product)
        : m_hub(&hub)
        , m_dialog(dialog)
        , m_product(std::move(product)) {
        setObjectName(QStringLiteral("editProductForm"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        // This field and the description are created once and moved into each new body, so their
        // text needs no saving in keepInputs().
        m_title = new QLineEdit(m_product.title);
        m_title->setObjectName(QStringLiteral("title"));
        m_title->setMaxLength(kMaxTitle);
        m_title->setMinimumHeight(40);
        m_description = descriptionField(3, 7);
        m_description->setObjectName(QStringLiteral("description"));
        m_description->setPlainText(m_product.description);
        connect(m_title, &QLineEdit::textChanged, this, [this] { syncTitleNote(); });
        rebuild();
        load();
    }

private:
    // Runs at opening and on retry. Clearing the error before the redraw is what brings the
    // loading sign back.
    QCoro::Task<> load() {
        QPointer<EditProductForm> self(this);
        m_loadError.reset();
        rebuild();
        const QString site = siteName(m_hub->api());
        try {
            // Both reads are started before either is awaited, so they overlap. If either fails,
            // the whole load fails.
            auto variants = m_hub->api().variants(m_product.id);
            auto photos = listingPhotos(m_hub->api(), m_product.id);
            QList<Variant> v = co_await std::move(variants);
            QList<ListingPhoto> p = co_await std::move(photos);
            if (!self)
                co_return;
            // The members are set only when both answers are in, so the form never opens with
            // variants but no photos read.
            m_variants = std::move(v);
            m_photos = std::move(p);
        } catch (...) {
            if (!self)
                co_return;
            m_loadError = explainError(std::current_exception(), site);
        }
        rebuild();
    }

    // Empties the column for rebuild(). Deleting later matters twice: the press being handled may
    // come from a button in the old body, and the title and description are still its children
    // until rebuild() moves them into the new one.
    void clear() {
        while (QLayoutItem* item = m_column->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                if (w == m_title || w == m_description) {
                    w->setParent(nullptr);
                } else {
                    w->hide();
                    w->deleteLater();
                }
            }
            delete item;
        }
    }

    // Draws the error, the loading sign or the full form from the members alone. Call keepInputs()
    // before it whenever the seller may have typed, because the variant fields are created anew
    // from m_variants.
    void rebuild() {
        clear();
        // The title field outlives the note and can fire syncTitleNote() at any time, so the
        // pointer must not keep naming the old card.
        m_titleNote = nullptr;
        // These fields belong to the old body; leaving them in the lists would let keepInputs()
        // read widgets about to be deleted.
        m_priceInputs.clear();
        m_stockInputs.clear();
        // Tested before the variants, which are also missing after a failed load; the other way
        // round, the loading sign would stay for good.
        if (m_loadError) {
            m_column->addWidget(new ui::EmptyNote(
                ui::icon::cloud_off, tr("No se pudo abrir el producto"), *m_loadError,
                new ui::SButton({.label = tr("Reintentar"),
                                 .kind = ui::SButton::Kind::outline,
                                 .height = 40,
                                 .fontSize = 13.5},
                                [this] { load(); })));
            return;
        }
        if (!m_variants) {
            m_column->addWidget(new ui::Loading);
            return;
        }
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(new ui::FieldLabel(tr("Título")));
        column->addWidget(m_title);
        m_titleNote = new ui::Card(
            new ui::SText(
                {.text = tr("Cambiar el título lo vuelve a revisión: deja de verse y no se "
                            "puede mostrar en vivo hasta que Zolvo lo apruebe de nuevo."),
                 .size = 12.5,
                 .color = &ui::Tokens::warning,
                 .wrap = true}),
            {.padding = 10, .color = &ui::Tokens::warningFill});
        m_titleNote->setObjectName(QStringLiteral("titleNote"));
        column->addWidget(m_titleNote);
        column->addWidget(new ui::FieldLabel(tr("Descripción")));
        column->addWidget(m_description);
        const QList<Variant>& variants = *m_variants;
        column->addWidget(new ui::SText(
            {.text = variants.size() < 2 ? tr("Precio y stock") : tr("Precio y stock por variante"),
             .size = 14,
             .weight = 800}));
        if (variants.isEmpty())
            column->addWidget(
                new ui::SText({.text = tr("Este producto no tiene variantes activas."),
                               .size = 13,
                               .color = &ui::Tokens::mutedText}));
        for (const Variant& v : variants) {
            auto* line = new QHBoxLayout;
            line->setSpacing(12);
            // A single variant needs no name beside its fields. With two or more, the fixed width
            // of the labels keeps the price and stock columns lined up.
            if (variants.size() >= 2) {
                auto* label = new ui::SText(
                    {.text = v.label, .size = 13, .weight = 700, .wrap = true, .maxLines = 2});
                label->setFixedWidth(150);
                line->addWidget(label, 0, Qt::AlignTop);
            }
            auto* priceColumn = new QVBoxLayout;
            priceColumn->addWidget(new ui::FieldLabel(tr("Precio")));
            auto* price = priceField(this);
            price->setObjectName(QStringLiteral("variantPrice"));
            // Filled from the kept text, not from a parsed number, so a half-typed price comes
            // back exactly as it was.
            price->setText(v.priceInput);
            m_priceInputs.append(price);
            priceColumn->addWidget(affixed(price, currencySymbol(v.currency), {}));
            if (v.compareAt)
                priceColumn->addWidget(new ui::SText(
                    {.text = tr("Precio anterior: ") + Money(*v.compareAt, v.currency).format(),
                     .size = 11.5,
                     .color = &ui::Tokens::mutedText}));
            line->addLayout(priceColumn, 1);
            auto* stockColumn = new QVBoxLayout;
            stockColumn->addWidget(new ui::FieldLabel(tr("Stock")));
            auto* stock = stockField(this);
            stock->setObjectName(QStringLiteral("variantStock"));
            stock->setText(v.stockInput);
            m_stockInputs.append(stock);
            stockColumn->addWidget(affixed(stock, {}, tr("unidades")));
            if (v.reserved >= 1)
                stockColumn->addWidget(new ui::SText(
                    {.text = QString::number(v.reserved) + tr(" reservadas en pedidos o carritos"),
                     .size = 11.5,
                     .color = &ui::Tokens::mutedText}));
            line->addLayout(stockColumn, 1);
            column->addLayout(line);
        }
        auto* photosHead = new QHBoxLayout;
        photosHead->addWidget(new ui::FieldLabel(tr("Fotos")));
        if (m_photosBusy)
            photosHead->addWidget(new ui::Spinner(16));
        photosHead->addStretch(1);
        photosHead->addWidget(new ui::SText(
            {.text = tr("Se guardan al momento"), .size = 12, .color = &ui::Tokens::faintText}));
        column->addLayout(photosHead);
        QList<QWidget*> tiles;
        const QList<ListingPhoto> photos = m_photos.value_or(QList<ListingPhoto>());
        for (int i = 0; i < photos.size(); ++i) {
            // Copied for the tile's handler, so it still names the right photo if m_photos is
            // replaced later.
            const ListingPhoto photo = photos[i];
            QString mark, tip;
            // A hidden photo is marked as such even in first place, where it would otherwise say
            // "Portada": the warning matters more than the position.
            if (photo.blocked) {
                mark = tr("Oculta");
                tip = tr("Oculta al público: mostraba un dato de contacto. Reemplazala.");
            } else if (i == 0) {
                mark = tr("Portada");
                tip = tr("Portada");
            }
            auto* tile = new ui::PhotoTile(
                {.url = m_hub->api().listingImage(photo.storagePath).value_or(QString()),
                 .mark = mark,
                 .warning = photo.blocked,
                 .tooltip = tip,
                 .size = 88},
                [this, photo] { removePhoto(photo); });
            tile->setObjectName(QStringLiteral("photoTile"));
            // Photo changes and saving lock the tiles against each other, so neither can begin
            // from a tile while the other runs.
            tile->setEnabled(!m_photosBusy && !m_saving);
            tiles.append(tile);
        }
        auto* add = new ui::AddPhotoTile([this] { addPhotos(); }, 88);
        add->setObjectName(QStringLiteral("addPhotos"));
        add->setEnabled(!m_photosBusy && !m_saving);
        tiles.append(add);
        column->addWidget(flow(tiles, 640));
        // The message is kept in m_errorText and not in the widget, which is replaced at each
        // redraw.
        m_error = new ui::FormError(m_errorText.value_or(QString()));
        m_error->setObjectName(QStringLiteral("formError"));
        m_error->setVisible(m_errorText.has_value());
        column->addWidget(m_error);
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        // During a save the button gets no action, so the dialog cannot be cancelled from here
        // halfway through.
        bottom->addWidget(
            new ui::SButton({.label = tr("Cancelar"),
                             .kind = ui::SButton::Kind::outline,
                             .height = 42,
                             .fontSize = 13.5},
                            m_saving ? ui::SButton::Action{} : ui::SButton::Action([this] {
                                if (m_dialog)
                                    m_dialog->finish({});
                            })));
        auto* save = new ui::SButton({.label = tr("Guardar cambios"),
                                      .icon = ui::icon::check,
                                      .height = 42,
                                      .busy = m_saving,
                                      .fontSize = 13.5},
                                     [this] { saveChanges(); });
        save->setObjectName(QStringLiteral("save"));
        bottom->addWidget(save);
        column->addLayout(bottom);
        m_column->addWidget(body);
        syncTitleNote();
    }

    // The note shows only for an active product whose title differs from the saved one; typing the
    // old title back hides it again. A product already in review has nothing to lose, so it gets
    // no warning.
    void syncTitleNote() {
        if (m_titleNote)
            m_titleNote->setVisible(m_product.status == QLatin1String("active") &&
                                    titleChanged(m_product, m_title->text()));
    }

    // Uploads the chosen photos at once, without waiting for "Guardar cambios", then reads the
    // list back. Cancelling the picker leaves the form untouched.
    QCoro::Task<> addPhotos() {
        QPointer<EditProductForm> self(this);
        auto picking = pickPhotos(this);
        const QList<PickedPhoto> picked = co_await std::move(picking);
        if (!self || picked.isEmpty())
            co_return;
        keepInputs();
        m_photosBusy = true;
        rebuild();
        const QString site = siteName(m_hub->api());
        QStringList failures;
        // A photo that fails does not stop the rest; the reasons are gathered into one message
        // after the redraw.
        for (const PickedPhoto& photo : picked) {
            try {
                auto uploading = uploadListingPhoto(m_hub->api(), m_product.id, photo);
                co_await std::move(uploading);
            } catch (...) {
                failures.append(explainError(std::current_exception(), site));
            }
            if (!self)
                co_return;
        }
        // The list is read from the service again instead of being extended here, so the tiles
        // show what was really stored, with its order and hidden marks.
        auto rereading = rereadPhotos();
        co_await std::move(rereading);
        if (!self)
            co_return;
        // Kept a second time because the variant fields stay open during the upload, and the
        // seller may have typed since the first redraw.
        keepInputs();
        m_photosBusy = false;
        rebuild();
        if (!failures.isEmpty())
            ui::toast(this, failures.join(QStringLiteral(" · ")), true);
    }

    // A failed read is not reported and leaves the earlier list in place, so the form stays
    // usable.
    QCoro::Task<> rereadPhotos() {
        QPointer<EditProductForm> self(this);
        try {
            auto reading = listingPhotos(m_hub->api(), m_product.id);
            QList<ListingPhoto> photos = co_await std::move(reading);
            if (self)
                m_photos = std::move(photos);
        } catch (...) {
        }
    }

    // The photo comes by value: the tile that passed it is replaced by rebuild() while this
    // coroutine still needs it.
    QCoro::Task<> removePhoto(ListingPhoto photo) {
        QPointer<EditProductForm> self(this);
        auto asking =
            ui::confirm(this, tr("¿Quitar esta foto?"),
                        tr("Deja de verse en el producto enseguida."), tr("Quitar foto"), true);
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed)
            co_return;
        keepInputs();
        m_photosBusy = true;
        rebuild();
        // The operation captures the api and the photo rather than the form, so it can finish even
        // if the form is closed meanwhile.
        const StudioApi* api = &m_hub->api();
        // A coroutine lambda reads its captures from the lambda object, so that object must
        // outlive the call. As a local of this coroutine it stays until the wait below is over.
        ui::Operation operation = [api, photo]() -> QCoro::Task<void> {
            auto removing = removeListingPhoto(*api, photo);
            co_await std::move(removing);
        };
        auto trying = ui::attempt(this, operation);
        const bool removed = co_await std::move(trying);
        if (!self)
            co_return;
        // Without a removal the list is unchanged and is not read again; the redraw below only
        // unlocks the tiles.
        if (removed) {
            auto rereading = rereadPhotos();
            co_await std::move(rereading);
        }
        if (!self)
            co_return;
        keepInputs();
        m_photosBusy = false;
        rebuild();
    }

    // What the seller typed in the variant rows survives a redraw.
    void keepInputs() {
        if (!m_variants)
            return;
        // Row i of the inputs belongs to variant i, and both lists are filled in the same pass of
        // rebuild(). When no rows are drawn the size test ends the loop at once, so the stored
        // texts are not wiped.
        for (int i = 0; i < m_variants->size() && i < m_priceInputs.size(); ++i) {
            (*m_variants)[i].priceInput = m_priceInputs[i]->text();
            (*m_variants)[i].stockInput = m_stockInputs[i]->text();
        }
    }

    // Checks everything locally, then saves. The form closes only when there are no problems;
    // otherwise it is drawn again with the seller's values and the list of problems.
    QCoro::Task<> saveChanges() {
        if (m_saving || !m_variants)
            co_return;
        QPointer<EditProductForm> self(this);
        keepInputs();
        // The price and stock lists follow the order of m_variants, which buildEditPlan() receives
        // beside them.
        EditInputs inputs{m_title->text(), m_description->toPlainText(), {}, {}};
        for (const Variant& v : *m_variants) {
            inputs.priceInputs.append(v.priceInput);
            inputs.stockInputs.append(v.stockInput);
        }
        // Compares the inputs with the product and variants this form holds. On an error nothing
        // has been sent yet, and keepInputs() above lets the redraw keep the typed values.
        const EditCheck check = buildEditPlan(m_product, *m_variants, inputs);
        if (check.error) {
            m_errorText = check.error;
            rebuild();
            co_return;
        }
        m_saving = true;
        m_errorText.reset();
        rebuild();
        const bool titleWasChanged = check.plan.titleChanged();
        // Lets saveEdit() ask the seller in the middle of its work. If the form is gone there is
        // nobody to ask, and the answer is no. It is a local of this coroutine because its
        // captures must last until saveEdit() ends.
        ConfirmLargeMoves ask = [self](LargeMoveQuestion q) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            auto asking = ui::confirm(self, q.title, q.text, q.confirm);
            const bool yes = co_await std::move(asking);
            co_return yes;
        };
        auto saving = saveEdit(m_hub->api(), check.plan, ask);
        const QStringList problems = co_await std::move(saving);
        if (!self || !m_dialog)
            co_return;
        // Typing is still possible in the variant fields during the save, so they are kept again
        // before the redraw. Each problem gets its own line.
        if (!problems.isEmpty()) {
            keepInputs();
            m_saving = false;
            m_errorText = problems.join(QLatin1Char('\n'));
            rebuild();
            co_return;
        }
        // Taken before finish(), as in the add form: the message belongs on the dialog's parent,
        // which stays. Its text depends on whether the title changed.
        QWidget* context = m_dialog->parentWidget();
        m_dialog->finish(true);
        ui::toast(context, editSavedText(titleWasChanged));
    }

    StudioHub* m_hub;
    QPointer<ui::StudioDialog> m_dialog;
    StudioProduct m_product;
    QVBoxLayout* m_column;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
    QWidget* m_titleNote = nullptr;
    ui::FormError* m_error = nullptr;
    QList<QLineEdit*> m_priceInputs;
    QList<QLineEdit*> m_stockInputs;
    // Empty until load() succeeds. After that it also carries the seller's typed prices and stock
    // between redraws.
    std::optional<QList<Variant>> m_variants;
    std::optional<QList<ListingPhoto>> m_photos;
    std::optional<QString> m_loadError;
    std::optional<QString> m_errorText;
    bool m_saving = false;
    bool m_photosBusy = false;
};

} // namespace

// Resumes when the dialog closes, with the new listing's id, or nullopt when it was cancelled. An
// id means the listing was created, not that all its photos went up.
QCoro::Task<std::optional<QString>> showAddProductDialog(QWidget* context) {
    StudioHub& hub = StudioScope::read(context);
    const QString site = siteName(hub.api());
    ui::DialogBuilder builder = [&hub](ui::StudioDialog* dialog) {
        return new AddProductForm(hub, dialog);
    };
    auto showing = ui::showStudioDialog(
        context, builder, QObject::tr("Agregar producto"), 640,
        QObject::tr("Se publica en ") + site +
            QObject::tr(" cuando Zolvo lo aprueba. Desde ese momento lo podés mostrar en tus "
                        "vivos."));
    const QVariant result = co_await std::move(showing);
    if (result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}

// The product is taken by value and copied into the builder, so the form works on its own copy
// whatever the page does with its list meanwhile.
QCoro::Task<> showEditProductDialog(QWidget* context, StudioProduct product) {
    StudioHub& hub = StudioScope::read(context);
    const QString title = product.title;
    ui::DialogBuilder builder = [&hub, product](ui::StudioDialog* dialog) {
        return new EditProductForm(hub, dialog, product);
    };
    auto showing =
        ui::showStudioDialog(context, builder, QObject::tr("Editar producto"), 680, title);
    // The dialog's answer is dropped, so the caller cannot tell a save from a cancel. It learns
    // only that the dialog has closed, and photos may have changed even after a cancel.
    co_await std::move(showing);
}

} // namespace zo
