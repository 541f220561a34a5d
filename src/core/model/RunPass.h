#pragma once
// One pass of the run loop, the model's share and the places where a run does more. The
// worker thread, the batch runner and the tests all advance a patient through RunPass,
// so every run steps in the same order.

#include "ChamberStep.h"
#include "PatientModel.h"

// The run's step length in s unless the patient's numerics say otherwise.
inline constexpr double kRunStepLength = kDefaultStepLength;

// Loop entry: sets the step length and the valve scheme of the patient's numerics and
// puts the model and every chamber at a cycle start.
void EnterRunLoop(PatientModel& patient);

struct ModelPassResult {
    bool cycleStarted; // the pass began a cycle (StepInCycle was 0)
    bool cycleEnded;   // the pass ended it: CycleStartTime advanced, counters back at 0
};

// What a pass does besides the model, each at its place in the pass. A run with more to
// do (the worker: graphs, recorder, info bar) hides the hooks it needs in a struct
// derived from this one; they are resolved at compile time.
struct NoPassHooks {
    // First, with the state before the step; period is the pass's cycle length.
    void BeforeStep(double /*period*/, bool /*cycleStart*/) {}
    // At a cycle start, right before the model's step.
    void AtCycleStart() {}
    // After the step of the model and its chambers; tInCycle is the model's Time.
    void AfterModelStep(double /*tInCycle*/) {}
    // After a cycle end has advanced CycleStartTime and put the counters back to 0.
    void AtCycleEnd() {}
};

// One pass in the run's order: the hooks before the step, at a cycle start the
// cycle-start hook, the model's step and the chambers' (RV, RA, LV, LA) and, once the
// time within the cycle has reached the cycle length, the cycle end.
template <class Hooks>
ModelPassResult RunPass(PatientModel& patient, Hooks& hooks) {
    CCirculationModel& model = patient.Model;
    const double period = model.State.CycleLength;
    const bool cycleStarted = model.State.StepInCycle == 0;
    hooks.BeforeStep(period, cycleStarted);
    if (cycleStarted) {
        hooks.AtCycleStart();
    }
    model.StepWithChambers(patient.StepOrder());
    const double tInCycle = model.State.Time;
    hooks.AfterModelStep(tInCycle);
    const bool cycleEnded = tInCycle >= period;
    if (cycleEnded) {
        model.State.CycleStartTime += period;
        model.State.StepInCycle = 0;
        for (CHeartChamber* chamber : patient.StepOrder()) {
            chamber->State.StepInCycle = 0;
        }
        hooks.AtCycleEnd();
    }
    return {cycleStarted, cycleEnded};
}

// The model's share alone: at a cycle start the hemodynamic indices (when asked for),
// then the steps and the cycle end. onCycleStart, when given, runs right after the
// indices and before the first step of the cycle.
template <class OnCycleStart>
ModelPassResult RunModelPass(PatientModel& patient, bool computeIndices,
                             OnCycleStart&& onCycleStart) {
    struct IndicesHooks : NoPassHooks {
        CCirculationModel& model;
        bool computeIndices;
        OnCycleStart& onCycleStart;
        void AtCycleStart() {
            if (computeIndices) {
                model.ComputeHemodynamicIndices();
                onCycleStart();
            }
        }
    } hooks{{}, patient.Model, computeIndices, onCycleStart};
    return RunPass(patient, hooks);
}

inline ModelPassResult RunModelPass(PatientModel& patient, bool computeIndices = false) {
    return RunModelPass(patient, computeIndices, [] {});
}
