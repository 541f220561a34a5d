// The closed loop in motion: the reference cycle, conservation of volume, the valves and
// the requests that take effect at a cycle start.

#include "TestSupport.h"

#include <numeric>

using namespace compartment;

namespace {

double TotalVolume(const ModelState& s) {
    return std::accumulate(s.V.begin(), s.V.end(), 0.0);
}

} // namespace

TEST(Circulation, DefaultRunIsPeriodicWithTheReferenceExtremes) {
    struct Range {
        const char* name;
        int compartment;
        bool volume; // ml, otherwise pressure in mmHg
        double min, max;
    };
    const Range ranges[] = {
        {"LV P", LV, false, 2.5, 125.2},  {"LV V", LV, true, 54.5, 128.9},
        {"Ao P", Ao, false, 77.7, 120.4}, {"RV P", RV, false, 0.3, 19.5},
        {"RV V", RV, true, 52.2, 122.8},  {"Pa P", Pa, false, 9.8, 18.5},
        {"LA P", LA, false, 5.8, 7.0},    {"RA P", RA, false, 2.0, 2.5},
    };
    PatientModel patient;
    patient.Numerics.valves = ValveScheme::StepEnd; // the scheme the reference figures come from
    EnterRunLoop(patient);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(RunCycle(patient), 26668);
        const ModelState& s = patient.Model.State;
        for (const Range& r : ranges) {
            const double scale = r.volume ? 1e6 : kMmHgPerPa;
            const auto& lo = r.volume ? s.Vmin : s.Pmin;
            const auto& hi = r.volume ? s.Vmax : s.Pmax;
            // The reference figures are rounded to one decimal; a drift of the periodic
            // state over the first cycles stays within 0.1.
            EXPECT_NEAR(lo[r.compartment] * scale, r.min, 0.1) << r.name;
            EXPECT_NEAR(hi[r.compartment] * scale, r.max, 0.1) << r.name;
        }
    }
    EXPECT_EQ(patient.Model.State.CycleStartTime, 0.8 + 0.8 + 0.8);
}

TEST(Circulation, DevicesOffKeepTheTotalVolumeAndTheirCompartments) {
    PatientModel patient;
    const ModelState start = patient.Model.State;
    EnterRunLoop(patient);
    RunCycle(patient);
    const ModelState& s = patient.Model.State;
    EXPECT_NEAR(TotalVolume(s), TotalVolume(start), 1e-15);
    for (int i : {IRP, ORP, RP, SaaSvShunt, DialysisPump}) {
        EXPECT_EQ(s.V[i], start.V[i]) << i;
        EXPECT_EQ(s.P[i], 0) << i;
        EXPECT_EQ(s.Vmax[i], start.V[i] > 0 ? start.V[i] : kExtremeMaxStart) << i;
    }
    // The kidney's closed connections still carry a trickle that fills it a little.
    EXPECT_GT(s.Vmax[Kidney], kExtremeMaxStart);
    EXPECT_LT(s.Vmax[Kidney], 1e-18);
    EXPECT_LT(std::fabs(s.F[19]), 1e-25);
}

TEST(Circulation, ClosedAorticValveStopsTheOutflowExactly) {
    PatientModel patient;
    EnterRunLoop(patient);
    int closedSteps = 0;
    do {
        RunModelPass(patient);
        if (patient.Model.ValveOpen[3] == 0) {
            ++closedSteps;
            ASSERT_EQ(patient.Model.State.F[7], 0.0);
        }
    } while (patient.Model.State.StepInCycle != 0);
    EXPECT_GT(closedSteps, 10000);
}

TEST(Circulation, IncompetentValveKeepsItsOpeningAndLeaksBack) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    m.Edited.Incompetence[0] = 0.2;
    patient.TakeEditedParameters();
    EnterRunLoop(patient);
    double smallest = 1;
    double mostBackward = 0;
    do {
        RunModelPass(patient);
        smallest = std::min(smallest, m.ValveOpen[0]);
        mostBackward = std::min(mostBackward, m.State.F[0]);
    } while (m.State.StepInCycle != 0);
    EXPECT_EQ(smallest, 0.2);
    EXPECT_LT(mostBackward, -1e-6) << "back-flow through the remaining opening";
}

TEST(Circulation, ValveTravelTakesTimeOverStepLength) {
    // Valve 0 is open and closes when the ventricle's pressure rises above the atrium's.
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    m.Active.ValveTime[0] = 0.003;
    EnterRunLoop(patient);
    int travelSteps = 0;
    while (m.ValveOpen[0] == 1) {
        RunModelPass(patient);
    }
    while (m.ValveOpen[0] > 0) {
        RunModelPass(patient);
        ++travelSteps;
    }
    // 0.003 / Dt = 100 increments at five moves per step, the first step of the travel
    // (not counted here) making one more.
    EXPECT_EQ(travelSteps + 1, 20);
    EXPECT_EQ(m.ValveDirection[0], +1);
}

