// The worker on its own thread: pause, resume and stop, views that draw late or never,
// windows closed while it runs, and two workers recording into the same files.

#include "FakeWindow.h"
#include "TempFolder.h"

#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"
#include "run/ThreadPriority.h"
#include "run/graph/ServeGraph.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int kInfoBar = 1;
constexpr int kView = 2;

// Long enough for the slowest build to get there, short where nothing may happen.
constexpr auto kQuiet = 100ms;

std::unique_ptr<PatientModel> PatientAt(double frequency) {
    auto patient = std::make_unique<PatientModel>();
    patient->Model.EditParameters([&](ModelParameters& p) { p.Frequency = frequency; });
    patient->TakeEditedParameters();
    return patient;
}

std::unique_ptr<GraphPlot> TimePlot() {
    auto plot = std::make_unique<GraphPlot>();
    plot->plotRect = {0, 0, 800, 400};
    plot->xType = plot_type::Time;
    plot->xMax = 0.1;
    plot->yType = plot_type::P;
    plot->yMax = 20000;
    GraphCurve curve;
    curve.yIndex = compartment::LV;
    plot->curves.push_back(curve);
    return plot;
}

class WorkerThreadTest : public ::testing::Test {
protected:
    WorkerThreadTest() : patient(PatientAt(600)) {}

    CallLog log;
    FakeWindow infoBar{log, kInfoBar};
    std::unique_ptr<PatientModel> patient;
};

} // namespace

TEST_F(WorkerThreadTest, CreatedPausedItRunsOnlyAfterResumeAndStopsOnRequest) {
    CQuorvanThread worker(*patient);
    worker.SetInfoBar(&infoBar);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.BatchSize(), 10);
    EXPECT_DOUBLE_EQ(worker.CyclePeriod(), 0.1);
    EXPECT_FALSE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, 1, kQuiet));

    worker.Resume();
    EXPECT_TRUE(worker.IsRunning());
    ASSERT_TRUE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, 3));
    worker.RequestStop();
    const size_t cycles = log.Count(kInfoBar, WM_CYCLE_INDICES);
    EXPECT_EQ(log.Count(kInfoBar, WM_CYCLE_VOLUMES), cycles);
    EXPECT_GE(patient->Model.State.CycleStartTime, 0.2); // the loop has ended: readable
}

TEST_F(WorkerThreadTest, PauseHoldsTheModelBetweenStepsUntilResume) {
    CQuorvanThread worker(*patient);
    worker.SetInfoBar(&infoBar);
    worker.Resume();
    ASSERT_TRUE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, 2));
    worker.Pause();
    EXPECT_FALSE(worker.IsRunning());
    worker.WaitUntilHeld();
    // Held: the model may be read, and it stands still.
    const ModelState held = patient->Model.State;
    const size_t cycles = log.Count(kInfoBar, WM_CYCLE_INDICES);
    EXPECT_FALSE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, cycles + 1, kQuiet));
    EXPECT_EQ(patient->Model.State.StepInCycle, held.StepInCycle);
    EXPECT_EQ(patient->Model.State.CycleStartTime, held.CycleStartTime);

    worker.Resume();
    EXPECT_TRUE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, cycles + 2));
}

TEST_F(WorkerThreadTest, SlowViewGetsTheNextBatchOnlyAfterItHasDrawn) {
    CQuorvanThread worker(*patient);
    auto plot = TimePlot();
    FakeWindow view(log, kView); // draws only when the test says so
    worker.RegisterGraph(*plot, view);
    worker.Resume();
    for (size_t batch = 1; batch <= 3; ++batch) {
        ASSERT_TRUE(log.WaitFor(kView, WM_GRAPH_BATCH, batch));
        EXPECT_FALSE(log.WaitFor(kView, WM_GRAPH_BATCH, batch + 1, kQuiet));
        plot->link->drawn.Set();
    }
    plot->link->MarkRemoved();
}

