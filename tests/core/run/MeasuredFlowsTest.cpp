// The measured flows of the run loop: the time averages are those of the samples the
// value files hold, the balanced flows keep every compartment's books, and a settled
// cycle's aorta lets out what it takes in.

#include "run/SimulationRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace compartment;
namespace cn = connection;

namespace {

struct Sums {
    std::array<double, kConnectionCount> F{};
    std::array<double, kCompartmentCount> P{};
    int64_t samples = 0;
};

// Runs whole cycles; the last one's measured flows, its sums of the state after every
// step (taken here, apart from the run), and the volumes at its start and end.
struct CycleRun {
    MeasuredFlows measured;
    Sums sums;
    std::array<double, kCompartmentCount> startV{};
    std::array<double, kCompartmentCount> endV{};
    double length = 0; // s, of the balanced steps
};

// beforeLast(patient) runs before the last cycle starts.
template <class Edit, class BeforeLast = void (*)(PatientModel&)>
CycleRun RunCycles(
    int cycles, Edit&& edit, ValveScheme valves = ValveScheme::Sealed,
    BeforeLast beforeLast = [](PatientModel&) {}) {
    PatientModel patient;
    patient.Numerics.valves = valves;
    patient.Model.EditParameters(edit);
    patient.TakeEditedParameters();
    SimulationRun run(patient, {});
    run.EnterLoop();
    CycleRun result;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        result.sums = {};
        if (cycle == cycles) {
            beforeLast(patient);
        }
        bool ended = false;
        while (!ended) {
            ended = run.Pass().cycleEnded;
            if (result.sums.samples == 0) {
                // The balance starts from the volumes the cycle's first step began with.
                result.startV = patient.Model.ReadCycleSnapshot().volumes;
            }
            const ModelState& s = patient.Model.State;
            for (int k = 0; k < kConnectionCount; ++k) {
                result.sums.F[k] += s.F[k];
            }
            for (int i = 0; i < kCompartmentCount; ++i) {
                result.sums.P[i] += s.P[i];
            }
            ++result.sums.samples;
        }
        result.endV = patient.Model.State.V;
        result.length = static_cast<double>(result.sums.samples) * patient.Model.Dt;
    }
    result.measured = run.LastMeasured();
    return result;
}

constexpr double kLitresPerMinute = 60000;

} // namespace

TEST(MeasuredFlows, AveragesAreThoseOfTheStepsSamplesAndValvesKeepTheBooks) {
    // Step-end outflow valves let blood back within the steps while closed; sealed ones
    // hardly (what passes as a valve closes); the inflow valves hardly under either.
    const struct {
        ValveScheme valves;
        double aorticBackLeast, aorticBackMost, pulmonaryBackMost;
    } schemes[] = {{ValveScheme::StepEnd, 5, 30, 30}, {ValveScheme::Sealed, 0, 0.5, 0.5}};
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(ValveSchemeName(scheme.valves));
        const CycleRun r = RunCycles(
            3, [](ModelParameters&) {}, scheme.valves);
        const MeasuredFlows& m = r.measured;
        ASSERT_EQ(m.samples, r.sums.samples);
        const double n = static_cast<double>(r.sums.samples);
        for (int i = 0; i < kCompartmentCount; ++i) {
            EXPECT_EQ(m.Pmean[i], r.sums.P[i] / n * 0.0075) << i;
        }
        for (const int k : {cn::Paa_Pc, cn::Pc_PV, cn::PV_LA, cn::Saa_Sc, cn::Sc_Sv, cn::Sv_RA}) {
            EXPECT_EQ(m.Fmean[k], r.sums.F[k] / n * kLitresPerMinute) << k;
        }
        // Through the heart: what enters a chamber less what it kept, over the cycle.
        const auto kept = [&](int i) {
            return (r.endV[i] - r.startV[i]) / r.length * kLitresPerMinute;
        };
        const double tolerance = 1e-9;
        EXPECT_NEAR(m.Fmean[cn::RA_RV], m.Fmean[cn::Sv_RA] - kept(RA),
                    1e-4); // trapezoid vs samples
        EXPECT_NEAR(m.Fmean[cn::RV_Pa], m.Fmean[cn::RA_RV] - kept(RV), tolerance);
        EXPECT_NEAR(m.Fmean[cn::LV_Ao], m.Fmean[cn::LA_LV] - kept(LV), tolerance);
        // The aorta: inflow less outflow is what it kept.
        EXPECT_NEAR(m.Fmean[cn::LV_Ao] - m.Fmean[cn::Ao_Saa] - m.Fmean[cn::Ao_Haa], kept(Ao), 1e-6);
        EXPECT_EQ(m.forwardCO, m.Fmean[cn::Ao_Saa] + m.Fmean[cn::Ao_Haa]);
        EXPECT_GE(m.backward[3], scheme.aorticBackLeast);
        EXPECT_LT(m.backward[3], scheme.aorticBackMost);
        EXPECT_LT(m.backward[1], scheme.pulmonaryBackMost);
        EXPECT_LT(m.backward[0], 0.1);
        EXPECT_LT(m.backward[2], 0.1);
    }
}

