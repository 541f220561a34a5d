/*
 * Ends a cycle already begun pass by pass, and measures a whole one through RunCycles.
 */
#include "HeldPatient.h"

#include "BatchRun.h"
#include "model/RunPass.h"

void FinishCycle(PatientModel& patient) {
    if (patient.Model.State.StepInCycle == 0) {
        return;
    }
    NoPassHooks hooks;
    // The condition does the work: each check runs one more pass.
    while (!RunPass(patient, hooks).cycleEnded) {
    }
}

MeasuredCycle MeasureWholeCycle(PatientModel& patient) {
    MeasuredCycle cycle;
    RunCycles(patient, 1, [&](const CycleRecord& record) {
        cycle.measured = record.measured;
        cycle.finite = record.finite;
        return false;
    });
    return cycle;
}
