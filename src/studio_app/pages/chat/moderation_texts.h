// The moderation tools' rules that need no widgets: the time left of a restriction, the
// length rule of a blocked word, the blocked words line of the filters and the order of the
// live's events.
#pragma once

#include "data/chat_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace zo::moderation {

// "Bloqueado" for a blocked user; for a muted one the time left until `until` from `now`:
// "Hasta que lo quites", "Menos de 1 min", "Quedan 12 min" or "Quedan 2 h 5 min".
QString restrictionStatus(const Restriction& restriction, const QDateTime& now);

// A blocked word is 2 to 40 characters long once trimmed.
bool blockedWordFits(const QString& trimmed);
// The notice shown for a word that does not fit.
QString blockedWordRule();

// "1 palabra en tu lista." / "3 palabras en tu lista."
QString blockedWordsLine(qint64 count);

// The live's events sorted by time, newest first.
QList<ActivityItem> newestFirst(QList<ActivityItem> items);

// The restrictions of one kind ("muted" or "blocked"), in the order they came.
QList<Restriction> ofKind(const QList<Restriction>& all, const QString& kind);

} // namespace zo::moderation
