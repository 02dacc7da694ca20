#include "frame_feed.h"

#include "stage_geometry.h"

#include "media/local_track.h"

namespace zo {

FrameFeed::FrameFeed(QObject* parent)
    : QObject(parent) {}

FrameFeed::~FrameFeed() {
    setTrack(nullptr);
}

void FrameFeed::setTrack(media::LocalVideoTrack* track) {
    if (track == track_)
        return;
    if (track_) {
        disconnect(connection_);
        if (!track_->isEnded())
            track_->setPreviewSize({});
    }
    track_ = track;
    latest_ = {};
    asked_ = {};
    if (track_) {
        connection_ =
            connect(track_, &media::LocalVideoTrack::previewFrame, this, &FrameFeed::deliver);
        apply();
    }
    Q_EMIT frameArrived();
}

void FrameFeed::deliver(const QImage& frame) {
    latest_ = frame;
    Q_EMIT frameArrived();
}

void FrameFeed::want(QObject* view, QSize devicePixels) {
    if (!view)
        return;
    if (devicePixels.isEmpty()) {
        if (wants_.remove(view) == 0)
            return;
    } else {
        const bool known = wants_.contains(view);
        if (known && wants_.value(view) == devicePixels)
            return;
        wants_.insert(view, devicePixels);
        if (!known) {
            connect(view, &QObject::destroyed, this, [this](QObject* gone) {
                wants_.remove(gone);
                apply();
            });
        }
    }
    apply();
}

void FrameFeed::apply() {
    QSize largest;
    for (const QSize& s : std::as_const(wants_))
        largest = largest.expandedTo(s);
    QSize ask;
    if (track_ && !largest.isEmpty())
        ask = stage::coverSize(track_->size(), largest);
    if (ask == asked_)
        return;
    asked_ = ask;
    if (track_ && !track_->isEnded())
        track_->setPreviewSize(ask);
}

} // namespace zo
