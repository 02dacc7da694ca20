/*
 * Passes one track's preview frames on to its views and keeps the last one. Views register sizes
 * through want(), apply() merges them into a single request to the track, and frames come back
 * through deliver(). An empty view set asks for an empty size.
 */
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
    if (track == m_track)
        return;
    if (m_track) {
        disconnect(m_connection);
        if (!m_track->isEnded())
            m_track->setPreviewSize({});
    }
    m_track = track;
    m_latest = {};
    // Cleared so that apply() sees a difference and asks the new track even when the size equals
    // the old one.
    m_asked = {};
    if (m_track) {
        m_connection =
            connect(m_track, &media::LocalVideoTrack::previewFrame, this, &FrameFeed::deliver);
        apply();
    }
    Q_EMIT frameArrived();
}

void FrameFeed::deliver(const QImage& frame) {
    m_latest = frame;
    Q_EMIT frameArrived();
}

void FrameFeed::want(QObject* view, QSize devicePixels) {
    if (!view)
        return;
    if (devicePixels.isEmpty()) {
        if (m_wants.remove(view) == 0)
            return;
    } else {
        const bool known = m_wants.contains(view);
        if (known && m_wants.value(view) == devicePixels)
            return;
        m_wants.insert(view, devicePixels);
        if (!known) {
            connect(view, &QObject::destroyed, this, [this](QObject* gone) {
                // The view is already being destroyed, so its pointer serves only as a hash key.
                m_wants.remove(gone);
                apply();
            });
        }
    }
    apply();
}

void FrameFeed::apply() {
    // Width and height grow separately: 400x200 and 300x300 give 400x300.
    QSize largest;
    for (const QSize& s : std::as_const(m_wants))
        largest = largest.expandedTo(s);
    QSize ask;
    if (m_track && !largest.isEmpty())
        ask = stage::coverSize(m_track->size(), largest);
    if (ask == m_asked)
        return;
    m_asked = ask;
    if (m_track && !m_track->isEnded())
        m_track->setPreviewSize(ask);
}

} // namespace zo
