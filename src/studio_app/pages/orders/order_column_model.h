// One board column's cards: a list model keyed by order id. A new list is applied by
// difference (removals, insertions, changed rows), so a poll that brings nothing new
// announces nothing and the view repaints nothing.
#pragma once

#include "data/order_records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace zo {

class OrderColumnModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1 };
    inline static const QString kMimeType = QStringLiteral("application/x-zolvo-order-id");

    using QAbstractListModel::QAbstractListModel;

    void setOrders(const QList<StudioOrder>& orders);
    const QList<StudioOrder>& orders() const { return m_orders; }
    const StudioOrder& at(int row) const { return m_orders.at(row); }
    int rowOf(const QString& id) const { return m_rows.value(id, -1); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    void reindex();

    QList<StudioOrder> m_orders;
    QHash<QString, int> m_rows;
};

} // namespace zo
