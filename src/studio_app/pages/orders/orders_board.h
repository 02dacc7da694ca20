// The orders board's rules without widgets: the period asked from the backend, the filters
// and which orders are visible, the columns' sums and empty texts, the four figures, and the
// live orders tab's period and rows.
#pragma once

#include "pages/orders/order_common.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zo {

struct OrderFilters {
    int days = 30; // 7, 30 or 90
    QString delivery = QStringLiteral("all");
    QString payment = QStringLiteral("all");
    bool liveOnly = false;
    QString search;

    // Live only, a period other than 30 days, a delivery or a payment filter; not the search.
    int active() const;
    friend bool operator==(const OrderFilters&, const OrderFilters&) = default;
};

// The larger of twice the period and the days since the live began (plus one), at most 180.
int fetchDays(int days, const std::optional<LiveWindow>& window, const QDateTime& now);
QList<StudioOrder> visibleOrders(const QList<StudioOrder>& orders, const OrderFilters& filters,
                                 const std::optional<LiveWindow>& window, const QDateTime& now);
QList<StudioOrder> ordersInStage(const QList<StudioOrder>& orders, OrderStage stage);
// The sum of the orders' totals (subtotals where there is no total).
Money ordersSum(const QList<StudioOrder>& orders, const QString& marketCurrency);
QString columnEmptyText(OrderStage stage, bool filtered);
// The line under "Solo pedidos del vivo".
QString liveOnlyLine(const std::optional<LiveWindow>& window);
// The first order of stage new among the visible ones, else the first; none without any.
std::optional<QString> autoSelection(const QList<StudioOrder>& visible);

// The numbers of one live that the board's figures read (filled from the live's analytics).
struct LiveSalesNumbers {
    std::optional<Money> gmv;
    qint64 orders = 0;
    friend bool operator==(const LiveSalesNumbers&, const LiveSalesNumbers&) = default;
};
struct LiveSales {
    LiveSalesNumbers now;
    std::optional<LiveSalesNumbers> previous;
    friend bool operator==(const LiveSales&, const LiveSales&) = default;
};

// One figure: its value ("—" without one), the line under it, and the change as a ratio
// (0.25 = 25 % more) when there is one; `inverted` when a drop is good.
struct OrderFigure {
    QString title;
    QString value;
    QString caption;
    std::optional<double> change;
    bool inverted = false;
    friend bool operator==(const OrderFigure&, const OrderFigure&) = default;
};

struct FigureInputs {
    bool hasSession = false;
    bool analyticsLoaded = false;
    std::optional<LiveSales> sales;
    bool ordersLoading = true;
    QList<StudioOrder> orders; // all loaded orders
    int days = 30;
    QDateTime now;
    QString marketCurrency;
};
QList<OrderFigure> orderFigures(const FigureInputs& in);

// The live orders tab: the days asked for a live that began at `start`, and its rows.
int liveTabDays(const QDateTime& start, const QDateTime& now);
QList<StudioOrder> liveRows(const QList<StudioOrder>& orders, const LiveWindow& window);
// "(count)" and " · amount" over the rows whose stage is not closed.
QString liveHeaderFigures(const QList<StudioOrder>& rows, const QString& marketCurrency);

} // namespace zo
