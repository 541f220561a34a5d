#include "SettlePatient.h"

PointOutcome SettlePatient(PatientModel& patient, const SettleRequest& request,
                           const std::function<void(const SettleProgress&)>& onProgress,
                           SettleCancel* cancel) {
    PointRun run;
    run.maxCycles = request.maxCycles;
    run.settleTolerance = request.tolerance;
    run.method = request.method;
    // The valves as the last whole cycle left them, for a cancel inside a cycle.
    std::array<double, kValveCount> valveOpen = patient.Model.ValveOpen;
    std::array<double, kValveCount> valveDirection = patient.Model.ValveDirection;
    run.onProgress = [&](const SettleReport& report) {
        valveOpen = patient.Model.ValveOpen;
        valveDirection = patient.Model.ValveDirection;
        if (onProgress) {
            onProgress(SettleProgress{report, request.maxCycles});
        }
    };
    const PointOutcome outcome = RunStudyPoint(
        patient, run, [](const CycleRecord&) {}, cancel != nullptr ? &cancel->Stop() : nullptr);
    if (cancel != nullptr && cancel->Stop().midCycle) {
        // Back to where the cycle in hand began: the state it started from is CycleStart.
        CCirculationModel::CopyIntegrated(patient.Model.CycleStart, patient.Model.State);
        for (CHeartChamber* chamber : patient.FileOrder()) {
            CHeartChamber::CopyIntegrated(chamber->CycleStart, chamber->State);
        }
        patient.Model.ValveOpen = valveOpen;
        patient.Model.ValveDirection = valveDirection;
        patient.Model.State.StepInCycle = 0;
        for (CHeartChamber* chamber : patient.FileOrder()) {
            chamber->State.StepInCycle = 0;
        }
    }
    return outcome;
}
