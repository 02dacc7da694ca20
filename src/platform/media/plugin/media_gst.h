// The entry point of libzolvo_media_gst.so, the GStreamer half of the media plug-in.
#pragma once

#include "media/media_devices.h"

inline constexpr char kMediaGstLibrary[] = "libzolvo_media_gst.so";

// New GStreamer devices, owned by the caller; null with the reason in `error` when GStreamer
// cannot start.
extern "C" zo::media::MediaDevices* zolvo_media_gst_create_devices(zo::media::MediaOptions options,
                                                                   QString* error);
