// The reference curves of a scenario: its settled beat, as a window's curves hold it.

#include "study/LessonReference.h"

#include "model/Topology.h"
#include "plot/PlotQuantity.h"
#include "study/BatchRun.h"
#include "study/SettlePatient.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace compartment;

namespace {

Scenario Library(const char* name) {
    std::string error;
    std::optional<Scenario> scenario =
        FindScenario(ScenarioFolder(RunningProgramFolder()), name, error);
    EXPECT_TRUE(scenario) << error;
    return scenario.value_or(Scenario{});
}

// The healthy patient settled and run one more beat: that beat's extremes.
struct Extremes {
    double edv, esv, peak; // m3, m3, Pa
};
Extremes SettledBeat(const Scenario& scenario) {
    PatientModel patient;
    EXPECT_EQ(ApplyScenario(scenario, patient), "");
    patient.TakeEditedParameters();
    EXPECT_TRUE(
        SettlePatient(patient, SettleRequest{scenario.settleTolerance, scenario.settleLimit})
            .settled);
    Extremes beat{};
    RunCycles(patient, 1, [&](const CycleRecord& record) {
        const ModelState& s = record.patient.Model.State;
        beat = {s.Vmax[LV], s.Vmin[LV], s.Pmax[LV]};
        return true;
    });
    return beat;
}

} // namespace

TEST(LessonReference, TheHealthyLoopLiesOnTheSettledBeat) {
    const Scenario healthy = Library("healthy");
    std::string error;
    const std::vector<CurveTrace> traces = ScenarioReferenceTraces(
        healthy,
        LessonWindow{"Left Ventricle PV Loop", plot_type::V, plot_type::P, {{LV, LV}}, {}, {}, {}},
        0, error);
    ASSERT_EQ(traces.size(), 1u) << error;
    const std::vector<TracePoint>& loop = traces[0].points;
    // A beat at about a millisecond a point.
    EXPECT_GT(loop.size(), 500u);
    EXPECT_LT(loop.size(), 1200u);
    const auto [minV, maxV] = std::minmax_element(
        loop.begin(), loop.end(), [](TracePoint a, TracePoint b) { return a.x < b.x; });
    const double maxP = std::max_element(loop.begin(), loop.end(), [](TracePoint a, TracePoint b) {
                            return a.y < b.y;
                        })->y;
    const Extremes beat = SettledBeat(healthy);
    // Within the beat's extremes, and as near them as a millisecond's sampling comes.
    EXPECT_GE(minV->x, beat.esv);
    EXPECT_LE(maxV->x, beat.edv);
    EXPECT_LE(maxP, beat.peak);
    EXPECT_NEAR(minV->x, beat.esv, 0.5e-6);
    EXPECT_NEAR(maxV->x, beat.edv, 0.5e-6);
    EXPECT_NEAR(maxP, beat.peak, 0.01 * beat.peak);
    // The loop closes: the beat ends where it began.
    EXPECT_NEAR(loop.front().x, loop.back().x, 0.5e-6);
}

TEST(LessonReference, ATimePlotHoldsTheWholeBeatsOfItsAxis) {
    const Scenario failing = Library("heart-failure"); // 90/min, 0.667 s a beat
    LessonWindow wiggers{"Pressures (Wiggers Diagram)",
                         plot_type::Time,
                         plot_type::P,
                         {{0, Ao}, {0, LV}, {0, LA}},
                         {},
                         {},
                         {}};
    std::string error;
    for (const double axis : {0.0, 2.0}) {
        const std::vector<CurveTrace> traces =
            ScenarioReferenceTraces(failing, wiggers, axis, error);
        ASSERT_EQ(traces.size(), 3u) << error;
        // The preset's one beat, or the three a 2 s axis holds.
        const double span = axis > 0 ? 2.0 : 60.0 / 90;
        for (const CurveTrace& trace : traces) {
            EXPECT_EQ(trace.points.front().x, 0);
            EXPECT_NEAR(trace.points.back().x, span, 1e-3);
            EXPECT_LE(trace.points.back().x, span + 1e-12);
            EXPECT_TRUE(std::is_sorted(trace.points.begin(), trace.points.end(),
                                       [](TracePoint a, TracePoint b) { return a.x < b.x; }));
        }
        EXPECT_EQ(traces[0].points.size(), traces[2].points.size());
    }

    Scenario broken = failing;
    broken.settings.push_back({"NoSuchParameter", "1"});
    EXPECT_TRUE(ScenarioReferenceTraces(broken, wiggers, 0, error).empty());
    EXPECT_NE(error.find("NoSuchParameter"), std::string::npos) << error;
}

TEST(LessonReference, AnAxisOfAnyLengthGivesNoMorePointsThanALessonKeeps) {
    const Scenario healthy = Library("healthy"); // 72/min, 0.833 s a beat
    const LessonWindow wiggers{
        "Pressures (Wiggers Diagram)", plot_type::Time, plot_type::P, {{0, Ao}}, {}, {}, {}};
    std::string error;
    // A lesson's axes are the file's: an hour of axis, or far more, is asked for.
    for (const double axis : {3600.0, 1e300}) {
        const std::vector<CurveTrace> traces =
            ScenarioReferenceTraces(healthy, wiggers, axis, error);
        ASSERT_EQ(traces.size(), 1u) << error;
        const std::vector<TracePoint>& points = traces[0].points;
        EXPECT_LE(points.size(), kLessonTracePoints);
        // The whole beats that fit in what a trace keeps: 23 of them.
        EXPECT_NEAR(points.back().x, 23 * 60.0 / 72, 1e-3);
    }
}
