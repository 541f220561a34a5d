#pragma once
// Settling by Anderson acceleration of the cycle map G: the patient's continuous state at
// a cycle start (CycleMapPoint) to the state p heart cycles later, p being the period of
// the run (1, or the beats after which the dialysis pump is back at its phase). Every
// evaluation of G is p real cycles of the run; between evaluations the continuous state
// is moved to the extrapolated point, the valves and the simulated time staying as the
// last cycle left them. Safeguards: a residual that grows past 10 times the best drops
// the history for a plain step from the best point; five evaluations without a new best
// end the extrapolation (the valve events fall on whole steps, which leaves a floor); a
// cycle that is not finite ends the run there, as a plain run ends. Once the residual is below the
// tolerance / 100 (/ 1000 for p above 1) the unchanged settle detector watches plain cycles from
// there, so the answer is always a real cycle the detector accepts.

#include "AndersonMixer.h"
#include "CycleMapPoint.h"
#include "SettleDetector.h"
#include "SettleMethod.h"
#include "model/PatientModel.h"

#include <array>

// The heart cycles after which the run's devices are where they began: 1, or for the
// dialysis pump the fewest beats (up to kMaxSettlePeriod) that span a whole number of its
// periods; 0 when none does.
int CycleMapPeriod(const CCirculationModel& model);

class AcceleratedSettle {
public:
    // For a patient at a cycle start, before its first cycle; maxCycles is the run's limit.
    AcceleratedSettle(const PatientModel& patient, double tolerance, int maxCycles,
                      SettleMethod method = SettleMethod::Accelerated);

    // After each cycle that stayed finite, before the next begins: whether the run has
    // settled. Between map evaluations it moves the patient to the next point.
    bool AfterCycle(PatientModel& patient);
    // After a cycle that did not stay finite, which ends the run.
    void AfterNonFiniteCycle();

    // The cycle in hand began from an extrapolated state, not from where the patient's
    // own cycles led: its warnings say more about the extrapolation than the patient.
    bool Exploring() const { return m_moved && m_extrapolating; }

    const SettleReport& Report() const { return m_report; }
    int Period() const { return m_detector.Period(); }

    // The residual below which the extrapolation ends, for a tolerance and period.
    static double TargetResidual(double tolerance, int period);

private:
    void Watch(const char* method);
    void MoveTo(PatientModel& patient, const CycleMapPoint& from, const CycleMapPoint& to);

    double m_tolerance;
    SettleDetector m_detector;
    SettleReport m_report;
    AndersonMixer m_mixer;
    double m_target;
    int m_maxCycles;
    int m_period;
    bool m_extrapolating;
    bool m_moved = false; // the patient has been moved at least once
    int m_cycleInMap = 0;
    CycleMapPoint m_x{}; // where the map evaluation in hand began
    CycleMapPoint m_bestX{};
    CycleMapPoint m_bestG{};
    double m_bestResidual;
    int m_sinceBest = 0;
};
