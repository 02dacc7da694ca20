// One stage column of the orders board: its title, how many orders it shows and their sum,
// the cards (a list keyed by order id), and a note when it is empty. Highlighted while it
// holds the selected order or while a card it takes hovers over it.
#pragma once

#include "pages/orders/order_card.h"
#include "pages/orders/order_common.h"

#include <QWidget>

namespace zo::ui {
class SText;
}

namespace zo {

class OrderColumnModel;

class BoardColumn : public QWidget {
    Q_OBJECT
public:
    BoardColumn(OrderStage stage, CardHost host, QWidget* parent = nullptr);

    OrderStage stage() const { return m_stage; }
    OrderColumnModel* model() const { return m_model; }
    OrderCardList* list() const { return m_list; }
    OrderCardDelegate* delegate() const { return m_delegate; }
    // The visible orders of this stage; `filtered`: a search or a filter is on.
    void show(const QList<StudioOrder>& orders, bool filtered, const QString& marketCurrency,
              bool holdsSelected);
    QString headerText() const;
    QString emptyText() const;
    bool highlighted() const { return m_holdsSelected || m_list->dragHover(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    OrderStage m_stage;
    OrderColumnModel* m_model;
    OrderCardDelegate* m_delegate;
    OrderCardList* m_list;
    ui::SText* m_count;
    ui::SText* m_sum;
    ui::SText* m_empty;
    bool m_holdsSelected = false;
};

} // namespace zo
