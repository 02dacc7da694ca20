// What a room publishes: each local track with its options, its branch on the current
// publisher connection and what the server said of it. The set outlives sessions: when a
// lost connection is rebuilt, every branch is made again on the new publisher and every
// track announced again under its old publication id.
#pragma once

#include "cpu_adaptation.h"
#include "livekit/room.h"
#include "media/track_feed.h"
#include "media_branch.h"
#include "peer.h"
#include "signal.pb.h"

#include <QHash>
#include <QPointer>

#include <map>
#include <memory>
#include <utility>

namespace zo::livekit {

struct Publication {
    QString id;
    QPointer<media::LocalTrack> track;
    std::shared_ptr<media::TrackFeed> feed;
    bool video = false;
    VideoPublishOptions videoOptions;
    AudioPublishOptions audioOptions;
    MediaBranch branch;
    media::TrackFeed::SinkId sinkId = 0;
    QString sid;
    bool announced = false;
    QString refusal;
    quint64 lastBytes = 0;
    qint64 lastStatsMs = 0;
    qint64 starveTopEncoderNsPerPixel = 0; // test hook
    std::unique_ptr<CpuAdaptation> cpu;    // video, per branch
    VideoAdaptation adaptation;
};

// Puts the publication's track on `publisher`: a new branch fed by the track. Throws
// RoomError when the track has ended.
void buildBranch(Publication& p, Peer& publisher);
// How the server learns of the track before it sees the offer that carries it.
zolvo::lk::AddTrackRequest addTrackRequest(const Publication& p);

class PublicationSet {
public:
    using Map = std::map<QString, std::unique_ptr<Publication>>;

    // A publication of `track` with the next id ("pub-1", "pub-2", ...), not in the set yet.
    std::unique_ptr<Publication> make(media::LocalTrack& track);
    Publication& add(std::unique_ptr<Publication> publication);
    Publication* find(const QString& id) const;
    bool empty() const { return m_items.empty(); }
    Map::iterator begin() { return m_items.begin(); }
    Map::iterator end() { return m_items.end(); }

    // A new session's publisher: every track gets a new branch there and is announced anew.
    void rebuildOn(Peer& publisher);
    // The session ends: the branches go with their connection, the tracks stay.
    void detachAll();
    // Takes one out: its sink off the track's feed, its branch off `publisher` when there is
    // one; false when there is none of that id. The caller renegotiates.
    bool remove(const QString& id, Peer* publisher);
    void clear() { m_items.clear(); }

    // What the server answered to the track announced as `cid`.
    void published(const QString& cid, const QString& sid);
    void refused(const QString& cid, const QString& reason);
    // The publications whose track the server knows as `sid`.
    QStringList withSid(const QString& sid) const;

    // The bits per second each publication sent since the last reading, from the bytes the
    // publisher sent per SSRC; the first reading of a publication only sets its start.
    QList<std::pair<QString, qint64>> bitrates(const QHash<quint32, quint64>& bytes, qint64 nowMs);

private:
    Map m_items;
    int m_next = 1;
};

} // namespace zo::livekit
