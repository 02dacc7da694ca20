/*
 * Supplies an order's texts to the view and its id to a drag, which is allowed only while
 * nextStage names a stage.
 */
#include "pages/orders/order_column_model.h"

#include "pages/orders/order_common.h"

#include <QMimeData>

namespace zo {

QVariant OrderColumnModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StudioOrder& o = at(index.row());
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
    // The drag flag is added to the base flags, so a card that can't be dragged stays enabled for
    // clicks.
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (index.isValid() && nextStage(at(index.row())))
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
    // One drag carries one order: its id as UTF-8, which OrderCardList decodes on enter and drop.
    mime->setData(kMimeType, at(indexes.first().row()).id.toUtf8());
    return mime;
}

} // namespace zo
