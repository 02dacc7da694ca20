// Source elements for the capture pipelines: virtual devices, system devices, X11 capture.
#pragma once

#include <QSize>
#include <QString>

#include <gst/gst.h>

namespace zo::media::sources {

inline constexpr auto kVirtualCameraId = "zolvo:virtual-camera";
inline constexpr auto kVirtualMicrophoneId = "zolvo:virtual-microphone";

// A moving test pattern with a running clock, produced at the capture size.
GstElement* virtualCamera(QSize size, int fps);
// A raw Y4M clip played in a loop at `fps` (memory-mapped, no copies).
GstElement* clipCamera(const QString& path, int fps);
// A tone with speech-like bursts (on/off syllables, gliding pitch).
GstElement* virtualMicrophone();
// A bin around a system device's element that decodes whatever it gives (MJPEG cameras).
GstElement* deviceVideo(GstDevice* device);
GstElement* deviceAudio(GstDevice* device);
// The default output's monitor (the computer's sound), through PulseAudio.
GstElement* systemSound();
// A screen (xid 0: the whole root window) or a window, through X11.
GstElement* x11Capture(const QString& display, quint64 xid, int fps);

} // namespace zo::media::sources
