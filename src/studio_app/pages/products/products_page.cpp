/*
 * Shows the seller's catalogue with its figures, category tabs, filters, card grid and detail
 * panel, and runs the actions on a product. The page holds the state (products, names, filters,
 * selection, busy ids) and the sync methods redraw the widgets from it, rebuilding the costlier
 * ones only when their data differ. load() is where the product list is replaced; most actions
 * wait for a dialog or request and then call it quietly. Coroutines may outlive the page, so they
 * test a guarded pointer after a wait before touching members.
 */
#include "products_page.h"

#include "catalog_actions.h"

#include "catalog/catalog_text.h"
#include "catalog/category_book.h"
#include "product_detail_panel.h"
#include "product_forms.h"
#include "product_import_dialog.h"

#include "core/session.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zo {

namespace {

// Amount of work given to the index on one timer tick. A larger slice needs fewer ticks but holds
// up the event loop longer each time.
constexpr int kPrepareSlice = 1500;

QWidget* padded(QWidget* content, int h, int v = 0) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(h, v, h, v);
    l->addWidget(content);
    return box;
}

// The muted tone leaves the switch and takes the final return, which also covers a value outside
// the enum. Without a default label, compilers can warn when a new tone is not handled.
ui::Ink toneInk(products::Figure::Tone tone) {
    switch (tone) {
    case products::Figure::Tone::good:
        return &ui::Tokens::success;
    case products::Figure::Tone::bad:
        return &ui::Tokens::danger;
    case products::Figure::Tone::muted:
        break;
    }
    return &ui::Tokens::faintText;
}

// Icons go by position, so their order must match the order of products::figures(). A fifth figure
// would take the first icon again, since 4 % 4 is 0.
char16_t figureIcon(int i) {
    static const char16_t icons[] = {ui::icon::inventory_2, ui::icon::storefront,
                                     ui::icon::local_offer, ui::icon::visibility};
    return icons[i % 4];
}

} // namespace

