/*
 * Turns a row into a product in two steps: the row picks a position, and the position picks an
 * entry in the store. apply() replaces store and positions together and sends the narrowest signal
 * that fits: none, one per changed row, or a reset. rowOf() searches the other way through a hash
 * that is built on first use and dropped on reset.
 */
#include "product_grid_model.h"

namespace zo {

ProductGridModel::ProductGridModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ProductGridModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_positions.size());
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_positions.size())
        return {};
    const StudioProduct& p = product(index.row());
    if (role == Qt::DisplayRole)
        return p.title;
    if (role == IdRole)
        return p.id;
    return {};
}

void ProductGridModel::apply(const products::ProductIndex::Store& store,
                             const QVector<int>& positions) {
    const bool sameStore = store == m_store;
    if (sameStore && positions == m_positions)
        return;
    // A new load with the same products in the same places: only the changed rows repaint.
    if (!sameStore && m_store && store && positions.size() == m_positions.size()) {
        bool sameIds = true;
        for (int r = 0; r < positions.size() && sameIds; ++r)
            sameIds = store->at(positions[r]).id == m_store->at(m_positions[r]).id;
        if (sameIds) {
            // Both members are swapped before any signal, so a slot reading product() gets new
            // data. m_rows stays valid because each row keeps its id, even if positions move, say
            // from {0, 2} to {1, 3}.
            const auto old = m_store;
            const QVector<int> oldPositions = m_positions;
            m_store = store;
            m_positions = positions;
            for (int r = 0; r < positions.size(); ++r) {
                if (!(store->at(positions[r]) == old->at(oldPositions[r])))
                    Q_EMIT dataChanged(index(r), index(r));
            }
            return;
        }
    }
    beginResetModel();
    m_store = store;
    m_positions = positions;
    m_rows.clear();
    m_rowsBuilt = false;
    endResetModel();
}

int ProductGridModel::rowOf(const QString& id) const {
    if (!m_rowsBuilt) {
        m_rows.clear();
        m_rows.reserve(m_positions.size());
        // If an id occurs twice, the later row replaces the earlier one.
        for (int r = 0; r < m_positions.size(); ++r)
            m_rows.insert(m_store->at(m_positions[r]).id, r);
        m_rowsBuilt = true;
    }
    return m_rows.value(id, -1);
}

} // namespace zo
