// The preview frames of one video track (the camera or the shared screen) for every view of
// the page that draws them. Views say how large they draw; the track is asked for frames
// just large enough to cover the largest of them, so that the capture, not the UI thread,
// does the big scaling.
#pragma once

#include "media/local_track.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

namespace zo {

class FrameFeed : public QObject {
    Q_OBJECT
public:
    explicit FrameFeed(QObject* parent = nullptr);
    ~FrameFeed() override;

    // The track whose frames to hand on (not owned); null for none. The last frame is
    // dropped when the track changes.
    void setTrack(media::LocalVideoTrack* track);
    media::LocalVideoTrack* track() const { return m_track; }

    // The latest preview frame; null before the first one.
    const QImage& latest() const { return m_latest; }
    // Hands a frame on as if the track had delivered it (stills, tests, benchmarks).
    void deliver(const QImage& frame);

    // How large a view draws, in device pixels; an empty size withdraws the request. The
    // request ends with the view.
    void want(QObject* view, QSize devicePixels);
    // The size the track is asked for now (empty: no frames).
    QSize asked() const { return m_asked; }

Q_SIGNALS:
    void frameArrived();

private:
    void apply();

    QPointer<media::LocalVideoTrack> m_track;
    QMetaObject::Connection m_connection;
    QImage m_latest;
    QHash<QObject*, QSize> m_wants;
    QSize m_asked;
};

} // namespace zo
