#pragma once
// How the parameter list shows a value and takes typed text, by the kind of the parameter
// (model/ParameterTable.h says where each lives).

#include "model/ParameterTable.h"

#include <string>
#include <string_view>

// The row's label, with the unit its value is in: the table's labels of the heart rate
// ("frequency [1/s]", held per minute) and of the chambers' contractility ("kChem [Js/kmol]",
// in Pa per mol/l) name units the values are not in; the files and the batch runner keep
// the table's own.
std::string ShownParameterLabel(const ParameterEntry& entry);

// The value as the list shows it: a whole number for the pump speed, the fraction in
// percent for an incompetence, a reference volume in ml, "On"/"Off" for a switch, "%.*g"
// with precision 6 otherwise.
std::string FormatParameter(int kind, const ParameterField& field);

enum class StoreOutcome { Changed, Unchanged, Refused, OutOfLimits };

struct StoreResult {
    StoreOutcome outcome;
    // For OutOfLimits: one line naming the row, the value as typed and what is allowed,
    // in the row's own unit (percent for an incompetence).
    std::string message;
};

// Takes typed text into entry's field, through the model's one edit check. Refused: the
// text is not a number the kind takes (see ParseDecimal and ParseInteger32; a switch
// takes "On" or "Off" in any case); OutOfLimits: a number the parameter cannot hold. In
// both the field is left alone. A real value counts as changed unless it is within 1e-15
// of the stored one, so that a stored NaN can be edited away.
StoreResult StoreParameter(const ParameterEntry& entry, const ParameterField& field,
                           std::string_view text);
