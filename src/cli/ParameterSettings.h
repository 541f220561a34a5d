#pragma once
// Parameter edits given on the command line, applied as a patient file holding those
// values would be: into Edited, then taken into Active before the first step.

#include "CliOptions.h"
#include "model/ParameterEdit.h"
#include "model/ParameterNames.h" // ParseFiniteNumber, for the options too
#include "model/PatientModel.h"

#include <string>
#include <vector>

// Writes every setting into Edited; on the first bad one returns a message naming it and
// what is allowed, and leaves the rest unwritten; fault, when given, then says what was
// wrong (a value outside its hard limits is EditFault::OutOfLimits). An empty result
// means all were taken.
std::string WriteSettings(PatientModel& patient, const std::vector<ParameterSetting>& settings,
                          EditFault* fault = nullptr);
