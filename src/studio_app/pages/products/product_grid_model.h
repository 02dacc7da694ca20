// The visible products as a Qt model, keyed by listing id. It holds the index's store and the
// positions shown, not copies of the products. A new visible list that is the same as the one
// shown announces nothing; the same ids with changed products announce only those rows.
#pragma once

#include "products_view.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVector>

namespace zo {

class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit ProductGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the title; IdRole: the listing id.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void apply(const products::ProductIndex::Store& store, const QVector<int>& positions);

    const StudioProduct& product(int row) const { return m_store->at(m_positions.at(row)); }
    QString idAt(int row) const { return product(row).id; }
    // The row of the product with that id, or -1.
    int rowOf(const QString& id) const;

private:
    products::ProductIndex::Store m_store;
    QVector<int> m_positions;
    mutable QHash<QString, int> m_rows;
    mutable bool m_rowsBuilt = false;
};

} // namespace zo
