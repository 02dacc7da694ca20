#include "chat_list_model.h"

#include "chat/chat_text.h"

namespace zo {

ChatListModel::ChatListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ChatListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const FeedEntry& e = m_entries.at(index.row());
    switch (role) {
    case KeyRole:
        return m_keys.at(index.row());
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (e.isMessage())
            return QString(e.line().author.name + QStringLiteral(": ") + e.line().body +
                           QStringLiteral(" · ") + hhmm(e.line().at));
        return QString(e.event().who + QStringLiteral(" · ") + hhmm(e.event().at));
    default:
        return {};
    }
}

int ChatListModel::rowOf(const QString& key) const {
    return m_rows.value(key, -1);
}

void ChatListModel::reindex() {
    m_rows.clear();
    for (int i = 0; i < m_keys.size(); ++i)
        m_rows.insert(m_keys.at(i), i);
}

bool ChatListModel::keepsOrder(const QList<FeedEntry>& entries,
                               const QHash<QString, int>& wanted) const {
    if (wanted.size() != entries.size())
        return false; // the same key twice: not a list a key can address
    int last = -1;
    for (const QString& key : m_keys) {
        const int at = wanted.value(key, -1);
        if (at < 0)
            continue;
        if (at < last)
            return false;
        last = at;
    }
    return true;
}

void ChatListModel::removeMissing(const QHash<QString, int>& wanted) {
    // From the end, one announcement per run of neighbouring rows.
    int row = int(m_keys.size()) - 1;
    while (row >= 0) {
        if (wanted.contains(m_keys.at(row))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !wanted.contains(m_keys.at(first - 1)))
            --first;
        beginRemoveRows({}, first, row);
        m_entries.remove(first, row - first + 1);
        m_keys.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
}

void ChatListModel::apply(const QList<FeedEntry>& entries) {
    QHash<QString, int> wanted;
    QList<QString> keys;
    keys.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        keys.append(entries.at(i).key());
        wanted.insert(keys.last(), i);
    }
    if (keys == m_keys && entries == m_entries)
        return;
    if (!keepsOrder(entries, wanted)) {
        beginResetModel();
        m_entries = entries;
        m_keys = keys;
        reindex();
        endResetModel();
        return;
    }
    removeMissing(wanted);
    // The survivors are in the new order: walk the new list, inserting runs of new rows and
    // announcing rows whose content changed.
    int row = 0;
    while (row < entries.size()) {
        if (row < m_keys.size() && m_keys.at(row) == keys.at(row)) {
            if (!(m_entries.at(row) == entries.at(row))) {
                m_entries[row] = entries.at(row);
                Q_EMIT dataChanged(index(row), index(row));
            }
            ++row;
            continue;
        }
        // Up to the next surviving row (every new key is non-empty).
        const QString next = row < m_keys.size() ? m_keys.at(row) : QString();
        int end = row;
        while (end < entries.size() && keys.at(end) != next)
            ++end;
        beginInsertRows({}, row, end - 1);
        for (int i = row; i < end; ++i) {
            m_entries.insert(i, entries.at(i));
            m_keys.insert(i, keys.at(i));
        }
        endInsertRows();
        row = end;
    }
    reindex();
}

} // namespace zo
