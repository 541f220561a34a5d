#include "BatchRun.h"

#include "run/SimulationRun.h"

namespace {

// Steps between two looks at a stop: a fraction of a millisecond.
constexpr int64_t kStopCheckSteps = 4096;

} // namespace

uint64_t RunCycles(PatientModel& patient, int cycles,
                   const std::function<bool(const CycleRecord&)>& onCycle,
                   const BatchRecording& recording,
                   const std::function<void(double cyclesDone)>& onProgress, BatchStop* stop) {
    // The worker's pass without a thread, graphs or info bar: with recording off it is
    // the model's pass alone.
    SimulationRun run(patient, recording.folder);
    run.SetStoreValues(!recording.folder.empty());
    run.EnterLoop();
    uint64_t failed = 0;
    uint64_t mends = 0;
    auto tellFailures = [&] {
        const ValueFileStatus status = run.ValueFiles();
        if (status.mends > mends) {
            mends = status.mends;
            if (recording.onMended) {
                recording.onMended(status.lastMend);
            }
        }
        if (status.cyclesFailed > failed) {
            failed = status.cyclesFailed;
            if (recording.onFailure) {
                recording.onFailure(status.lastError);
            }
        }
    };
    auto stopAsked = [stop] { return stop != nullptr && stop->Asked(); };
    for (int cycle = 1; cycle <= cycles && !stopAsked(); ++cycle) {
        const double start = patient.Model.State.CycleStartTime;
        int64_t steps = 1;
        while (!run.Pass().cycleEnded) {
            ++steps;
            if (steps % kProgressSteps == 0 && onProgress) {
                const ModelState& s = patient.Model.State;
                onProgress(cycle - 1 + s.Time / s.CycleLength);
            }
            if (steps % kStopCheckSteps == 0 && stopAsked()) {
                // This cycle's start appended the one before; this one is dropped.
                stop->midCycle.store(true, std::memory_order_relaxed);
                tellFailures();
                return failed;
            }
        }
        tellFailures(); // this cycle's start appended the cycle before
        // The same computation the next cycle start would make from these extremes.
        patient.Model.ComputeHemodynamicIndices();
        const bool finite = CycleStayedFinite(patient.Model);
        if (!onCycle(CycleRecord{cycle, start, steps, finite, patient, run.LastMeasured(),
                                 finite ? CycleWarnings(patient, run.LastMeasured())
                                        : std::vector<CycleWarning>{}})) {
            break;
        }
    }
    // The append the next cycle start would have made.
    run.FinishValueFiles();
    tellFailures();
    return failed;
}