// Builds the widgets first, then draws the loading state and starts reading. The order matters:
// placeFilters() needs the five filter controls, and load() ends by syncing the grid and the
// stacks.
ProductsPage::ProductsPage(QWidget* parent, PriceOfferDialog priceOffer)
    : QWidget(parent)
    , m_priceOffer(std::move(priceOffer)) {
    setObjectName(QStringLiteral("productsPage"));
    // The callback only schedules a redraw, so several changes in a row cost a single one.
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* importButton = new ui::SButton({.label = tr("Importar productos"),
                                          .kind = ui::SButton::Kind::outline,
                                          .icon = ui::icon::upload,
                                          .height = 40,
                                          .fontSize = 13.5},
                                         [this] { importProducts(); });
    importButton->setObjectName(QStringLiteral("importButton"));
    auto* addButton = new ui::SButton(
        {.label = tr("Agregar producto"), .icon = ui::icon::add, .height = 40, .fontSize = 13.5},
        [this] { addProduct(); });
    addButton->setObjectName(QStringLiteral("addButton"));
    root->addWidget(
        padded(new ui::PageHeader(tr("Productos"), tr("Gestiona tu catálogo para vender en vivo"),
                                  {importButton, addButton}),
               24, 18));

    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    root->addLayout(m_row, 1);

    // Chooses between loading, error and catalogue. Only the catalogue is kept filled; the error
    // holder starts empty and syncNow() fills it when needed.
    m_state = new QStackedWidget;
    m_row->addWidget(m_state, 1);
    m_loadingBox = new ui::Loading;
    m_state->addWidget(m_loadingBox);
    m_errorHolder = new QWidget;
    new QVBoxLayout(m_errorHolder);
    m_state->addWidget(m_errorHolder);

    m_catalogue = new QWidget;
    m_body = new QVBoxLayout(m_catalogue);
    m_body->setContentsMargins(16, 0, 16, 0);
    m_body->setSpacing(14);
    auto* figures = new QWidget;
    m_figuresGrid = new QGridLayout(figures);
    m_figuresGrid->setContentsMargins(8, 0, 8, 0);
    m_figuresGrid->setSpacing(12);
    m_body->addWidget(figures);
    // The tab row scrolls sideways rather than widening the page.
    auto* tabsBox = new QWidget;
    tabsBox->setAutoFillBackground(false);
    m_tabsRow = new QHBoxLayout(tabsBox);
    m_tabsRow->setContentsMargins(0, 0, 0, 0);
    m_tabsScroll = new QScrollArea;
    m_tabsScroll->setObjectName(QStringLiteral("categoryTabsScroll"));
    m_tabsScroll->setFrameShape(QFrame::NoFrame);
    m_tabsScroll->setWidgetResizable(true);
    m_tabsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tabsScroll->viewport()->setAutoFillBackground(false);
    m_tabsScroll->setWidget(tabsBox);
    m_body->addWidget(padded(m_tabsScroll, 8));

    m_search = new ui::SSearchField(tr("Buscar productos..."), [this](const QString& text) {
        // Compared after trimming, so a space typed at the end does no work. This path changes the
        // search directly and leaves out syncTabs(), because typing cannot move the chosen
        // category.
        const QString trimmed = text.trimmed();
        if (trimmed == m_filters.search)
            return;
        m_filters.search = trimmed;
        applyVisible();
        syncFilters();
    });
    m_search->setObjectName(QStringLiteral("productSearch"));
    QList<ui::SDropdown::Item> sorts;
    for (products::Sort s : products::allSorts())
        sorts.append({products::sortKey(s), products::sortLabel(s)});
    m_sort = new ui::SDropdown({.value = products::sortKey(m_filters.sort),
                                .items = sorts,
                                .width = 210,
                                .name = tr("Ordenar por")},
                               [this](const QString& v) {
                                   // The change is made on a copy because setFilters() compares it
                                   // with m_filters; editing the member in place would make the
                                   // two equal and nothing would be redrawn. A key that is not
                                   // recognised falls back to the recent order.
                                   auto f = m_filters;
                                   f.sort =
                                       products::sortFromKey(v).value_or(products::Sort::recent);
                                   setFilters(f);
                               });
    QList<ui::SDropdown::Item> statuses;
    for (const auto& [value, label] : products::statusChoices())
        statuses.append({value, label});
    m_status = new ui::SDropdown(
        {.value = m_filters.status, .items = statuses, .width = 160, .name = tr("Estado")},
        [this](const QString& v) {
            auto f = m_filters;
            f.status = v;
            setFilters(f);
        });
    QList<ui::SDropdown::Item> stocks;
    for (const auto& [value, label] : products::stockChoices())
        stocks.append({value, label});
    m_stock = new ui::SDropdown(
        {.value = m_filters.stock, .items = stocks, .width = 160, .name = tr("Stock")},
        [this](const QString& v) {
            auto f = m_filters;
            f.stock = v;
            setFilters(f);
        });
    // Starts with an empty action. syncFilters() gives it one when a filter becomes active and
    // takes it away again.
    m_clear = new ui::SButton({.label = tr("Limpiar filtros"),
                               .kind = ui::SButton::Kind::outline,
                               .height = 40,
                               .fontSize = 13.5},
                              {});
    m_clear->setObjectName(QStringLiteral("clearFilters"));
    m_filterBox = new QWidget;
    m_body->addWidget(m_filterBox);
    placeFilters();

    // The order of insertion is relied on elsewhere: 0 is the grid, 1 the empty catalogue, 2 no
    // match. applyVisible() sets these indexes and shownState() reads them.
    m_gridState = new QStackedWidget;
    m_grid = new ProductGrid(hub);
    m_gridState->addWidget(m_grid);
    auto* emptyActions = new QWidget;
    {
        // One above the other: the note's column is narrower than both side by side.
        auto* l = new QVBoxLayout(emptyActions);
        l->setSpacing(8);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new ui::SButton({.label = tr("Importar productos"),
                                      .kind = ui::SButton::Kind::outline,
                                      .icon = ui::icon::upload,
                                      .height = 40,
                                      .fontSize = 13.5},
                                     [this] { importProducts(); }));
        l->addWidget(new ui::SButton({.label = tr("Agregar producto"),
                                      .icon = ui::icon::add,
                                      .height = 40,
                                      .fontSize = 13.5},
                                     [this] { addProduct(); }));
    }
    auto* empty = new ui::EmptyNote(
        ui::icon::inventory_2, tr("Todavía no tenés productos"),
        tr("Agregá tu primer producto o importalos desde una planilla. Zolvo revisa cada producto "
           "nuevo antes de que puedas mostrarlo en vivo."),
        emptyActions);
    empty->setObjectName(QStringLiteral("emptyCatalogue"));
    m_gridState->addWidget(empty);
    auto* noMatch = new ui::EmptyNote(
        ui::icon::search, tr("Ningún producto coincide"),
        tr("Probá con otra búsqueda o limpiá los filtros para ver todo tu catálogo."),
        new ui::SButton({.label = tr("Limpiar filtros"),
                         .kind = ui::SButton::Kind::outline,
                         .height = 40,
                         .fontSize = 13.5},
                        [this] { clearFilters(); }));
    noMatch->setObjectName(QStringLiteral("noMatch"));
    m_gridState->addWidget(noMatch);
    m_body->addWidget(m_gridState, 1);
    m_state->addWidget(m_catalogue);

    connect(m_grid, &ProductGrid::tapped, this, [this](const QString& id) { select(id); });
    connect(m_grid, &ProductGrid::partPressed, this,
            [this](const QString& id, CardPart part, const QPoint& at) {
                switch (part) {
                case CardPart::menu:
                    openMenu(id, at);
                    break;
                case CardPart::live:
                    liveAction(id);
                    break;
                case CardPart::feature:
                    toggleFeatured(id);
                    break;
                case CardPart::edit:
                    editProduct(id);
                    break;
                case CardPart::offer:
                    createOffer(id);
                    break;
                // Nothing to do for these two here; selecting a card comes through the tapped
                // signal.
                case CardPart::card:
                case CardPart::none:
                    break;
                }
            });
    // An interval of 0 fires on each turn of the event loop, so the index is prepared in slices
    // between input and painting.
    m_prepare.setInterval(0);
    connect(&m_prepare, &QTimer::timeout, this, &ProductsPage::prepareSlice);

    // A product another screen asked to show.
    if (const auto focus = hub.takeFocus<QString>()) {
        m_pendingFocusId = *focus;
        m_selectedId = *focus;
    }
    // There are neither products nor an error at this point, so this shows the loading box until
    // load() brings a result.
    syncNow();
    load();
}

