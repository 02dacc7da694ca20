// The frame check while on air: a still of what viewers see goes to the checking service,
// whose verdict warns the seller or ends the live.
#include "studio_controller.h"

#include "frame_check.h"
#include "live/live_api.h"

namespace zo {

QCoro::Task<> StudioController::checkFrame() {
    const FrameSource which =
        frameSourceFor(scene_, screenTrack() != nullptr, cameraTrack_ != nullptr);
    if (which == FrameSource::none)
        co_return;
    if (!sessionId_ || phase_ != StudioPhase::onAir || checkingFrame_)
        co_return;
    media::LocalVideoTrack* source =
        which == FrameSource::screen ? screenTrack() : cameraTrack_.get();
    if (now() < frameChecksPausedUntil_)
        co_return;

    QPointer<StudioController> self(this);
    QPointer<media::LocalVideoTrack> track(source);
    const QString id = *sessionId_;
    checkingFrame_ = true;
    try {
        const QImage frame = co_await track->captureFrame();
        if (!self || disposed_)
            co_return;
        const QByteArray jpeg = co_await shrinkFrame(frame);
        if (!self || disposed_)
            co_return;
        if (!jpeg.isEmpty()) {
            const QString image = QString::fromLatin1(jpeg.toBase64());
            const std::optional<FrameVerdict> verdict = co_await live_->checkFrame(id, image);
            // A verdict about a live that is no longer on air changes nothing.
            if (self && !disposed_ && verdict && phase_ == StudioPhase::onAir && sessionId_ == id &&
                verdict->action != QLatin1String("skipped")) {
                if (verdict->action == QLatin1String("paused")) {
                    frameChecksPausedUntil_ = now().addSecs(timing_.framePause.count());
                } else {
                    verdict_ = verdict->action == QLatin1String("none")
                                   ? std::nullopt
                                   : std::optional<FrameVerdict>(verdict);
                    if (verdict->action == QLatin1String("ended")) {
                        // The service ended the session itself: leave at once, no end call.
                        cutForSexual_ = verdict->isSexual();
                        stopOnAirTimers();
                        disconnectWithoutWaiting();
                        phase_ = StudioPhase::cut;
                        holdAwake(false);
                    }
                    notify();
                }
            }
        }
    } catch (...) {
        // A failed capture or upload changes nothing; the next tick tries again.
    }
    if (self)
        checkingFrame_ = false;
}

} // namespace zo
