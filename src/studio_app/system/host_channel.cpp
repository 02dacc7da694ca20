/*
 * Reads numbers out of host replies and asks the host to set the camera's automatic modes. The
 * readers try each numeric type in turn until one fits; the camera call awaits the host's reply
 * and reduces it to one bool.
 */
#include "host_channel.h"

#include "channels/method_channel.h"
#include "prefs/studio_prefs.h"

#include <cmath>

namespace zo {

std::optional<double> realAt(const Value& map, const char* key) {
    const Value* value = map.find(key);
    if (!value)
        return std::nullopt;
    if (const auto* d = value->get<double>())
        return *d;
    if (const auto* i = value->get<std::int32_t>())
        return double(*i);
    if (const auto* l = value->get<std::int64_t>())
        return double(*l);
    return std::nullopt;
}

std::optional<qint64> integerAt(const Value& map, const char* key) {
    const Value* value = map.find(key);
    if (!value)
        return std::nullopt;
    if (const auto* i = value->get<std::int32_t>())
        return *i;
    if (const auto* l = value->get<std::int64_t>())
        return *l;
    // NaN and infinities are refused, and the bound keeps the value inside qint64, since casting a
    // double outside that range is undefined. -2.7 gives -2.
    if (const auto* d = value->get<double>(); d && std::isfinite(*d) && std::fabs(*d) < 9.0e18)
        return qint64(std::trunc(*d));
    return std::nullopt;
}

// The label is taken by value so that the coroutine keeps its own copy while it is suspended.
QCoro::Task<bool> setCameraAuto(engine::BinaryMessenger* messenger, QString cameraLabel, bool focus,
                                bool exposure) {
    const engine::MethodChannel channel(messenger, kSystemChannel);
    const ValueMap arguments{{Value("name"), Value(cameraLabel.toStdString())},
                             {Value("focus"), Value(focus)},
                             {Value("exposure"), Value(exposure)}};
    const MethodResult result = co_await channel.call(QStringLiteral("cameraAuto"), arguments);
    if (result.kind != MethodResult::Kind::success)
        co_return false;
    const bool* set = result.value.get<bool>();
    co_return set&&* set;
}

QCoro::Task<bool> setCameraAuto(engine::BinaryMessenger* messenger, QString cameraLabel,
                                const StudioPrefs& prefs) {
    // Not a coroutine: both preferences are read before this returns, so `prefs` need not outlive
    // the call.
    return setCameraAuto(messenger, std::move(cameraLabel), prefs.autoFocus(), prefs.autoLight());
}

} // namespace zo
