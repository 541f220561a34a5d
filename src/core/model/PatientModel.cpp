/*
 * Wires four chambers to the circulation model and forwards parameter updates to all five.
 */
#include "PatientModel.h"

// Model is declared before the chambers, so its State exists when their constructors receive
// AvDelayLead.
PatientModel::PatientModel()
    : RA(ChamberType::RA, Model.State.AvDelayLead), RV(ChamberType::RV, Model.State.AvDelayLead),
      LA(ChamberType::LA, Model.State.AvDelayLead), LV(ChamberType::LV, Model.State.AvDelayLead) {
    Model.AttachChambers(RA, RV, LA, LV);
}

void PatientModel::TakeEditedParameters() {
    Model.TakeEditedParameters();
    for (CHeartChamber* chamber : FileOrder()) {
        chamber->TakeEditedParameters();
    }
}

void PatientModel::RequestApplyEdits(bool restoreInitialValues) {
    for (CHeartChamber* chamber : FileOrder()) {
        chamber->RequestApplyEdits(restoreInitialValues);
    }
    Model.RequestApplyEdits(restoreInitialValues);
}
