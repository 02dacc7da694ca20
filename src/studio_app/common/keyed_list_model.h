// A list of records as a Qt model, keyed by each record's key. A new list is applied by
// difference: rows that went away are removed, new ones inserted where they belong (one
// announcement per run of neighbouring rows), and rows whose content changed announce only
// that; a list equal to the one shown announces nothing, so a poll that brought nothing new
// repaints nothing. When the surviving rows changed their order, or a key repeats, the model
// starts over with one reset.
//
// A section's model derives from KeyedListModel<Record>, says what a record's key is and
// what its rows show (data()); Record needs operator==.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

namespace zo {

template <typename Record>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_records.size());
    }

    // Makes the model hold `records`, announcing only the differences.
    void apply(const QList<Record>& records);

    const QList<Record>& records() const { return m_records; }
    const Record& record(int row) const { return m_records.at(row); }
    const QString& keyAt(int row) const { return m_keys.at(row); }
    // The row with that key, or -1.
    int rowOf(const QString& key) const { return m_rows.value(key, -1); }
    // Announces a change of every row, once (for what rows show besides their record: the
    // selection, a busy mark).
    void touchAll() {
        if (!m_records.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_records.size()) - 1));
    }

protected:
    virtual QString keyOf(const Record& record) const = 0;

private:
    bool keepsOrder(const QHash<QString, int>& wanted, qsizetype count) const;
    void removeMissing(const QHash<QString, int>& wanted);
    void reindex();

    QList<Record> m_records;
    QList<QString> m_keys;
    QHash<QString, int> m_rows;
};

template <typename Record>
void KeyedListModel<Record>::reindex() {
    m_rows.clear();
    m_rows.reserve(m_keys.size());
    for (int i = 0; i < m_keys.size(); ++i)
        m_rows.insert(m_keys.at(i), i);
}

template <typename Record>
bool KeyedListModel<Record>::keepsOrder(const QHash<QString, int>& wanted, qsizetype count) const {
    if (wanted.size() != count)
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

template <typename Record>
void KeyedListModel<Record>::removeMissing(const QHash<QString, int>& wanted) {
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
        m_records.remove(first, row - first + 1);
        m_keys.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
}

template <typename Record>
void KeyedListModel<Record>::apply(const QList<Record>& records) {
    QHash<QString, int> wanted;
    QList<QString> keys;
    keys.reserve(records.size());
    wanted.reserve(records.size());
    for (int i = 0; i < records.size(); ++i) {
        keys.append(keyOf(records.at(i)));
        wanted.insert(keys.last(), i);
    }
    if (keys == m_keys && records == m_records)
        return;
    if (!keepsOrder(wanted, records.size())) {
        beginResetModel();
        m_records = records;
        m_keys = keys;
        reindex();
        endResetModel();
        return;
    }
    removeMissing(wanted);
    // The survivors are in the new order: walk the new list, inserting runs of new rows and
    // announcing rows whose content changed.
    int row = 0;
    while (row < records.size()) {
        const bool survivor = row < m_keys.size();
        if (survivor && m_keys.at(row) == keys.at(row)) {
            if (!(m_records.at(row) == records.at(row))) {
                m_records[row] = records.at(row);
                Q_EMIT dataChanged(index(row), index(row));
            }
            ++row;
            continue;
        }
        // New rows up to the next survivor (or the end).
        int end = row;
        while (end < records.size() && !(survivor && keys.at(end) == m_keys.at(row)))
            ++end;
        beginInsertRows({}, row, end - 1);
        // One shift of the rows below for the whole run, not one per new row.
        m_records.insert(row, end - row, records.at(row));
        m_keys.insert(row, end - row, keys.at(row));
        for (int i = row + 1; i < end; ++i) {
            m_records[i] = records.at(i);
            m_keys[i] = keys.at(i);
        }
        endInsertRows();
        row = end;
    }
    reindex();
}

} // namespace zo
