// The selected order in full beside the board: number, stage and age, the buyer's contact
// and delivery with copy actions, the products, the totals, the payment, the tracking, the
// buyer's note and the buttons for the order's next step. It holds no order data of its own:
// the host rebuilds it from the order, and runs every action with its busy and reload rule.
#pragma once

#include "data/order_records.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QVBoxLayout;

namespace zo {

class StudioHub;

struct DetailHost {
    std::function<void()> close;
    // Runs an order action (true when it changed the order) with the host's rule, on the
    // host as the screen context: the panel is rebuilt while the action runs.
    std::function<void(std::function<QCoro::Task<bool>(QWidget* context)>)> run;
    std::function<void()> primary;
};

class OrderDetail : public QWidget {
    Q_OBJECT
public:
    OrderDetail(StudioHub& hub, StudioOrder order, bool busy, DetailHost host,
                QWidget* parent = nullptr);
    const StudioOrder& order() const { return m_order; }
    bool deliveryOpen() const { return m_deliveryOpen; }
    void setDeliveryOpen(bool open);
    // The location line: zone, city and the market's country, those not blank.
    QString locationLine() const;
    // What "Copiar dirección" copies.
    QString addressText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    QWidget* contact(QWidget* parent);
    QWidget* products(QWidget* parent);
    QWidget* totals(QWidget* parent);
    QWidget* payment(QWidget* parent);
    QWidget* bottom(QWidget* parent);

    StudioHub* m_hub;
    StudioOrder m_order;
    bool m_busy;
    DetailHost m_host;
    bool m_deliveryOpen = false;
    QVBoxLayout* m_root;
    QWidget* m_content = nullptr;
};

} // namespace zo
