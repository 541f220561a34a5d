/*
 * Checks how settings given as text, a name and a value each, end up in a patient's parameters.
 * WriteSettings looks up the name, parses the value and writes it to the Edited copy of the model
 * or of a chamber, leaving Active alone. An empty return means success; otherwise the text says
 * what is wrong and the optional EditFault gets a value other than None. The tests cover accepted
 * settings, refused ones, and number forms together with the length of messages.
 */
#include "ParameterSettings.h"

#include <gtest/gtest.h>

TEST(ParameterSettings, WritesEditedFieldsByName) {
    PatientModel patient;
    // One call takes several settings and mixes plain fields, indexed ones and chamber fields,
    // whose prefix picks the chamber: "LV.kChem" lands in patient.LV, not in patient.Model.
    const std::string error = WriteSettings(patient, {{"R[9]", "1.5e8"},
                                                      {"Frequency", "60"},
                                                      {"Activate[0]", "1"},
                                                      {"Speed", "2500"},
                                                      {"Incompetence[3]", "0.1"},
                                                      {"LV.kChem", "1.2e8"},
                                                      {"RA.cIst", "6"}});
    // Fatal on failure, because the field checks below mean nothing once a setting was refused.
    ASSERT_EQ(error, "");
    const ModelParameters& e = patient.Model.Edited;
    EXPECT_EQ(e.R[9], 1.5e8);
    EXPECT_EQ(e.Frequency, 60);
    EXPECT_EQ(e.Activate[0], 1);
    EXPECT_EQ(e.Speed, 2500);
    EXPECT_EQ(e.Incompetence[3], 0.1);
    EXPECT_EQ(patient.LV.Edited.kChem, 1.2e8);
    EXPECT_EQ(patient.RA.Edited.cIst, 6);
    // Nothing reaches the running model before it is taken.
    EXPECT_EQ(patient.Model.Active.R[9], 1.7e8);
    // 1.64e8 is the value a new patient starts with. It differs from the 1.2e8 written above, so a
    // write that leaked into Active would show here.
    EXPECT_EQ(patient.LV.Active.kChem, 1.64e8);
}

TEST(ParameterSettings, RefusesWithAMessageNamingTheProblem) {
    struct Case {
        ParameterSetting setting;
        // A part of the message, not the whole, so a case pins down only the wording it cares
        // about.
        const char* mentions;
    };
    const Case cases[] = {
        {{"R[23]", "1"}, "0 to 22"},
        {{"R", "1"}, "needs an index"},
        {{"R[x]", "1"}, "index"},
        {{"Frequency[0]", "1"}, "takes no index"},
        {{"Foo", "1"}, "unknown parameter"},
        {{"LV.StimStart", "1"}, "kChem"},
        {{"XY.E", "1"}, "RA, RV, LA and LV"},
        {{"R[9]", "abc"}, "not a number"},
        {{"R[9]", "nan"}, "not a number"},
        {{"R[9]", "1e8x"}, "not a number"},
        {{"R[9]", ""}, "not a number"},
        {{"Speed", "1.5"}, "whole number"},
        {{"Speed", "1.5"}, "is not allowed; this parameter takes a whole number"},
        // Whole, but too large to hold: out of range, not "not a whole number".
        {{"Speed", "3e9"},
         "is out of range; this parameter takes a whole number from -2147483648 to 2147483647"},
        {{"Activate[0]", "1e10"}, "\"1e10\" is out of range"},
        {{"Activate[0]", "-1e10"}, "\"-1e10\" is out of range"},
        {{"Activate[0]", "2147483648"}, "is out of range"},
        // Decimal only, as the message says.
        {{"R[9]", "0x10"}, "not a number"},
        {{"R[9]", "0x1p27"}, "not a number"},
        {{"Speed", "0x10"}, "not a number"},
        {{"R[9]", "inf"}, "not a number"},
        {{"R[9]", "-infinity"}, "not a number"},
        {{"R[9]", "1e400"}, "not a number"},
        {{"R[9]", " 1e8"}, "not a number"},
        // Numbers the parameter cannot hold at all: the name, the value and what is allowed.
        {{"R[9]", "0"}, "--set R[9] = 0 is not allowed: it must be above 0"},
        {{"C[4]", "-3e-8"}, "--set C[4] = -3e-08 is not allowed: it must be above 0"},
        {{"Incompetence[3]", "1.5"},
         "--set Incompetence[3] = 1.5 is not allowed: it must be 0 to 1"},
        {{"Activate[0]", "2"}, "--set Activate[0] = 2 is not allowed: it must be 0 or 1"},
        {{"DialysisPeriod", "0"}, "--set DialysisPeriod = 0 is not allowed: it must be above 0"},
        {{"LV.V0", "-9e-5"}, "--set LV.V0 = -9e-05 is not allowed: it must be above 0"},
    };
    for (const Case& c : cases) {
        // A new patient for each case, so the start values checked below cannot come from an
        // earlier case.
        PatientModel patient;
        // Starts as None, so the check below proves that the refusal itself set it.
        EditFault fault = EditFault::None;
        const std::string error = WriteSettings(patient, {c.setting}, &fault);
        EXPECT_NE(error.find(c.mentions), std::string::npos)
            << c.setting.name << "=" << c.setting.value << " gave: " << error;
        EXPECT_NE(fault, EditFault::None);
        // A refused setting writes nothing.
        EXPECT_EQ(patient.Model.Edited.R[9], 1.7e8);
        // 1000 is the start value. Had "1.5" been truncated and stored, this would read 1.
        EXPECT_EQ(patient.Model.Edited.Speed, 1000);
        EXPECT_EQ(patient.LV.Edited.V0, 9e-5);
    }
}

TEST(ParameterSettings, DecimalNumbersAreTakenAndEchoedNamesAreCut) {
    PatientModel patient;
    // A leading plus, a capital E, a negative whole number and a missing leading zero are all
    // valid decimal forms.
    ASSERT_EQ(WriteSettings(patient, {{"R[9]", "+1.25E+8"}, {"Speed", "-2"}, {"L[0]", ".5"}}), "");
    EXPECT_EQ(patient.Model.Edited.R[9], 1.25e8);
    EXPECT_EQ(patient.Model.Edited.Speed, -2);
    EXPECT_EQ(patient.Model.Edited.L[0], 0.5);

    const std::string huge(100000, 'n');
    // The same 100000 characters serve once as an unknown name and once as a value that is not a
    // number, since either could be echoed in the message.
    for (const ParameterSetting& setting :
         {ParameterSetting{huge, "1"}, ParameterSetting{"R[9]", huge}}) {
        const std::string error = WriteSettings(patient, {setting});
        EXPECT_NE(error, "");
        // The failure output is cut to 300 characters too, or a regression would print the whole
        // text.
        EXPECT_LT(error.size(), 200u) << error.substr(0, 300);
    }
}
