#include "pages/orders/order_column_model.h"

#include "pages/orders/order_common.h"

#include <QMimeData>
#include <QSet>

namespace zo {

void OrderColumnModel::reindex() {
    m_rows.clear();
    m_rows.reserve(m_orders.size());
    for (int i = 0; i < m_orders.size(); ++i)
        m_rows.insert(m_orders[i].id, i);
}

void OrderColumnModel::setOrders(const QList<StudioOrder>& orders) {
    QSet<QString> incoming;
    incoming.reserve(orders.size());
    for (const StudioOrder& o : orders)
        incoming.insert(o.id);

    // The cards that stay must keep their order among themselves; otherwise start over.
    QStringList kept;
    for (const StudioOrder& o : std::as_const(m_orders))
        if (incoming.contains(o.id))
            kept.append(o.id);
    QStringList keptIncoming;
    for (const StudioOrder& o : orders)
        if (m_rows.contains(o.id))
            keptIncoming.append(o.id);
    if (kept != keptIncoming) {
        beginResetModel();
        m_orders = orders;
        reindex();
        endResetModel();
        return;
    }

    for (int i = int(m_orders.size()) - 1; i >= 0; --i) {
        if (incoming.contains(m_orders[i].id))
            continue;
        beginRemoveRows({}, i, i);
        m_orders.removeAt(i);
        endRemoveRows();
    }
    reindex();
    for (int i = 0; i < orders.size(); ++i) {
        const StudioOrder& o = orders[i];
        if (i < m_orders.size() && m_orders[i].id == o.id) {
            if (!(m_orders[i] == o)) {
                m_orders[i] = o;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        beginInsertRows({}, i, i);
        m_orders.insert(i, o);
        endInsertRows();
    }
    reindex();
}

int OrderColumnModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_orders.size());
}

QVariant OrderColumnModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_orders.size())
        return {};
    const StudioOrder& o = m_orders[index.row()];
    switch (role) {
    case idRole:
        return o.id;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString(orderNumber(o) + QStringLiteral(" · ") + o.buyer.name);
    case Qt::ToolTipRole:
        return orderNumber(o);
    default:
        return {};
    }
}

Qt::ItemFlags OrderColumnModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (index.isValid() && nextStage(m_orders[index.row()]))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList OrderColumnModel::mimeTypes() const {
    return {kMimeType};
}

QMimeData* OrderColumnModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(kMimeType, m_orders[indexes.first().row()].id.toUtf8());
    return mime;
}

} // namespace zo
