// What a patient's parameters show beforehand of a run that will stop being finite: the
// step against the stiffest mode, the rotary pump's characteristic, and the causes named
// when the values do stop being finite.

#include "study/RunHazards.h"

#include "model/ParameterEdit.h"
#include "study/BatchRun.h"
#include "study/StudyPoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Edits the patient and takes the edits, as a run from a file would start.
PatientModel& With(PatientModel& patient,
                   std::initializer_list<std::pair<const char*, double>> edits) {
    for (const auto& [name, value] : edits) {
        EXPECT_TRUE(EditParameter(patient, name, value).ok()) << name;
    }
    patient.TakeEditedParameters();
    return patient;
}

int FirstNonFiniteCycle(PatientModel& patient, int cycles) {
    return RunStudyPoint(patient, PointRun{cycles, {}, {}}, [](const CycleRecord&) {})
        .firstNonFiniteCycle;
}

} // namespace

TEST(RunHazards, TheStiffestModeAgainstTheStepIsWhereTheRunStopsBeingFinite) {
    // Each pair lies either side of where a run of 30 us goes non-finite: the estimate
    // and the model's own arithmetic agree to within 5 %.
    const struct {
        const char* name;
        double value;
        bool warned;
        const char* where;
    } cases[] = {
        {"C[4]", 6.0e-10, true, "the Aorta (C[4] = 6e-10 m3/Pa"},
        {"C[4]", 6.3e-10, false, ""},
        {"C[0]", 3.5e-9, true, "the Pulmonary Artery (C[0] = 3.5e-09 m3/Pa"},
        {"C[0]", 4.3e-9, false, ""},
        {"C[2]", 4.5e-12, true, "the Pulmonary Capillaries (C[2] = 4.5e-12 m3/Pa, drained"},
        {"C[2]", 5.5e-12, false, ""},
        {"C[7]", 6.5e-11, true, "the Systemic Veins (C[7] = 6.5e-11 m3/Pa, drained"},
        {"C[7]", 8.5e-11, false, ""},
    };
    for (const auto& c : cases) {
        PatientModel patient;
        With(patient, {{c.name, c.value}});
        const std::vector<RunHazard> hazards = FindRunHazards(patient, patient.Model.Dt);
        ASSERT_EQ(hazards.size(), c.warned ? 1u : 0u) << c.name << " = " << c.value;
        if (c.warned) {
            EXPECT_EQ(hazards[0].key, "step");
            EXPECT_NE(hazards[0].text.find(c.where), std::string::npos) << hazards[0].text;
        }
        // The run agrees: within two cycles its values run away, or they stay sound. A
        // compartment that oscillates may swing through negative volumes before it
        // overflows, so the stiff ones are told by a finite end or a volume below zero.
        PatientModel run;
        With(run, {{c.name, c.value}});
        bool wild = false;
        RunStudyPoint(run, PointRun{2, {}, {}}, [&](const CycleRecord& record) {
            wild = wild || !record.finite || !record.warnings.empty();
        });
        EXPECT_EQ(wild, c.warned) << c.name << " = " << c.value;
    }
    // The built-in patient is far inside: its fastest mode takes more than 10 steps.
    PatientModel patient;
    EXPECT_LT(FindStiffestMode(patient).rate * patient.Model.Dt, 0.1 * kRungeKuttaBound);
}

TEST(RunHazards, AShorterStepTakesTheStiffCompartment) {
    PatientModel patient;
    With(patient, {{"C[4]", 5e-10}});
    ASSERT_EQ(FindRunHazards(patient, patient.Model.Dt).size(), 1u);
    EXPECT_NEAR(kRungeKuttaBound / FindStiffestMode(patient).rate, 2.44e-5, 0.01e-5);
    EXPECT_TRUE(FindRunHazards(patient, 1.5e-5).empty());
}

TEST(RunHazards, APumpSpeedWithoutAHeadThatStopsItIsNamed) {
    const struct {
        int speed;
        const char* says; // empty: the characteristic falls to zero flow at some head
    } cases[] = {
        {999, ""},
        {1000, ""},
        {2000, ""},
        {2500, ""},
        {2550, ""},
        {2700, "the rotary pump at 2700 rot/min has no stable operating point: no head stops it "
               "(its flow never falls below 4.53 l/min) and above 287 mmHg its flow rises with "
               "the head"},
        {2650, "never falls below 3.77 l/min) and above 309 mmHg"},
        {2800, "never falls below 5.48 l/min) and above 299 mmHg"},
        {2850, "never falls below 5.08 l/min) and above 429 mmHg"},
        {2900, ""},
        {3000, ""},
    };
    for (const auto& c : cases) {
        const std::string text = PumpWithoutOperatingPoint(c.speed);
        if (*c.says == '\0') {
            EXPECT_EQ(text, "") << c.speed;
        } else {
            EXPECT_NE(text.find(c.says), std::string::npos) << c.speed << ": " << text;
        }
    }
    // Only a running pump is a hazard.
    PatientModel off;
    EXPECT_TRUE(FindRunHazards(With(off, {{"Speed", 2700}}), 3e-5).empty());
    PatientModel running;
    const std::vector<RunHazard> on =
        FindRunHazards(With(running, {{"Activate[0]", 1}, {"Speed", 2700}}), 3e-5);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].key, "pump");
}

TEST(RunHazards, ARunThatStopsBeingFiniteNamesItsCause) {
    // 2700 rot/min: the pump's inlet runs away and overflows in cycle 11.
    PatientModel pump;
    With(pump, {{"Activate[0]", 1}, {"Speed", 2700}});
    PointOutcome outcome = RunStudyPoint(pump, PointRun{20, {}, {}}, [](const CycleRecord&) {});
    EXPECT_EQ(outcome.firstNonFiniteCycle, 11);
    EXPECT_EQ(outcome.nonFiniteCause.rfind("the rotary pump at 2700 rot/min has no stable", 0), 0u)
        << outcome.nonFiniteCause;

    PatientModel stiff;
    With(stiff, {{"C[4]", 5e-10}});
    // Sealed valves carry it through its first cycle; step-end ones do not.
    EXPECT_EQ(FirstNonFiniteCycle(stiff, 3), 2);
    // A value no parameter can hold, as a file may bring it, is named too.
    PatientModel file;
    file.Model.Edited.R[9] = 0;
    file.TakeEditedParameters();
    outcome = RunStudyPoint(file, PointRun{3, {}, {}}, [](const CycleRecord&) {});
    EXPECT_EQ(outcome.firstNonFiniteCycle, 1);
    EXPECT_EQ(outcome.nonFiniteCause,
              "the patient holds values its parameters cannot hold: R[9] = 0 (must be above 0)");
    // A sound patient has none.
    PatientModel sound;
    EXPECT_EQ(NonFiniteCause(sound, FindRunHazards(sound, sound.Model.Dt)), "");
}
