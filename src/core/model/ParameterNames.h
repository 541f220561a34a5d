#pragma once
// Editable parameters of a patient addressed by their field names, as scripts and the
// batch runner name them: a model field with its index where it is an array ("R[9]",
// "Frequency", "Activate[0]") or a chamber field behind the chamber's abbreviation
// ("LV.kChem", "RA.cIst").

#include "PatientModel.h"

#include <cstdint>
#include <string>
#include <string_view>

// The Edited field a name refers to: exactly one of the two pointers is set.
struct ParameterTarget {
    double* real = nullptr;
    int32_t* integer = nullptr;
};

struct ParameterLookup {
    ParameterTarget target;
    std::string error; // empty on success; otherwise says what was wrong and what is allowed
    bool ok() const { return error.empty(); }
};

ParameterLookup FindEditedParameter(PatientModel& patient, std::string_view name);

// Every accepted name pattern, for help texts: "FlowArea[0..2], C[0..13], ...".
std::string DescribeParameterNames();
