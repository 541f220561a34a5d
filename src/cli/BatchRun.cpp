#include "BatchRun.h"

#include "run/SimulationRun.h"

uint64_t RunCycles(PatientModel& patient, int cycles,
                   const std::function<void(const CycleRecord&)>& onCycle,
                   const BatchRecording& recording) {
    // The worker's pass without a thread, graphs or info bar: with recording off it is
    // the model's pass alone.
    SimulationRun run(patient, recording.folder);
    run.SetStoreValues(!recording.folder.empty());
    run.EnterLoop();
    uint64_t failed = 0;
    auto tellFailures = [&] {
        const ValueFileStatus status = run.ValueFiles();
        if (status.cyclesFailed > failed) {
            failed = status.cyclesFailed;
            if (recording.onFailure) {
                recording.onFailure(status.lastError);
            }
        }
    };
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const double start = patient.Model.State.CycleStartTime;
        int steps = 1;
        while (!run.Pass().cycleEnded) {
            ++steps;
        }
        tellFailures(); // this cycle's start appended the cycle before
        // The same computation the next cycle start would make from these extremes.
        patient.Model.ComputeHemodynamicIndices();
        onCycle(CycleRecord{cycle, start, steps, patient});
    }
    // The append the next cycle start would have made.
    run.FinishValueFiles();
    tellFailures();
    return failed;
}
