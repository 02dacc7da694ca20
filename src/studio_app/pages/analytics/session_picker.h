// The picker of lives: the chosen live's label, an "En vivo" chip and its time range; a menu
// with every live.
#pragma once

#include "data/hub_records.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace zo {

struct PickerEntry {
    LiveSessionSummary live;
    bool onAir = false;
};

// `pick` is called with the chosen live's id.
QWidget* sessionPicker(const QList<PickerEntry>& lives, const std::optional<QString>& selected,
                       const QDateTime& now, std::function<void(const QString&)> pick);

} // namespace zo
