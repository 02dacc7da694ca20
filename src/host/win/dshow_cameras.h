// Camera automatics through DirectShow: the video input devices of the system device
// enumerator, their friendly names, and the camera-control and video-amplifier interfaces.
#pragma once

#include "common/camera_controls.h"

namespace zo::host {

class DirectShowCameras : public CameraEnumerator {
public:
    std::optional<std::vector<std::unique_ptr<CameraDevice>>> devices() override;
};

} // namespace zo::host
