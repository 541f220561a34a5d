// Settling by extrapolation of the cycle map: the mixer on maps whose fixed point is
// known, the moves of a patient's state, and the scenarios settled both ways.

#include "study/AcceleratedSettle.h"
#include "study/AndersonMixer.h"
#include "study/CycleMapPoint.h"
#include "study/Scenario.h"
#include "study/SettlePatient.h"
#include "study/StudyPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace {

// G(x) = c + diag(rates) (x - c): its fixed point is c, the plain iteration closes on it
// by the largest rate per step.
CycleMapPoint Affine(const CycleMapPoint& x, const CycleMapPoint& c, const CycleMapPoint& rates) {
    CycleMapPoint g;
    for (size_t i = 0; i < g.size(); ++i) {
        g[i] = c[i] + rates[i] * (x[i] - c[i]);
    }
    return g;
}

TEST(AndersonMixerTest, WithoutHistoryItStepsPlainly) {
    AndersonMixer mixer;
    CycleMapPoint x{};
    CycleMapPoint g{};
    g[3] = 2.5;
    EXPECT_EQ(mixer.Next(x, g), g);
    EXPECT_EQ(mixer.HistoryCount(), 0);
    mixer.Next(g, x);
    EXPECT_EQ(mixer.HistoryCount(), 1);
    mixer.Reset();
    EXPECT_EQ(mixer.Next(x, g), g);
}

TEST(AndersonMixerTest, AnAffineMapOfFourSlowModesIsSolvedInSixEvaluations) {
    // Rates up to 0.99: the plain iteration needs over 2,700 steps to 1e-10. Anderson of
    // depth 5 spans the four modes after five differences and lands on the fixed point.
    CycleMapPoint c{};
    CycleMapPoint rates{};
    for (size_t i = 0; i < c.size(); ++i) {
        c[i] = 100.0 + static_cast<double>(i);
    }
    rates[0] = 0.99;
    rates[7] = 0.9;
    rates[20] = -0.5;
    rates[41] = 0.3;
    for (size_t i = 0; i < c.size(); ++i) {
        if (rates[i] == 0) {
            rates[i] = i % 2 == 0 ? 0.99 : 0.9; // the same rates again: still four modes
        }
    }
    AndersonMixer mixer;
    CycleMapPoint x{};
    int evaluations = 0;
    double residual = 0;
    do {
        const CycleMapPoint g = Affine(x, c, rates);
        ++evaluations;
        residual = CycleMapDistance(g, x);
        x = mixer.Next(x, g);
    } while (residual > 1e-10 && evaluations < 20);
    EXPECT_LE(evaluations, 6);
    EXPECT_LT(CycleMapDistance(x, c), 1e-9);
}

std::unique_ptr<PatientModel> Patient(void (*edit)(ModelParameters&) = nullptr) {
    auto patient = std::make_unique<PatientModel>();
    if (edit != nullptr) {
        edit(patient->Model.Edited);
    }
    patient->TakeEditedParameters();
    return patient;
}

TEST(CycleMapPointTest, AMoveKeepsTheBloodVolumeAndTheValuesItDoesNotChange) {
    auto patient = Patient();
    const double total = TotalBloodVolume(patient->Model);
    const CycleMapPoint from = ReadCycleMapPoint(*patient);
    CycleMapPoint to = from;
    // Blood from the veins into the heart and the arteries, in amounts whose sum in
    // doubles is not exactly zero; a flow, a gate and the calcium moved too.
    to[compartment::Sv] -= 0.3;
    to[compartment::LV] += 0.1;
    to[compartment::Ao] += 0.1;
    to[compartment::Saa] += 0.1;
    to[kCompartmentCount + 3] += 2;
    to[kCompartmentCount + kInertialCount + 2] += 1;
    to[kCycleMapValues - 1] += 0.5;
    const ModelState before = patient->Model.State;
    MoveCycleMapPoint(*patient, from, to);
    EXPECT_NEAR(TotalBloodVolume(patient->Model), total,
                2 * std::nextafter(total, 1.0) - 2 * total);
    const ModelState& after = patient->Model.State;
    for (const int i : {compartment::RA, compartment::Pc, compartment::IRP, compartment::Kidney,
                        compartment::DialysisPump}) {
        EXPECT_EQ(after.V[static_cast<size_t>(i)], before.V[static_cast<size_t>(i)]) << i;
    }
    EXPECT_NEAR(after.V[compartment::LV] - before.V[compartment::LV], 0.1e-6, 1e-15);
    EXPECT_NEAR(after.F[connection::Ao_Saa] - before.F[connection::Ao_Saa], 2e-6, 1e-15);
    EXPECT_NEAR(patient->LV.State.CCa, 0.5e-7 + PatientModel().LV.State.CCa, 1e-20);
    const CycleMapPoint read = ReadCycleMapPoint(*patient);
    EXPECT_LT(CycleMapDistance(read, to), 1e-9);
}

