#include "StudyPoint.h"

#include "SettleDetector.h"

#include "BatchRun.h"
#include "HeartRateCheck.h"
#include "RunHazards.h"

#include <algorithm>

PointOutcome RunStudyPoint(PatientModel& patient, const PointRun& run,
                           const std::function<void(const CycleRecord&)>& onCycle,
                           BatchStop* stop) {
    PointOutcome outcome;
    outcome.refusal = CheckHeartRate(patient);
    if (!outcome.refusal.empty()) {
        return outcome;
    }
    SettleDetector settle(run.settleTolerance.value_or(kDefaultSettleTolerance));
    outcome.unrecorded = RunCycles(
        patient, run.maxCycles,
        [&](const CycleRecord& record) {
            outcome.cyclesRun = record.cycle;
            for (const CycleWarning& warning : record.warnings) {
                const bool seen = std::any_of(
                    outcome.warnings.begin(), outcome.warnings.end(),
                    [&](const PointWarning& w) { return w.warning.key == warning.key; });
                if (!seen) {
                    outcome.warnings.push_back({record.cycle, warning});
                }
            }
            onCycle(record);
            if (!record.finite) {
                outcome.firstNonFiniteCycle = record.cycle;
                outcome.nonFiniteCause =
                    NonFiniteCause(patient, FindRunHazards(patient, patient.Model.Dt));
                return false;
            }
            if (run.settleTolerance) {
                settle.AddCycle(patient.Model.State);
                if (settle.Settled()) {
                    outcome.settled = true;
                    outcome.period = settle.Period();
                    return false;
                }
            }
            return true;
        },
        run.recording, {}, stop);
    outcome.stopped = stop != nullptr && stop->Asked() && !outcome.settled &&
                      outcome.firstNonFiniteCycle == 0 && outcome.cyclesRun < run.maxCycles;
    return outcome;
}
