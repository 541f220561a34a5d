/*
 * Runs one patient cycle by cycle and records why it stopped: refused, no longer finite, settled,
 * or out of cycles. Each cycle is simulated to its end and handed to onCycle before its end state
 * is judged, so the caller also sees the cycle that went wrong.
 */
#include "StudyPoint.h"

#include "SettleDetector.h"

#include "run/SimulationRun.h"

#include <cmath>

bool StateIsFinite(const ModelState& s) {
    for (const auto* values : {&s.V, &s.P}) {
        for (const double v : *values) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    for (const double f : s.F) {
        if (!std::isfinite(f)) {
            return false;
        }
    }
    return true;
}

std::string HeartRateRefusal(const PatientModel& patient) {
    const double rate = patient.Model.Active.Frequency;
    // The last test catches tiny rates: 1e-307 is positive and finite, but 60 / 1e-307 overflows
    // to infinity.
    if (std::isfinite(rate) && rate > 0 && std::isfinite(60 / rate)) {
        return {};
    }
    return "the heart rate (Frequency) must be a positive finite number of beats per minute";
}

PointOutcome RunStudyPoint(PatientModel& patient, const PointRun& run,
                           const std::function<void(const CycleRecord&)>& onCycle) {
    PointOutcome outcome;
    outcome.refusal = HeartRateRefusal(patient);
    // Must come before the loop below, whose inner while has no limit of its own.
    if (!outcome.refusal.empty()) {
        return outcome;
    }
    SimulationRun pass(patient);
    pass.EnterLoop();
    SettleDetector settle(run.settleTolerance.value_or(kDefaultSettleTolerance));
    for (int cycle = 1; cycle <= run.maxCycles; ++cycle) {
        const double start = patient.Model.State.CycleStartTime;
        // Starts at 1 because the pass that ends the cycle does not reach the increment.
        int steps = 1;
        while (!pass.Pass().cycleEnded) {
            ++steps;
        }
        // The same computation the next cycle start would make from these extremes.
        patient.Model.ComputeHemodynamicIndices();
        outcome.cyclesRun = cycle;
        onCycle(CycleRecord{cycle, start, steps, patient});
        // Checked before settling, so the detector is not fed a state with NaN or infinity.
        if (!StateIsFinite(patient.Model.State)) {
            outcome.firstNonFiniteCycle = cycle;
            break;
        }
        if (run.settleTolerance) {
            settle.AddCycle(patient.Model.State);
            if (settle.Settled()) {
                outcome.settled = true;
                outcome.period = settle.Period();
                break;
            }
        }
    }
    return outcome;
}
