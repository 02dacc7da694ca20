// Puts a SystemChannel on the engine's messenger.
#pragma once

#include "common/engine_api.h"
#include "common/system_channel.h"

namespace zo::host {

// The channel must outlive the engine's messenger (or be unbound first).
bool bindSystemChannel(const EngineApi& api, ZoMessenger* messenger, SystemChannel* channel);

} // namespace zo::host
