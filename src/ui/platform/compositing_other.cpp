/*
 * Answers yes unconditionally, without asking the window system anything.
 */
#include "ui/platform/compositing.h"

namespace zo::ui {

bool seeThroughWindows() {
    return true;
}

} // namespace zo::ui
