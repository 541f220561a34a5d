#pragma once
// Tells when a run has become periodic: every compartment's end-of-cycle volume and
// pressure and the cycle's extremes equal, within a tolerance, those of the cycle k
// before, for three cycles in a row, with the smallest such k from 1 to 10. A heart whose
// devices beat at another period (a dialysis pump) repeats every few beats: k is that
// period in heart cycles.

#include "model/ModelParameters.h"
#include "model/Topology.h"

#include <array>
#include <cstdint>

inline constexpr double kDefaultSettleTolerance = 1e-6;
inline constexpr int kMaxSettlePeriod = 10;
inline constexpr int kSettleCyclesInRow = 3;

// Values near 0 are compared against these scales instead of their own size: 1 ml and
// 1 Pa (0.0075 mmHg).
inline constexpr double kSettleVolumeFloor = 1e-6; // m3
inline constexpr double kSettlePressureFloor = 1;  // Pa

class SettleDetector {
public:
    explicit SettleDetector(double tolerance = kDefaultSettleTolerance);

    // After each complete cycle, with the state at its end (extremes of that cycle).
    void AddCycle(const ModelState& state);

    bool Settled() const { return m_period > 0; }
    // The period in heart cycles once settled, else 0.
    int Period() const { return m_period; }
    // Cycles added when the run was first seen settled, else 0.
    int SettledAfter() const { return m_settledAfter; }
    int Cycles() const { return m_cycles; }

    // a and b agree to within tolerance relative to the larger of |a|, |b| and floor.
    static bool Agree(double a, double b, double tolerance, double floor);

private:
    static constexpr int kValues = 6 * kCompartmentCount;
    static constexpr int kHistory = kMaxSettlePeriod + 1;
    using Values = std::array<double, kValues>;

    bool Matches(const Values& now, const Values& before) const;

    double m_tolerance;
    std::array<Values, kHistory> m_history{}; // ring: cycle n at n % kHistory
    std::array<int, kMaxSettlePeriod + 1> m_streak{};
    int m_cycles = 0;
    int m_period = 0;
    int m_settledAfter = 0;
};
