// The one edit check: what each kind of parameter can hold at all, the words a refusal
// uses, and a refused edit leaving the patient as it was.

#include "model/ParameterEdit.h"
#include "model/PatientModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A field points to either a double or an integer and the other pointer is null, so the test for
// real must come before the dereference. Integers are widened to double, which lets one comparison
// serve both kinds.
double EditedValue(PatientModel& patient, const ParameterEntry& entry) {
    const ParameterField field = entry.EditedField(patient);
    return field.real != nullptr ? *field.real : *field.integer;
}

} // namespace

// Runs every row on a fresh patient and compares the result with a second patient that was never
// edited. A refusal must report its fault and exact wording and must not have written the value
// first.
TEST(ParameterEdit, RefusesWhatAParameterCannotHoldAndLeavesThePatientAsItWas) {
    // The messages are written out in full because the wording itself is under test, including how
    // numbers print: -1.5e6 appears as -1.5e+06, while 1.0000001 keeps all its digits and is not
    // rounded to the allowed 1.
    const struct {
        const char* name;
        double value;
        EditFault fault;
        const char* message;
    } cases[] = {
        {"R[9]", 0, EditFault::OutOfLimits, "R[9] = 0 is not allowed: it must be above 0"},
        {"R[0]", -1.5e6, EditFault::OutOfLimits,
         "R[0] = -1.5e+06 is not allowed: it must be above 0"},
        {"C[4]", 0, EditFault::OutOfLimits, "C[4] = 0 is not allowed: it must be above 0"},
        {"L[2]", -6000, EditFault::OutOfLimits, "L[2] = -6000 is not allowed: it must be above 0"},
        {"ValveTime[1]", 0, EditFault::OutOfLimits,
         "ValveTime[1] = 0 is not allowed: it must be above 0"},
        {"FlowArea[2]", -5e-4, EditFault::OutOfLimits,
         "FlowArea[2] = -0.0005 is not allowed: it must be above 0"},
        {"Consistency", 0, EditFault::OutOfLimits,
         "Consistency = 0 is not allowed: it must be above 0"},
        {"Weight", 0, EditFault::OutOfLimits, "Weight = 0 is not allowed: it must be above 0"},
        {"Height", -184, EditFault::OutOfLimits,
         "Height = -184 is not allowed: it must be above 0"},
        {"DialysisPeriod", 0, EditFault::OutOfLimits,
         "DialysisPeriod = 0 is not allowed: it must be above 0"},
        {"Incompetence[3]", 1.0000001, EditFault::OutOfLimits,
         "Incompetence[3] = 1.0000001 is not allowed: it must be 0 to 1"},
        {"Incompetence[0]", -0.01, EditFault::OutOfLimits,
         "Incompetence[0] = -0.01 is not allowed: it must be 0 to 1"},
        {"Activate[0]", 2, EditFault::OutOfLimits,
         "Activate[0] = 2 is not allowed: it must be 0 or 1"},
        {"Activate[2]", -1, EditFault::OutOfLimits,
         "Activate[2] = -1 is not allowed: it must be 0 or 1"},
        {"Frequency", 0.0009, EditFault::OutOfLimits,
         "Frequency = 0.0009 is not allowed: it must be at least 0.001 1/min"},
        // An unstressed volume divides where a vessel's conductance grows with its filling.
        {"VU[5]", 0, EditFault::OutOfLimits, "VU[5] = 0 is not allowed: it must be above 0"},
        {"VU[4]", -1e-6, EditFault::OutOfLimits,
         "VU[4] = -1e-06 is not allowed: it must be 0 or above"},
        {"ViscosityCoef[1]", -0.18, EditFault::OutOfLimits,
         "ViscosityCoef[1] = -0.18 is not allowed: it must be 0 or above"},
        {"LV.r", 0, EditFault::OutOfLimits, "LV.r = 0 is not allowed: it must be above 0"},
        {"RA.h", -0.0035, EditFault::OutOfLimits,
         "RA.h = -0.0035 is not allowed: it must be above 0"},
        {"RV.V0", 0, EditFault::OutOfLimits, "RV.V0 = 0 is not allowed: it must be above 0"},
        {"LA.gNa", -0.02, EditFault::OutOfLimits,
         "LA.gNa = -0.02 is not allowed: it must be 0 or above"},
        {"LV.kChem", -1, EditFault::OutOfLimits,
         "LV.kChem = -1 is not allowed: it must be 0 or above"},
        {"R[9]", kInf, EditFault::NotFinite,
         "R[9] = inf is not allowed: the value must be a finite number"},
        {"LV.E", std::nan(""), EditFault::NotFinite,
         "LV.E = nan is not allowed: the value must be a finite number"},
        {"Speed", 2500.5, EditFault::NotWhole,
         "Speed = 2500.5 is not allowed: this parameter takes a whole number"},
        {"Speed", 3e9, EditFault::NotWhole,
         "Speed = 3e+09 is not allowed: this parameter takes a whole number from "
         "-2147483648 to 2147483647"},
        {"R[23]", 1, EditFault::UnknownName,
         "\"R[23]\": index out of range; R has indices 0 to 22"},
    };
    // Both patients are built anew for each row, so a value that slipped through in one row cannot
    // disturb the next.
    for (const auto& c : cases) {
        PatientModel patient;
        PatientModel untouched;
        const ParameterEdit edit = EditParameter(patient, c.name, c.value);
        EXPECT_EQ(edit.fault, c.fault) << c.name << " = " << c.value;
        EXPECT_EQ(edit.message, c.message);
        EXPECT_FALSE(edit.ok());
        // Comparing the whole record, not just the named field, also catches a write that landed
        // on a neighbouring parameter.
        EXPECT_EQ(
            std::memcmp(&patient.Model.Edited, &untouched.Model.Edited, sizeof(ModelParameters)), 0)
            << c.name;
        // Names such as LV.r live in a chamber's own record, so all four chambers are compared as
        // well, whichever record the name belongs to.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(std::memcmp(&patient.FileOrder()[i]->Edited,
                                  &untouched.FileOrder()[i]->Edited, sizeof(ChamberParameters)),
                      0)
                << c.name;
        }
        // An unknown name has no table entry to point to. For the other faults the result also
        // carries the entry, the offered value and a description of the limit, so a caller can
        // build its own text.
        if (c.fault != EditFault::UnknownName) {
            ASSERT_NE(edit.entry, nullptr);
            EXPECT_EQ(edit.entry->name, c.name);
            // NaN is unequal even to itself, so the LV.E row passes through the second operand.
            EXPECT_TRUE(edit.value == c.value || std::isnan(c.value)) << c.name;
            EXPECT_FALSE(edit.limit.empty()) << c.name;
        }
    }
}

