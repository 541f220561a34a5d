// Rotation pump, kidney, shunt and dialysis pump.

#include "TestSupport.h"

#include "model/Devices.h"

#include <numeric>

using namespace compartment;

// The speeds 1000, 2000, 2500 and 3000 are the nodes, each with its own quadratic in the pressure
// p; at p = 0 only the constant is left, so speed 1000 gives 3.93601 L/min. The 2 ulp allow for
// rounding when the same terms are summed in another order.
TEST(RotationPump, FollowsItsCharacteristicExactlyAtTheNodes) {
    for (double p : {0.0, 31.23, 80.0}) {
        const double Q1 = 3.93601 - 0.04244 * p - 0.00475 * (p * p);
        const double Q2 = 0.22138 * p + 2.88553 - 0.00129 * (p * p);
        const double Q3 = 17.52295 - 0.06554 * p + 2e-05 * (p * p);
        const double Q4 = 0.09433 * p + 2.95202 - 0.00028 * (p * p);
        EXPECT_WITHIN_ULP(PumpFlowLitresPerMinute(1000, p), Q1, 2);
        EXPECT_WITHIN_ULP(PumpFlowLitresPerMinute(2000, p), Q2, 2);
        EXPECT_WITHIN_ULP(PumpFlowLitresPerMinute(2500, p), Q3, 2);
        EXPECT_WITHIN_ULP(PumpFlowLitresPerMinute(3000, p), Q4, 2);
    }
    // Between the nodes the flow is the cubic through all four of them. At 1500 their weights are
    // 0.25, 1.5, -1 and 0.25, so at pressure 0 the large value of node 2500 counts negatively:
    // 0.9840025 + 4.328295 - 17.52295 + 0.738005 = -11.4726475.
    EXPECT_NEAR(PumpFlowLitresPerMinute(1500, 0), -11.4726475, 1e-9);
    // Just outside 1000 to 3000 the flow is exactly 0; the cubic is not continued there.
    EXPECT_EQ(PumpFlow(999, 1000), 0);
    EXPECT_EQ(PumpFlow(3001, 1000), 0);
    EXPECT_WITHIN_ULP(PumpFlow(1000, 0), 3.93601 * 1.6666666666666667e-05, 2);
    // Speeds whose node products overflow 32-bit integers.
    EXPECT_TRUE(std::isfinite(PumpFlowLitresPerMinute(2999, 10)));
}

TEST(RotationPump, SwitchedOnItsCompartmentsHaveTheirElasticPressures) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    // Set straight in the active parameters, which Evaluate reads, so neither an applied edit nor
    // a pass is needed.
    m.Active.Activate[0] = 1;
    m.Evaluate(m.State);
    EXPECT_NEAR(m.State.P[IRP], 6436, 0.5);
    EXPECT_NEAR(m.State.P[ORP], 10600, 0.5);
    // The pressure at RP is the difference of the two above, 10600 - 6436 = 4164, and it is the
    // pressure the pump's flow is computed from.
    EXPECT_NEAR(m.State.P[RP], 4164, 0.5);
    EXPECT_EQ(m.State.F[17], m.State.F[18]);
    EXPECT_EQ(m.State.F[17], PumpFlow(1000, m.State.P[RP]));
}

TEST(RotationPump, JoinsTheLoopKeepingTheTotalVolume) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    m.Edited.Activate = {1, 1, 1};
    m.Edited.Speed = 2000;
    patient.TakeEditedParameters();
    const double before = std::accumulate(m.State.V.begin(), m.State.V.end(), 0.0);
    EnterRunLoop(patient);
    RunCycle(patient);
    const double after = std::accumulate(m.State.V.begin(), m.State.V.end(), 0.0);
    EXPECT_NEAR(after, before, 1e-14);
    EXPECT_NE(m.State.V[IRP], m.Initial.V[IRP]);
    EXPECT_NE(m.State.F[24], 0);
    EXPECT_NE(m.State.V[SaaSvShunt], 0);
    // Switched off again: frozen volumes, pressure 0, flows of their connections 0.
    m.EditParameters([](ModelParameters& p) { p.Activate = {0, 0, 0}; });
    m.RequestApplyEdits(false);
    // RunCycle stopped at a cycle end, so this pass starts the next cycle and takes the requested
    // edit. The snapshot comes after it, and the second pass must then leave the volumes alone.
    RunModelPass(patient);
    const ModelState frozen = m.State;
    RunModelPass(patient);
    for (int i : {IRP, ORP, RP, SaaSvShunt, DialysisPump}) {
        EXPECT_EQ(m.State.V[i], frozen.V[i]);
        EXPECT_EQ(m.State.P[i], 0);
    }
    for (int k : {17, 18, 21, 22, 23}) {
        EXPECT_EQ(m.State.F[k], 0);
    }
    EXPECT_EQ(m.State.F[24], frozen.F[24]) << "an inertial flow keeps its value";
}

TEST(Dialysis, SourcePressureFollowsTheTotalTime) {
    // The tolerance is tight enough to tell this value from the 12000 that 90 / 0.0075 gives.
    EXPECT_NEAR(DialysisPressure(0.5, 1, 90), 11999.99954, 1e-5);
    EXPECT_EQ(DialysisPressure(0, 1, 90), 0);
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    m.Active.Activate[2] = 1;
    // The total time is 0.2 + 10000 * 3e-5 = 0.5 s, half of the period of 1 s. Time counted from
    // the cycle start alone would be 0.3 s and give another pressure.
    m.State.CycleStartTime = 0.2;
    m.State.StepInCycle = 10000; // 0.3 s into the cycle
    m.Evaluate(m.State);
    EXPECT_EQ(m.State.P[DialysisPump], DialysisPressure(0.2 + 10000 * 3e-5, 1, 90));
}

TEST(Kidney, StartsEmptyWithItsElasticPressure) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    m.Evaluate(m.State);
    EXPECT_EQ(m.State.P[Kidney], -100);
    EXPECT_EQ(m.State.F[20], 0) << "vessel factor 0 at volume 0";
}
