// Offers as a Qt model keyed by offer id and applied by difference (KeyedListModel): offers
// that went away are removed, new ones inserted where they belong, and offers whose content
// changed announce only that; a list equal to the one shown announces nothing, so a poll that
// brought nothing new repaints nothing.
#pragma once

#include "common/keyed_list_model.h"
#include "data/offer_records.h"

namespace zo {

class OfferListModel : public KeyedListModel<StudioOffer> {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    using KeyedListModel::KeyedListModel;

    // Display: buyer, product and amount as read aloud; IdRole: the offer id.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const StudioOffer& offer(int row) const { return record(row); }
    const QList<StudioOffer>& offers() const { return records(); }

protected:
    QString keyOf(const StudioOffer& offer) const override { return offer.id; }
};

} // namespace zo
