// The worker's pass driven without a thread: what it samples, when it hands a batch
// over, what it tells the info bar, how it moves a time plot's sweep and how it removes
// the links of closed windows.

#include "FakeWindow.h"

#include "model/RunPass.h"
#include "plot/PlotQuantity.h"
#include "plot/PlotValue.h"
#include "run/SimulationRun.h"
#include "run/WindowTarget.h"
#include "run/graph/ServeGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kView = 1;
constexpr int kInfoBar = 2;

class GraphPassTest : public ::testing::Test {
protected:
    GraphPassTest() : patient(std::make_unique<PatientModel>()) { Start(); }

    // Rebuilds the run, at a heart rate other than the default when given.
    void Start(double frequency = 0) {
        run.reset();
        if (frequency != 0) {
            patient->Model.EditParameters([&](ModelParameters& p) { p.Frequency = frequency; });
            patient->TakeEditedParameters();
        }
        run = std::make_unique<SimulationRun>(*patient, "no-value-files");
        run->EnterLoop();
    }

    // A plot registered with the run, drawn by its view as soon as a batch arrives.
    GraphPlot& AddPlot(uint32_t xType, double xMin, double xMax, uint32_t yType, double yMin,
                       double yMax, FakeWindow& view) {
        auto plot = std::make_unique<GraphPlot>();
        plot->plotRect = {0, 0, 800, 400};
        plot->xType = xType;
        plot->xMin = xMin;
        plot->xMax = xMax;
        plot->yType = yType;
        plot->yMin = yMin;
        plot->yMax = yMax;
        view.DrawAtOnce(*plot);
        run->RegisterGraph(*plot, view);
        plots.push_back(std::move(plot));
        return *plots.back();
    }

    static void AddCurve(GraphPlot& plot, int32_t xIndex, int32_t yIndex,
                         uint32_t color = 0x0000F0) {
        GraphCurve curve;
        curve.xIndex = xIndex;
        curve.yIndex = yIndex;
        curve.color = color;
        plot.curves.push_back(curve);
    }

    void RunCycle() {
        while (!run->Pass().cycleEnded) {
        }
    }

    // The window goes away: its link is the worker's to free from now on.
    void Close(GraphPlot& plot) {
        plot.link->MarkRemoved();
        closed.insert(&plot);
    }

    // Every window goes away before the run does.
    void TearDown() override {
        for (auto& plot : plots) {
            if (closed.count(plot.get()) == 0) {
                Close(*plot);
            }
        }
        while (!run->GraphListEmpty()) {
            run->Pass();
        }
    }

    std::unique_ptr<PatientModel> patient;
    std::unique_ptr<SimulationRun> run;
    std::vector<std::unique_ptr<GraphPlot>> plots;
    std::set<const GraphPlot*> closed;
    CallLog log;
    FakeWindow view{log, kView};
    FakeWindow infoBar{log, kInfoBar};
};

} // namespace

TEST_F(GraphPassTest, StillCurvesAddOnePointAfterAHandOverAndPostNoBatch) {
    // Ranges so wide that every value stays on one pixel.
    GraphPlot& plot = AddPlot(plot_type::V, -1e30, 1e30, plot_type::P, -1e30, 1e30, view);
    AddCurve(plot, compartment::LV, compartment::LV);
    AddCurve(plot, compartment::RV, compartment::RV);
    for (int pass = 0; pass < 500; ++pass) {
        run->Pass();
        ASSERT_EQ(plot.pendingCount, 1) << pass;
    }
    EXPECT_EQ(log.Count(kView, WM_GRAPH_BATCH), 0u);
}

TEST_F(GraphPassTest, CurveThatCollectsNoPointsGetsXMinus1AndAddsNoPointItself) {
    GraphPlot& plot = AddPlot(plot_type::V, -1e30, 1e30, plot_type::P, -1e30, 1e30, view);
    AddCurve(plot, compartment::LV, compartment::LV); // still
    AddCurve(plot, compartment::LV, compartment::LV, kNoPointsColor);
    plot.xMin = 0; // the second curve would move on these ranges, the first not:
    plot.xMax = 1e30;
    for (int pass = 0; pass < 500; ++pass) {
        run->Pass();
    }
    EXPECT_EQ(plot.pendingCount, 1);
    EXPECT_EQ(plot.curves[1].pending[0].x, -1);
    EXPECT_EQ(plot.curves[1].pending[1].x, -1);
    EXPECT_EQ(log.Count(kView, WM_GRAPH_BATCH), 0u);
}

