// The Productos section: four figures, category tabs, search, sort and two filters, the grid
// of product cards and, beside it, the detail panel of the selected product; from here the
// seller adds, imports, edits, features, tags, archives, offers and puts products into the
// live. Everything comes from StudioApi::products; the page keeps nothing between visits.
#pragma once

#include "product_grid.h"
#include "products_view.h"

#include "pages/live/live_desk.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zo::ui {
class SButton;
class SDropdown;
class SSearchField;
class STabs;
} // namespace zo::ui

namespace zo {

class ProductDetailPanel;
class StudioHub;

class ProductsPage : public QWidget {
    Q_OBJECT
public:
    // Must be created under the studio shell (StudioScope). `priceOffer` is the price-offer
    // dialog the offers area provides; without one "Crear oferta" opens Ofertas with a draft.
    explicit ProductsPage(QWidget* parent = nullptr, PriceOfferDialog priceOffer = {});
    ~ProductsPage() override;

    // Loads the products; quiet keeps what is shown while it runs.
    QCoro::Task<> load(bool quiet = false);

    const std::optional<QList<StudioProduct>>& products() const { return m_products; }
    bool loading() const { return m_loading; }
    const products::Filters& filters() const { return m_filters; }
    void setFilters(const products::Filters& filters);
    void clearFilters();
    const products::CategoryNames& names() const { return m_names; }
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    bool panelClosed() const { return m_panelClosed; }
    const std::optional<QString>& pendingFocusId() const { return m_pendingFocusId; }
    void select(const QString& id);
    void closePanel();

    // What is shown where the grid is: "loading", "error", "empty", "noMatch" or "grid".
    QString shownState() const;
    ProductGrid* grid() const { return m_grid; }
    ProductDetailPanel* detail() const { return m_detail; }
    ui::SSearchField* searchField() const { return m_search; }
    ui::STabs* tabs() const { return m_tabs; }
    QList<products::Figure> shownFigures() const { return m_shownFigures; }
    QList<products::CategoryTab> shownTabs() const { return m_shownTabs; }
    // The visible products' ids, in order.
    QStringList visibleIds() const;

    // The actions, as the cards and the panel run them.
    QCoro::Task<> addProduct();
    QCoro::Task<> importProducts();
    QCoro::Task<> editProduct(QString id);
    QCoro::Task<> toggleFeatured(QString id);
    QCoro::Task<> createOffer(QString id);
    QCoro::Task<> archive(QString id);
    QCoro::Task<> replaceTags(QString id, QStringList tags);
    QCoro::Task<> liveAction(QString id);
    // Redraws now (changes are otherwise gathered and drawn once per turn of the event loop).
    void syncNow();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void scheduleSync();
    void applyVisible();
    void syncFigures();
    void syncTabs();
    void syncFilters();
    void syncPanel();
    void placeFilters();
    // The figures' and the filters' arrangement for the page's width and the panel.
    void fitWidth();
    void openMenu(const QString& id, const QPoint& at);
    QCoro::Task<> resolveNames();
    std::optional<StudioProduct> productOf(const QString& id) const;
    void prepareSlice();

    StudioHub* m_hub;
    PriceOfferDialog m_priceOffer;
    std::optional<QList<StudioProduct>> m_products;
    std::exception_ptr m_error;
    bool m_loading = true;
    products::CategoryNames m_names;
    products::ProductIndex m_index;
    products::Filters m_filters;
    std::optional<QString> m_selectedId;
    bool m_panelClosed = false;
    std::optional<QString> m_pendingFocusId;
    QSet<QString> m_busy;
    bool m_syncPending = false;
    bool m_wide = true;
    bool m_wideFilters = true;
    int m_loadGeneration = 0;
    QTimer m_prepare;

    QVBoxLayout* m_body = nullptr;
    QStackedWidget* m_state = nullptr;
    QWidget* m_catalogue = nullptr;
    QGridLayout* m_figuresGrid = nullptr;
    QList<products::Figure> m_shownFigures;
    QHBoxLayout* m_tabsRow = nullptr;
    QScrollArea* m_tabsScroll = nullptr;
    ui::STabs* m_tabs = nullptr;
    QList<products::CategoryTab> m_shownTabs;
    QWidget* m_filterBox = nullptr;
    ui::SSearchField* m_search = nullptr;
    ui::SDropdown* m_sort = nullptr;
    ui::SDropdown* m_status = nullptr;
    ui::SDropdown* m_stock = nullptr;
    ui::SButton* m_clear = nullptr;
    QStackedWidget* m_gridState = nullptr;
    ProductGrid* m_grid = nullptr;
    QWidget* m_loadingBox = nullptr;
    QWidget* m_errorBox = nullptr;
    QWidget* m_errorHolder = nullptr;
    QHBoxLayout* m_row = nullptr;
    ProductDetailPanel* m_detail = nullptr;
};

} // namespace zo