TEST_F(WorkerThreadTest, BatchCountedBeforeAMappingChangeIsNotHandedOver) {
    CQuorvanThread worker(*patient);
    auto plot = TimePlot();
    FakeWindow view(log, kView); // draws only when the test says so
    worker.RegisterGraph(*plot, view);
    worker.Resume();
    ASSERT_TRUE(log.WaitFor(kView, WM_GRAPH_BATCH, 1));
    // The worker fills the pending area with the next batches and then waits for the view.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (;;) {
        {
            std::lock_guard guard(plot->link->lock);
            if (plot->pendingCount == HeldAt(worker.BatchSize())) {
                // The window moves its plot area, as a resize does, and starts afresh.
                plot->plotRect = {1000, 1000, 1800, 1400};
                plot->pendingCount = 0;
                break;
            }
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    plot->link->drawn.Set();
    ASSERT_TRUE(log.WaitFor(kView, WM_GRAPH_BATCH, 2));
    // Every point of the batch handed over is on the new mapping.
    for (int i = 0; i < worker.BatchSize(); ++i) {
        EXPECT_GE(plot->curves[0].ready[static_cast<size_t>(i)].x, 1000) << i;
    }
    plot->link->MarkRemoved();
}

TEST_F(WorkerThreadTest, ViewThatNeverDrawsHoldsTheWorkerUntilItsWindowCloses) {
    CQuorvanThread worker(*patient);
    worker.SetInfoBar(&infoBar);
    auto plot = TimePlot();
    FakeWindow view(log, kView);
    worker.RegisterGraph(*plot, view);
    worker.Resume();
    ASSERT_TRUE(log.WaitFor(kView, WM_GRAPH_BATCH, 1));
    const size_t cycles = log.Count(kInfoBar, WM_CYCLE_INDICES);
    // Waiting for the view, the worker steps no more, and a pause does not wait for a
    // view that cannot draw while its own thread is in Pause.
    EXPECT_FALSE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, cycles + 1, kQuiet));
    worker.Pause();
    worker.Resume();

    plot->link->MarkRemoved(); // the window closes: the worker wakes and goes on
    plot.reset();
    EXPECT_TRUE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, cycles + 2));
    EXPECT_EQ(log.Count(kView, WM_GRAPH_BATCH), 1u);
}

TEST_F(WorkerThreadTest, TwoWindowsClosedAtOnceWhileItRuns) {
    CQuorvanThread worker(*patient);
    auto first = TimePlot();
    auto second = TimePlot();
    FakeWindow firstView(log, 11);
    FakeWindow secondView(log, 12);
    firstView.DrawAtOnce(*first);
    secondView.DrawAtOnce(*second);
    worker.RegisterGraph(*first, firstView);
    worker.Resume();
    ASSERT_TRUE(log.WaitFor(11, WM_GRAPH_BATCH, 2));
    worker.RegisterGraph(*second, secondView); // while it runs
    ASSERT_TRUE(log.WaitFor(12, WM_GRAPH_BATCH, 2));
    first->link->MarkRemoved();
    second->link->MarkRemoved();
    first.reset(); // gone at once: the worker must not touch them again
    second.reset();
    worker.RequestStop(); // returns once both links are removed
}

TEST_F(WorkerThreadTest, DestroyedWhilePausedItEndsWithoutWritingTheCycleInProgress) {
    TempFolder folder;
    auto worker = std::make_unique<CQuorvanThread>(*patient, folder.path());
    worker->SetInfoBar(&infoBar);
    worker->SetStoreValues(true);
    auto plot = TimePlot();
    FakeWindow view(log, kView);
    view.DrawAtOnce(*plot);
    worker->RegisterGraph(*plot, view);
    worker->Resume();
    ASSERT_TRUE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, 3)); // two cycles written
    worker->Pause();
    worker->WaitUntilHeld();
    while (patient->Model.State.StepInCycle == 0) { // the next pass would write a cycle
        worker->Resume();
        worker->Pause();
        worker->WaitUntilHeld();
    }
    const ValueFileStatus status = worker->ValueFiles();
    EXPECT_GE(status.cyclesWritten, 2u);
    EXPECT_EQ(status.cyclesFailed, 0u);
    const size_t lines = CrLfLines(ReadFile(folder.path() / "flow.dat")).size();
    EXPECT_EQ(lines, 1 + status.cyclesWritten * 1112);

    plot->link->MarkRemoved(); // the document's graph windows are gone
    worker.reset();            // releases the pause, removes the link, ends
    EXPECT_EQ(CrLfLines(ReadFile(folder.path() / "flow.dat")).size(), lines);
}