TEST_F(GraphPassTest, BatchHoldsTenPointsThatMovedAPixelEachShowingTheStateBeforeTheStep) {
    GraphPlot& plot = AddPlot(plot_type::Time, 0, 0.8, plot_type::P, 0, 21333.33, view);
    AddCurve(plot, 0, compartment::LV);
    AddCurve(plot, 0, compartment::Ao);
    std::vector<std::array<GraphPoint, 2>> expected;
    int passes = 0;
    while (log.Count(kView, WM_GRAPH_BATCH) == 0) {
        ASSERT_LT(++passes, 30000);
        // What the pass must sample: the model as it stands before its step.
        const PlotSource before{patient.get(), patient->Model.State.CycleLength,
                                run->TimeInCycle()};
        const std::array<GraphPoint, 2> point = {
            GraphPoint{MapToPixelX(plot, before, 0), MapToPixelY(plot, before, compartment::LV)},
            GraphPoint{MapToPixelX(plot, before, 0), MapToPixelY(plot, before, compartment::Ao)}};
        if (expected.empty() || point != expected.back()) {
            expected.push_back(point);
        }
        run->Pass();
    }
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_GT(passes, 10); // some passes added no point
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(view.lastBatch[c][i], expected[i][c]) << "curve " << c << " point " << i;
        }
    }
    EXPECT_EQ(plot.pendingCount, 0);
    EXPECT_EQ(view.batchesDrawn, 1);
}

TEST_F(GraphPassTest, CycleStartComputesTheIndicesBeforeTheStepThenPostsIndicesAndVolumes) {
    run->SetInfoBar(&infoBar);
    GraphPlot& plot = AddPlot(plot_type::Time, 0, 0.8, plot_type::P, 0, 21333.33, view);
    AddCurve(plot, 0, compartment::LV);
    RunCycle();
    EXPECT_EQ(log.Count(kInfoBar, WM_CYCLE_INDICES), 1u); // the first pass only
    // A full batch in the cycle-start pass, so the order across the two windows shows.
    plot.pendingCount = kGraphBatchSize - 1;
    log.Clear();
    patient->Model.ComputeHemodynamicIndices(); // from the cycle that has just ended
    const HemodynamicIndices expected = patient->Model.Indices;
    std::memset(static_cast<void*>(&patient->Model.Indices), 0, sizeof(HemodynamicIndices));

    EXPECT_TRUE(run->Pass().cycleStarted);
    EXPECT_EQ(std::memcmp(&patient->Model.Indices, &expected, sizeof expected), 0);
    const std::vector<WindowCall> calls = log.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].window, kView);
    EXPECT_EQ(calls[0].message, WM_GRAPH_BATCH);
    EXPECT_EQ(calls[1].window, kInfoBar);
    EXPECT_EQ(calls[1].message, WM_CYCLE_INDICES);
    EXPECT_EQ(calls[2].window, kInfoBar);
    EXPECT_EQ(calls[2].message, WM_CYCLE_VOLUMES);

    for (int pass = 0; pass < 1000; ++pass) {
        EXPECT_FALSE(run->Pass().cycleStarted);
    }
    EXPECT_EQ(log.Count(kInfoBar, WM_CYCLE_INDICES), 1u);
}

TEST_F(GraphPassTest, WithNothingAttachedAPassIsTheModelsPassAlone) {
    auto twin = std::make_unique<PatientModel>();
    EnterRunLoop(*twin);
    for (int pass = 0; pass < 30000; ++pass) { // across a cycle end and a cycle start
        const ModelPassResult ours = run->Pass();
        const ModelPassResult theirs = RunModelPass(*twin);
        ASSERT_EQ(ours.cycleEnded, theirs.cycleEnded);
    }
    const ModelState& a = patient->Model.State;
    const ModelState& b = twin->Model.State;
    EXPECT_EQ(a.StepInCycle, b.StepInCycle);
    EXPECT_EQ(a.CycleStartTime, b.CycleStartTime);
    EXPECT_EQ(std::memcmp(a.V.data(), b.V.data(), sizeof a.V), 0);
    EXPECT_EQ(std::memcmp(a.F.data(), b.F.data(), sizeof a.F), 0);
    // The chamber's state past its step count is doubles alone: no padding bytes, which
    // hold whatever the memory held before, are compared.
    const ChamberState& lv = patient->LV.State;
    const ChamberState& twinLV = twin->LV.State;
    EXPECT_EQ(lv.StepInCycle, twinLV.StepInCycle);
    constexpr size_t kDoubles = offsetof(ChamberState, Time);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&lv) + kDoubles,
                          reinterpret_cast<const char*>(&twinLV) + kDoubles,
                          sizeof(ChamberState) - kDoubles),
              0);
    EXPECT_TRUE(log.Calls().empty());
}

