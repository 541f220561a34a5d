#pragma once
// Whether a run still gives numbers, and who can say why it stopped giving them.

#include "model/PatientModel.h"

#include <string>

// Whether a cycle that has just ended gives numbers: its end state and its extremes are
// finite. Once the model is no longer finite its extremes and indices mean nothing.
bool CycleStayedFinite(const CCirculationModel& model);

// Names why a patient's values are no longer finite (the end of "no longer finite from
// cycle N on: ..."), or returns empty. The layers that know the causes set it once at
// start-up; the worker calls it on its own thread, where the patient stands still.
using NotFiniteCauseFinder = std::string (*)(const PatientModel& patient);
void SetNotFiniteCauseFinder(NotFiniteCauseFinder finder);
std::string FindNotFiniteCause(const PatientModel& patient);
