// The rows of a chat list as a Qt model, keyed by each row's key and applied by difference
// (KeyedListModel): a poll that brought nothing new repaints nothing.
#pragma once

#include "common/keyed_list_model.h"
#include "data/chat_records.h"

namespace zo {

class ChatListModel : public KeyedListModel<FeedEntry> {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit ChatListModel(QObject* parent = nullptr);

    // Display: the row's text as read aloud; KeyRole: its key.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const FeedEntry& entry(int row) const { return record(row); }
    const QList<FeedEntry>& entries() const { return records(); }

protected:
    QString keyOf(const FeedEntry& entry) const override { return entry.key(); }
};

} // namespace zo
