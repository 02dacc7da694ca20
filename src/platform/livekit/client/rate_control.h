// The sender's own estimate of what the link carries, from what the server reports back of
// our streams (RTCP receiver reports: the fraction lost and the round-trip time), and how that
// estimate is shared: the audio first, then the simulcast layers from the lowest up; a layer
// that cannot get enough is paused. Pure: one report in, an estimate and bitrates out.
#pragma once

#include <QList>

#include <optional>

namespace zo::livekit {

struct LinkReport {
    double fractionLost = -1;    // 0..1 over the last report interval; anything else: unknown
    double rttSeconds = -1;      // anything not in 0..10: unknown
    double receivedBitrate = -1; // what the other side received, bit/s; negative: unknown
};

class RateControl {
public:
    struct Setup {
        qint64 maxBitrate = 0;   // everything as configured, bit/s
        qint64 floorBitrate = 0; // the audio and the lowest layer
    };

    explicit RateControl(const Setup& setup);
    // Starting from an earlier estimate (the limits changed: a track came or went).
    RateControl(const Setup& setup, qint64 start);

    // One report every reading (about every two seconds); `seconds` since the last one.
    // A missing or absurd report keeps the estimate. Returns the new estimate.
    qint64 feed(const std::optional<LinkReport>& report, double seconds);
    qint64 estimate() const { return m_estimate; }

private:
    void decrease(double factor);
    void grow(double seconds, double received);
    bool beyondKnownCapacity(double target) const;

    Setup m_setup;
    qint64 m_estimate;
    qint64 m_lastDecreasedFrom = 0; // where loss began last time: probe carefully near it
    double m_sinceDecrease = 1e9;   // seconds
    double m_minRtt = -1;
    double m_heldSeconds = 0;  // growth held at what was received
    double m_sinceProbe = 1e9; // seconds
    double m_probeWait;        // seconds of held growth before the next probe
    double m_capacity = 0;     // what got through when the link was last full; 0: unknown
    double m_capacityAge = 0;  // seconds since
    double m_capacityTrust;    // how long that figure holds off a probe beyond it
};

struct LayerShare {
    qint64 bitrate = 0; // what the encoder aims at
    bool paused = false;
};

// Shares `estimate` between the audio (taken first, at its configured bitrate) and the video
// layers (low to high, each at most its configured bitrate). The lowest layer always runs
// (100 kbit/s at least);
// a higher layer given less than `minShare` of its configured bitrate is paused, and so is
// every layer above it.
QList<LayerShare> shareBitrate(qint64 estimate, qint64 audio, const QList<qint64>& layers,
                               double minShare = 0.5);

} // namespace zo::livekit
