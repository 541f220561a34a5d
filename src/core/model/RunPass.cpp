/*
 * Resets step counters so the next RunPass begins a cycle.
 */
#include "RunPass.h"

void EnterRunLoop(PatientModel& patient) {
    patient.Model.Dt = kRunStepLength;
    // CycleStartTime keeps its value.
    patient.Model.State.StepInCycle = 0;
    for (CHeartChamber* chamber : patient.StepOrder()) {
        chamber->State.StepInCycle = 0;
        chamber->Dt = kRunStepLength;
    }
}
