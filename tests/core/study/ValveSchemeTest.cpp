// Sealed outflow valves against the step-end scheme and against themselves at a shorter
// step: a closed valve holds, the stroke volume is the blood that went forward, and the
// figures do not depend on the step.

#include "study/BatchRun.h"
#include "study/HeartRateCheck.h"
#include "study/StudyPoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace compartment;

namespace {
constexpr double kMmHgPerPa = 0.0075; // the reports' factor
}

namespace {

// What a clinician reads first, of one cycle.
struct Figures {
    double EF, SV, systolic, diastolic; // %, ml, mmHg
    double aorticBack, pulmonaryBack;   // ml per beat
    double forwardSV;                   // ml per beat through the aortic valve, net
};

Figures FiguresOf(const CycleRecord& r) {
    const CCirculationModel& m = r.patient.Model;
    return {m.Indices.EF[LV],
            m.Indices.SV[LV],
            m.State.Pmax[Ao] * kMmHgPerPa,
            m.State.Pmin[Ao] * kMmHgPerPa,
            r.measured.backward[valve::LV_Ao],
            r.measured.backward[valve::RV_Pa],
            r.measured.Fmean[connection::LV_Ao] * 1000 / m.Active.Frequency};
}

// The patient settled with sealed valves at the default step; then, as the run goes on
// with other numerics, the last of a few cycles.
struct Comparison {
    Figures settled;
    Figures other;
};

Comparison Compare(void (*edit)(ModelParameters&), RunNumerics other) {
    PatientModel patient;
    edit(patient.Model.Edited);
    patient.TakeEditedParameters();
    Figures settled{};
    const PointOutcome outcome = RunStudyPoint(
        patient, {400, 1e-4, {}}, [&](const CycleRecord& r) { settled = FiguresOf(r); });
    EXPECT_TRUE(outcome.settled);
    patient.Numerics = other;
    Figures last{};
    RunCycles(patient, 3, [&](const CycleRecord& r) {
        last = FiguresOf(r);
        return true;
    });
    return {settled, last};
}

void ExpectClose(const Figures& a, const Figures& b) {
    EXPECT_NEAR(a.EF, b.EF, 1.5);
    EXPECT_NEAR(a.SV, b.SV, 3);
    EXPECT_NEAR(a.systolic, b.systolic, 2);
    EXPECT_NEAR(a.diastolic, b.diastolic, 2);
}

} // namespace

TEST(ValveScheme, SealedValvesHoldAndTheStrokeVolumeIsTheForwardVolume) {
    // Against the step-end scheme at a 16 times shorter step, where a closed valve
    // leaks almost nothing.
    const Comparison c =
        Compare([](ModelParameters&) {}, {ValveScheme::StepEnd, kDefaultStepLength / 16});
    EXPECT_LE(c.settled.aorticBack, 0.5);
    EXPECT_LE(c.settled.pulmonaryBack, 0.5);
    EXPECT_NEAR(c.settled.SV, c.settled.forwardSV, 1);
    ExpectClose(c.settled, c.other);
    // The figures the README gives for the settled default patient.
    EXPECT_NEAR(c.settled.SV, 62.1, 0.1);
    EXPECT_NEAR(c.settled.EF, 49.5, 0.1);
    EXPECT_NEAR(c.settled.systolic, 121.1, 0.1);
    EXPECT_NEAR(c.settled.diastolic, 84.3, 0.1);
}

TEST(ValveScheme, SealedValvesDoNotDependOnTheStep) {
    const struct {
        const char* name;
        void (*edit)(ModelParameters&);
    } cases[] = {
        {"defaults", [](ModelParameters&) {}},
        // The aortic-regurgitation scenario's valve.
        {"aortic regurgitation", [](ModelParameters& p) { p.Incompetence[valve::LV_Ao] = 0.0085; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Comparison r = Compare(c.edit, {ValveScheme::Sealed, kDefaultStepLength / 8});
        ExpectClose(r.settled, r.other);
        EXPECT_NEAR(r.settled.aorticBack, r.other.aorticBack, 1);
        EXPECT_NEAR(r.settled.forwardSV, r.other.forwardSV, 1);
    }
}

TEST(ValveScheme, AShorterStepRefusesARateWhoseCycleOverflowsTheStepCounter) {
    const struct {
        double rate, step;
        bool runs;
    } cases[] = {
        {0.001, kDefaultStepLength, true}, // 2e9 steps
        {1, 1e-7, true},                   // 6e8 steps
        {0.1, 1e-7, false},                // 6e9 steps
        {0.001, kDefaultStepLength / 2, false},
    };
    for (const auto& c : cases) {
        PatientModel patient;
        patient.Model.Edited.Frequency = c.rate;
        patient.TakeEditedParameters();
        patient.Numerics.step = c.step;
        const std::string refusal = CheckHeartRate(patient);
        EXPECT_EQ(refusal.empty(), c.runs) << c.rate << " " << c.step << ": " << refusal;
        if (!c.runs) {
            EXPECT_NE(refusal.find("more than 2^31 steps"), std::string::npos) << refusal;
        }
    }
}
