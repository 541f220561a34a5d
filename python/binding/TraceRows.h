#pragma once
// The step values of whole heart cycles, as the value files hold them but unthinned and
// unrounded: one row per kept step, its time and then the columns of the ten files in
// their order (flows, volumes, pressures, then each membrane value of RA, RV, LA, LV).

#include "model/PatientModel.h"

#include <cstdint>
#include <string>
#include <vector>

// "time", then "<file>.<column>" for every column of every value file: "flow.LV->Ao",
// "volume.LV", "pressure.Ao", "Vm.RA", "cca.LV".
const std::vector<std::string>& TraceColumnNames();
int TraceColumnCount();

// Appends the row of the step the patient is about to take: its values before the step,
// at StepInCycle steps into the cycle.
void AppendTraceRow(const PatientModel& patient, std::vector<double>& rows);
