// The platform's keep-screen-awake lock.
#pragma once

#include "keepawake/keep_awake.h"

#include <memory>

namespace zo::keepawake {

// Linux: the freedesktop ScreenSaver inhibition on the session bus. Windows: the thread's
// execution state.
std::unique_ptr<KeepAwake> createKeepAwake();

} // namespace zo::keepawake
