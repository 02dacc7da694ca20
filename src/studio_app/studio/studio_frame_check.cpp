// The frame check while on air: a still of what viewers see goes to the checking service,
// whose verdict warns the seller or ends the live.
#include "studio_controller.h"

#include "frame_check.h"
#include "live/live_api.h"

namespace zo {

QCoro::Task<> StudioController::checkFrame() {
    const FrameSource which =
        frameSourceFor(m_scene, screenTrack() != nullptr, m_cameraTrack != nullptr);
    if (which == FrameSource::none)
        co_return;
    if (!m_sessionId || m_phase != StudioPhase::onAir || m_checkingFrame)
        co_return;
    media::LocalVideoTrack* source =
        which == FrameSource::screen ? screenTrack() : m_cameraTrack.get();
    if (now() < m_frameChecksPausedUntil)
        co_return;

    QPointer<StudioController> self(this);
    QPointer<media::LocalVideoTrack> track(source);
    const QString id = *m_sessionId;
    m_checkingFrame = true;
    try {
        const QImage frame = co_await track->captureFrame();
        if (!self || m_disposed)
            co_return;
        const QByteArray jpeg = co_await shrinkFrame(frame);
        if (!self || m_disposed)
            co_return;
        if (!jpeg.isEmpty()) {
            const QString image = QString::fromLatin1(jpeg.toBase64());
            const std::optional<FrameVerdict> verdict = co_await m_live->checkFrame(id, image);
            // A verdict about a live that is no longer on air changes nothing.
            if (self && !m_disposed && verdict && m_phase == StudioPhase::onAir &&
                m_sessionId == id && verdict->action != QLatin1String("skipped")) {
                if (verdict->action == QLatin1String("paused")) {
                    m_frameChecksPausedUntil = now().addSecs(m_timing.framePause.count());
                } else {
                    m_verdict = verdict->action == QLatin1String("none")
                                    ? std::nullopt
                                    : std::optional<FrameVerdict>(verdict);
                    if (verdict->action == QLatin1String("ended")) {
                        // The service ended the session itself: leave at once, no end call.
                        m_cutForSexual = verdict->isSexual();
                        stopOnAirTimers();
                        disconnectWithoutWaiting();
                        m_phase = StudioPhase::cut;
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
        m_checkingFrame = false;
}

} // namespace zo
