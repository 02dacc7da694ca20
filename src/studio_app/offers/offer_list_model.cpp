/*
 * Gives views an offer's id or a one-line text of buyer, product and amount; the base class keeps
 * the records.
 */
#include "offers/offer_list_model.h"

namespace zo {

QVariant OfferListModel::data(const QModelIndex& index, int role) const {
    // An out-of-range row gets an empty value before offer() is asked for it.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StudioOffer& o = offer(index.row());
    switch (role) {
    case IdRole:
        return o.id;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString(o.buyer.name + QStringLiteral(" · ") + o.title + QStringLiteral(" · ") +
                       o.offer.format());
    default:
        return {};
    }
}

} // namespace zo
