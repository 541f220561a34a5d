#pragma once
// Editable parameters of a patient addressed by their names, as scripts and the batch
// runner give them: a model field with its index where it is an array ("R[9]",
// "Frequency", "Activate[0]") or a chamber field behind the chamber's abbreviation
// ("LV.kChem", "RA.cIst"). The names are those of the parameter table.

#include "ParameterTable.h"
#include "PatientModel.h"

#include <string>
#include <string_view>

struct ParameterLookup {
    ParameterField target;                 // in Edited
    const ParameterEntry* entry = nullptr; // what the name resolved to ("R[09]" is "R[9]")
    std::string error; // empty on success; otherwise says what was wrong and what is allowed
    bool ok() const { return error.empty(); }
};

ParameterLookup FindEditedParameter(PatientModel& patient, std::string_view name);

// Every accepted name pattern, for help texts: "FlowArea[0..2], C[0..13], ...".
std::string DescribeParameterNames();

// A parameter's value as text: the whole text one finite decimal number.
bool ParseFiniteNumber(const std::string& text, double& value);
