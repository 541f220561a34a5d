#pragma once
// How the parameter list shows a value and takes typed text, by the kind of the parameter
// (model/ParameterTable.h says where each lives).

#include "model/ParameterTable.h"

#include <string>
#include <string_view>

// The value as the list shows it: a whole number for the pump speed, the fraction in
// percent for an incompetence, "On"/"Off" for a switch, "%.*g" with precision 6 otherwise.
std::string FormatParameter(int kind, const ParameterField& field);

enum class StoreOutcome { Changed, Unchanged, Refused };

// Takes typed text into the field. Refused: the text is not a number the kind takes (see
// ParseDecimal and ParseInteger32; a switch takes "On" or "Off" in any case), and the
// field is left alone. A real value counts as changed unless it is within 1e-15 of the
// stored one, so that a stored NaN can be edited away.
StoreOutcome StoreParameter(int kind, const ParameterField& field, std::string_view text);
