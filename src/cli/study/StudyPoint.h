#pragma once
// One point of a study: a patient run cycle by cycle until it has settled or the cycle
// limit is reached, and what became of it. The batch runner and the Python module both
// run their points through this, so a point gives the same numbers wherever it ran.

#include "CycleReport.h"
#include "model/PatientModel.h"

#include <functional>
#include <optional>
#include <string>

struct PointOutcome {
    int cyclesRun = 0;
    bool settled = false;
    int period = 0;              // in heart cycles, once settled
    int firstNonFiniteCycle = 0; // the first cycle whose end state is not finite; 0: none
    std::string refusal;         // the patient cannot run (a heart rate that never ends a cycle)

    bool Failed(bool untilSettled) const {
        return !refusal.empty() || firstNonFiniteCycle != 0 || (untilSettled && !settled);
    }
};

struct PointRun {
    int maxCycles = 10;
    // Stop once settled, at this tolerance; none: run maxCycles.
    std::optional<double> settleTolerance;
};

// Enters the run loop of a patient whose edits have been taken and runs its cycles; after
// each, the cycle's indices are computed and onCycle sees it (its extremes, indices and
// end state are the patient's). A run that is no longer finite stops at that cycle.
PointOutcome RunStudyPoint(PatientModel& patient, const PointRun& run,
                           const std::function<void(const CycleRecord&)>& onCycle);

// Why a patient cannot run: a heart rate that is not a positive finite number gives a
// cycle that never ends. Empty when it can.
std::string HeartRateRefusal(const PatientModel& patient);

// Every volume, pressure and flow of the state is finite.
bool StateIsFinite(const ModelState& state);
