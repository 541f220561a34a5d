// The heart chambers: wall law, stimulus timing, the membrane's action potentials and
// the lane-wise step that integrates four chambers together.

#include "TestSupport.h"

#include "model/LengthActivation.h"
#include "model/Membrane.h"

#include <algorithm>

namespace {

// Extremes of a chamber's membrane over one default cycle.
struct MembraneCourse {
    // Starts far below any voltage, since the atria peak below zero (RA near -10) and a start at 0
    // would hide that.
    double VmPeak = -1e9;
    double VmPeakTime = 0;
    double CCaPeak = 0;
    double CCaPeakTime = 0;
    double VmEnd = 0;
    double CCaEnd = 0;
};

// The chamber must belong to the patient: it is read by reference while the passes advance it.
// Each state is sampled before its pass, and the end values are read after the pass that closes
// the cycle.
MembraneCourse FollowCycle(PatientModel& patient, const CHeartChamber& chamber) {
    MembraneCourse c;
    EnterRunLoop(patient);
    do {
        const double t = chamber.State.StepInCycle * chamber.Dt;
        // Strictly greater, so a plateau keeps the time it was first reached.
        if (chamber.State.Vm > c.VmPeak) {
            c.VmPeak = chamber.State.Vm;
            c.VmPeakTime = t;
        }
        if (chamber.State.CCa > c.CCaPeak) {
            c.CCaPeak = chamber.State.CCa;
            c.CCaPeakTime = t;
        }
    } while (!RunModelPass(patient).cycleEnded);
    c.VmEnd = chamber.State.Vm;
    c.CCaEnd = chamber.State.CCa;
    return c;
}

} // namespace

TEST(HeartChamber, InitialPressuresFollowTheWallLaw) {
    PatientModel patient;
    const CCirculationModel& m = patient.Model;
    using namespace compartment;
    // Pressures are in pascals: the LV's 707.56 is about 5.3 mmHg.
    EXPECT_NEAR(patient.RA.Pressure(m.State.V[RA]), 283.46, 0.01);
    EXPECT_NEAR(patient.RV.Pressure(m.State.V[RV]), 177.67, 0.01);
    EXPECT_NEAR(patient.LA.Pressure(m.State.V[LA]), 820.16, 0.01);
    EXPECT_NEAR(patient.LV.Pressure(m.State.V[LV]), 707.56, 0.01);

    // At the unstressed volume only the active stress remains.
    CHeartChamber& lv = patient.LV;
    // An exact comparison: the passive part must add nothing at all at V0.
    EXPECT_EQ(lv.Pressure(lv.Active.V0),
              lv.State.CCa * lv.Active.kChem * (lv.Active.h * 2 / lv.Active.r));
    lv.State.CCa = 0;
    EXPECT_EQ(lv.Pressure(lv.Active.V0), 0);
}

