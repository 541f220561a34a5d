#pragma once
// A study's parameters each given once: the same one twice ("Frequency" twice, or "R[9]"
// and "R[09]", which name one field) would label rows with values that never ran, as
// the later value replaces the earlier one.

#include "model/PatientModel.h"

#include <string>
#include <vector>

// Empty when no two names resolve to the same parameter (a name that is none is left to
// the caller's own check); otherwise one line naming the first two that do.
std::string FindRepeatedParameter(PatientModel& patient, const std::vector<std::string>& names);
