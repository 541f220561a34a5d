// The record as built: defaults, timing, the built-in initial state.

#include "TestSupport.h"

#include "model/Topology.h"

#include <numeric>

TEST(ModelRecord, NewModelHoldsDefaultsAndTheBuiltInState) {
    PatientModel patient;
    const CCirculationModel& m = patient.Model;
    EXPECT_EQ(m.Dt, 3e-5);
    EXPECT_EQ(m.State.CycleLength, 0.8);
    EXPECT_EQ(m.Active.R[13], 8.18e8);
    EXPECT_EQ(m.Active.Consistency, 106180);
    // Comparing bytes covers every parameter without naming them.
    EXPECT_EQ(std::memcmp(&m.Active, &m.Edited, sizeof(ModelParameters)), 0);
    EXPECT_EQ(m.CycleStart.V, m.State.V);
    EXPECT_EQ(m.Initial.V, m.State.V);
    EXPECT_EQ(m.Initial.F[2], 4.24e-05);
    EXPECT_EQ(m.Initial.F[8], 4.97e-05);
    EXPECT_EQ(m.ValveOpen, (std::array<double, 4>{1, 0, 1, 0}));
    EXPECT_EQ(m.ValveDirection, (std::array<double, 4>{-1, 1, -1, 1}));
    // No pass has run yet, so the extremes still hold the values the tracking starts from.
    EXPECT_EQ(m.State.Vmin[5], kExtremeMinStart);
    EXPECT_EQ(m.State.Pmax[5], kExtremeMaxStart);
    const double total = std::accumulate(m.State.V.begin(), m.State.V.end(), 0.0);
    // The sum runs over all compartments, including the 172.36 ml in IRP and ORP, which hold
    // volume although the pump is off.
    EXPECT_NEAR(total, 6.29896e-03, 1e-15);
    EXPECT_NEAR(m.State.V[compartment::IRP] + m.State.V[compartment::ORP], 172.36e-6, 1e-15);
}

TEST(ModelRecord, TimingFollowsTheHeartRateOnlyOnceApplied) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    // At the default 75 beats a minute the cycle is 60 / 75 = 0.8 s. The lead is the delay less
    // 0.04 s; the right ventricle's onset adds 0.04 s to the lead again, the left one's 0.042 s.
    EXPECT_WITHIN_ULP(m.State.AvDelay, 0.09863799609375, 4);
    // The lead inherits the delay's rounding as an absolute error.
    EXPECT_NEAR(m.State.AvDelayLead, 0.05863799609375, 1e-16);
    EXPECT_WITHIN_ULP(m.State.EjectionTime, 0.284, 4);
    // The ventricles take their stimulus onset from the lead at construction.
    EXPECT_NEAR(patient.RV.Active.StimStart, 0.09863799609375, 1e-16);
    EXPECT_NEAR(patient.LV.Active.StimStart, 0.10063799609375, 1e-16);

    m.EditParameters([](ModelParameters& p) { p.Frequency = 60; });
    EXPECT_EQ(m.State.CycleLength, 0.8) << "an edit alone changes nothing";
    m.RequestApplyEdits(false);
    EnterRunLoop(patient);
    // A new patient stands at a cycle start, so a single pass takes the request: 60 / 60 = 1 s.
    // The delay grows by about 0.026 s, yet the ventricles' onsets do not follow it.
    RunModelPass(patient);
    EXPECT_EQ(m.State.CycleLength, 1.0);
    EXPECT_WITHIN_ULP(m.State.AvDelay, 0.1246997712, 4);
    EXPECT_WITHIN_ULP(m.State.EjectionTime, 0.308, 4);
    EXPECT_NEAR(patient.LV.Active.StimStart, 0.10063799609375, 1e-16) << "stimulus stays";
}
