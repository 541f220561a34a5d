// A patient a worker paused inside a cycle is run to that cycle's end as the worker would
// have run it, and a whole cycle measured from there is the cycle a run would record.

#include "study/HeldPatient.h"
#include "study/BatchRun.h"

#include "model/RunPass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A patient in its loop, stopped after steps passes of its first cycle.
std::unique_ptr<PatientModel> StoppedInside(int steps) {
    auto patient = std::make_unique<PatientModel>();
    patient->TakeEditedParameters();
    EnterRunLoop(*patient);
    NoPassHooks hooks;
    for (int i = 0; i < steps; ++i) {
        RunPass(*patient, hooks);
    }
    return patient;
}

bool SameBits(const ModelState& a, const ModelState& b) {
    return std::memcmp(a.V.data(), b.V.data(), sizeof(a.V)) == 0 &&
           std::memcmp(a.F.data(), b.F.data(), sizeof(a.F)) == 0;
}

} // namespace

TEST(HeldPatient, TheRestOfTheCycleIsRunAsTheWorkerWouldHaveRunIt) {
    const auto held = StoppedInside(5000);
    ASSERT_NE(held->Model.State.StepInCycle, 0);
    FinishCycle(*held);
    EXPECT_EQ(held->Model.State.StepInCycle, 0);

    // The same patient run without a stop to its first cycle end.
    const auto straight = StoppedInside(0);
    NoPassHooks hooks;
    while (!RunPass(*straight, hooks).cycleEnded) {
    }
    EXPECT_EQ(held->Model.State.CycleStartTime, straight->Model.State.CycleStartTime);
    EXPECT_TRUE(SameBits(held->Model.State, straight->Model.State));

    // At a cycle end already: nothing is run.
    const double end = held->Model.State.CycleStartTime;
    FinishCycle(*held);
    EXPECT_EQ(held->Model.State.CycleStartTime, end);
}

TEST(HeldPatient, AMeasuredCycleIsTheCycleARunRecords) {
    const auto held = StoppedInside(7000);
    FinishCycle(*held);
    const MeasuredCycle measured = MeasureWholeCycle(*held);

    // Run: the first cycle, then the second, recorded.
    const auto run = StoppedInside(0);
    MeasuredFlows second{};
    double secondEF = 0;
    RunCycles(*run, 2, [&](const CycleRecord& record) {
        second = record.measured;
        secondEF = record.patient.Model.Indices.EF[compartment::LV];
        return true;
    });
    EXPECT_TRUE(measured.finite);
    EXPECT_GT(measured.measured.samples, 0);
    EXPECT_EQ(measured.measured.samples, second.samples);
    EXPECT_EQ(measured.measured.forwardCO, second.forwardCO);
    EXPECT_EQ(held->Model.Indices.EF[compartment::LV], secondEF);
}
