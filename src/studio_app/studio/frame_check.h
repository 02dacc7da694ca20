// The frame check's pieces that need no controller: shrinking a still frame to the JPEG the
// checking service takes, off the UI thread, and the texts the seller sees for a verdict.
#pragma once

#include "live/live_records.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zo {

inline constexpr int kFrameCheckWidth = 640;
inline constexpr int kFrameCheckQuality = 80;

// The frame scaled to 640 pixels wide (height in proportion) and encoded as JPEG at quality
// 80 in a worker thread. Empty when the frame has no pixels.
QCoro::Task<QByteArray> shrinkFrame(QImage frame);
// The same work, done on the calling thread (the worker's body).
QByteArray shrinkFrameNow(const QImage& frame);

// What a check looks at: the shared screen in the screen scene while one is shared, else the
// camera; nothing in the pause and product scenes, where no camera picture is on air.
enum class FrameSource { none, camera, screen };
FrameSource frameSourceFor(const QString& scene, bool hasScreen, bool hasCamera);

// The warning banner above the stage is red, with a shield and a question mark.
// The banner's text while the verdict warns; none otherwise.
std::optional<QString> frameWarningText(const FrameVerdict& verdict);

// The notice covering the stage after the service ended the live.
struct CutNotice {
    QString title;  // "Zolvo cortó el vivo"
    QString text;   // one line of explanation
    QString button; // "Entendido": StudioController::backToSetup
};
CutNotice cutNotice(bool cutForSexual);

} // namespace zo
