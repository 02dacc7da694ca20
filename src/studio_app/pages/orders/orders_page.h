// The Pedidos section: four figures about the current live, a header with search, filters
// and a menu, five stage columns of order cards (moved by drag and drop, by the handle's menu
// or by the card's button) and the selected order's detail beside them. Polls every 10 s.
#pragma once

#include "pages/orders/orders_board.h"

#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace zo::ui {
class SButton;
class SText;
} // namespace zo::ui

namespace zo {

class BoardColumn;
class OrderDetail;
class OrdersFeed;
class StudioHub;

// The hub's pending focus that shows only the live's orders.
inline const QString kOrdersLiveFocus = QStringLiteral("__orders_live__");

class OrdersPage : public QWidget {
    Q_OBJECT
public:
    explicit OrdersPage(QWidget* parent = nullptr);
    ~OrdersPage() override;

    OrdersFeed& feed() const { return *m_feed; }
    const OrderFilters& filters() const { return m_filters; }
    void setFilters(const OrderFilters& filters);
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    void select(const std::optional<QString>& id);
    std::optional<StudioOrder> selectedOrder() const;
    QList<StudioOrder> visible() const;
    BoardColumn* column(OrderStage stage) const;
    OrderDetail* detail() const { return m_detail; }
    bool busy(const QString& id) const { return m_busyIds.contains(id); }

    // What the card's button and the detail's main button do.
    void columnAction(const StudioOrder& order);
    // A dropped card or the menu's move entry: refused unless `to` is the order's next stage.
    bool move(const QString& id, OrderStage to);
    // Runs an order action unless one of that order runs; reloads after a change.
    QCoro::Task<> runAction(QString id, std::function<QCoro::Task<bool>()> action);
    QCoro::Task<> exportCsv();
    QCoro::Task<> refresh();
    void syncNow();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void build();
    void scheduleSync();
    void takeFocus();
    void syncFigures();
    void syncDetail();
    void openHandleMenu(const QString& id, QPoint global);
    void openFilters();
    QCoro::Task<> findOutside(QString id);
    std::optional<StudioOrder> order(const QString& id) const;
    QDateTime now() const;
    void layoutWidths();

    StudioHub* m_hub;
    OrdersFeed* m_feed;
    OrderFilters m_filters;
    std::optional<QString> m_selectedId;
    bool m_autoSelected = false;
    std::optional<StudioOrder> m_outsideOrder;
    QSet<QString> m_busyIds;
    bool m_syncPending = false;

    QWidget* m_search = nullptr;
    ui::SButton* m_filtersButton = nullptr;
    QGridLayout* m_figuresGrid = nullptr;
    QWidget* m_figures = nullptr;
    QList<OrderFigure> m_shownFigures;
    bool m_figuresShown = false;
    QScrollArea* m_pageScroll = nullptr;
    QWidget* m_boardHost = nullptr;
    QStackedLayout* m_boardStack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_failure = nullptr;
    ui::SText* m_failureText = nullptr;
    QScrollArea* m_boardScroll = nullptr;
    QList<BoardColumn*> m_columns;
    QVBoxLayout* m_detailSlot = nullptr;
    QWidget* m_detailHost = nullptr;
    OrderDetail* m_detail = nullptr;
    std::optional<StudioOrder> m_detailOrder;
    bool m_detailBusy = false;
};

} // namespace zo
