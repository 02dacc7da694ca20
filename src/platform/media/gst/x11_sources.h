// Screens and windows of an X11 display, with thumbnails.
#pragma once

#include "media/types.h"

#include <optional>

namespace zo::media::x11 {

// Throws MediaError when the display cannot be opened. Blocking: run it off the UI thread.
QList<CaptureSource> listSources(const QString& display, QSize thumbnailSize);

struct Target {
    quint64 xid = 0; // 0: the whole screen
    QSize size;
    QString name;
};
// Resolves a source id ("screen:N", "window:XID") or the first screen for an empty id.
std::optional<Target> resolve(const QString& display, const QString& sourceId);

// The 320 x 180 (or any) box with the image letterboxed on black.
QImage letterbox(const QImage& image, QSize box);

} // namespace zo::media::x11
