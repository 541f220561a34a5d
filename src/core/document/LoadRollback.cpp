/*
 * Copies a patient's parameters, running state, initial values and valve openings by value, so
 * that a load that fails midway can be undone by writing them back.
 */
#include "LoadRollback.h"

namespace {

std::array<const CHeartChamber*, 4> FileOrder(const PatientModel& patient) {
    return {&patient.RA, &patient.RV, &patient.LA, &patient.LV};
}

} // namespace

LoadRollback::LoadRollback(const PatientModel& patient)
    : m_model{patient.Model.Active, patient.Model.State, patient.Model.Initial,
              patient.Model.ValveOpen} {
    const auto chambers = FileOrder(patient);
    for (int i = 0; i < 4; ++i) {
        m_chambers[i] = {chambers[i]->Active, chambers[i]->State, chambers[i]->Initial};
    }
}

void LoadRollback::Undo(PatientModel& patient) const {
    CCirculationModel& model = patient.Model;
    model.Active = m_model.Active;
    model.State = m_model.State;
    model.Initial = m_model.Initial;
    model.ValveOpen = m_model.ValveOpen;
    // The snapshot was filled in the sequence of the local FileOrder, so this list has to give the
    // same chambers in the same order, or one chamber would receive another's values.
    const auto chambers = patient.FileOrder();
    for (int i = 0; i < 4; ++i) {
        chambers[i]->Active = m_chambers[i].Active;
        chambers[i]->State = m_chambers[i].State;
        chambers[i]->Initial = m_chambers[i].Initial;
    }
}
