#pragma once
// One point of a study: a patient run cycle by cycle until it has settled or the cycle
// limit is reached, and what became of it. The batch runner and the Python module both
// run their points through this, so a point gives the same numbers wherever it ran.

#include "BatchRun.h"
#include "CycleRecord.h"
#include "SettleMethod.h"
#include "model/PatientModel.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A cause of warning of a point's run, at the first cycle it was seen in.
struct PointWarning {
    int cycle;
    CycleWarning warning;
};

struct PointOutcome {
    int cyclesRun = 0;
    bool settled = false;
    int period = 0;              // in heart cycles, once settled
    int firstNonFiniteCycle = 0; // the first cycle whose end state is not finite; 0: none
    std::string refusal;         // the patient cannot run (a heart rate that never ends a cycle)
    // Why the values stopped being finite, as far as the parameters show it (RunHazards),
    // once they have; empty where they show nothing.
    std::string nonFiniteCause;
    uint64_t unrecorded = 0;            // cycles that did not reach the value files
    bool stopped = false;               // a stop asked from outside ended it before it was done
    std::vector<PointWarning> warnings; // of all its cycles, each cause once
    SettleReport settle;                // how a run until settled went about it

    bool Failed(bool untilSettled) const {
        return !refusal.empty() || firstNonFiniteCycle != 0 || (untilSettled && !settled);
    }
};

struct PointRun {
    // The three settings most runs give, in this order (PointRun{cycles, tolerance, {}}).
    PointRun(int cycles = 10, std::optional<double> tolerance = std::nullopt,
             BatchRecording files = {})
        : maxCycles(cycles), settleTolerance(tolerance), recording(std::move(files)) {}

    int maxCycles = 10;
    // Stop once settled, at this tolerance; none: run maxCycles.
    std::optional<double> settleTolerance;
    // The value files of the run, as a run alone records them; none by default.
    BatchRecording recording;
    SettleMethod method = SettleMethod::Accelerated;
    // Told after every cycle, with how the settling stands; none by default.
    std::function<void(const SettleReport&)> onProgress;
};

// Enters the run loop of a patient whose edits have been taken and runs its cycles, as
// the batch runner runs one patient; after each, onCycle sees the cycle (its extremes,
// indices and end state are the patient's). A run that is no longer finite stops at that
// cycle; a patient whose heart rate never ends a cycle does not run. With stop, the run
// ends early where it asks (stop->midCycle: inside a cycle, which then is not whole); a
// run that a stop ended before it had settled, or run its cycles, is `stopped`.
// Until settled, the run's method settles it (AcceleratedSettle.h): an accelerated run
// moves the patient's state between cycles, after onCycle has seen the cycle; the cycles
// it runs from the states it moved to carry no warnings (CycleRecord::warnings empty).
PointOutcome RunStudyPoint(PatientModel& patient, const PointRun& run,
                           const std::function<void(const CycleRecord&)>& onCycle,
                           BatchStop* stop = nullptr);
