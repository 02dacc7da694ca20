// Media devices that start on the first question: the program draws its first screen without
// waiting for the media framework, which the studio needs only once someone has signed in.
#pragma once

#include "media/media_devices.h"

#include <functional>
#include <memory>

namespace zo::media {

// `start` makes the real devices, or throws MediaError with the reason they cannot exist. It
// runs once, on the first question; after a failure the devices list nothing and every
// opening throws MediaError with that reason.
using StartDevices = std::function<std::unique_ptr<MediaDevices>()>;
std::unique_ptr<MediaDevices> createOnDemandMediaDevices(StartDevices start,
                                                         QObject* parent = nullptr);

} // namespace zo::media
