// The warnings of a cycle that left what the model represents: the devices' compartments
// below zero volume while the device runs, and the rotary pump running backwards.

#include "study/CycleWarnings.h"

#include "model/ParameterEdit.h"
#include "study/StudyPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// The warnings' keys over two cycles of the patient with these edits.
std::set<std::string> WarningKeys(std::initializer_list<std::pair<const char*, double>> edits,
                                  std::string* texts = nullptr) {
    PatientModel patient;
    for (const auto& [name, value] : edits) {
        EXPECT_TRUE(EditParameter(patient, name, value).ok()) << name;
    }
    patient.TakeEditedParameters();
    std::set<std::string> keys;
    RunStudyPoint(patient, PointRun{2, {}, {}}, [&](const CycleRecord& record) {
        EXPECT_TRUE(record.finite);
        for (const CycleWarning& warning : record.warnings) {
            keys.insert(warning.key);
            if (texts != nullptr) {
                *texts += warning.text + "\n";
            }
        }
    });
    return keys;
}

} // namespace

TEST(CycleWarnings, ADeviceThatDrawsItsCompartmentEmptyOrRunsBackwardsIsTold) {
    const struct {
        std::initializer_list<std::pair<const char*, double>> edits;
        std::set<std::string> keys;
    } cases[] = {
        {{}, {}},
        // The pump's inlet compartment stands at its volume while the pump is off.
        {{{"Speed", 1500}}, {}},
        // At 2500 rot/min the pump draws its inlet below zero.
        {{{"Activate[0]", 1}, {"Speed", 2500}}, {"volume IRP"}},
        // At 1500 its curve gives a backward flow: from the aorta into the left atrium.
        {{{"Activate[0]", 1}, {"Speed", 1500}}, {"pump backwards"}},
    };
    for (const auto& c : cases) {
        std::string texts;
        EXPECT_EQ(WarningKeys(c.edits, &texts), c.keys) << texts;
    }
    std::string texts;
    WarningKeys({{"Activate[0]", 1}, {"Speed", 1500}}, &texts);
    EXPECT_NE(texts.find("the rotary pump ran backwards over the cycle: its mean flow was -"),
              std::string::npos)
        << texts;
    texts.clear();
    WarningKeys({{"Activate[0]", 1}, {"Speed", 2500}}, &texts);
    EXPECT_EQ(texts.rfind("the volume of the Input RP went below zero (-", 0), 0u) << texts;
    EXPECT_NE(texts.find(" ml): the pump draws more than its inflow cannula brings"),
              std::string::npos);
}

TEST(CycleWarnings, EveryRunningDevicesCompartmentIsWatchedButTheDialysisPressureSource) {
    using namespace compartment;
    // Volumes set below zero by hand, as a restored state could leave them.
    const struct {
        int device;
        std::set<std::string> keys; // besides the kidney's
    } cases[] = {
        {0, {"volume IRP", "volume ORP"}},
        {1, {"volume SaaSv Shunt"}},
        // The dialysis pump imposes its pressure: its volume enters no law.
        {2, {}},
    };
    for (const auto& c : cases) {
        PatientModel patient;
        patient.Model.Active.Activate[c.device] = 1;
        MeasuredFlows measured{};
        for (const int i : {IRP, ORP, SaaSvShunt, DialysisPump}) {
            patient.Model.State.Vmin[i] = -1e-6;
        }
        patient.Model.State.Vmin[Kidney] = -2e-6;
        std::set<std::string> keys;
        for (const CycleWarning& warning : CycleWarnings(patient, measured)) {
            keys.insert(warning.key);
        }
        std::set<std::string> expected = c.keys;
        expected.insert("volume Kidney");
        EXPECT_EQ(keys, expected) << c.device;
        // Switched off, only the kidney, which always takes part, is told.
        patient.Model.Active.Activate[c.device] = 0;
        EXPECT_EQ(CycleWarnings(patient, measured).size(), 1u) << c.device;
    }
}

TEST(CycleWarnings, TheDialysisCircuitRunsWithoutAWarningWhileItsPumpGivesMoreThanItDraws) {
    // From the start the circuit returns more blood than it draws, so its pump's volume,
    // 0 at the start, goes below zero; the pressures and flows are sound all the same.
    std::string texts;
    EXPECT_EQ(WarningKeys({{"Activate[2]", 1}}, &texts), std::set<std::string>{}) << texts;
    PatientModel patient;
    ASSERT_TRUE(EditParameter(patient, "Activate[2]", 1).ok());
    patient.TakeEditedParameters();
    double lowest = 0;
    RunStudyPoint(patient, PointRun{2, {}, {}}, [&](const CycleRecord&) {
        lowest = std::min(lowest, patient.Model.State.Vmin[compartment::DialysisPump]);
    });
    EXPECT_LT(lowest, 0);
}
