// What the viewer overlay writes over the stage: the chat bubbles and the store's letter.
#pragma once

#include "live/live_records.h"

#include <QList>
#include <QString>

namespace zo::overlay {

struct Bubble {
    QString name;
    QString text;
    friend bool operator==(const Bubble&, const Bubble&) = default;
};

// Top to bottom. On air: the first three messages of the chat in reverse order, the seller's
// own under the store name; off air: two sample bubbles.
QList<Bubble> bubbles(bool onAir, const QList<LiveMessage>& chat, const QString& storeName);

// The avatar's letter: the store name's first letter in upper case, "Z" without a name.
QString avatarLetter(const QString& storeName);

inline const QString sampleLine = QObject::tr("Vista previa: el chat es un ejemplo.");

} // namespace zo::overlay
