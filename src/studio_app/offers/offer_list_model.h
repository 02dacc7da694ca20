// Offers as a Qt model keyed by offer id. A new list is applied by difference: offers that went
// away are removed, new ones inserted where they belong, and offers whose content changed
// announce only that; a list equal to the one shown announces nothing, so a poll that brought
// nothing new repaints nothing.
#pragma once

#include "data/offer_records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace zo {

class OfferListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit OfferListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: buyer, product and amount as read aloud; IdRole: the offer id.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Makes the model hold `offers`, announcing only the differences.
    void apply(const QList<StudioOffer>& offers);

    const StudioOffer& offer(int row) const { return m_offers.at(row); }
    const QList<StudioOffer>& offers() const { return m_offers; }
    // The row of that offer, or -1.
    int rowOf(const QString& id) const;
    // Announces a change of every row (what they show besides the offer changed: the
    // selection, a busy mark), once.
    void touchAll();

private:
    bool keepsOrder(const QList<StudioOffer>& offers, const QHash<QString, int>& wanted) const;
    void removeMissing(const QHash<QString, int>& wanted);
    void reindex();

    QList<StudioOffer> m_offers;
    QList<QString> m_ids;
    QHash<QString, int> m_rows;
};

} // namespace zo
