// The GStreamer implementation of the media layer.
#pragma once

#include "media/media_devices.h"

#include <memory>

namespace zo::media {

// Throws MediaError when GStreamer cannot start.
std::unique_ptr<MediaDevices> createMediaDevices(const MediaOptions& options,
                                                 QObject* parent = nullptr);

// Adds or removes the virtual camera and microphone while running (the demo's switch);
// listeners hear devicesChanged. False when `devices` is not of this implementation.
bool setVirtualDevices(MediaDevices& devices, bool on);

} // namespace zo::media
