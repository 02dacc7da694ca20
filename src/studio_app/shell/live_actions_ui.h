// The live actions as a screen runs them: its toasts, the rules page over its window and
// the confirmation dialog. The live page's go-live button and the shell's shortcuts use
// these; the screen must be under the studio shell (StudioScope).
#pragma once

#include "shell/live_actions.h"

class QWidget;

namespace zo {

// Toasts in context's window, the rules gate on the hub's LiveApi, the end confirmation.
LiveActionScreen liveActionScreen(QWidget* context);

QCoro::Task<> goLive(QWidget* context);
QCoro::Task<> endLive(QWidget* context);

} // namespace zo
