/*
 * Refills the edited parameters from the active ones, under their lock, and then CycleStart from
 * State.
 */
#include "ModelArchive.h"

void CCirculationModel::DiscardLoad() {
    {
        std::lock_guard lock(EditedMutex);
        Edited = Active;
    }
    CopyIntegrated(State, CycleStart);
}

void CHeartChamber::DiscardLoad() {
    {
        std::lock_guard lock(EditedMutex);
        CopyEditableFields(Active, Edited);
    }
    CopyIntegrated(State, CycleStart);
}
