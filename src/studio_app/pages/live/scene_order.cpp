/*
 * Pure functions over lists of keys: each takes the saved order by reference and returns a new
 * list, so nothing changes until the caller stores the result.
 */
#include "scene_order.h"

#include "live_texts.h"

namespace zo::scenes {

QStringList visible(const QStringList& order, const QStringList& hidden, const QString& current) {
    QStringList shown;
    for (const QString& key : order) {
        if (!hidden.contains(key) || key == current)
            shown.append(key);
    }
    return shown;
}

QStringList moved(const QStringList& order, const QStringList& visibleScenes, const QString& key,
                  int step) {
    const qsizetype at = visibleScenes.indexOf(key);
    const qsizetype other = at + step;
    if (at < 0 || (step != -1 && step != 1) || other < 0 || other >= visibleScenes.size())
        return order;
    // Positions are looked up again in the full order. With [a, b, c] and b hidden, moving c by -1
    // picks a as the neighbour and gives [c, b, a].
    const qsizetype a = order.indexOf(key);
    const qsizetype b = order.indexOf(visibleScenes.at(other));
    if (a < 0 || b < 0)
        return order;
    QStringList result = order;
    result.swapItemsAt(a, b);
    return result;
}

QStringList addable(const QStringList& sourceOrder) {
    QStringList keys;
    for (const QString& key : Sources::known()) {
        if (!sourceOrder.contains(key))
            keys.append(key);
    }
    return keys;
}

} // namespace zo::scenes
