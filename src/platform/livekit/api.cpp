// The interface is header-only; this unit carries its moc output.
#include "livekit/room.h"