TEST_F(GraphPassTest, SweepRestartsWhenBeatsFillTheTimeAxis) {
    Start(600); // 0.1 s cycles
    const double period = patient->Model.State.CycleLength;
    GraphPlot& oneCycle = AddPlot(plot_type::Time, 0, period, plot_type::P, 0, 20000, view);
    GraphPlot& threeCycles = AddPlot(plot_type::Time, 0, 3 * period, plot_type::P, 0, 20000, view);
    GraphPlot& timeOnY = AddPlot(plot_type::P, 0, 20000, plot_type::Time, 0, period, view);
    GraphPlot& phase = AddPlot(plot_type::V, 0, 0.0002, plot_type::P, 0, 20000, view);
    const int32_t expectedThree[] = {1, 2, 0, 1, 2, 0};
    for (int32_t beats : expectedThree) {
        RunCycle();
        EXPECT_EQ(oneCycle.beats, 0);
        EXPECT_EQ(threeCycles.beats, beats);
        EXPECT_EQ(timeOnY.beats, 0);
        EXPECT_EQ(phase.beats, 0);
    }
}

TEST_F(GraphPassTest, ATimePlotsPointsGoBackOnlyToTheLeftEdgeWhenTheSweepRestarts) {
    Start(600); // 0.1 s cycles
    const double period = patient->Model.State.CycleLength;
    GraphPlot& twoBeats = AddPlot(plot_type::Time, 0, 2 * period, plot_type::P, 0, 20000, view);
    AddCurve(twoBeats, compartment::LV, compartment::LV);
    std::vector<int32_t> columns;
    int drawn = 0;
    for (int cycle = 0; cycle < 6;) {
        cycle += run->Pass().cycleEnded ? 1 : 0;
        if (view.batchesDrawn != drawn) {
            drawn = view.batchesDrawn;
            for (int32_t i = 0; i < kGraphBatchSize; ++i) {
                columns.push_back(view.lastBatch[0][static_cast<size_t>(i)].x);
            }
        }
    }
    // Three sweeps of two beats: the first point of a cycle is at the new beat's start (a
    // step's overshoot into it, a pixel at most ahead of the next), never a beat ahead; the
    // points go back only where the sweep starts again.
    int restarts = 0;
    for (size_t i = 1; i < columns.size(); ++i) {
        if (columns[i] + 1 < columns[i - 1]) {
            ++restarts;
            EXPECT_LE(columns[i], 1) << "point " << i << " from " << columns[i - 1];
        }
    }
    EXPECT_EQ(restarts, 2);
}

TEST_F(GraphPassTest, NewHeartRateMovesTheTimeAxisAtTheEndOfTheCycleItIsPendingIn) {
    Start(600);
    GraphPlot& time = AddPlot(plot_type::Time, 0, 0.1, plot_type::P, 0, 20000, view);
    FakeWindow phaseView(log, 3);
    GraphPlot& phase = AddPlot(plot_type::V, 0, 0.0002, plot_type::P, 0, 20000, phaseView);
    for (int pass = 0; pass < 1000; ++pass) {
        run->Pass();
    }
    patient->Model.EditParameters([](ModelParameters& p) { p.Frequency = 500; });
    patient->Model.RequestApplyEdits(false);
    while (!run->Pass().cycleEnded) {
        ASSERT_EQ(time.xMax, 0.1);
    }
    EXPECT_EQ(time.xMax, 60.0 / 500);
    // The points gathered on the old axis are dropped with it.
    EXPECT_EQ(time.pendingCount, 0);
    EXPECT_EQ(phase.xMax, 0.0002);
    std::vector<WindowCall> repaints;
    for (const WindowCall& call : log.Calls()) {
        if (call.message == 0) {
            repaints.push_back(call);
        }
    }
    ASSERT_EQ(repaints.size(), 1u);
    EXPECT_EQ(repaints[0].window, kView);
    EXPECT_TRUE(repaints[0].erase);
    RunCycle(); // the new rate is in force: nothing more to move
    EXPECT_DOUBLE_EQ(patient->Model.State.CycleLength, 0.12);
    EXPECT_EQ(log.Count(kView, 0), 1u);
}