TEST(Circulation, RaisedIncompetenceFreesAClosedInflowValve) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    m.ValveOpen[0] = 0;
    m.ValveDirection[0] = +1;
    m.Active.Incompetence[0] = 0.3;
    m.MoveValve(0, -100);
    EXPECT_EQ(m.ValveOpen[0], 0.3) << "brought to its new rest opening";
    m.MoveValve(0, +100);
    EXPECT_GT(m.ValveOpen[0], 0.3) << "and opens again";
}

TEST(Circulation, CycleLengthNotAMultipleOfTheStepEndsOnTheFirstStepReachingIt) {
    PatientModel patient;
    patient.Model.Edited.Frequency = 70; // 0.857142... s
    patient.TakeEditedParameters();
    EnterRunLoop(patient);
    const int passes = RunCycle(patient);
    EXPECT_GE((passes - 1) * 3e-5, 60.0 / 70);
    EXPECT_LT((passes - 2) * 3e-5, 60.0 / 70);
}

TEST(Circulation, RequestsTakeEffectAtTheNextCycleStart) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    EnterRunLoop(patient);
    RunCycle(patient);
    const ModelState afterOne = m.State;

    // "Refresh Parameters" without restore applies Edited and keeps the running state.
    m.EditParameters([](ModelParameters& p) {
        p.R[9] = 1.5e8;
        p.Incompetence[3] = 0.05;
    });
    m.RequestApplyEdits(false);
    EXPECT_TRUE(m.ApplyEditsRequested());
    EXPECT_EQ(m.Active.R[9], 1.7e8);
    RunModelPass(patient);
    EXPECT_EQ(m.Active.R[9], 1.5e8);
    EXPECT_FALSE(m.ApplyEditsRequested());
    EXPECT_EQ(m.CycleStart.V, afterOne.V);
    RunCycle(patient);

    // With restore, the state returns to Initial, and again at every later apply.
    for (int apply = 0; apply < 2; ++apply) {
        m.RequestApplyEdits(true);
        RunModelPass(patient);
        EXPECT_EQ(m.CycleStart.V, m.Initial.V);
        EXPECT_TRUE(m.RestoreRequested());
        RunCycle(patient);
    }

    // "Refresh Volumes" moves edited initial volumes into the running state, not flows.
    m.CycleStart.V[Sv] += 1e-5;
    const double svStart = m.CycleStart.V[Sv];
    const auto flows = m.State.F;
    m.RequestRefreshVolumes();
    EXPECT_TRUE(m.RefreshVolumesRequested());
    m.RefreshVolumes();
    EXPECT_EQ(m.State.V[Sv], svStart);
    EXPECT_EQ(m.State.F, flows);
    EXPECT_FALSE(m.RefreshVolumesRequested());
}

TEST(Circulation, PatientRequestReachesEveryChamberAndNamesThePendingCycleLength) {
    static_assert(CCirculationModel::CycleLengthAt(75) == 0.8);
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    EnterRunLoop(patient);
    RunCycle(patient);
    EXPECT_FALSE(m.PendingCycleLength().has_value()) << "nothing requested";

    struct Case {
        double frequency;
        bool restore;
        double cycleLength;
        bool rateChanges;
    };
    // 75 is the running rate: a request with it keeps the sweep's period.
    for (const Case c : {Case{60, true, 1.0, true}, Case{75, false, 0.8, false},
                         Case{110, false, 60.0 / 110, true}}) {
        SCOPED_TRACE(c.frequency);
        m.EditParameters([&](ModelParameters& p) { p.Frequency = c.frequency; });
        patient.RequestApplyEdits(c.restore);
        for (const CHeartChamber* chamber : patient.FileOrder()) {
            EXPECT_TRUE(chamber->ApplyEditsRequested());
            EXPECT_EQ(chamber->RestoreRequested(), c.restore);
        }
        EXPECT_EQ(m.RestoreRequested(), c.restore);
        const auto pending = m.PendingCycleLength();
        ASSERT_TRUE(pending.has_value());
        EXPECT_EQ(pending->cycleLength, c.cycleLength);
        EXPECT_EQ(pending->rateChanges, c.rateChanges);

        // The cycle start takes it: Active, the cycle length, and no request left.
        RunModelPass(patient);
        EXPECT_FALSE(m.PendingCycleLength().has_value());
        for (const CHeartChamber* chamber : patient.FileOrder()) {
            EXPECT_FALSE(chamber->ApplyEditsRequested());
        }
        EXPECT_EQ(m.State.CycleLength, c.cycleLength);
        if (c.restore) {
            EXPECT_EQ(m.CycleStart.V, m.Initial.V);
            EXPECT_EQ(patient.LV.CycleStart.Vm, patient.LV.Initial.Vm);
        }
        RunCycle(patient);
        m.EditParameters([](ModelParameters& p) { p.Frequency = 75; });
        patient.RequestApplyEdits(false);
        RunCycle(patient);
    }
}

TEST(Circulation, AppliedOutflowIncompetenceSetsTheRestOpening) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    EnterRunLoop(patient);
    RunCycle(patient);
    m.EditParameters([](ModelParameters& p) { p.Incompetence[1] = 0.1; });
    m.RequestApplyEdits(false);
    RunModelPass(patient);
    EXPECT_GE(m.ValveOpen[1], 0.1);
    EXPECT_EQ(m.ValveDirection[1], +1);
}