TEST(CycleMapPeriodTest, TheDialysisPumpSetsTheBeatsOfItsCommonPeriod) {
    struct Case {
        int dialysis;
        double frequency;
        double pumpPeriod;
        int period;
    };
    const Case cases[] = {
        {0, 75, 1, 1},    // no pump: every beat
        {1, 75, 1, 5},    // 0.8 s against 1 s: 5 beats, 4 pump periods
        {1, 60, 1, 1},    // in step
        {1, 90, 1, 3},    // 2/3 s: 3 beats, 2 periods
        {1, 75, 0.7, 7},  // 0.8 s against 0.7 s: 7 beats, 8 periods
        {1, 75, 0.9, 9},  // 0.8 s against 0.9 s: 9 beats, 8 periods
        {1, 75, 0.75, 0}, // 0.8 s against 0.75 s: 15 beats, beyond the detector's 10
        {1, 77, 1, 0},    // 60/77 s: no whole number of seconds within 10 beats
    };
    for (const Case& c : cases) {
        PatientModel patient;
        patient.Model.Edited.Activate[device::Dialysis] = c.dialysis;
        patient.Model.Edited.Frequency = c.frequency;
        patient.Model.Edited.DialysisPeriod = c.pumpPeriod;
        patient.TakeEditedParameters();
        EXPECT_EQ(CycleMapPeriod(patient.Model), c.period) << c.frequency << " " << c.pumpPeriod;
    }
}

PointRun UntilSettled(double tolerance, int limit, SettleMethod method) {
    PointRun run;
    run.maxCycles = limit;
    run.settleTolerance = tolerance;
    run.method = method;
    return run;
}

struct ScenarioCase {
    const char* name;
    int mostCycles;  // accelerated, at the scenario's tolerance
    double distance; // scaled, to the state 60 plain cycles on (see below)
};

// Every scenario settled by extrapolation passes the unchanged detector and lands on its
// periodic state: from the answer, 60 more plain cycles (300 for dialysis) move the state
// by less than `distance` (ml, ml/s, 1e-3 of a gate, mV, 1e-7 mol/l, Euclidean), less than
// they move the plain method's answer (5e-3 to 1.4 at period 1). Sixty cycles take away
// at least 95% of a mode that decays by 5% a cycle, the slowest a scenario has; so the
// distance to the periodic state is at most about 1.05 times the distance measured.
void PrintTo(const ScenarioCase& c, std::ostream* out) {
    *out << c.name;
}

class ScenarioSettleTest : public testing::TestWithParam<ScenarioCase> {};