TEST(HeartChamber, LengthDependentActivationScalesTheActiveStress) {
    // phi(V) = x^n exp(n (1 - x) / 5) with x = V / Vref, from the power and the
    // exponential, against the one exponential the chamber takes.
    struct Case {
        double n, x;
    };
    const Case cases[] = {{1, 1},     {1, 0.5}, {1, 2},    {1, 5},     {1, 9},  {0.5, 1.7},
                          {2.5, 0.8}, {2, 3},   {3, 1e-3}, {1, 1e-12}, {4, 12}, {0.25, 5}};
    for (const Case& c : cases) {
        const double expected = std::pow(c.x, c.n) * std::exp(c.n * (1 - c.x) / 5);
        EXPECT_NEAR(LengthActivation(c.x * 5.5e-5, c.n, 5.5e-5), expected, 2e-15 * expected)
            << "n " << c.n << ", x " << c.x;
    }
    // 1 at the reference volume to the bit; nothing at no volume or below.
    EXPECT_EQ(LengthActivation(5.5e-5, 1, 5.5e-5), 1);
    EXPECT_EQ(LengthActivation(5.5e-5, 2.5, 5.5e-5), 1);
    EXPECT_EQ(LengthActivation(0, 1, 5.5e-5), 0);
    EXPECT_EQ(LengthActivation(-1e-6, 1, 5.5e-5), 0);
    // d ln phi / d ln V = n (1 - x / 5): the factor peaks at 5 Vref.
    EXPECT_GT(LengthActivation(5 * 5.5e-5, 2, 5.5e-5), LengthActivation(4.9 * 5.5e-5, 2, 5.5e-5));
    EXPECT_GT(LengthActivation(5 * 5.5e-5, 2, 5.5e-5), LengthActivation(5.1 * 5.5e-5, 2, 5.5e-5));

    // Off by default in every chamber, with each type's reference volume.
    PatientModel patient;
    const double vref[4] = {1.28e-5, 5e-5, 1e-5, 5.5e-5};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(patient.FileOrder()[c]->Active.FrankStarling, 0) << c;
        EXPECT_EQ(patient.FileOrder()[c]->Active.Vref, vref[c]) << c;
        EXPECT_EQ(patient.FileOrder()[c]->Edited.Vref, vref[c]) << c;
    }
    // On, the wall law's active term carries the factor; the elastic one does not.
    CHeartChamber& lv = patient.LV;
    const double V = 1.3e-4;
    const double off = lv.Pressure(V);
    const double offAtVref = lv.Pressure(lv.Active.Vref);
    lv.Active.FrankStarling = 1;
    const double wall = lv.Active.h * 2 / lv.Active.r;
    EXPECT_EQ(lv.Pressure(V), ((V / lv.Active.V0 - 1) * lv.Active.E +
                               lv.State.CCa * lv.Active.kChem * LengthActivation(V, 1, 5.5e-5)) *
                                  wall);
    EXPECT_GT(lv.Pressure(V), off);
    EXPECT_EQ(lv.Pressure(lv.Active.Vref), offAtVref) << "at Vref the factor is 1";
}

TEST(HeartChamber, StimulusStartsInTheStagesWhoseTimeReachesIt) {
    // With the onset at 0.01 s, the step starting at 0.00999 s sees no stimulus at its
    // start but does at its later stages: the stored current is that of stage 1.
    CHeartChamber chamber(ChamberType::RA, 0);
    chamber.Active.StimStart = 0.01;
    // 333 steps of 3e-5 s make 0.00999 s, and the step ends at 0.01002 s, so the onset falls
    // inside it.
    chamber.State.StepInCycle = 333;
    chamber.Step();
    EXPECT_EQ(chamber.State.Ist, 0);
    EXPECT_GT(chamber.StageY()[6][1], chamber.StageY()[6][0] + 1e-3)
        << "stages 2 to 4 are stimulated";
    // This step starts at 0.01002 s, past the onset, so its first stage already has the full
    // current.
    chamber.Step();
    EXPECT_EQ(chamber.State.Ist, chamber.Active.cIst);
}

TEST(HeartChamber, ActionPotentialsAndCalciumTransientsOfADefaultCycle) {
    struct Expected {
        const char* name;
        // A pointer to member, so that each case can pick its chamber from a patient of its own.
        CHeartChamber PatientModel::*chamber;
        double peak, peakTime, calciumPeak;
    };
    const Expected cases[] = {
        {"LV", &PatientModel::LV, 22, 0.12, 7.3e-05},
        {"RV", &PatientModel::RV, 20, 0.12, 0},
        {"RA", &PatientModel::RA, -10, 0.03, 9.4e-06},
        {"LA", &PatientModel::LA, -5, 0.03, 1.3e-05},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.name);
        PatientModel patient;
        const CHeartChamber& chamber = patient.*(e.chamber);
        const double VmStart = chamber.State.Vm;
        const MembraneCourse c = FollowCycle(patient, chamber);
        EXPECT_NEAR(c.VmPeak, e.peak, 1.5);
        EXPECT_NEAR(c.VmPeakTime, e.peakTime, 0.015);
        // A calciumPeak of 0 means that the peak is not checked, as for the RV.
        if (e.calciumPeak > 0) {
            // The tolerance is relative because the peaks differ several times over: 5% of 7.3e-05
            // is 3.65e-06 for the LV.
            EXPECT_NEAR(c.CCaPeak, e.calciumPeak, e.calciumPeak * 0.05);
        }
        EXPECT_NEAR(c.VmEnd, VmStart, 0.2) << "periodic from the first cycle";
    }
    PatientModel patient;
    const MembraneCourse lv = FollowCycle(patient, patient.LV);
    // Calcium peaks later than the voltage, near 0.2 s against 0.12 s.
    EXPECT_NEAR(lv.CCaPeakTime, 0.2, 0.03);
    EXPECT_NEAR(lv.CCaEnd, 2.1e-06, 0.1e-06);
}