ProductsPage::~ProductsPage() = default;

void ProductsPage::keyPressEvent(QKeyEvent* e) {
    // The desktop's refresh key stands for pulling the list down.
    if (e->key() == Qt::Key_F5) {
        // A quiet reload: the present screen stays until the answer comes.
        load(true);
        return;
    }
    QWidget::keyPressEvent(e);
}

void ProductsPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::Theme::of(this).colors.background);
}

// Two separate breakpoints. The figures go by the page's full width, the filters by what the
// detail panel leaves. At 1300 with the panel open, 1300 - 400 = 900 and the filters stand in one
// line; at 1299 they take two. It therefore has to run on a resize and also when the panel appears
// or goes.
void ProductsPage::fitWidth() {
    const bool wide = width() >= 980;
    // The filters share the row with the detail panel, so it is the grid's column that must be
    // 900 wide for them to stand in one line.
    const int panel = m_detail ? (width() >= 1500 ? 432 : 400) : 0;
    const bool wideFilters = width() - panel >= 900;
    if (wide != m_wide) {
        m_wide = wide;
        // syncFigures() returns early when the figures are the same, so the remembered ones are
        // cleared to make it lay the tiles out again.
        m_shownFigures.clear();
        syncFigures();
    }
    if (wideFilters != m_wideFilters) {
        m_wideFilters = wideFilters;
        placeFilters();
    }
}

void ProductsPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitWidth();
    if (m_detail) {
        const int panelWidth = width() >= 1500 ? 432 : 400;
        // The panel takes its width when it is created, so crossing 1500 means a new one: 400
        // below, 432 from there on. The pointer must be null before syncPanel(), which would
        // otherwise find the same product and merely update it.
        if (m_detail->width() != panelWidth) {
            delete m_detail;
            m_detail = nullptr;
            syncPanel();
        }
    }
}

