// The moderation dialogs opened from the chat's tools: pinned messages, quick replies and
// their editor, blocked words, muted and blocked users, automatic filters and the live's
// activity. Each works on the screen's feed and redraws when the feed changes.
#pragma once

#include "data/chat_records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace zo {

class ChatFeed;

// "Mensajes fijados": the pinned line with "Desfijar", and "Enviar y fijar" while on air.
QCoro::Task<void> openPinnedMessages(QWidget* context, ChatFeed& feed);
// "Respuestas rápidas": the saved replies with edit and delete, and "Agregar respuesta".
QCoro::Task<void> openQuickReplies(QWidget* context, ChatFeed& feed);
// "Palabras bloqueadas": loads the list on open; adds and removes words.
QCoro::Task<void> openBlockedWords(QWidget* context, ChatFeed& feed);
// The muted ("muted") or blocked ("blocked") users with the time left and a way to lift it.
QCoro::Task<void> openRestrictions(QWidget* context, ChatFeed& feed, QString kind);
// "Filtros automáticos": the moderation mode switch and what each filter stops.
QCoro::Task<void> openAutoFilters(QWidget* context, ChatFeed& feed);
// "Actividad del vivo": every event of the live, newest first.
QCoro::Task<void> openActivity(QWidget* context, ChatFeed& feed);

// The quick reply editor: a new reply without `reply`, else that one. Answers whether it saved.
QCoro::Task<bool> editQuickReply(QWidget* context, ChatFeed& feed,
                                 std::optional<QuickReply> reply = std::nullopt);
// Asks, then deletes the reply. Answers whether it was deleted.
QCoro::Task<bool> deleteQuickReply(QWidget* context, ChatFeed& feed, QuickReply reply);

} // namespace zo