TEST(HeartChamber, WithoutStimulusTheVentricleStaysAtRest) {
    PatientModel patient;
    patient.LV.Active.cIst = 0;
    const MembraneCourse c = FollowCycle(patient, patient.LV);
    // The peak covers every step of the cycle, so staying below -83.4 rules out an action
    // potential at any time.
    EXPECT_LT(c.VmPeak, -83.6 + 0.2);
    EXPECT_NEAR(c.VmEnd, -83.6, 0.2);
    EXPECT_NEAR(c.CCaEnd, 2.1e-06, 0.1e-06);
}

TEST(HeartChamber, RateTermsAreFiniteAtTheirRemovableSingularities) {
    // At -47 the formula becomes 0/0, and its limit of 10 must come back exactly. Just beside it,
    // the tolerance leaves room for rounding.
    EXPECT_EQ(RatesM(-47).alpha, 10);
    EXPECT_NEAR(RatesM(-47 + 1e-9).alpha, 10, 1e-5);
    PatientModel patient;
    ChamberState Y = patient.LV.State;
    Y.Vm = -23;
    ComputeMembraneDerivatives(patient.LV.Active, Y, 0);
    Y.Vm = -23 + 1e-9;
    // The call writes IK into Y and the comma operator then reads it. The value is kept here
    // because Y is used again for the exact point.
    const double IKNear = (ComputeMembraneDerivatives(patient.LV.Active, Y, 0), Y.IK);
    Y.Vm = -23;
    ComputeMembraneDerivatives(patient.LV.Active, Y, 0);
    EXPECT_TRUE(std::isfinite(Y.IK));
    EXPECT_NEAR(Y.IK, IKNear, 1e-6);
}

TEST(HeartChamber, SteppingFourTogetherEqualsSteppingEachAlone) {
    // The run integrates the chambers lane by lane; every value must be the one a
    // chamber stepped on its own computes, bit for bit, across stimuli and a cycle end.
    PatientModel together;
    PatientModel alone;
    for (PatientModel* p : {&together, &alone}) {
        EnterRunLoop(*p);
        // gK is edited after the request, so the last check of this test holds only if Edited is
        // read when a cycle start takes the request, not when it is made.
        p->LV.RequestApplyEdits(false);
        p->LV.Edited.gK = 0.65;
    }
    // A default cycle takes 26668 steps, so 30000 steps run about 3300 into the second one.
    for (int step = 0; step < 30000; ++step) {
        StepChambers(together.StepOrder());
        for (CHeartChamber* chamber : alone.StepOrder()) {
            chamber->Step();
        }
        // Only chambers are stepped here, so the test itself starts the new cycle, in both models
        // after the same 26668 steps.
        if (step == 26667) {
            for (PatientModel* p : {&together, &alone}) {
                for (CHeartChamber* chamber : p->StepOrder()) {
                    chamber->State.StepInCycle = 0;
                }
            }
        }
    }
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const CHeartChamber& a = *together.FileOrder()[c];
        const CHeartChamber& b = *alone.FileOrder()[c];
        EXPECT_EQ(a.State.StepInCycle, b.State.StepInCycle);
        const double ChamberState::*fields[] = {
            &ChamberState::Time,  &ChamberState::gateM, &ChamberState::gateH,  &ChamberState::gateJ,
            &ChamberState::gateD, &ChamberState::gateF, &ChamberState::gateX1, &ChamberState::INa,
            &ChamberState::Is,    &ChamberState::IK,    &ChamberState::Ix,     &ChamberState::Ist,
            &ChamberState::Vm,    &ChamberState::CCa};
        for (auto field : fields) {
            EXPECT_EQ(UlpDistance(a.State.*field, b.State.*field), 0);
        }
        // Comparing bytes also tells 0.0 from -0.0, which compare equal as numbers.
        EXPECT_EQ(std::memcmp(a.StageY(), b.StageY(), sizeof a.StageY()), 0);
    }
    EXPECT_EQ(together.LV.Active.gK, 0.65);
}