// Lays out the same controls in one line or two. Deleting a layout leaves its widgets alive, and a
// widget accepts a new layout only once the old one is gone. On the first call there is none, and
// deleting null does nothing.
void ProductsPage::placeFilters() {
    delete m_filterBox->layout();
    auto* column = new QVBoxLayout(m_filterBox);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(10);
    auto* first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(m_search, 1);
    column->addLayout(first);
    // In the wide form both names point to the same line, giving search, the three lists, then the
    // clear button. In the narrow form the lists move to a second line and the clear button stays
    // beside the search.
    QHBoxLayout* drops = first;
    if (!m_wideFilters) {
        drops = new QHBoxLayout;
        drops->setSpacing(10);
        column->addLayout(drops);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_sort), static_cast<QWidget*>(m_status),
                       static_cast<QWidget*>(m_stock)})
        drops->addWidget(w);
    if (!m_wideFilters)
        drops->addStretch(1);
    first->addWidget(m_clear);
}

// Folds any number of requests in one turn of the event loop into a single syncNow(). The timer is
// tied to the page and is dropped if the page is destroyed first.
void ProductsPage::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

QString ProductsPage::shownState() const {
    if (m_state->currentWidget() == m_loadingBox)
        return QStringLiteral("loading");
    if (m_state->currentWidget() == m_errorHolder)
        return QStringLiteral("error");
    const int i = m_gridState->currentIndex();
    return i == 1   ? QStringLiteral("empty")
           : i == 2 ? QStringLiteral("noMatch")
                    : QStringLiteral("grid");
}

