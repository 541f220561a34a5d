#pragma once
// The model's share of one pass of the run loop. The worker thread, the batch runner
// and the tests all advance a patient through these two functions, so every run steps
// in the same order.

#include "PatientModel.h"

// The run's fixed step length in s.
inline constexpr double kRunStepLength = 3e-5;

// Loop entry: sets the step length and puts the model and every chamber at a cycle start.
void EnterRunLoop(PatientModel& patient);

struct ModelPassResult {
    bool cycleStarted; // the pass began a cycle (StepInCycle was 0)
    bool cycleEnded;   // the pass ended it: CycleStartTime advanced, counters back at 0
};

// One pass: at a cycle start the hemodynamic indices (when asked for), then the model's
// step, the chambers' steps (RV, RA, LV, LA) and, once the time within the cycle has
// reached the cycle length, the cycle end. onCycleStart, when given, runs right after
// the indices and before the first step of the cycle.
template <class OnCycleStart>
ModelPassResult RunModelPass(PatientModel& patient, bool computeIndices,
                             OnCycleStart&& onCycleStart) {
    CCirculationModel& model = patient.Model;
    const double period = model.State.CycleLength;
    const bool cycleStarted = model.State.StepInCycle == 0;
    if (cycleStarted && computeIndices) {
        model.ComputeHemodynamicIndices();
        onCycleStart();
    }
    model.Step();
    const double tInCycle = model.State.Time;
    for (CHeartChamber* chamber : patient.StepOrder()) {
        chamber->Step();
    }
    const bool cycleEnded = tInCycle >= period;
    if (cycleEnded) {
        model.State.CycleStartTime += period;
        model.State.StepInCycle = 0;
        for (CHeartChamber* chamber : patient.StepOrder()) {
            chamber->State.StepInCycle = 0;
        }
    }
    return {cycleStarted, cycleEnded};
}

inline ModelPassResult RunModelPass(PatientModel& patient, bool computeIndices = false) {
    return RunModelPass(patient, computeIndices, [] {});
}
