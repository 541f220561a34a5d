// A study's point run: settling, its period, the cycle limit and failures.

#include "study/StudyPoint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

std::unique_ptr<PatientModel> Patient(void (*edit)(ModelParameters&) = nullptr) {
    auto patient = std::make_unique<PatientModel>();
    if (edit != nullptr) {
        edit(patient->Model.Edited);
    }
    patient->TakeEditedParameters();
    return patient;
}

PointRun Plain(int cycles, std::optional<double> tolerance,
               SettleMethod method = SettleMethod::Plain) {
    PointRun run;
    run.maxCycles = cycles;
    run.settleTolerance = tolerance;
    run.method = method;
    return run;
}

TEST(StudyPointTest, TheDefaultsSettleWithPeriodOne) {
    // The defaults approach their cycle slowly (with step-end valves the right
    // ventricle's lowest pressure by some 8% of the remaining difference a cycle): a few
    // cycles to 1e-4, some fifty to the default 1e-6. With sealed valves the built-in
    // initial state, which lies on the step-end cycle, is farther from the cycle: some
    // ninety cycles to 1e-4.
    const struct {
        ValveScheme valves;
        int most;
    } cases[] = {{ValveScheme::StepEnd, 10}, {ValveScheme::Sealed, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ValveSchemeName(c.valves));
        auto patient = Patient();
        patient->Numerics.valves = c.valves;
        int seen = 0;
        const PointOutcome outcome = RunStudyPoint(
            *patient, Plain(200, 1e-4), [&](const CycleRecord& r) { EXPECT_EQ(r.cycle, ++seen); });
        EXPECT_TRUE(outcome.settled);
        EXPECT_EQ(outcome.period, 1);
        EXPECT_LE(outcome.cyclesRun, c.most);
        EXPECT_EQ(outcome.cyclesRun, seen);
        EXPECT_FALSE(outcome.Failed(true));
    }
}

TEST(StudyPointTest, AStopAskedEndsTheRunWhereItIsAsked) {
    // (asked at this look, cycles whole, the stop came inside a cycle): a look comes
    // before each cycle and every 4,096 steps inside one, six in a cycle of 26,668.
    struct Case {
        int looks;
        int whole;
        bool midCycle;
    };
    for (const Case c : {Case{1, 0, false}, Case{3, 0, true}, Case{8, 1, false}, Case{9, 1, true},
                         Case{1000, 5, false}}) {
        auto patient = Patient();
        int looks = 0;
        int seen = 0;
        BatchStop stop;
        stop.asked = [&] { return ++looks >= c.looks; };
        const PointOutcome outcome = RunStudyPoint(
            *patient, {5, std::nullopt, {}}, [&](const CycleRecord&) { ++seen; }, &stop);
        EXPECT_EQ(outcome.cyclesRun, c.whole) << c.looks;
        EXPECT_EQ(seen, c.whole) << c.looks;
        EXPECT_EQ(stop.midCycle, c.midCycle) << c.looks;
    }
}

TEST(StudyPointTest, TheDefaultDialysisCircuitIsFarFromSettledAfterFifteenCycles) {
    // The pump's 1 s against the 0.8 s beat repeats every 4 s, five beats; the pump's
    // compartment takes over a thousand beats to reach that cycle (the test below).
    auto patient = Patient([](ModelParameters& p) { p.Activate[2] = 1; });
    const PointOutcome outcome =
        RunStudyPoint(*patient, Plain(15, 1e-4), [](const CycleRecord&) {});
    EXPECT_FALSE(outcome.settled);
    EXPECT_EQ(outcome.cyclesRun, 15);
    EXPECT_TRUE(outcome.Failed(true));
}

// Some 75 s in a release build, so only when asked: QUORVAN_LONG_TESTS=1.
TEST(StudyPointTest, TheDefaultDialysisCircuitSettlesAfter1122CyclesWithPeriodFive) {
    if (std::getenv("QUORVAN_LONG_TESTS") == nullptr) {
        GTEST_SKIP() << "set QUORVAN_LONG_TESTS=1 to run the 1122 cycles";
    }
    auto patient = Patient([](ModelParameters& p) { p.Activate[2] = 1; });
    const PointOutcome outcome =
        RunStudyPoint(*patient, Plain(2000, 1e-4), [](const CycleRecord&) {});
    EXPECT_TRUE(outcome.settled);
    EXPECT_EQ(outcome.period, 5);
    EXPECT_EQ(outcome.cyclesRun, 1122);
}

TEST(StudyPointTest, LimitsAndFailures) {
    auto fixed = Patient();
    EXPECT_EQ(RunStudyPoint(*fixed, Plain(7, std::nullopt), [](const CycleRecord&) {}).cyclesRun,
              7);

    auto broken = Patient([](ModelParameters& p) { p.R[9] = 0; });
    const PointOutcome nonFinite =
        RunStudyPoint(*broken, Plain(20, 1e-6), [](const CycleRecord&) {});
    EXPECT_GT(nonFinite.firstNonFiniteCycle, 0);
    EXPECT_TRUE(nonFinite.Failed(false));

    auto stopped = Patient([](ModelParameters& p) { p.Frequency = 0; });
    const PointOutcome refused = RunStudyPoint(*stopped, Plain(5, 1e-6), [](const CycleRecord&) {});
    EXPECT_NE(refused.refusal, "");
    EXPECT_EQ(refused.cyclesRun, 0);

    auto slow = Patient([](ModelParameters& p) { p.Frequency = 600; });
    const PointOutcome unsettled = RunStudyPoint(*slow, Plain(1, 1e-6), [](const CycleRecord&) {});
    EXPECT_TRUE(unsettled.Failed(true));
    EXPECT_FALSE(unsettled.Failed(false));
}

} // namespace
