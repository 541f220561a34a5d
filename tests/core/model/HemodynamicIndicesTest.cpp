/*
 * Feeds known minima and maxima of volume and pressure into the circulation model and checks the
 * clinical indices computed from them. ComputeHemodynamicIndices reads the extremes from State and
 * the body and rate values from Active, so both must be set before the call, and Indices is read
 * after it. The extremes are written by hand, left as a new model has them, or produced by one
 * simulated cycle. Zero or infinite inputs are expected to come through as infinity or NaN.
 */
#include "TestSupport.h"

#include <limits>

using namespace compartment;

TEST(HemodynamicIndices, FollowTheirFormulasFromTheCycleExtremes) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    ModelState& s = m.State;
    s.Vmin[RV] = 50e-6;
    s.Vmax[RV] = 120e-6;
    s.Vmin[LV] = 55e-6;
    s.Vmax[LV] = 130e-6;
    const auto pressures = [&s](int i, double lo, double hi) {
        s.Pmin[i] = lo;
        s.Pmax[i] = hi;
    };
    pressures(RA, 260, 330);
    pressures(LA, 770, 930);
    pressures(Ao, 10360, 16050);
    pressures(Pa, 1300, 2470);
    m.ComputeHemodynamicIndices();
    const HemodynamicIndices& h = m.Indices;

    EXPECT_NEAR(h.BSA, 2.0284882, 5e-8);
    // The volumes in cubic metres become ml: 130e-6 - 55e-6 gives 75 ml, and at the default rate
    // of 75 the output is 75 * 75 * 0.001 = 5.625. EXPECT_EQ compares exactly, so reordering the
    // arithmetic on either side can fail the test.
    EXPECT_EQ(h.SV[LV], (130e-6 - 55e-6) * 1000000);
    EXPECT_EQ(h.EF[LV], (1 - 55e-6 / 130e-6) * 100);
    EXPECT_EQ(h.CO[LV], 75 * h.SV[LV] * 0.001);
    EXPECT_EQ(h.SVI[RV], h.SV[RV] / h.BSA);
    EXPECT_EQ(h.COI[RV], h.CO[RV] / h.BSA);
    // A mean counts the minimum twice and the maximum once: for RA (520 + 330) * 0.0025 is about
    // 2.125. The long factor matters, since plain 0.0025 would differ in digits that the exact
    // comparison sees.
    const double meanRA = (2 * 260.0 + 330) * 0.0025000000953674354;
    const double meanLA = (2 * 770.0 + 930) * 0.0025000000953674354;
    const double meanAo = (2 * 10360.0 + 16050) * 0.0025000000953674354;
    const double meanPa = (2 * 1300.0 + 2470) * 0.0025000000953674354;
    EXPECT_EQ(h.MeanP, (std::array<double, 4>{meanRA, meanLA, meanAo, meanPa}));
    // Each bed takes the flow of the ventricle that feeds it: the lungs get (12.675 - 6.175) * 80
    // / 5.25, about 99, from the right ventricle.
    EXPECT_EQ(h.VR[vascular_bed::Pulmonary], (meanPa - meanLA) * 80 / h.CO[RV]);
    EXPECT_EQ(h.VR[vascular_bed::Systemic], (meanAo - meanRA) * 80 / h.CO[LV]);
    EXPECT_EQ(h.VRI[vascular_bed::Systemic], h.VR[vascular_bed::Systemic] * h.BSA);
    EXPECT_EQ(h.SW[ventricle::RV], (meanPa - meanRA) * h.SV[RV] * 0.0136);
    EXPECT_EQ(h.SW[ventricle::LV], (meanAo - meanLA) * h.SV[LV] * 0.0136);
    EXPECT_EQ(h.SWI[ventricle::LV], h.SW[ventricle::LV] / h.BSA);
}

TEST(HemodynamicIndices, FirstComputationOfANewModelIsMeaninglessNotAnError) {
    PatientModel patient;
    patient.Model.ComputeHemodynamicIndices();
    const HemodynamicIndices& h = patient.Model.Indices;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The extremes still hold their start values, with the minimum far above the maximum, so the
    // difference becomes minus infinity.
    EXPECT_EQ(h.SV[LV], -inf);
    EXPECT_EQ(h.CO[LV], -inf);
    EXPECT_EQ(h.MeanP[mean_pressure::Ao], inf);
    // Infinite pressure over infinite flow has no value, hence NaN rather than infinity.
    EXPECT_TRUE(std::isnan(h.VR[vascular_bed::Systemic]));
    EXPECT_TRUE(std::isnan(h.SW[ventricle::LV]));
}

TEST(HemodynamicIndices, DegenerateInputsPropagateWithoutClamping) {
    PatientModel patient;
    CCirculationModel& m = patient.Model;
    patient.Numerics.valves = ValveScheme::StepEnd; // the reference figures' scheme
    EnterRunLoop(patient);
    RunCycle(patient);
    m.ComputeHemodynamicIndices();
    EXPECT_NEAR(m.Indices.SV[LV], 74.4, 0.1);
    EXPECT_NEAR(m.Indices.EF[LV], 57.7, 0.1);
    // A compartment that kept its volume: SV and EF 0 (not the tiny-maximum 100 %).
    EXPECT_EQ(m.Indices.SV[IRP], 0);
    EXPECT_EQ(m.Indices.EF[IRP], 0);
    // One that stayed empty reports the tracker's tiny maximum.
    EXPECT_NEAR(m.Indices.SV[RP], 2.2e-302, 1e-303);
    EXPECT_EQ(m.Indices.EF[RP], 100);

    // Written to Active directly, because EditParameter refuses a zero Weight or Frequency. Zero
    // area and zero output then become divisors below.
    m.Active.Weight = 0;
    m.Active.Frequency = 0;
    m.ComputeHemodynamicIndices();
    EXPECT_EQ(m.Indices.BSA, 0);
    EXPECT_EQ(m.Indices.CO[LV], 0);
    EXPECT_TRUE(std::isinf(m.Indices.SVI[LV]));
    EXPECT_TRUE(std::isinf(m.Indices.VR[vascular_bed::Systemic]));
    EXPECT_TRUE(std::isnan(m.Indices.VRI[vascular_bed::Systemic]))
        << "infinite resistance times a zero area";
}
