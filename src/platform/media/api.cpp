// The interfaces are header-only; this unit carries their moc output.
#include "media/level_probe.h"
#include "media/local_track.h"
#include "media/media_devices.h"
