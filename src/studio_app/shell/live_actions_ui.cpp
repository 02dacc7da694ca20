/*
 * Binds the live actions to a widget: toasts, the rules gate and the end confirmation are packed
 * as callbacks into a LiveActionScreen, which the goLive and endLive overloads pass on together
 * with the hub that StudioScope finds for the widget.
 */
#include "shell/live_actions_ui.h"

#include "screens/live_rules_screen.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/feedback.h"

#include <QPointer>
#include <QWidget>

namespace zo {

LiveActionScreen liveActionScreen(QWidget* context) {
    // An action may still be waiting when its screen closes, so the callbacks hold QPointers,
    // which turn null once the object is destroyed.
    QPointer<QWidget> screen(context);
    QPointer<StudioHub> hub(&StudioScope::read(context));
    LiveActionScreen s;
    s.exists = [screen] { return !screen.isNull(); };
    s.showError = [screen](const QString& text) {
        if (screen)
            ui::toast(screen, text, true);
    };
    s.showNotice = [screen](const QString& text) {
        if (screen)
            ui::toast(screen, text);
    };
    s.ensureRules = [screen, hub]() -> QCoro::Task<bool> {
        // With the screen or the hub gone, the answer is a task that yields false, the same as
        // rules not accepted.
        if (!screen || !hub)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return ensureLiveRulesAccepted(screen, hub->live());
    };
    s.confirmEnd = [screen]() -> QCoro::Task<bool> {
        if (!screen)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return ui::confirm(screen, LiveTexts::endTitle, LiveTexts::endMessage,
                           LiveTexts::endConfirm, true);
    };
    return s;
}

QCoro::Task<> goLive(QWidget* context) {
    return goLive(StudioScope::read(context), liveActionScreen(context));
}

QCoro::Task<> endLive(QWidget* context) {
    return endLive(StudioScope::read(context), liveActionScreen(context));
}

} // namespace zo
