// Small text helpers of the chat: inserting into a text being edited, and the time of a line.
#pragma once

#include <QDateTime>
#include <QString>

namespace zo {

// A text being edited with its selection; an end below 0 means no valid selection (a field
// that never had focus).
struct EditedText {
    QString text;
    qsizetype selectionStart = -1;
    qsizetype selectionEnd = -1;

    friend bool operator==(const EditedText&, const EditedText&) = default;
};

// Replaces the selection with `insert` (appends it when the selection is not valid) and
// collapses the selection just after the inserted text.
EditedText insertAtCursor(const EditedText& field, const QString& insert);

// The time as 24-hour "HH:mm".
QString hhmm(const QDateTime& time);

} // namespace zo
