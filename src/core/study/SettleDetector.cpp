/*
 * Decides when a run repeats itself. AddCycle stores each cycle's values in a ring, compares them
 * with those of 1 to 10 cycles earlier and counts, for each distance, how many matches came in a
 * row. The first count to reach three fixes the period for good.
 */
#include "SettleDetector.h"

#include <algorithm>
#include <cmath>

SettleDetector::SettleDetector(double tolerance) : m_tolerance(tolerance) {}

bool SettleDetector::Agree(double a, double b, double tolerance, double floor) {
    const double scale = std::max({std::fabs(a), std::fabs(b), floor});
    // False for a NaN on either side: a run that is no longer finite never settles.
    return std::fabs(a - b) < tolerance * scale || a == b;
}

bool SettleDetector::Matches(const Values& now, const Values& before) const {
    for (int i = 0; i < kValues; ++i) {
        // The groups of AddCycle alternate: volumes, pressures, volumes, ...
        const bool volume = (i / kCompartmentCount) % 2 == 0;
        const double floor = volume ? kSettleVolumeFloor : kSettlePressureFloor;
        // Two equal infinities pass Agree through a == b, so finiteness is tested separately.
        if (!Agree(now[static_cast<size_t>(i)], before[static_cast<size_t>(i)], m_tolerance,
                   floor) ||
            !std::isfinite(now[static_cast<size_t>(i)])) {
            return false;
        }
    }
    return true;
}

void SettleDetector::AddCycle(const ModelState& s) {
    Values& now = m_history[static_cast<size_t>(m_cycles % kHistory)];
    constexpr size_t n = kCompartmentCount;
    for (size_t c = 0; c < n; ++c) {
        now[0 * n + c] = s.V[c];
        now[1 * n + c] = s.P[c];
        now[2 * n + c] = s.Vmin[c];
        now[3 * n + c] = s.Pmin[c];
        now[4 * n + c] = s.Vmax[c];
        now[5 * n + c] = s.Pmax[c];
    }
    ++m_cycles;
    // Later cycles are still stored and counted, but period and settledAfter stay fixed.
    if (Settled()) {
        return;
    }
    for (int k = 1; k <= kMaxSettlePeriod; ++k) {
        if (m_cycles <= k) {
            break;
        }
        // The newest cycle has index m_cycles - 1. Eleven slots hold it and the ten before, so k =
        // 10 is not yet overwritten.
        const Values& before = m_history[static_cast<size_t>((m_cycles - 1 - k) % kHistory)];
        m_streak[static_cast<size_t>(k)] =
            Matches(now, before) ? m_streak[static_cast<size_t>(k)] + 1 : 0;
    }
    // Counting upwards picks the smallest period. For k = 1 the matches of cycles 2, 3 and 4
    // settle a run at cycle 4 at the earliest.
    for (int k = 1; k <= kMaxSettlePeriod; ++k) {
        if (m_streak[static_cast<size_t>(k)] >= kSettleCyclesInRow) {
            m_period = k;
            m_settledAfter = m_cycles;
            return;
        }
    }
}
