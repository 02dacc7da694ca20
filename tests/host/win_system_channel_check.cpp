// The system channel of the Windows build, checked where it runs (under wine in CI): plain
// C++, because the cross build has no Qt.
#include "common/system_channel.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <string>

using namespace zo;
using namespace zo::host;

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok)
        ++failures;
}

// Sends the call through the codec in both directions, so the checks cover the encoded form as
// well as the answer. Bytes that do not decode become an error result, which fails the caller's
// check on kind instead of leaving it without a result.
MethodResult roundTrip(SystemChannel& channel, const MethodCall& call) {
    const Bytes request = MethodCodec::encodeCall(call);
    const Bytes answer = channel.handleMessage(request.data(), request.size());
    return MethodCodec::decodeResult(answer.data(), answer.size())
        .value_or(MethodResult::error("undecodable"));
}

} // namespace

int main() {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SystemChannel channel(createSystemProbe(), createCameraEnumerator());

    const auto first = roundTrip(channel, {"usage", {}});
    check(first.kind == MethodResult::Kind::success, "usage answers success");
    // Load is worked out between two readings, so the first answer leaves the key out. The pause
    // before the second call gives it an interval to measure.
    check(first.value.find("cpu") == nullptr, "the first usage has no cpu");
    const Value* total = first.value.find("ramTotalMb");
    check(total && total->is<std::int64_t>() && *total->get<std::int64_t>() > 0,
          "ramTotalMb is a positive 64-bit integer");
    ::Sleep(50);
    const auto second = roundTrip(channel, {"usage", {}});
    const Value* cpu = second.value.find("cpu");
    // The value is a fraction, not a percentage.
    check(cpu && *cpu->get<double>() >= 0 && *cpu->get<double>() <= 1,
          "the second usage has cpu in 0..1");

    // A plain string stands where a map is expected. The message is compared word for word, so a
    // change to the channel's text must be made here too.
    const auto bad = roundTrip(channel, {"cameraAuto", Value("HD Webcam")});
    check(bad.kind == MethodResult::Kind::error && bad.code == "args" &&
              bad.message == std::optional<std::string>("Faltan los datos de la cámara"),
          "cameraAuto without a map is an args error");

    // Focus and exposure are left out, and the call must still succeed. Either boolean passes,
    // because the cameras present differ between machines.
    const auto camera =
        roundTrip(channel, {"cameraAuto", Value(ValueMap{{Value("name"), Value("")}})});
    check(camera.kind == MethodResult::Kind::success && camera.value.is<bool>(),
          "cameraAuto answers a boolean");

    check(roundTrip(channel, {"shutdown", {}}).kind == MethodResult::Kind::notImplemented,
          "an unknown method is not implemented");

    ::CoUninitialize();
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
