/*
 * Answers a row's key and its spoken text to views and accessibility tools, reading the records
 * held by the keyed base model.
 */
#include "chat_list_model.h"

#include "chat/chat_text.h"

namespace zo {

ChatListModel::ChatListModel(QObject* parent)
    : KeyedListModel(parent) {}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FeedEntry& e = entry(index.row());
    switch (role) {
    case KeyRole:
        return keyAt(index.row());
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Messages read as name, body and time; events have no body and give who and time.
        if (e.isMessage())
            return QString(e.line().author.name + QStringLiteral(": ") + e.line().body +
                           QStringLiteral(" · ") + hhmm(e.line().at));
        return QString(e.event().who + QStringLiteral(" · ") + hhmm(e.event().at));
    default:
        return {};
    }
}

} // namespace zo
