#include "AcceleratedSettle.h"

#include <cmath>
#include <limits>

namespace {

// A residual this many times the best so far means the extrapolation has run off.
constexpr double kRestartGrowth = 10;
// Evaluations without a new best after which the extrapolation has reached its floor.
constexpr int kStallEvaluations = 5;

// Two spans of time that are the same number of pump periods agree to rounding.
constexpr double kCommonPeriodTolerance = 1e-9;

} // namespace

int CycleMapPeriod(const CCirculationModel& model) {
    if (!model.DialysisOn()) {
        return 1;
    }
    const double beat = model.State.CycleLength;
    const double pump = model.Active.DialysisPeriod;
    for (int k = 1; k <= kMaxSettlePeriod; ++k) {
        const double periods = k * beat / pump;
        const double whole = std::round(periods);
        if (whole >= 1 &&
            std::fabs(periods - whole) <= kCommonPeriodTolerance * std::fmax(1.0, whole)) {
            return k;
        }
    }
    return 0;
}

double AcceleratedSettle::TargetResidual(double tolerance, int period) {
    return tolerance / (period > 1 ? 1000 : 100);
}

AcceleratedSettle::AcceleratedSettle(const PatientModel& patient, double tolerance, int maxCycles,
                                     SettleMethod method)
    : m_tolerance(tolerance), m_detector(tolerance), m_maxCycles(maxCycles),
      m_period(CycleMapPeriod(patient.Model)),
      m_bestResidual(std::numeric_limits<double>::infinity()) {
    m_target = TargetResidual(tolerance, m_period);
    m_x = ReadCycleMapPoint(patient);
    m_extrapolating = method == SettleMethod::Accelerated && m_period > 0;
    m_report.method = m_extrapolating                 ? "anderson"
                      : method == SettleMethod::Plain ? "plain"
                                                      : "no period";
}

void AcceleratedSettle::Watch(const char* method) {
    m_extrapolating = false;
    m_report.method = method;
    m_detector = SettleDetector(m_tolerance);
    m_report.confirmed = 0;
}

void AcceleratedSettle::MoveTo(PatientModel& patient, const CycleMapPoint& from,
                               const CycleMapPoint& to) {
    MoveCycleMapPoint(patient, from, to);
    m_moved = true;
    // What the state holds after the move, to the bit: the next residual is measured from
    // there.
    m_x = ReadCycleMapPoint(patient);
}

bool AcceleratedSettle::AfterCycle(PatientModel& patient) {
    ++m_report.cycles;
    if (!m_extrapolating) {
        m_detector.AddCycle(patient.Model.State);
        ++m_report.confirmed;
        return m_detector.Settled();
    }
    if (++m_cycleInMap < m_period) {
        return false;
    }
    m_cycleInMap = 0;
    const CycleMapPoint g = ReadCycleMapPoint(patient);
    ++m_report.maps;
    const double residual = CycleMapDistance(g, m_x);
    m_report.residual = residual;
    if (residual < m_bestResidual) {
        m_bestResidual = residual;
        m_bestX = m_x;
        m_bestG = g;
        m_sinceBest = 0;
    } else {
        ++m_sinceBest;
    }
    if (residual < m_target) {
        // The state in hand is a real cycle's end: the detector watches on from here.
        Watch("anderson");
        return false;
    }
    // A move on the run's last cycle would leave its end state unlike its report.
    const bool lastCycle = m_report.cycles >= m_maxCycles;
    if (m_sinceBest >= kStallEvaluations) {
        Watch("stalled");
        if (!lastCycle) {
            MoveTo(patient, g, m_bestG);
        }
        return false;
    }
    if (lastCycle) {
        return false;
    }
    CycleMapPoint next;
    const bool runAway = !(residual <= kRestartGrowth * m_bestResidual);
    if (!runAway) {
        next = m_mixer.Next(m_x, g);
    }
    if (runAway || !IsFinitePoint(next)) {
        ++m_report.restarts;
        m_mixer.Reset();
        next = m_mixer.Next(m_bestX, m_bestG); // with no history: the best point's image
    }
    MoveTo(patient, g, next);
    return false;
}

void AcceleratedSettle::AfterNonFiniteCycle() {
    ++m_report.cycles;
    m_report.method = "not finite";
}