TEST_P(ScenarioSettleTest, SettlesOnItsPeriodicState) {
    const ScenarioCase& c = GetParam();
    std::string error;
    const std::optional<Scenario> scenario =
        FindScenario(ScenarioFolder(RunningProgramFolder()), c.name, error);
    ASSERT_TRUE(scenario) << error;
    // The settled state of one method, and how far 60 plain cycles on (300 with the
    // dialysis pump) take it.
    auto settle = [&](SettleMethod method, PointOutcome& outcome) {
        auto patient = std::make_unique<PatientModel>();
        EXPECT_EQ(ApplyScenario(*scenario, *patient), "");
        patient->TakeEditedParameters();
        const double total = TotalBloodVolume(patient->Model);
        outcome = RunStudyPoint(
            *patient, UntilSettled(scenario->settleTolerance, scenario->settleLimit, method),
            [](const CycleRecord&) {});
        // Blood is moved, never made, by the extrapolation: what is left is the
        // integration's own rounding, some 1e-17 m3 over a few dozen cycles.
        EXPECT_NEAR(TotalBloodVolume(patient->Model), total, 1e-15) << c.name;
        const CycleMapPoint answer = ReadCycleMapPoint(*patient);
        const int onward = CycleMapPeriod(patient->Model) == 1 ? 60 : 300;
        RunStudyPoint(*patient, UntilSettled(1e-300, onward, SettleMethod::Plain),
                      [](const CycleRecord&) {});
        return CycleMapDistance(ReadCycleMapPoint(*patient), answer);
    };
    PointOutcome outcome;
    const double distance = settle(SettleMethod::Accelerated, outcome);
    ASSERT_TRUE(outcome.settled) << c.name;
    // Reached its residual, or stalled on the floor the valve events leave; either way
    // the detector then saw it repeat.
    EXPECT_TRUE(outcome.settle.method == "anderson" || outcome.settle.method == "stalled")
        << c.name << ": " << outcome.settle.method;
    EXPECT_LE(outcome.cyclesRun, c.mostCycles) << c.name;
    EXPECT_EQ(outcome.settle.cycles, outcome.cyclesRun) << c.name;
    EXPECT_GE(outcome.settle.confirmed, outcome.period + kSettleCyclesInRow) << c.name;
    EXPECT_LT(distance, c.distance) << c.name;
    if (outcome.period == 1) {
        PointOutcome plain;
        const double plainDistance = settle(SettleMethod::Plain, plain);
        EXPECT_TRUE(plain.settled) << c.name;
        EXPECT_LT(distance, plainDistance) << c.name;
        // A move leaves the model no more than the cycles do: the warnings are the same
        // causes (a volume the extrapolation put a hair below zero would add one).
        auto causes = [](const PointOutcome& o) {
            std::set<std::string> keys;
            for (const PointWarning& w : o.warnings) {
                keys.insert(w.warning.key);
            }
            return keys;
        };
        EXPECT_EQ(causes(outcome), causes(plain)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, ScenarioSettleTest,
    testing::Values(ScenarioCase{"healthy", 25, 1e-4}, ScenarioCase{"heart-failure", 25, 1e-4},
                    ScenarioCase{"aortic-stenosis", 40, 1e-4},
                    ScenarioCase{"mitral-regurgitation", 25, 1e-4},
                    ScenarioCase{"aortic-regurgitation", 25, 1e-4},
                    ScenarioCase{"tachycardia", 25, 1e-4}, ScenarioCase{"hypertension", 25, 1e-4},
                    ScenarioCase{"haemorrhage", 25, 1e-4}, ScenarioCase{"lvad", 25, 1e-4},
                    ScenarioCase{"preload", 25, 1e-4},
                    // Some ten maps of 5 beats, then 8 confirming ones.
                    ScenarioCase{"dialysis", 70, 1e-3}),
    [](const testing::TestParamInfo<ScenarioCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(AcceleratedSettleTest, TheDefaultsSettleCloserToTheirCycleThanPlainly) {
    // At 1e-5 the plain run stops while still moving by about 1e-2 ml a cycle; the
    // accelerated one sits on its cycle to about 1e-6.
    auto moved = [](SettleMethod method) {
        auto patient = Patient();
        const PointOutcome outcome =
            RunStudyPoint(*patient, UntilSettled(1e-5, 1000, method), [](const CycleRecord&) {});
        EXPECT_TRUE(outcome.settled);
        const CycleMapPoint answer = ReadCycleMapPoint(*patient);
        RunStudyPoint(*patient, UntilSettled(1e-300, 60, SettleMethod::Plain),
                      [](const CycleRecord&) {});
        return std::pair{outcome, CycleMapDistance(ReadCycleMapPoint(*patient), answer)};
    };
    const auto [plain, plainDistance] = moved(SettleMethod::Plain);
    const auto [fast, fastDistance] = moved(SettleMethod::Accelerated);
    EXPECT_EQ(plain.settle.method, "plain");
    EXPECT_EQ(plain.settle.maps, 0);
    EXPECT_EQ(plain.settle.confirmed, plain.cyclesRun);
    EXPECT_TRUE(std::isnan(plain.settle.residual));
    EXPECT_EQ(fast.settle.method, "anderson");
    EXPECT_LT(fast.cyclesRun, plain.cyclesRun);
    EXPECT_LT(fastDistance * 100, plainDistance) << fastDistance << " " << plainDistance;
}

TEST(AcceleratedSettleTest, FallbacksNameThemselves) {
    // Below what the step-wise valve events let the map reach: the extrapolation stalls
    // and plain cycles from its best point go on to the detector's tolerance.
    // Here the target is below what doubles can tell apart in a volume of 1,000 ml.
    auto tight = Patient();
    const PointOutcome stalled = RunStudyPoint(
        *tight, UntilSettled(1e-13, 60, SettleMethod::Accelerated), [](const CycleRecord&) {});
    EXPECT_EQ(stalled.settle.method, "stalled");
    EXPECT_GT(stalled.settle.residual, AcceleratedSettle::TargetResidual(1e-13, 1));
    EXPECT_GT(stalled.settle.confirmed, 0);
    EXPECT_EQ(stalled.settle.cycles, stalled.settle.maps + stalled.settle.confirmed);

    // Not finite from the first cycle: reported at once, as the plain run does.
    auto broken = Patient([](ModelParameters& p) { p.R[9] = 0; });
    const PointOutcome notFinite = RunStudyPoint(
        *broken, UntilSettled(1e-6, 100, SettleMethod::Accelerated), [](const CycleRecord&) {});
    EXPECT_EQ(notFinite.settle.method, "not finite");
    EXPECT_EQ(notFinite.firstNonFiniteCycle, 1);
    EXPECT_FALSE(notFinite.settled);

    // A pump beating at no common period with the heart: plain cycles, and not settled.
    auto drifting = Patient([](ModelParameters& p) {
        p.Activate[device::Dialysis] = 1;
        p.Frequency = 77;
    });
    const PointOutcome noPeriod = RunStudyPoint(
        *drifting, UntilSettled(1e-6, 20, SettleMethod::Accelerated), [](const CycleRecord&) {});
    EXPECT_EQ(noPeriod.settle.method, "no period");
    EXPECT_EQ(noPeriod.settle.maps, 0);
}

TEST(SettlePatientTest, TellsItsProgressAndStopsWhenCancelled) {
    auto patient = Patient();
    int told = 0;
    const PointOutcome settled = SettlePatient(*patient, {1e-6, 1000, SettleMethod::Accelerated},
                                               [&](const SettleProgress& p) {
                                                   EXPECT_EQ(p.report.cycles, ++told);
                                                   EXPECT_EQ(p.limit, 1000);
                                               });
    EXPECT_TRUE(settled.settled);
    EXPECT_EQ(told, settled.cyclesRun);

    auto cancelled = Patient();
    SettleCancel cancel;
    const PointOutcome stopped = SettlePatient(
        *cancelled, {1e-6, 1000, SettleMethod::Accelerated},
        [&](const SettleProgress& p) {
            if (p.report.cycles == 3) {
                cancel.Cancel();
            }
        },
        &cancel);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.settled);
    EXPECT_EQ(stopped.cyclesRun, 3);
    EXPECT_EQ(cancelled->Model.State.StepInCycle, 0);
}

} // namespace
