/*
 * Carries out the studio's live actions: going live, ending, pausing and toggling the product
 * card, and turns the studio's phase into a status label. The longer actions are coroutines that
 * can outlive the hub or the screen, so after each wait they check what still exists before
 * touching it. Preconditions are tested before the first wait, and problems reach the user through
 * the screen's callbacks.
 */
#include "shell/live_actions.h"

#include "core/error_text.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/format/format.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace zo {

// Reports the first obstacle only, in this order: hold reason, camera, title, products. The title
// is counted without outer spaces, so " ab " has 2 characters and is still missing.
std::optional<QString> whatIsMissing(const StudioController& studio) {
    if (studio.holdReason())
        return studio.holdReason();
    if (!studio.cameraTrack())
        return LiveTexts::noCamera;
    if (studio.title().trimmed().size() < 3)
        return LiveTexts::noTitle;
    if (studio.chosenIds().isEmpty())
        return LiveTexts::noProducts;
    return std::nullopt;
}

std::optional<QString> whatIsMissing(const StudioHub& hub) {
    return whatIsMissing(hub.studio());
}

namespace {

// The rules gate once more, for the controller's retry. A failure counts as not accepted and
// its text is kept in `failure`: it, not the server's refusal, is what the seller must hear.
// A plain function: its arguments live in the coroutine's frame, not in a lambda's captures.
QCoro::Task<bool> rulesAgain(QPointer<StudioHub> alive, std::function<QCoro::Task<bool>()> ensure,
                             std::shared_ptr<std::optional<QString>> failure) {
    // The hub can be destroyed or disposed before the controller asks for this retry; that counts
    // as not accepted.
    if (!alive || alive->disposed())
        co_return false;
    try {
        // Awaiting inside the try matters: an exception from the task surfaces here, where it can
        // be turned into text.
        co_return co_await ensure();
    } catch (...) {
        *failure = failureText(std::current_exception());
    }
    co_return false;
}

} // namespace

// The screen is taken by value so that its callbacks live in the coroutine frame across the waits.
// The hub is only a reference, so after a wait it is reached through the guarded pointer.
QCoro::Task<> goLive(StudioHub& hub, LiveActionScreen screen) {
    StudioController& studio = hub.studio();
    const StudioPhase phase = studio.phase();
    // Setup and cut pass this test, so a live that was cut can be started again.
    if (phase == StudioPhase::onAir || phase == StudioPhase::connecting ||
        phase == StudioPhase::ending)
        co_return;
    if (!studio.canGoLive()) {
        // The fallback text covers a refusal that none of the four checks explains.
        screen.showError(whatIsMissing(studio).value_or(LiveTexts::notReady));
        co_return;
    }
    QPointer<StudioHub> alive(&hub);
    // The pointer is tested before disposed() is called on it, so the order matters. Capturing by
    // reference works because the captured locals stay in this coroutine's frame.
    const auto gone = [&] { return !alive || alive->disposed() || !screen.exists(); };
    bool accepted = false;
    try {
        accepted = co_await screen.ensureRules();
    } catch (...) {
        if (!gone())
            screen.showError(failureText(std::current_exception()));
        co_return;
    }
    if (!accepted || gone())
        co_return;
    // The controller asks again for the rules when the server says they are not accepted.
    auto rulesFailure = std::make_shared<std::optional<QString>>();
    // The shared pointer lets the retry leave its error text where this coroutine can read it
    // after goLive returns.
    auto retry = [alive, ensure = screen.ensureRules, rulesFailure] {
        return rulesAgain(alive, ensure, rulesFailure);
    };
    co_await alive->studio().goLive(retry);
    if (gone())
        co_return;
    const StudioController& after = alive->studio();
    // Once on air, an earlier failure text is of no interest, so nothing is shown.
    if (after.phase() == StudioPhase::onAir)
        co_return;
    if (*rulesFailure)
        screen.showError(**rulesFailure);
    else if (after.error())
        screen.showError(*after.error());
}

QCoro::Task<> endLive(StudioHub& hub, LiveActionScreen screen) {
    if (hub.studio().phase() != StudioPhase::onAir)
        co_return;
    QPointer<StudioHub> alive(&hub);
    const bool confirmed = co_await screen.confirmEnd();
    // The phase is tested again because the live may have ended or been cut while the confirmation
    // was open.
    if (!confirmed || !alive || alive->disposed() || alive->studio().phase() != StudioPhase::onAir)
        co_return;
    co_await alive->studio().end();
}

QCoro::Task<> togglePause(StudioHub& hub, LiveActionScreen screen) {
    QPointer<StudioHub> alive(&hub);
    const StudioController::Outcome error = co_await hub.studio().togglePause();
    // A set outcome is the error text; an empty one means success and shows nothing.
    if (error && alive && screen.exists())
        screen.showError(*error);
}

void toggleProductCard(StudioHub& hub, const LiveActionScreen& screen) {
    StudioController& studio = hub.studio();
    // The overlay changes here at once; the server hears of it afterwards.
    studio.toggleProductCard();
    // Reads the overlay after the toggle, so the notice names the new state.
    screen.showNotice(studio.overlayVisible(Overlay::productCard) ? LiveTexts::productCardShown
                                                                  : LiveTexts::productCardHidden);
}

// The scene and the elapsed time count only on air; the other phases carry no clock. A paused live
// keeps the on-air tone and its clock, and only the label changes.
LiveStatus liveStatus(StudioPhase phase, const QString& scene, std::chrono::milliseconds onAirFor) {
    switch (phase) {
    case StudioPhase::onAir:
        return {LiveStatus::Tone::onAir,
                scene == Scene::pause ? QObject::tr("En pausa") : QObject::tr("En vivo"),
                ui::clock(onAirFor)};
    case StudioPhase::connecting:
        return {LiveStatus::Tone::working, QObject::tr("Conectando…"), std::nullopt};
    case StudioPhase::ending:
        return {LiveStatus::Tone::working, QObject::tr("Terminando…"), std::nullopt};
    case StudioPhase::cut:
        return {LiveStatus::Tone::cut, QObject::tr("Vivo cortado"), std::nullopt};
    case StudioPhase::setup:
        break;
    }
    return {LiveStatus::Tone::working, QObject::tr("Preparando"), std::nullopt};
}

LiveStatus liveStatus(const StudioController& studio) {
    return liveStatus(studio.phase(), studio.scene(), studio.onAirFor());
}

} // namespace zo
