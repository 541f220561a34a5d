// The batch run's loop: progress inside a long cycle, and what a cycle that went
// non-finite is marked as.

#include "study/BatchRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<PatientModel> PatientWith(void (*edit)(ModelParameters&)) {
    auto patient = std::make_unique<PatientModel>();
    patient->Model.EditParameters(edit);
    patient->TakeEditedParameters();
    return patient;
}

} // namespace

TEST(BatchRun, ALongCycleMovesTheProgressInsideIt) {
    // 4 s, about 133334 steps: the progress is told within the cycle, not only at its end.
    const auto patient = PatientWith([](ModelParameters& p) { p.Frequency = 15; });
    std::vector<double> told;
    int cycles = 0;
    int64_t steps = 0;
    RunCycles(
        *patient, 1,
        [&](const CycleRecord& record) {
            ++cycles;
            steps = record.steps;
            return true;
        },
        {}, [&](double done) { told.push_back(done); });
    EXPECT_EQ(cycles, 1);
    ASSERT_EQ(told.size(), static_cast<std::size_t>(steps / kProgressSteps));
    ASSERT_EQ(told.size(), 2u);
    for (std::size_t i = 0; i < told.size(); ++i) {
        // About the fraction of the cycle done: steps times Dt over the 4 s.
        EXPECT_NEAR(told[i], static_cast<double>(i + 1) * kProgressSteps * 3e-5 / 4, 1e-4) << i;
    }
}

TEST(BatchRun, OnlyCyclesThatStayedFiniteAreMarkedSo) {
    struct Case {
        const char* what;
        void (*edit)(ModelParameters&);
        bool finite;
    };
    const Case cases[] = {
        {"the default patient", [](ModelParameters&) {}, true},
        {"no systemic capillary resistance", [](ModelParameters& p) { p.R[9] = 0; }, false},
        {"no arterial compliance", [](ModelParameters& p) { p.C[9] = 0; }, false},
    };
    for (const Case& c : cases) {
        const auto patient = PatientWith(c.edit);
        std::vector<bool> finite;
        RunCycles(*patient, 2, [&](const CycleRecord& record) {
            finite.push_back(record.finite);
            return true;
        });
        EXPECT_EQ(finite, std::vector<bool>(2, c.finite)) << c.what;
    }
}

TEST(BatchRun, ARunEndsEarlyWhenTheReportSaysSo) {
    const auto patient = PatientWith([](ModelParameters& p) { p.Frequency = 600; });
    int cycles = 0;
    RunCycles(*patient, 10, [&](const CycleRecord&) { return ++cycles < 3; });
    EXPECT_EQ(cycles, 3);
}