// Takes values on or just inside a limit: 5e-324 is the smallest double above 0, Frequency is
// exactly 0.001, and Incompetence is tried at both 0 and 1. VU[4] may be 0 although VU[5] may not.
// Others show where no limit applies, such as a negative Speed, even though its table entry gives
// 1000 as the lowest value.
TEST(ParameterEdit, TakesEveryValueUpToItsLimitsAndStoresItExactly) {
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"R[9]", 5e-324},       {"Incompetence[3]", 0}, {"Incompetence[3]", 1}, {"Activate[1]", 0},
        {"Activate[1]", 1},     {"Frequency", 0.001},   {"VU[4]", 0},           {"LV.E", 0},
        {"LV.kChem", 0},        {"Speed", -5},          {"PAmpl", -90},         {"RA.cIst", -5.5},
        {"InertiaCoef[1]", -1}, {"R[17]", 1e300},
    };
    for (const auto& c : cases) {
        PatientModel patient;
        const ParameterEdit edit = EditParameter(patient, c.name, c.value);
        EXPECT_TRUE(edit.ok()) << c.name << " = " << c.value << ": " << edit.message;
        EXPECT_EQ(edit.message, "");
        // Reads the value back through the entry the edit returned, so a wrong entry shows up as
        // well as a wrong value. The comparison is exact: storing must not round or clamp.
        EXPECT_EQ(EditedValue(patient, *edit.entry), c.value) << c.name;
    }
}

// Checks the same limits from the other side, on values already stored. Built-in values must pass
// both as the patient holds them and as the table lists them as defaults, otherwise a new patient
// would be reported at once.
TEST(ParameterEdit, EveryBuiltInValueIsAllowedAndAFilesValuesOutsideTheirLimitsAreNamed) {
    PatientModel patient;
    EXPECT_TRUE(ValuesOutsideLimits(patient).empty());
    for (const ParameterEntry& entry : ParameterTable()) {
        EXPECT_TRUE(CheckParameterEdit(entry, entry.defaultValue).ok()) << entry.name;
    }
    // As a file may hold them: written past the check.
    patient.Model.Edited.R[9] = 0;
    // One value of each sort goes in: an integer outside its choices, a real at a forbidden zero,
    // and a chamber value that is not finite.
    patient.Model.Edited.Activate[2] = 7;
    patient.LV.Edited.V0 = std::nan("");
    const std::vector<ParameterEdit> outside = ValuesOutsideLimits(patient);
    // The description follows the order of the table and not the order of writing: R[9] was set
    // first but is named after Activate[2].
    ASSERT_EQ(outside.size(), 3u);
    EXPECT_EQ(DescribeValuesOutsideLimits(outside),
              "Activate[2] = 7 (must be 0 or 1), R[9] = 0 (must be above 0), LV.V0 = nan (not a "
              "finite number)");
    // Two more zeros make five values outside their limits. The text names the first four and
    // counts the rest, 5 - 4 = 1, so LV.V0 disappears into the ending.
    patient.Model.Edited.R[0] = patient.Model.Edited.R[1] = 0;
    EXPECT_EQ(DescribeValuesOutsideLimits(ValuesOutsideLimits(patient)),
              "Activate[2] = 7 (must be 0 or 1), R[0] = 0 (must be above 0), R[1] = 0 (must be "
              "above 0), R[9] = 0 (must be above 0) and 1 more");
}