// Redraws the page from its state. Until a list has been read, the choice is between loading and
// error; after that the catalogue stays up, even if a later reload fails. The pending flag is
// cleared first, so a request made during the redraw is scheduled and not lost.
void ProductsPage::syncNow() {
    m_syncPending = false;
    if (!m_products) {
        if (m_loading || !m_error) {
            m_state->setCurrentWidget(m_loadingBox);
        } else {
            auto* l = m_errorHolder->layout();
            // A layout item does not own its widget, so both are deleted.
            while (QLayoutItem* item = l->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            QString text = explainError(m_error, siteName(m_hub->api()));
            if (text.isEmpty())
                text = tr("Error desconocido");
            // The retry button sits in the widget that the loop above deletes. Its load() only
            // schedules the loading redraw, so the button is not destroyed by that in the middle
            // of its own press.
            l->addWidget(new ui::EmptyNote(ui::icon::cloud_off,
                                           tr("No se pudieron leer tus productos"), text,
                                           new ui::SButton({.label = tr("Reintentar"),
                                                            .kind = ui::SButton::Kind::outline,
                                                            .height = 40,
                                                            .fontSize = 13.5},
                                                           [this] { load(); })));
            m_state->setCurrentWidget(m_errorHolder);
        }
        syncPanel();
        return;
    }
    m_state->setCurrentWidget(m_catalogue);
    syncFigures();
    syncTabs();
    syncFilters();
    applyVisible();
    syncPanel();
}

// Works on the whole catalogue, not the filtered part. The tiles are rebuilt only if a figure
// differs from those on screen, so frequent syncs do not recreate them.
void ProductsPage::syncFigures() {
    if (!m_products)
        return;
    const auto figures = products::figures(*m_products, QDateTime::currentDateTime());
    if (figures == m_shownFigures)
        return;
    m_shownFigures = figures;
    while (QLayoutItem* item = m_figuresGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The third figure (i = 2) stands at row 0, column 2 when there are four per row, and at row
    // 1, column 0 when there are two.
    const int perRow = m_wide ? 4 : 2;
    for (int i = 0; i < figures.size(); ++i) {
        const auto& f = figures[i];
        auto* tile = new ui::KpiTile({.icon = figureIcon(i),
                                      .value = f.value,
                                      .label = f.label,
                                      .caption = f.caption,
                                      .captionColor = toneInk(f.tone)});
        tile->setObjectName(QStringLiteral("figure"));
        m_figuresGrid->addWidget(tile, i / perRow, i % perRow);
    }
}

void ProductsPage::syncTabs() {
    if (!m_products)
        return;
    const auto tabs = products::categoryTabs(*m_products, m_names);
    // Tab 0 is the one marked when no category is filtered, so the search starts at 1.
    int index = 0;
    for (int i = 1; i < tabs.size(); ++i) {
        if (m_filters.category && tabs[i].slug == *m_filters.category)
            index = i;
    }
    // With unchanged tabs only the marked one moves, which keeps the widget and the sideways
    // scroll position.
    if (tabs == m_shownTabs && m_tabs) {
        m_tabs->setIndex(index);
        return;
    }
    // Stored before the new bar is made, because its handler turns a tab's position into a slug
    // through this list. The two must describe the same tabs.
    m_shownTabs = tabs;
    delete m_tabs;
    QStringList labels;
    for (const auto& t : tabs)
        labels.append(t.text());
    m_tabs = new ui::STabs({.labels = labels, .index = index, .equalWidths = false, .fontSize = 14},
                           [this](int i) {
                               if (i < 0 || i >= m_shownTabs.size())
                                   return;
                               auto f = m_filters;
                               f.category = m_shownTabs[i].slug;
                               setFilters(f);
                           });
    m_tabs->setObjectName(QStringLiteral("categoryTabs"));
    m_tabsRow->addWidget(m_tabs);
    m_tabsScroll->setFixedHeight(m_tabs->sizeHint().height() + 12);
}

// Writes the filters back into the controls, so that a change made elsewhere, such as clearing,
// shows in them too. The clear button's action is replaced only when its enabled state has to
// change.
void ProductsPage::syncFilters() {
    m_sort->setValue(products::sortKey(m_filters.sort));
    m_status->setValue(m_filters.status);
    m_stock->setValue(m_filters.stock);
    const bool active = m_filters.active();
    if (active != bool(m_clear->isEnabled()))
        m_clear->setAction(active ? ui::SButton::Action([this] { clearFilters(); })
                                  : ui::SButton::Action{});
}

// Single way in for the lists, the tabs and clearing. The new filters are stored before the search
// text is set, so if the field reports that text back, its handler finds the search unchanged and
// stops.
void ProductsPage::setFilters(const products::Filters& filters) {
    if (filters == m_filters)
        return;
    m_filters = filters;
    if (m_search->lineEdit()->text().trimmed() != m_filters.search)
        m_search->lineEdit()->setText(m_filters.search);
    applyVisible();
    syncFilters();
    syncTabs();
}

void ProductsPage::clearFilters() {
    // The field is cleared directly because setFilters() may have nothing to do: a field holding
    // only spaces already counts as an empty search, and the spaces would stay.
    m_search->lineEdit()->clear();
    setFilters({});
}

// Brings the grid in line with filters, names, busy ids and selection. The model receives the
// index's store together with the positions to show, so filtering does not need a second list of
// products.
void ProductsPage::applyVisible() {
    if (!m_products)
        return;
    const QVector<int> visible = m_index.visible(m_filters);
    m_grid->model()->apply(m_index.store(), visible);
    m_grid->setNames(m_names);
    m_grid->setBusy(m_busy);
    m_grid->setSelectedId(m_selectedId.value_or(QString()));
    // An empty catalogue is tested before an empty result. With no products the invitation to add
    // one is shown (1); with 40 products of which none passes the filters, the note to clear them
    // (2).
    const int state = m_products->isEmpty() ? 1 : visible.isEmpty() ? 2 : 0;
    if (m_gridState->currentIndex() != state)
        m_gridState->setCurrentIndex(state);
}

QStringList ProductsPage::visibleIds() const {
    QStringList ids;
    const auto* model = m_grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        ids.append(model->idAt(r));
    return ids;
}

// Returns a copy, so an action can keep using the product across a wait while a reload replaces
// the index. An unknown id gives an empty result.
std::optional<StudioProduct> ProductsPage::productOf(const QString& id) const {
    const int i = m_index.find(id);
    if (i < 0)
        return std::nullopt;
    return m_index.at(i);
}

void ProductsPage::select(const QString& id) {
    // Cleared before the early return, so that even a tap on the product already selected counts
    // as wanting the panel.
    m_panelClosed = false;
    if (m_selectedId == id)
        return;
    m_selectedId = id;
    m_grid->setSelectedId(id);
    m_grid->ensureVisible(m_grid->model()->rowOf(id));
    syncPanel();
}

void ProductsPage::closePanel() {
    m_selectedId.reset();
    // Remembered so that the next load() does not select the first product and open the panel
    // again.
    m_panelClosed = true;
    m_grid->setSelectedId({});
    syncPanel();
}

// Makes the panel match the selection: none without a product, updated in place for the same id,
// replaced for another. Old panels are hidden now and deleted later, because the action that led
// here may have been pressed inside one.
void ProductsPage::syncPanel() {
    const std::optional<StudioProduct> product =
        m_selectedId ? productOf(*m_selectedId) : std::nullopt;
    if (!product) {
        if (m_detail) {
            m_detail->hide();
            m_detail->deleteLater();
            m_detail = nullptr;
            fitWidth();
        }
        return;
    }
    if (m_detail && m_detail->product().id == product->id) {
        m_detail->setProduct(*product);
        return;
    }
    if (m_detail) {
        m_detail->hide();
        m_detail->deleteLater();
    }
    // The actions carry the id and not the product, so those that need its data look it up again
    // when pressed and see the latest load.
    const QString id = product->id;
    DetailActions actions;
    actions.close = [this] { closePanel(); };
    actions.toggleFeatured = [this, id]() { return toggleFeatured(id); };
    actions.edit = [this, id] { editProduct(id); };
    actions.offer = [this, id] { createOffer(id); };
    actions.archive = [this, id] { archive(id); };
    actions.replaceTags = [this, id](QStringList tags) { return replaceTags(id, tags); };
    m_detail =
        new ProductDetailPanel(*m_hub, *product, std::move(actions), width() >= 1500 ? 432 : 400);
    m_row->addWidget(m_detail);
    // The panel takes width from the filters, which may now need a second line.
    fitWidth();
}

// Reads the list and settles the selection. Called without waiting, it still runs on, since a
// QCoro task starts at once. Quiet leaves out the loading state and keeps an earlier error until
// the answer comes.
QCoro::Task<> ProductsPage::load(bool quiet) {
    QPointer<ProductsPage> self(this);
    // Only the latest call may write. If call 1 is still waiting when call 2 starts, the counter
    // is 2, and the answer or error of call 1 is thrown away however late it arrives.
    const int generation = ++m_loadGeneration;
    if (!quiet) {
        m_loading = true;
        m_error = nullptr;
        scheduleSync();
    }
    QList<StudioProduct> list;
    try {
        auto reading = m_hub->api().products();
        list = co_await std::move(reading);
    } catch (...) {
        if (!self || generation != m_loadGeneration)
            co_return;
        m_error = std::current_exception();
        m_loading = false;
        scheduleSync();
        co_return;
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    m_loading = false;
    m_error = nullptr;
    for (const StudioProduct& p : list) {
        const QString slug = products::slugOf(p);
        if (!m_names.labels.contains(slug))
            m_names.labels.insert(slug, prettify(p.categorySlug));
    }
    // The index has to be filled first, as the next line moves the list away.
    m_index.setProducts(list, m_names);
    m_products = std::move(list);
    // The request counts for one load only: it is dropped even when the product is not in the
    // list, and the selection is then settled by the rules below.
    if (m_pendingFocusId) {
        if (m_index.find(*m_pendingFocusId) >= 0) {
            m_selectedId = m_pendingFocusId;
            m_panelClosed = false;
        }
        m_pendingFocusId.reset();
    }
    if (m_selectedId && m_index.find(*m_selectedId) < 0)
        m_selectedId.reset();
    // Something is selected for the seller unless they closed the panel. The first product is
    // taken from the filtered list, so that the panel belongs to a card that can be seen.
    if (!m_selectedId && !m_panelClosed && !m_products->isEmpty()) {
        const QVector<int> visible = m_index.visible(m_filters);
        if (!visible.isEmpty())
            m_selectedId = m_index.at(visible.first()).id;
    }
    // Called directly and not scheduled, because the scroll below needs the model to hold the new
    // rows already.
    syncNow();
    if (m_selectedId)
        m_grid->ensureVisible(m_grid->model()->rowOf(*m_selectedId));
    m_prepare.start();
    // Not awaited, so whoever waits for load() gets the list without waiting for the names.
    resolveNames();
}

// prepare() returns false when nothing is left, which stops the timer. load() and resolveNames()
// start it again when products or names change.
void ProductsPage::prepareSlice() {
    if (!m_index.prepare(kPrepareSlice))
        m_prepare.stop();
}

QCoro::Task<> ProductsPage::resolveNames() {
    if (!m_products)
        co_return;
    QPointer<ProductsPage> self(this);
    // The last product listed with a slug gives its keys; slugs in order of first appearance.
    QStringList slugs;
    QHash<QString, std::pair<std::optional<QString>, std::optional<QString>>> keys;
    for (const StudioProduct& p : *m_products) {
        const QString slug = products::slugOf(p);
        if (!keys.contains(slug))
            slugs.append(slug);
        keys.insert(slug, {p.categoryKey, p.parentCategoryKey});
    }
    const StudioApi* api = &m_hub->api();
    for (const QString& slug : slugs) {
        const auto [labelKey, parentKey] = keys.value(slug);
        // A product without a category has an empty slug, which is passed as no slug at all.
        auto labelling = CategoryBook::labelFor(
            *api, slug.isEmpty() ? std::nullopt : std::optional<QString>(slug), labelKey);
        const QString label = co_await std::move(labelling);
        if (!self)
            co_return;
        auto translating = CategoryBook::translate(*api, parentKey);
        const std::optional<QString> parent = co_await std::move(translating);
        if (!self)
            co_return;
        // A parent counts as changed when it appears, disappears or differs. If neither part
        // changed, the index and the screen are left alone, which is the usual outcome after a
        // reload.
        const bool labelChanged = m_names.labels.value(slug) != label;
        const bool parentChanged = m_names.parents.contains(slug) != parent.has_value() ||
                                   (parent && m_names.parents.value(slug) != *parent);
        if (!labelChanged && !parentChanged)
            continue;
        m_names.labels.insert(slug, label);
        if (parent)
            m_names.parents.insert(slug, *parent);
        else
            m_names.parents.remove(slug);
        // Names feed the index, so it receives the new ones and its preparation starts again. The
        // redraw is only scheduled, so quick answers share one.
        m_index.setNames(m_names);
        m_prepare.start();
        scheduleSync();
    }
}

void ProductsPage::openMenu(const QString& id, const QPoint& at) {
    const auto product = productOf(id);
    if (!product)
        return;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString site = m_hub->session().config().siteDomain();
    const QString path = QStringLiteral("/p/") + product->slug;
    // Without a slug the path would be a bare "/p/", so both link actions are disabled. Opening
    // the page also requires a showable product, while copying the link does not.
    const bool hasSlug = !product->slug.isEmpty();
    QAction* see =
        menu->addAction(tr("Ver en ") + site, this, [this, path] { m_hub->openSite(path); });
    see->setEnabled(product->showable() && hasSlug);
    QAction* copy = menu->addAction(tr("Copiar enlace"), this, [this, path] {
        ui::copyText(this, m_hub->site(path), tr("Enlace copiado"));
    });
    copy->setEnabled(hasSlug);
    menu->addAction(tr("Eliminar"), this, [this, id] { archive(id); });
    menu->popup(at);
}

QCoro::Task<> ProductsPage::addProduct() {
    QPointer<ProductsPage> self(this);
    auto adding = showAddProductDialog(this);
    const std::optional<QString> id = co_await std::move(adding);
    if (!self || !id)
        co_return;
    // Set before the reload, which then selects the new product and opens its panel. Without an id
    // the coroutine has already returned and nothing is read again.
    m_pendingFocusId = *id;
    auto loading = load(true);
    co_await std::move(loading);
}

// The dialog does not tell whether rows were published, so the list is read again in any case.
QCoro::Task<> ProductsPage::importProducts() {
    QPointer<ProductsPage> self(this);
    auto importing = showImportProductsDialog(this);
    co_await std::move(importing);
    if (!self)
        co_return;
    auto loading = load(true);
    co_await std::move(loading);
}

// The id is taken by value, as in the other actions: the coroutine keeps its own copy, while a
// reference could be dangling after the first wait. The list is reloaded however the dialog ended,
// and the studio's listings after it.
QCoro::Task<> ProductsPage::editProduct(QString id) {
    QPointer<ProductsPage> self(this);
    const auto product = productOf(id);
    if (!product)
        co_return;
    auto editing = showEditProductDialog(this, *product);
    co_await std::move(editing);
    if (!self)
        co_return;
    auto loading = load(true);
    co_await std::move(loading);
    if (!self)
        co_return;
    auto listings = m_hub->studio().loadListings();
    co_await std::move(listings);
}

QCoro::Task<> ProductsPage::toggleFeatured(QString id) {
    QPointer<ProductsPage> self(this);
    const auto product = productOf(id);
    if (!product)
        co_return;
    // The new value is the opposite of what the page last read, and the message is composed before
    // the request from that same value.
    const bool featured = !product->featured;
    StudioApi* api = &m_hub->api();
    const QString done = featured
                             ? tr("«") + product->title + tr("» quedó destacado en tu catálogo.")
                             : tr("«") + product->title + tr("» ya no está destacado.");
    // Captures the values and not the page. The captures live in the lambda object and not in the
    // coroutine frame of its body, so that object must last as long as the task it returns.
    ui::Operation operation = [api, id, featured]() -> QCoro::Task<void> {
        auto setting = api->setFeatured(id, featured);
        co_await std::move(setting);
    };
    auto trying = ui::attempt(this, operation, done);
    const bool ok = co_await std::move(trying);
    // On failure the page is left as it is; the new state is not drawn ahead of time, so there is
    // nothing to undo.
    if (!self || !ok)
        co_return;
    auto loading = load(true);
    co_await std::move(loading);
}

// An offer starts from a price, so a product without one ends here. If the page was given an offer
// dialog, that is awaited and the list reloaded; otherwise the draft goes along to the offers
// section and this page has nothing more to do.
QCoro::Task<> ProductsPage::createOffer(QString id) {
    QPointer<ProductsPage> self(this);
    const auto product = productOf(id);
    if (!product || !product->price)
        co_return;
    PriceOfferDraft draft{product->id, product->price, product->title};
    if (!m_priceOffer) {
        m_hub->go(StudioSection::offers, draft);
        co_return;
    }
    auto opening = m_priceOffer(this, draft);
    co_await std::move(opening);
    if (!self)
        co_return;
    auto loading = load(true);
    co_await std::move(loading);
}

QCoro::Task<> ProductsPage::archive(QString id) {
    QPointer<ProductsPage> self(this);
    const auto product = productOf(id);
    if (!product)
        co_return;
    auto archiving = archiveProduct(this, *product);
    const bool archived = co_await std::move(archiving);
    if (!self || !archived)
        co_return;
    // Lets go of the selection if it is still this product. The reload then picks the first
    // visible one, unless the panel had been closed; a different product selected in the meantime
    // is kept.
    if (m_selectedId == id)
        m_selectedId.reset();
    auto loading = load(true);
    co_await std::move(loading);
}

// The tags replace the whole set for the product. No success message is passed, unlike in
// toggleFeatured(), and the reload brings the stored tags into the panel.
QCoro::Task<> ProductsPage::replaceTags(QString id, QStringList tags) {
    QPointer<ProductsPage> self(this);
    StudioApi* api = &m_hub->api();
    ui::Operation operation = [api, id, tags]() -> QCoro::Task<void> {
        auto setting = api->setTags(id, tags);
        co_await std::move(setting);
    };
    auto trying = ui::attempt(this, operation);
    const bool ok = co_await std::move(trying);
    if (!self || !ok)
        co_return;
    auto loading = load(true);
    co_await std::move(loading);
}

// Adds the product to the live or takes it out, as liveButtonState() says. An id in m_busy is
// ignored, so a second press during the request does not send another. The set is handed to the
// grid before and after, because the grid shows what it was last given.
QCoro::Task<> ProductsPage::liveAction(QString id) {
    QPointer<ProductsPage> self(this);
    const auto product = productOf(id);
    if (!product || m_busy.contains(id))
        co_return;
    const LiveButtonState state =
        liveButtonState(*product, m_hub->studio(), siteName(m_hub->api()));
    if (state.press == LiveButtonState::Press::none)
        co_return;
    m_busy.insert(id);
    m_grid->setBusy(m_busy);
    if (state.press == LiveButtonState::Press::add) {
        auto adding = addToLive(this, *product);
        co_await std::move(adding);
    } else {
        auto removing = removeFromLive(this, product->id, product->title);
        co_await std::move(removing);
    }
    if (!self)
        co_return;
    m_busy.remove(id);
    m_grid->setBusy(m_busy);
}

} // namespace zo