TEST_F(GraphPassTest, FlaggedLinksGoOnePerPassAndTheWalkEndsAtTheRemovedOne) {
    FakeWindow viewA(log, 11), viewB(log, 12), viewC(log, 13), viewD(log, 14);
    GraphPlot& a = AddPlot(plot_type::Time, 0, 0.8, plot_type::P, 0, 20000, viewA);
    GraphPlot& b = AddPlot(plot_type::Time, 0, 0.8, plot_type::P, 0, 20000, viewB);
    GraphPlot& c = AddPlot(plot_type::Time, 0, 0.8, plot_type::P, 0, 20000, viewC);
    GraphPlot& d = AddPlot(plot_type::Time, 0, 0.8, plot_type::P, 0, 20000, viewD);
    for (GraphPlot* plot : {&a, &b, &c, &d}) {
        AddCurve(*plot, 0, compartment::LV);
    }
    Close(b);
    Close(c);    // two windows closed at once
    run->Pass(); // serves a, removes b, stops
    EXPECT_EQ(a.pendingCount, 1);
    EXPECT_EQ(d.pendingCount, 0);
    run->Pass(); // serves a, removes c, stops
    EXPECT_EQ(d.pendingCount, 0);
    run->Pass(); // serves a and d
    EXPECT_EQ(d.pendingCount, 1);
    Close(a);
    Close(d);
    run->Pass();
    EXPECT_FALSE(run->GraphListEmpty());
    run->Pass();
    EXPECT_TRUE(run->GraphListEmpty());
}

namespace {

// A view that draws a batch only when the test says so: what it was handed, in order.
class LateWindow : public WindowTarget {
public:
    explicit LateWindow(GraphPlot& plot) : m_plot(plot) {}
    void Post(uint32_t message) override { waiting = waiting || message == WM_GRAPH_BATCH; }
    void Invalidate(bool) override {}
    void Draw() {
        for (const GraphCurve& curve : m_plot.curves) {
            batches.emplace_back(curve.ready.begin(), curve.ready.begin() + kGraphBatchSize);
        }
        waiting = false;
        m_plot.link->drawn.Set();
    }

    bool waiting = false;
    std::vector<std::vector<GraphPoint>> batches; // a curve's points per entry
private:
    GraphPlot& m_plot;
};

// Two patients alike, each with the LV and aortic pressures against time: one view draws
// each batch at once, the other only once the worker has collected nearly as many as it
// holds; `late` picks which.
struct LateRun {
    explicit LateRun(bool late) : patient(std::make_unique<PatientModel>()), run(*patient, "none") {
        plot.plotRect = {0, 0, 800, 400};
        plot.xType = plot_type::Time;
        plot.xMax = 0.8;
        plot.yType = plot_type::P;
        plot.yMax = 21333.33;
        for (int32_t index : {compartment::LV, compartment::Ao}) {
            GraphCurve curve;
            curve.yIndex = index;
            plot.curves.push_back(curve);
        }
        run.RegisterGraph(plot, view);
        run.EnterLoop();
        lateBy = late ? HeldAt(kGraphBatchSize) - 3 : 0;
    }
    ~LateRun() {
        plot.link->MarkRemoved();
        while (!run.GraphListEmpty()) {
            run.Pass();
        }
    }
    void Pass() {
        run.Pass();
        mostPending = std::max(mostPending, plot.pendingCount);
        if (view.waiting && plot.pendingCount >= lateBy) {
            view.Draw();
        }
    }

    std::unique_ptr<PatientModel> patient;
    SimulationRun run;
    GraphPlot plot;
    LateWindow view{plot};
    int32_t lateBy = 0;
    int32_t mostPending = 0;
};

} // namespace

TEST(GraphPassLateView, AViewThatDrawsLateGetsTheSameBatchesAsOneThatDrawsAtOnce) {
    LateRun atOnce(false);
    LateRun late(true);
    for (int pass = 0; pass < 30000; ++pass) { // a cycle and more
        atOnce.Pass();
        late.Pass();
    }
    // The late view held the worker at no point: it went on collecting meanwhile.
    EXPECT_GT(late.mostPending, 2 * kGraphBatchSize);
    EXPECT_LE(late.mostPending, HeldAt(kGraphBatchSize));
    ASSERT_GT(late.view.batches.size(), 50u);
    ASSERT_GE(atOnce.view.batches.size(), late.view.batches.size());
    for (size_t i = 0; i < late.view.batches.size(); ++i) {
        ASSERT_EQ(late.view.batches[i], atOnce.view.batches[i]) << "batch entry " << i;
    }
}
