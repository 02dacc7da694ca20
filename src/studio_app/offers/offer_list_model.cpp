#include "offers/offer_list_model.h"

namespace zo {

OfferListModel::OfferListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int OfferListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_offers.size());
}

QVariant OfferListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_offers.size())
        return {};
    const StudioOffer& o = m_offers.at(index.row());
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

int OfferListModel::rowOf(const QString& id) const {
    return m_rows.value(id, -1);
}

void OfferListModel::touchAll() {
    if (!m_offers.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_offers.size()) - 1));
}

void OfferListModel::reindex() {
    m_rows.clear();
    for (int i = 0; i < m_ids.size(); ++i)
        m_rows.insert(m_ids.at(i), i);
}

bool OfferListModel::keepsOrder(const QList<StudioOffer>& offers,
                                const QHash<QString, int>& wanted) const {
    if (wanted.size() != offers.size())
        return false; // the same id twice: not a list an id can address
    int last = -1;
    for (const QString& id : m_ids) {
        const int at = wanted.value(id, -1);
        if (at < 0)
            continue;
        if (at < last)
            return false;
        last = at;
    }
    return true;
}

void OfferListModel::removeMissing(const QHash<QString, int>& wanted) {
    int row = int(m_ids.size()) - 1;
    while (row >= 0) {
        if (wanted.contains(m_ids.at(row))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !wanted.contains(m_ids.at(first - 1)))
            --first;
        beginRemoveRows({}, first, row);
        m_offers.remove(first, row - first + 1);
        m_ids.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
}

void OfferListModel::apply(const QList<StudioOffer>& offers) {
    QHash<QString, int> wanted;
    QList<QString> ids;
    ids.reserve(offers.size());
    for (int i = 0; i < offers.size(); ++i) {
        ids.append(offers.at(i).id);
        wanted.insert(ids.last(), i);
    }
    if (ids == m_ids && offers == m_offers)
        return;
    if (!keepsOrder(offers, wanted)) {
        beginResetModel();
        m_offers = offers;
        m_ids = ids;
        reindex();
        endResetModel();
        return;
    }
    removeMissing(wanted);
    int row = 0;
    while (row < offers.size()) {
        if (row < m_ids.size() && m_ids.at(row) == ids.at(row)) {
            if (!(m_offers.at(row) == offers.at(row))) {
                m_offers[row] = offers.at(row);
                Q_EMIT dataChanged(index(row), index(row));
            }
            ++row;
            continue;
        }
        const QString next = row < m_ids.size() ? m_ids.at(row) : QString();
        int end = row;
        while (end < offers.size() && ids.at(end) != next)
            ++end;
        beginInsertRows({}, row, end - 1);
        for (int i = row; i < end; ++i) {
            m_offers.insert(i, offers.at(i));
            m_ids.insert(i, ids.at(i));
        }
        endInsertRows();
        row = end;
    }
    reindex();
}

} // namespace zo
