#pragma once
// The circulation of one patient with its four heart chambers, built and wired in the
// order a patient document uses: the model first, then the chambers, whose ventricles
// take their stimulus onset from the model's timing.

#include "CCirculationModel.h"
#include "CHeartChamber.h"
#include "RunNumerics.h"

#include <array>

class PatientModel {
public:
    PatientModel();

    PatientModel(const PatientModel&) = delete;
    PatientModel& operator=(const PatientModel&) = delete;

    // The order in which the run steps the chambers.
    std::array<CHeartChamber*, 4> StepOrder() { return {&RV, &RA, &LV, &LA}; }
    // The order of the compartments and of the file: RA, RV, LA, LV.
    std::array<CHeartChamber*, 4> FileOrder() { return {&RA, &RV, &LA, &LV}; }

    // Edited into Active for the model and the chambers, as a load does; for edits made
    // before a run, so that the first cycle already runs with them.
    void TakeEditedParameters();

    // User-interface thread: asks the model and every chamber to take their edits at the
    // next cycle start, with restoreInitialValues also to go back to their initial
    // state ("Refresh Parameters"). The model's request is stored last, so a cycle start
    // that sees it sees the chambers' too.
    void RequestApplyEdits(bool restoreInitialValues);

    // How a run integrates this patient; EnterRunLoop puts it into the model and the
    // chambers. Not kept by the patient file.
    RunNumerics Numerics;

    CCirculationModel Model;
    CHeartChamber RA;
    CHeartChamber RV;
    CHeartChamber LA;
    CHeartChamber LV;
};