TEST(MeasuredFlows, ASettledCycleLetsOutOfTheAortaWhatItTakesIn) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "numbers, not threads: 240 cycles take minutes under ThreadSanitizer";
#endif
    const struct {
        const char* name;
        void (*edit)(ModelParameters&);
        int cycles;       // enough to settle it to the tolerance
        double tolerance; // relative
    } cases[] = {
        // Settled to 1e-8 or so after 120 cycles; the whole cycle balances, its first
        // step too.
        {"defaults", [](ModelParameters&) {}, 120, 1e-7},
        {"rotary pump",
         [](ModelParameters& p) {
             p.Activate[0] = 1;
             p.Speed = 2200;
         },
         60, 1e-3},
        {"leaking mitral valve", [](ModelParameters& p) { p.Incompetence[2] = 0.05; }, 60, 1e-3},
    };
    for (const auto& c : cases) {
        const CycleRun r = RunCycles(c.cycles, c.edit);
        const MeasuredFlows& m = r.measured;
        const double in = m.Fmean[cn::LV_Ao] + m.Fmean[cn::ORP_Ao];
        const double out = m.Fmean[cn::Ao_Saa] + m.Fmean[cn::Ao_Haa];
        EXPECT_NEAR(out / in, 1, c.tolerance) << c.name;
        // Every step of the cycle is in the books, the first too: what enters each
        // ventricle less what leaves it is what it kept over the whole cycle.
        const auto kept = [&](int i) {
            return (r.endV[i] - r.startV[i]) / r.length * kLitresPerMinute;
        };
        EXPECT_NEAR((m.Fmean[cn::RA_RV] - m.Fmean[cn::RV_Pa] - kept(RV)) / out, 0, 1e-9) << c.name;
        EXPECT_NEAR((m.Fmean[cn::LA_LV] - m.Fmean[cn::LV_Ao] - m.Fmean[cn::LV_IRP] - kept(LV)) /
                        out,
                    0, 1e-9)
            << c.name;
        // Around the loop: what returns to the right atrium is what the aorta sends on.
        EXPECT_NEAR(m.Fmean[cn::Sv_RA] / out, 1, 1e-3) << c.name;
        // Each ventricle's forward stroke volume, per beat (of 26668 steps), is its forward
        // output per minute; over a settled cycle the right heart sends on what the aorta
        // does (the pump's share bypasses the left ventricle).
        const double beatsPerMinute = 60 / (static_cast<double>(m.samples) * 3e-5);
        for (const int side : {0, 1}) {
            EXPECT_NEAR(m.forwardSV[side] * beatsPerMinute / 1000, m.forwardOutput[side], 1e-9)
                << c.name;
        }
        EXPECT_NEAR(m.forwardOutput[0] / out, 1, 1e-3) << c.name;
        // The resistances of the flow that went through each circulation.
        EXPECT_NEAR(m.forwardVR[1], (m.Pmean[Ao] - m.Pmean[RA]) * 80 / out, 1e-9 * m.forwardVR[1]);
        EXPECT_NEAR(m.forwardVR[0], (m.Pmean[Pa] - m.Pmean[LA]) * 80 / m.Fmean[cn::RV_Pa],
                    1e-9 * m.forwardVR[0]);
    }
    // A leaking mitral valve: of the blood it lets into the ventricle, the regurgitant
    // fraction comes back; the competent valves let none back.
    const CycleRun leak = RunCycles(20, [](ModelParameters& p) { p.Incompetence[2] = 0.05; });
    const MeasuredFlows& m = leak.measured;
    EXPECT_GT(m.backward[2], 1) << "a leaking mitral valve lets blood back";
    EXPECT_NEAR(m.regurgitantFraction[2], m.backward[2] / m.forward[2] * 100, 1e-12);
    EXPECT_GT(m.regurgitantFraction[2], 10);
    EXPECT_LT(m.regurgitantFraction[3], 0.5);
    // The ventricle ejects its forward volume and what goes back to the atrium.
    EXPECT_NEAR(m.forwardSV[1] + m.backward[2], m.forward[2], 0.5);
}

TEST(MeasuredFlows, AVolumeRefreshAtTheCycleStartIsNoFlow) {
    // 10 ml more in the left ventricle from the next cycle start on, as the initial-volume
    // list sets it: the jump is not blood through a valve.
    const CycleRun r = RunCycles(
        4, [](ModelParameters&) {}, ValveScheme::Sealed,
        [](PatientModel& patient) {
            const double v = patient.Model.ReadCycleSnapshot().volumes[LV];
            patient.Model.SetCycleStartVolume(LV, v + 10e-6);
            patient.Model.RequestRefreshVolumes();
        });
    const MeasuredFlows& m = r.measured;
    const double kept = (r.endV[LV] - r.startV[LV]) / r.length * kLitresPerMinute;
    EXPECT_NEAR(m.Fmean[cn::LA_LV] - m.Fmean[cn::LV_Ao], kept, 1e-9);
    const double keptRV = (r.endV[RV] - r.startV[RV]) / r.length * kLitresPerMinute;
    EXPECT_NEAR(m.Fmean[cn::RA_RV] - m.Fmean[cn::RV_Pa], keptRV, 1e-9);
}
