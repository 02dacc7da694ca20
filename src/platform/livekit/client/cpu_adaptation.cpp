#include "cpu_adaptation.h"

#include <algorithm>
#include <cmath>

namespace zo::livekit {

namespace {

constexpr int kMinShortSide = 360; // without a middle layer to fall back on
constexpr int kBalancedMinFps = 20;
constexpr int kMaxBackoff = 32;
constexpr int kStableForgiveSeconds = 600;

int shortSide(QSize s) {
    return std::min(s.width(), s.height());
}

// The same picture with its short side at `side`, even dimensions, aspect kept.
QSize withShortSide(QSize s, int side) {
    const int longSide = std::max(s.width(), s.height());
    const int shortNow = std::max(1, shortSide(s));
    const int scaledLong = int(std::lround(double(longSide) * side / shortNow)) & ~1;
    const int even = side & ~1;
    return s.width() >= s.height() ? QSize(scaledLong, even) : QSize(even, scaledLong);
}

// Two thirds of the short side each step (1080 -> 720 -> 480), down to `floor`.
QList<CpuLevel> sizeSteps(const CpuLevel& from, int floor, bool pauseAtFloor) {
    QList<CpuLevel> steps;
    QSize size = from.topSize;
    for (;;) {
        const int next = shortSide(size) * 2 / 3;
        if (next <= floor) {
            if (pauseAtFloor)
                steps << CpuLevel{size, from.topFps, true};
            break;
        }
        size = withShortSide(from.topSize, next);
        steps << CpuLevel{size, from.topFps, false};
    }
    return steps;
}

QList<CpuLevel> fpsSteps(const CpuLevel& from, int floor) {
    QList<CpuLevel> steps;
    for (int fps : {24, 20, 15, 10, 5})
        if (fps < from.topFps && fps >= floor)
            steps << CpuLevel{from.topSize, fps, false};
    return steps;
}

} // namespace

QList<CpuLevel> CpuAdaptation::ladderFor(const Setup& setup) {
    const CpuLevel top{setup.topSize, setup.topFps, false};
    QList<CpuLevel> ladder{top};
    const bool layered = !setup.middleSize.isEmpty();
    const int sizeFloor = layered ? shortSide(setup.middleSize) : kMinShortSide;
    switch (setup.preference) {
    case DegradationPreference::maintainFramerate:
        ladder << sizeSteps(top, sizeFloor, layered);
        break;
    case DegradationPreference::maintainResolution:
        ladder << fpsSteps(top, std::max(5, setup.topFps / 3));
        break;
    case DegradationPreference::balanced: {
        ladder << fpsSteps(top, kBalancedMinFps);
        ladder << sizeSteps(ladder.last(), sizeFloor, layered);
        break;
    }
    }
    return ladder;
}

CpuAdaptation::CpuAdaptation(const Setup& setup)
    : CpuAdaptation(setup, Tuning()) {}

CpuAdaptation::CpuAdaptation(const Setup& setup, const Tuning& tuning)
    : m_ladder(ladderFor(setup))
    , m_tuning(tuning) {}

// What a step costs the top encoder, in pixels per second; a paused top layer is measured as
// the level it left.
double CpuAdaptation::cost(int step) const {
    while (step > 0 && m_ladder.at(step).topPaused)
        --step;
    const CpuLevel& l = m_ladder.at(step);
    return double(l.topSize.width()) * l.topSize.height() * std::max(1, l.topFps);
}

void CpuAdaptation::moveTo(int step) {
    // Readings of the old level say nothing of the new one.
    m_load = -1;
    if (step < m_step)
        m_secondsSinceUp = 0;
    m_step = step;
    m_overSeconds = 0;
    m_headroomSeconds = 0;
    m_stableSeconds = 0;
}

bool CpuAdaptation::feed(double load) {
    if (!(load >= 0) || !std::isfinite(load))
        return false;
    load = std::min(load, 4.0); // a stall counts as much as a heavy overload, no more
    m_load = m_load < 0 ? load : m_load + m_tuning.smoothing * (load - m_load);
    ++m_secondsSinceUp;
    if (++m_stableSeconds >= kStableForgiveSeconds)
        m_backoff = 1;

    // Overuse needs the reading and the trend both above the limit: a spike of a second or
    // two is ridden out, and so is noise around a load just under the limit.
    if (load > m_tuning.overuse && m_load > m_tuning.overuse) {
        m_headroomSeconds = 0;
        if (++m_overSeconds < m_tuning.overuseSeconds || m_step + 1 >= m_ladder.size())
            return false;
        // Stepping down soon after a step up: that step up did not hold, wait longer next time.
        if (m_secondsSinceUp <= 2 * m_tuning.headroomSeconds * m_backoff)
            m_backoff = std::min(kMaxBackoff, m_backoff * 2);
        moveTo(m_step + 1);
        return true;
    }
    m_overSeconds = 0;
    if (m_step == 0 || m_load * cost(m_step - 1) / cost(m_step) >= m_tuning.target) {
        m_headroomSeconds = 0;
        return false;
    }
    if (++m_headroomSeconds < m_tuning.headroomSeconds * m_backoff)
        return false;
    moveTo(m_step - 1);
    return true;
}

} // namespace zo::livekit
