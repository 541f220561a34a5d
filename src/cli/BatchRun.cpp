#include "BatchRun.h"

#include "model/RunPass.h"

void RunCycles(PatientModel& patient, int cycles,
               const std::function<void(const CycleRecord&)>& onCycle) {
    EnterRunLoop(patient);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const double start = patient.Model.State.CycleStartTime;
        int steps = 1;
        while (!RunModelPass(patient).cycleEnded) {
            ++steps;
        }
        // The same computation the next cycle start would make from these extremes.
        patient.Model.ComputeHemodynamicIndices();
        onCycle(CycleRecord{cycle, start, steps, patient});
    }
}
