// The rows of a chat list as a Qt model, keyed by each row's key. A new list of rows is
// applied by difference: rows that went away are removed, new ones inserted where they
// belong, and rows whose content changed announce only that; a list equal to the one shown
// announces nothing at all, so a poll that brought nothing new repaints nothing.
#pragma once

#include "data/chat_records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace zo {

class ChatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit ChatListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the row's text as read aloud; KeyRole: its key.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Makes the model hold `entries`, announcing only the differences.
    void apply(const QList<FeedEntry>& entries);

    const FeedEntry& entry(int row) const { return m_entries.at(row); }
    const QList<FeedEntry>& entries() const { return m_entries; }
    // The row with that key, or -1.
    int rowOf(const QString& key) const;

private:
    // The surviving rows keep their order: only removals, insertions and changes are needed.
    bool keepsOrder(const QList<FeedEntry>& entries, const QHash<QString, int>& wanted) const;
    void removeMissing(const QHash<QString, int>& wanted);
    void reindex();

    QList<FeedEntry> m_entries;
    QList<QString> m_keys;
    QHash<QString, int> m_rows;
};

} // namespace zo
