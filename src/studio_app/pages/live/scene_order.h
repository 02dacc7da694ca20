// The scene list and the source list of the scenes panel: which scenes are listed, moving
// one past its visible neighbour, and which sources can still be added.
#pragma once

#include <QStringList>

namespace zo::scenes {

// The scenes of `order` that are not hidden; a hidden scene stays listed while it is current.
QStringList visible(const QStringList& order, const QStringList& hidden, const QString& current);

// `order` with `key` swapped with the visible scene above (step -1) or below (step +1) it;
// scenes hidden between the two keep their places. Unchanged when there is no such neighbour.
QStringList moved(const QStringList& order, const QStringList& visibleScenes, const QString& key,
                  int step);

// The known sources not yet in the panel, in the add menu's order.
QStringList addable(const QStringList& sourceOrder);

} // namespace zo::scenes
