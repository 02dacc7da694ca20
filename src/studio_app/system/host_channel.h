// The application's side of the host's method channel "zolvo/system": the computer's load
// and the camera's automatic focus and exposure.
#pragma once

#include "channels/binary_messenger.h"
#include "codec/value.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zo {

class StudioPrefs;

inline const QString kSystemChannel = QStringLiteral("zolvo/system");

// A number of a channel map read as a real or as an integer (reals are truncated); none
// when the key is missing or holds something else.
std::optional<double> realAt(const Value& map, const char* key);
std::optional<qint64> integerAt(const Value& map, const char* key);

// Switches the camera's automatic focus and exposure through the host. The host picks the
// camera whose name contains the label or is contained in it. True only when the host set
// at least one of them; a null reply or any failure is false.
QCoro::Task<bool> setCameraAuto(engine::BinaryMessenger* messenger, QString cameraLabel, bool focus,
                                bool exposure);
// The same with the preferences autoFocus and autoLight, read now.
QCoro::Task<bool> setCameraAuto(engine::BinaryMessenger* messenger, QString cameraLabel,
                                const StudioPrefs& prefs);

} // namespace zo
