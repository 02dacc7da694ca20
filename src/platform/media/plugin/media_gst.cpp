/*
 * Wraps device creation in a C-linkage entry point, handing the caller a raw owning pointer and
 * turning MediaError into null plus text.
 */
#include "media_gst.h"

#include "media/create_media_devices.h"

extern "C" __attribute__((visibility("default"))) zo::media::MediaDevices*
zolvo_media_gst_create_devices(zo::media::MediaOptions options, QString* error) {
    try {
        return zo::media::createMediaDevices(options).release();
    } catch (const zo::media::MediaError& failure) {
        if (error)
            *error = failure.message();
        return nullptr;
    }
}
