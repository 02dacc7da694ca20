// The host's answers on the method channel "zolvo/system": the computer's load ("usage")
// and the chosen camera's automatic focus and exposure ("cameraAuto").
#pragma once

#include "camera_controls.h"
#include "codec/method_codec.h"
#include "system_probe.h"

#include <cstdint>
#include <memory>

struct ZoMessenger;

namespace zo::host {

inline constexpr const char* kSystemChannel = "zolvo/system";

class SystemChannel {
public:
    SystemChannel(std::unique_ptr<SystemProbe> probe, std::unique_ptr<CameraEnumerator> cameras);

    MethodResult handle(const MethodCall& call);
    // The whole exchange on bytes: an undecodable call is answered as not implemented.
    Bytes handleMessage(const std::uint8_t* data, std::size_t size);

private:
    Value usage();
    MethodResult cameraAuto(const Value& arguments);

    std::unique_ptr<SystemProbe> m_probe;
    std::unique_ptr<CameraEnumerator> m_cameras;
    // The processor times of the previous "usage" request, whoever sent it.
    std::uint64_t m_previousIdle = 0;
    std::uint64_t m_previousTotal = 0;
};

// The probe and cameras of this platform.
std::unique_ptr<SystemProbe> createSystemProbe();
std::unique_ptr<CameraEnumerator> createCameraEnumerator();

} // namespace zo::host
