#include "rate_control.h"

#include <algorithm>
#include <cmath>

namespace zo::livekit {

namespace {

constexpr double kHighLoss = 0.10;       // above: the link is full
constexpr double kLowLoss = 0.02;        // below: room to grow
constexpr double kQueueRtt = 0.25;       // RTT this far above the lowest seen: packets queue up
constexpr double kHoldAfterDecrease = 4; // seconds before probing again
constexpr double kGrowthPerSecond = 0.08;
constexpr double kCarefulGrowthPerSecond = 0.02; // near where loss began last time
// Growth stops this far above what the other side received, plus the floor: an estimate
// that nothing has tried says nothing. A probe lifts that limit once in a while (a paused
// layer resumes); loss right after it doubles the wait for the next.
constexpr double kReceivedHeadroom = 1.5;
constexpr double kProbeStep = 1.6;
constexpr double kFirstProbeWait = 30;
constexpr double kMaxProbeWait = 480;
constexpr double kProbeVerdict = 8;      // seconds: loss this soon after a probe fails it
constexpr double kThroughHeadroom = 0.9; // under heavy loss: just under what got through
// What got through a full link is what it carries. A probe that would need more than this
// much above it waits until that figure is this old (doubled by each probe that fails): on a
// link that is simply narrow, probing only costs the viewers their picture.
constexpr double kCapacityMargin = 1.25;
constexpr double kFirstCapacityTrust = 120;
constexpr qint64 kMinVideoBitrate = 100000; // the lowest layer runs even when short

bool known(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

} // namespace

RateControl::RateControl(const Setup& setup)
    : RateControl(setup, setup.maxBitrate) {}

RateControl::RateControl(const Setup& setup, qint64 start)
    : m_setup(setup)
    , m_probeWait(kFirstProbeWait)
    , m_capacityTrust(kFirstCapacityTrust) {
    m_setup.maxBitrate = std::max<qint64>(0, m_setup.maxBitrate);
    m_setup.floorBitrate = std::clamp<qint64>(m_setup.floorBitrate, 0, m_setup.maxBitrate);
    m_estimate = std::clamp(start, m_setup.floorBitrate, m_setup.maxBitrate);
}

void RateControl::decrease(double factor) {
    m_lastDecreasedFrom = m_estimate;
    m_estimate = qint64(double(m_estimate) * factor);
    m_sinceDecrease = 0;
    if (m_sinceProbe < kProbeVerdict) {
        m_probeWait = std::min(kMaxProbeWait, m_probeWait * 2);
        m_capacityTrust = std::min(kMaxProbeWait, m_capacityTrust * 2);
    }
}

bool RateControl::beyondKnownCapacity(double target) const {
    return m_capacity > 0 && m_capacityAge < m_capacityTrust &&
           target > kCapacityMargin * m_capacity;
}

void RateControl::grow(double seconds, double received) {
    const double trouble = double(m_lastDecreasedFrom);
    const bool nearTrouble =
        trouble > 0 && double(m_estimate) >= 0.85 * trouble && double(m_estimate) <= 1.15 * trouble;
    const double rate = nearTrouble ? kCarefulGrowthPerSecond : kGrowthPerSecond;
    const qint64 grown = qint64(double(m_estimate) * std::pow(1 + rate, std::min(seconds, 5.0)));
    if (received < 0) {
        m_estimate = grown;
        return;
    }
    const qint64 limit = qint64(received * kReceivedHeadroom) + m_setup.floorBitrate;
    if (received > m_capacity)
        m_capacity = 0; // it carries more than it did when it was full
    if (grown <= limit) {
        m_estimate = grown;
        m_heldSeconds = 0;
        return;
    }
    m_estimate = std::max(m_estimate, limit);
    m_heldSeconds += seconds;
    if (m_heldSeconds >= m_probeWait && !beyondKnownCapacity(double(m_estimate) * kProbeStep)) {
        m_estimate = qint64(double(m_estimate) * kProbeStep);
        m_heldSeconds = 0;
        m_sinceProbe = 0;
    }
}

qint64 RateControl::feed(const std::optional<LinkReport>& report, double seconds) {
    if (!known(seconds, 0, 60))
        seconds = 0;
    m_sinceDecrease += seconds;
    m_sinceProbe += seconds;
    m_capacityAge += seconds;
    if (report) {
        const bool lossKnown = known(report->fractionLost, 0, 1);
        const bool rttKnown = known(report->rttSeconds, 0, 10);
        if (rttKnown)
            m_minRtt = m_minRtt < 0 ? report->rttSeconds : std::min(m_minRtt, report->rttSeconds);
        const bool queueing = rttKnown && report->rttSeconds > m_minRtt + kQueueRtt;
        if (lossKnown && report->fractionLost > kHighLoss) {
            // Once per hold: a burst of reports about the same loss counts once. What got
            // through a full link is what it carries: no need to halve down to it step by step.
            if (m_sinceDecrease >= kHoldAfterDecrease / 2) {
                const bool receivedKnown = known(report->receivedBitrate, 0, 1e11);
                double factor = 1 - 0.5 * report->fractionLost;
                if (receivedKnown && m_estimate > 0)
                    factor = std::min(factor, kThroughHeadroom * report->receivedBitrate /
                                                  double(m_estimate));
                decrease(factor);
                if (receivedKnown && report->receivedBitrate > 0) {
                    m_capacity = report->receivedBitrate;
                    m_capacityAge = 0;
                }
            }
        } else if (queueing) {
            if (m_sinceDecrease >= kHoldAfterDecrease / 2)
                decrease(0.85);
        } else if (lossKnown && report->fractionLost < kLowLoss &&
                   m_sinceDecrease >= kHoldAfterDecrease) {
            grow(seconds, known(report->receivedBitrate, 0, 1e11) ? report->receivedBitrate : -1);
        }
    }
    m_estimate = std::clamp(m_estimate, m_setup.floorBitrate, m_setup.maxBitrate);
    return m_estimate;
}

QList<LayerShare> shareBitrate(qint64 estimate, qint64 audio, const QList<qint64>& layers,
                               double minShare) {
    QList<LayerShare> shares;
    qint64 left = std::max<qint64>(0, estimate - std::max<qint64>(0, audio));
    bool stopped = false;
    for (qsizetype i = 0; i < layers.size(); ++i) {
        const qint64 wanted = std::max<qint64>(0, layers.at(i));
        LayerShare s;
        if (i == 0) {
            s.bitrate = std::clamp<qint64>(left, std::min(wanted, kMinVideoBitrate), wanted);
        } else if (stopped || double(left) < double(wanted) * minShare) {
            stopped = true;
            s.paused = true;
            s.bitrate = wanted;
        } else {
            s.bitrate = std::min(left, wanted);
        }
        if (!s.paused)
            left = std::max<qint64>(0, left - s.bitrate);
        shares << s;
    }
    return shares;
}

} // namespace zo::livekit
