// Whether see-through windows show what lies beneath them. They do on Windows, on Wayland and
// on X11 with a compositing manager; on X11 without one their clear parts come out black.
#pragma once

namespace zo::ui {

bool seeThroughWindows();

} // namespace zo::ui
