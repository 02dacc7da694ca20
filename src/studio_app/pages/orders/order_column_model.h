// One board column's cards: a list model keyed by order id and applied by difference
// (KeyedListModel), so a poll that brings nothing new announces nothing and the view
// repaints nothing.
#pragma once

#include "common/keyed_list_model.h"
#include "data/order_records.h"

namespace zo {

class OrderColumnModel : public KeyedListModel<StudioOrder> {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1 };
    inline static const QString kMimeType = QStringLiteral("application/x-zolvo-order-id");

    using KeyedListModel::KeyedListModel;

    void setOrders(const QList<StudioOrder>& orders) { apply(orders); }
    const QList<StudioOrder>& orders() const { return records(); }
    const StudioOrder& at(int row) const { return record(row); }

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

protected:
    QString keyOf(const StudioOrder& order) const override { return order.id; }
};

} // namespace zo
