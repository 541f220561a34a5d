/*
 * Runs one patient cycle by cycle until it settles, turns non-finite, is stopped or reaches its
 * cycle limit, and collects the outcome. RunCycles drives the loop and calls back after each
 * cycle; the callback passes the record on, lets the settler judge it and returns whether to go
 * on.
 */
#include "StudyPoint.h"

#include "AcceleratedSettle.h"
#include "BatchRun.h"
#include "HeartRateCheck.h"
#include "RunHazards.h"

#include <algorithm>
#include <optional>

PointOutcome RunStudyPoint(PatientModel& patient, const PointRun& run,
                           const std::function<void(const CycleRecord&)>& onCycle,
                           BatchStop* stop) {
    PointOutcome outcome;
    // A refused heart rate returns before a cycle is run, with cyclesRun untouched.
    outcome.refusal = CheckHeartRate(patient);
    if (!outcome.refusal.empty()) {
        return outcome;
    }
    std::optional<AcceleratedSettle> settle;
    // Without a tolerance nothing watches for settling, and the settle parts below are skipped.
    if (run.settleTolerance) {
        settle.emplace(patient, *run.settleTolerance, run.maxCycles, run.method);
    }
    outcome.unrecorded = RunCycles(
        patient, run.maxCycles,
        [&](const CycleRecord& ran) {
            outcome.cyclesRun = ran.cycle;
            // A cycle begun from an extrapolated state explores the cycle map: where it
            // leaves what the model can represent, the patient's own cycles need not.
            const bool exploring = settle && settle->Exploring();
            const CycleRecord record =
                exploring ? CycleRecord{ran.cycle,   ran.start,    ran.steps, ran.finite,
                                        ran.patient, ran.measured, {}}
                          : ran;
            // A warning is kept once per key, with the cycle that first gave it.
            for (const CycleWarning& warning : record.warnings) {
                const bool seen = std::any_of(
                    outcome.warnings.begin(), outcome.warnings.end(),
                    [&](const PointWarning& w) { return w.warning.key == warning.key; });
                if (!seen) {
                    outcome.warnings.push_back({record.cycle, warning});
                }
            }
            onCycle(record);
            bool goOn = true;
            if (!record.finite) {
                if (settle) {
                    settle->AfterNonFiniteCycle();
                }
                outcome.firstNonFiniteCycle = record.cycle;
                // The cause is looked up now, while the patient still holds the state that failed.
                outcome.nonFiniteCause =
                    NonFiniteCause(patient, FindRunHazards(patient, patient.Model.Dt));
                goOn = false;
            } else if (settle && settle->AfterCycle(patient)) {
                outcome.settled = true;
                outcome.period = settle->Period();
                goOn = false;
            }
            // Comes after the settler has taken the cycle, so the report includes it.
            if (settle && run.onProgress) {
                run.onProgress(settle->Report());
            }
            return goOn;
        },
        run.recording, {}, stop);
    if (settle) {
        outcome.settle = settle->Report();
    }
    // A stop request counts only if nothing else ended the run: one that arrives as the last
    // allowed cycle completes does not mark the outcome stopped.
    outcome.stopped = stop != nullptr && stop->Asked() && !outcome.settled &&
                      outcome.firstNonFiniteCycle == 0 && outcome.cyclesRun < run.maxCycles;
    return outcome;
}
