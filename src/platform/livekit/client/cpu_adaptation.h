// How a published video gives way when the computer cannot encode it in time, following the
// degradation preference: keeping the frame rate shrinks the top layer (and pauses it where
// it would come down to the middle layer's size), keeping the resolution lowers the frame
// rate, balanced lowers the frame rate to 20 and then the size. Pure: one reading a second
// goes in, the level to send at comes out; the room applies it to the encoders.
#pragma once

#include "livekit/room.h"

#include <QList>
#include <QSize>

namespace zo::livekit {

struct CpuLevel {
    QSize topSize;
    int topFps = 0;
    bool topPaused = false;
    bool operator==(const CpuLevel&) const = default;
};

class CpuAdaptation {
public:
    struct Setup {
        DegradationPreference preference = DegradationPreference::maintainFramerate;
        QSize topSize;
        int topFps = 30;
        QSize middleSize; // empty without simulcast: the top layer is never paused
    };
    struct Tuning {
        int overuseSeconds = 3;   // sustained overuse before a step down
        int headroomSeconds = 10; // sustained headroom before a step up
        double overuse = 0.85;    // encoding time per frame over the frame interval
        double target = 0.6;      // the load a step up may predict at most
        double smoothing = 0.4;   // weight of a new reading
    };

    explicit CpuAdaptation(const Setup& setup);
    CpuAdaptation(const Setup& setup, const Tuning& tuning);

    // One reading a second of the top layer's load at the current level: its encoding time
    // per frame over the frame interval, 1 or more when frames are lost before the encoder.
    // While the top layer is paused, the load it would have at the level before the pause.
    // Negative or not-a-number readings are ignored. True when the level changed.
    bool feed(double load);

    int step() const { return m_step; }
    const CpuLevel& level() const { return m_ladder.at(m_step); }
    const QList<CpuLevel>& ladder() const { return m_ladder; }

    // The steps from the published video (step 0) down to the lightest.
    static QList<CpuLevel> ladderFor(const Setup& setup);

private:
    double cost(int step) const;
    void moveTo(int step);

    QList<CpuLevel> m_ladder;
    Tuning m_tuning;
    int m_step = 0;
    double m_load = -1; // smoothed; < 0 before the first reading
    int m_overSeconds = 0;
    int m_headroomSeconds = 0;
    int m_secondsSinceUp = 1 << 20;
    int m_stableSeconds = 0;
    int m_backoff = 1; // multiplies the headroom wait after a step up that did not hold
};

} // namespace zo::livekit
