/*
 * Readies a patient for RunPass.
 */
#include "RunPass.h"

void EnterRunLoop(PatientModel& patient) {
    patient.Model.Dt = patient.Numerics.step;
    patient.Model.Valves = patient.Numerics.valves;
    // Zero makes the next pass a cycle start; CycleStartTime keeps its value.
    patient.Model.State.StepInCycle = 0;
    for (CHeartChamber* chamber : patient.StepOrder()) {
        chamber->State.StepInCycle = 0;
        chamber->Dt = patient.Numerics.step;
    }
}
