/*
 * Stateless helpers that turn restrictions, blocked words and live events into the texts and lists
 * the moderation tools show.
 */
#include "moderation_texts.h"

#include <QObject>

#include <algorithm>

namespace zo::moderation {

QString restrictionStatus(const Restriction& restriction, const QDateTime& now) {
    if (restriction.kind == QStringLiteral("blocked"))
        return QObject::tr("Bloqueado");
    // Must come before `until` is dereferenced below.
    if (!restriction.until)
        return QObject::tr("Hasta que lo quites");
    // Division drops the leftover seconds: 7,530 s gives 125 minutes, shown as 2 h 5 min. An end
    // already past gives zero or less and reads as under a minute.
    const qint64 minutes = now.secsTo(*restriction.until) / 60;
    if (minutes < 1)
        return QObject::tr("Menos de 1 min");
    if (minutes < 60)
        return QObject::tr("Quedan %1 min").arg(minutes);
    return QObject::tr("Quedan %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

bool blockedWordFits(const QString& trimmed) {
    // Counts UTF-16 units, so an emoji may count as two; the caller trims first.
    return trimmed.size() >= 2 && trimmed.size() <= 40;
}

QString blockedWordRule() {
    return QObject::tr("Una palabra de 2 a 40 letras.");
}

QString blockedWordsLine(qint64 count) {
    return count == 1 ? QObject::tr("%1 palabra en tu lista.").arg(count)
                      : QObject::tr("%1 palabras en tu lista.").arg(count);
}

QList<ActivityItem> newestFirst(QList<ActivityItem> items) {
    // Stable, so events with equal times keep their incoming order.
    std::stable_sort(items.begin(), items.end(),
                     [](const ActivityItem& a, const ActivityItem& b) { return a.at > b.at; });
    return items;
}

QList<Restriction> ofKind(const QList<Restriction>& all, const QString& kind) {
    QList<Restriction> out;
    for (const Restriction& r : all) {
        if (r.kind == kind)
            out.append(r);
    }
    return out;
}

} // namespace zo::moderation
