/*
 * Decodes a method call, answers it from the system probe or the cameras, and encodes the result.
 * Processor load is measured between two "usage" requests, so the channel keeps the last reading
 * and each answer covers the time since the request before it.
 */
#include "system_channel.h"

#include <algorithm>

namespace zo::host {

SystemChannel::SystemChannel(std::unique_ptr<SystemProbe> probe,
                             std::unique_ptr<CameraEnumerator> cameras)
    : m_probe(std::move(probe))
    , m_cameras(std::move(cameras)) {}

Bytes SystemChannel::handleMessage(const std::uint8_t* data, std::size_t size) {
    const auto call = MethodCodec::decodeCall(data, size);
    if (!call)
        return MethodCodec::encodeResult(MethodResult::notImplemented());
    return MethodCodec::encodeResult(handle(*call));
}

MethodResult SystemChannel::handle(const MethodCall& call) {
    if (call.method == "usage")
        return MethodResult::success(usage());
    if (call.method == "cameraAuto")
        return cameraAuto(call.arguments);
    return MethodResult::notImplemented();
}

Value SystemChannel::usage() {
    ValueMap map;
    if (const auto times = m_probe ? m_probe->cpuTimes() : std::nullopt) {
        // The first request has no earlier reading, and an unchanged total would divide by zero;
        // "cpu" is then left out of the answer.
        if (m_previousTotal != 0 && times->total != m_previousTotal) {
            // Converted before subtracting, because unsigned counters would wrap if a reading went
            // down. With idle up 30 and total up 120, the load is 1 - 30/120 = 0.75.
            const double idle = double(times->idle) - double(m_previousIdle);
            const double total = double(times->total) - double(m_previousTotal);
            const double cpu = std::clamp(1.0 - idle / total, 0.0, 1.0);
            map.emplace_back(Value("cpu"), Value(cpu));
        }
        m_previousIdle = times->idle;
        m_previousTotal = times->total;
    }
    if (const auto memory = m_probe ? m_probe->memory() : std::nullopt) {
        if (memory->totalBytes != 0) {
            // Capping the available amount at the total keeps the unsigned subtraction from
            // wrapping; used memory is then 0.
            const std::uint64_t used =
                memory->totalBytes - std::min(memory->availableBytes, memory->totalBytes);
            map.emplace_back(Value("ram"), Value(double(used) / double(memory->totalBytes)));
            // Shifting by 20 divides by 1,048,576 and rounds down.
            map.emplace_back(Value("ramUsedMb"), Value(std::int64_t(used >> 20)));
            map.emplace_back(Value("ramTotalMb"), Value(std::int64_t(memory->totalBytes >> 20)));
        }
    }
    return Value(std::move(map));
}

MethodResult SystemChannel::cameraAuto(const Value& arguments) {
    if (!arguments.is<ValueMap>())
        return MethodResult::error("args", std::string("Faltan los datos de la cámara"));
    // A flag that is missing or not a boolean counts as true, so automatic is the default.
    auto flag = [&](const char* key) {
        const Value* v = arguments.find(key);
        const bool* b = v ? v->get<bool>() : nullptr;
        return b ? *b : true;
    };
    const Value* nameValue = arguments.find("name");
    const std::string* name = nameValue ? nameValue->get<std::string>() : nullptr;
    const bool exposure = flag("exposure");
    const bool focus = flag("focus");
    // Without an enumerator, or when no camera accepts a change, the call still succeeds and
    // carries false.
    const bool changed =
        m_cameras &&
        applyCameraAutomatics(*m_cameras, name ? *name : std::string(), focus, exposure);
    return MethodResult::success(Value(changed));
}

} // namespace zo::host
