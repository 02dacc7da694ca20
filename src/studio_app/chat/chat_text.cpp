/*
 * Edits a string around its selection and formats a time, keeping no state.
 */
#include "chat/chat_text.h"

#include <algorithm>

namespace zo {

EditedText insertAtCursor(const EditedText& field, const QString& insert) {
    // Ordering the ends accepts a backwards selection: "hola" with start 3 and end 1, inserting
    // "X", gives "hXa" and cursor 2.
    qsizetype from = std::min(field.selectionStart, field.selectionEnd);
    qsizetype to = std::max(field.selectionStart, field.selectionEnd);
    if (from < 0 || to > field.text.size()) {
        from = field.text.size();
        to = from;
    }
    EditedText result;
    result.text = field.text.left(from) + insert + field.text.mid(to);
    result.selectionStart = from + insert.size();
    result.selectionEnd = result.selectionStart;
    return result;
}

QString hhmm(const QDateTime& time) {
    return time.toString(QStringLiteral("HH:mm"));
}

} // namespace zo