TEST_F(WorkerThreadTest, TwoWorkersRecordingAtOnceNeverInterleaveTheirCycles) {
    TempFolder folder;
    auto other = PatientAt(500); // 0.12 s cycles: 1001 lines 1.2e-4 s apart
    CallLog otherLog;
    FakeWindow otherBar(otherLog, kInfoBar);
    {
        CQuorvanThread a(*patient, folder.path());
        CQuorvanThread b(*other, folder.path());
        a.SetInfoBar(&infoBar);
        b.SetInfoBar(&otherBar);
        a.SetStoreValues(true);
        b.SetStoreValues(true);
        a.Resume();
        b.Resume();
        ASSERT_TRUE(log.WaitFor(kInfoBar, WM_CYCLE_INDICES, 6));
        ASSERT_TRUE(otherLog.WaitFor(kInfoBar, WM_CYCLE_INDICES, 6));
    }
    for (const char* name : {"flow.dat", "cca.dat"}) {
        const std::vector<std::string> lines = CrLfLines(ReadFile(folder.path() / name));
        ASSERT_GT(lines.size(), 1u);
        // Every block of data lines is one whole cycle of one worker: its times run from
        // the cycle start in that worker's steps; the cycles of each worker follow in order.
        double next600 = 0;
        double next500 = 0;
        int cycles600 = 0;
        int cycles500 = 0;
        size_t at = 1;
        while (at < lines.size()) {
            ASSERT_LT(at + 1, lines.size()) << name;
            const double t0 = std::strtod(lines[at].c_str(), nullptr);
            const double step = std::strtod(lines[at + 1].c_str(), nullptr) - t0;
            const bool at600 = std::abs(step - 9e-5) < 1.5e-5;
            ASSERT_TRUE(at600 || std::abs(step - 1.2e-4) < 1.5e-5) << name << " line " << at;
            const size_t count = at600 ? 1112 : 1001;
            double& next = at600 ? next600 : next500;
            EXPECT_NEAR(t0, next, 1e-5) << name << " line " << at;
            next += at600 ? 0.1 : 0.12;
            (at600 ? cycles600 : cycles500) += 1;
            ASSERT_LE(at + count, lines.size()) << name;
            for (size_t j = 0; j < count; ++j) {
                const double t = std::strtod(lines[at + j].c_str(), nullptr);
                ASSERT_NEAR(t, t0 + j * (at600 ? 9e-5 : 1.2e-4), 1.1e-5) << name << " " << at + j;
            }
            at += count;
        }
        EXPECT_GE(cycles600, 5) << name;
        EXPECT_GE(cycles500, 5) << name;
    }
}

TEST(ThreadPriority, IdleClassIsAlwaysGrantedAndNormalIsAskedFor) {
    ManualResetEvent done(false);
    std::thread thread([&] { done.Wait(); });
    ASSERT_TRUE(SetIdlePriority(thread.native_handle()));
    int policy = -1;
    sched_param param{};
    ASSERT_EQ(pthread_getschedparam(thread.native_handle(), &policy, &param), 0);
    EXPECT_EQ(policy, SCHED_IDLE);
    // Leaving the idle class needs a privilege the tests may lack; when it is refused,
    // the thread keeps running idle.
    const bool normal = SetNormalPriority(thread.native_handle());
    ASSERT_EQ(pthread_getschedparam(thread.native_handle(), &policy, &param), 0);
    EXPECT_EQ(policy, normal ? SCHED_OTHER : SCHED_IDLE);
    done.Set();
    thread.join();
}
