#pragma once
// The one way an edit reaches a patient: the parameter named, the value checked against
// what the parameter can hold at all (finite, whole where the field is, within its hard
// limits), and only then stored into Edited. The batch runner's --set, the scenario
// files, the Python module and the info bar all edit through this, so a value one of
// them refuses the others refuse in the same words.

#include "ParameterTable.h"
#include "PatientModel.h"

#include <string>
#include <string_view>
#include <vector>

enum class EditFault {
    None,
    UnknownName, // no such parameter, or an index out of range
    NotFinite,   // infinite or not a number
    NotWhole,    // a fraction, or too large, for a whole-number field
    OutOfLimits, // outside the parameter's hard limits
};

struct ParameterEdit {
    const ParameterEntry* entry = nullptr; // what the name resolved to; null when unknown
    double value = 0;                      // as given
    EditFault fault = EditFault::None;
    // The values allowed in words ("above 0", "0 to 1", "a whole number"); empty on
    // success and for an unknown name.
    std::string limit;
    // One line that names the parameter, the value and what is allowed ("R[9] = 0 is not
    // allowed: it must be above 0"), or why the name is unknown; empty on success.
    std::string message;

    bool ok() const { return fault == EditFault::None; }
};

// Checks value for entry without storing it.
ParameterEdit CheckParameterEdit(const ParameterEntry& entry, double value);

// Looks the name up, checks the value and, when both are sound, stores it into the
// patient's Edited set; otherwise the patient is left as it was.
ParameterEdit EditParameter(PatientModel& patient, std::string_view name, double value);

// The same for a field the caller has already found: entry's own field, in whichever
// Edited set the caller holds (the info bar edits under the model's edit lock). field is
// written only when the check passes.
ParameterEdit EditParameter(const ParameterEntry& entry, const ParameterField& field, double value);

// Every value of the patient's Edited sets (or, with active, of the sets the model runs
// with) outside its hard limits, in the table's order: a patient file may hold them; it
// opens as it is, and says so.
std::vector<ParameterEdit> ValuesOutsideLimits(const PatientModel& patient, bool active = false);

// One line for a file's warning: the first few of those values and how many more.
std::string DescribeValuesOutsideLimits(const std::vector<ParameterEdit>& values);
