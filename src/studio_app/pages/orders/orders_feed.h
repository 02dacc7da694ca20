// The orders a screen shows, loaded from the backend and kept fresh: one per orders screen
// (the board, the live orders tab), created and started with it. At most one load that was
// not forced runs at a time; a forced load (after an action, a filter change, the refresh
// entry) may overlap it, and only the newest result counts. A failed load keeps the orders
// shown. `changed()` is emitted only when something a screen shows changed, so a poll that
// brings nothing new repaints nothing.
#pragma once

#include "pages/orders/orders_board.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zo {

class StudioHub;
class Ticker;

// Where the board's figures come from: the live's numbers and the previous live's, from the
// live's analytics. None when there are none for that session.
using LiveSalesSource =
    std::function<QCoro::Task<std::optional<LiveSales>>(const StudioHub& hub, QString sessionId)>;

class OrdersFeed : public QObject {
    Q_OBJECT
public:
    // `period` answers how many days to ask for at each load.
    OrdersFeed(StudioHub& hub, std::function<int()> period, QObject* parent = nullptr);
    ~OrdersFeed() override;

    // A forced load (and the figures, with `figures`), then a load every 10 s; the figures
    // again every third tick.
    void start(bool figures);
    void stop();
    bool started() const;

    QCoro::Task<> load(bool force);
    QCoro::Task<> loadFigures();
    // The order with that id among the last 180 days; none when it is not there or the
    // request fails.
    QCoro::Task<std::optional<StudioOrder>> findOutside(QString id);

    const QList<StudioOrder>& orders() const { return m_orders; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    bool inFlight() const { return m_inFlight; }
    int ticks() const { return m_ticks; }

    const std::optional<LiveSales>& sales() const { return m_sales; }
    const std::optional<QString>& salesSession() const { return m_salesSession; }
    bool salesLoaded() const { return m_salesLoaded; }
    // The figures' source: by default the live's analytics (StudioApi::analytics); without
    // one the figures stay empty once "loaded".
    void setSalesSource(LiveSalesSource source) { m_salesSource = std::move(source); }

Q_SIGNALS:
    void changed();

private:
    void tick();

    StudioHub* m_hub;
    std::function<int()> m_period;
    std::unique_ptr<Ticker> m_ticker;
    LiveSalesSource m_salesSource;
    bool m_figures = false;
    QList<StudioOrder> m_orders;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_inFlight = false;
    int m_generation = 0;
    int m_ticks = 0;
    std::optional<LiveSales> m_sales;
    std::optional<QString> m_salesSession;
    bool m_salesLoaded = false;
};

} // namespace zo
