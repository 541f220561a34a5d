#pragma once
// Runs a patient for a number of complete heart cycles through the run's own pass.

#include "CycleReport.h"
#include "model/PatientModel.h"

#include <functional>

// Enters the run loop and runs `cycles` complete cycles; after each one the indices of
// that cycle are computed and onCycle receives it.
void RunCycles(PatientModel& patient, int cycles,
               const std::function<void(const CycleRecord&)>& onCycle);
