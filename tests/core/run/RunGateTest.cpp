// The gate between a worker and its owner, with a stand-in worker whose every move the
// test controls: a pause never waits for a worker caught in the middle of a pass, only
// for one inside a cycle-start step; the worker stops where it may be held.

#include "run/RunGate.h"
#include "run/CQuorvanThread.h"
#include "run/RealSpeedPacer.h"
#include "run/graph/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Long enough for the slowest build to get there, short where nothing may happen.
constexpr auto kQuiet = 100ms;
constexpr auto kBounded = 20s;

// A worker loop of passes, each stopping where the test says: mid-pass in `midPass`,
// inside a cycle-start step in `inCycleStart`.
struct StandInWorker {
    RunGate gate;
    ManualResetEvent midPassGo{true};
    ManualResetEvent cycleStartGo{true};
    std::atomic<bool> cycleStartPasses{false};
    std::atomic<int> passes{0};
    std::atomic<int> inCycleStart{0};
    std::atomic<int> midPass{0};
    std::thread thread;

    StandInWorker() {
        thread = std::thread([this] {
            gate.WaitForStart();
            for (;;) {
                gate.PausePoint();
                if (gate.StopRequested()) {
                    break;
                }
                midPass = 1;
                midPassGo.Wait();
                midPass = 0;
                if (cycleStartPasses) {
                    gate.EnterCycleStart();
                    inCycleStart = 1;
                    cycleStartGo.Wait();
                    inCycleStart = 0;
                    gate.LeaveCycleStart();
                }
                ++passes;
            }
            gate.Ended();
        });
    }
    ~StandInWorker() {
        midPassGo.Set();
        cycleStartGo.Set();
        gate.RequestStop();
        thread.join();
    }
};

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kBounded) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(RunGate, PauseReturnsAtOnceWhileTheWorkerIsCaughtInAPass) {
    // Stopped before it runs: a reset while it runs may come as a pass gets through, and
    // midPass would then show a worker that is not caught.
    StandInWorker worker;
    worker.midPassGo.Reset();
    worker.gate.Resume();
    ASSERT_TRUE(WaitUntil([&] { return worker.midPass == 1; }));

    // The worker has no processor as far as the owner can tell: Pause does not wait.
    auto paused = std::async(std::launch::async, [&] { worker.gate.Pause(); });
    ASSERT_EQ(paused.wait_for(kBounded), std::future_status::ready);
    EXPECT_FALSE(worker.gate.IsRunning());

    // Once free it finishes its pass and stands at the top of the next one.
    const int passes = worker.passes;
    worker.midPassGo.Set();
    worker.gate.WaitUntilHeld();
    EXPECT_EQ(worker.passes, passes + 1);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(worker.passes, passes + 1);

    worker.gate.Resume();
    EXPECT_TRUE(WaitUntil([&] { return worker.passes > passes + 3; }));
}

TEST(RunGate, PauseWaitsOnlyForACycleStartStepInProgress) {
    StandInWorker worker;
    worker.cycleStartPasses = true;
    worker.cycleStartGo.Reset();
    worker.gate.Resume();
    ASSERT_TRUE(WaitUntil([&] { return worker.inCycleStart == 1; }));

    auto paused = std::async(std::launch::async, [&] { worker.gate.Pause(); });
    EXPECT_EQ(paused.wait_for(kQuiet), std::future_status::timeout);
    worker.cycleStartGo.Set();
    ASSERT_EQ(paused.wait_for(kBounded), std::future_status::ready);
    worker.gate.WaitUntilHeld();
    EXPECT_EQ(worker.inCycleStart, 0);
}

TEST(RunGate, APauseBeforeACycleStartStepHoldsTheWorkerRightThere) {
    StandInWorker worker;
    worker.cycleStartPasses = true;
    worker.midPassGo.Reset();
    worker.gate.Resume();
    ASSERT_TRUE(WaitUntil([&] { return worker.midPass == 1; }));
    worker.gate.Pause(); // returns at once: the step has not begun
    worker.midPassGo.Set();
    worker.gate.WaitUntilHeld();
    EXPECT_EQ(worker.inCycleStart, 0);
    const int passes = worker.passes;
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(worker.passes, passes);
    EXPECT_EQ(worker.inCycleStart, 0);

    worker.gate.Resume();
    EXPECT_TRUE(WaitUntil([&] { return worker.passes > passes + 2; }));
}

TEST(RunGate, StopReturnsAtOnceAndTellsWhenTheLoopHasEnded) {
    auto worker = std::make_unique<StandInWorker>();
    worker->midPassGo.Reset();
    worker->gate.Resume();
    ASSERT_TRUE(WaitUntil([&] { return worker->midPass == 1; }));
    worker->gate.RequestStop();
    EXPECT_FALSE(worker->gate.HasEnded());
    worker->midPassGo.Set();
    EXPECT_TRUE(WaitUntil([&] { return worker->gate.HasEnded(); }));
}

TEST(RealSpeedPacer, HoldsTheSimulationLevelWithTheWallClock) {
    RealSpeedPacer pacer;
    EXPECT_FALSE(pacer.Started());
    pacer.Restart(100.0, 5.0);
    EXPECT_TRUE(pacer.Started());
    struct Case {
        double wall;
        double simulated;
        double nap;
    };
    const Case cases[] = {
        {100.000, 5.000, 0},                                  // level
        {100.010, 5.011, 0},                                  // within the lead
        {100.010, 5.013, 0.003},                              // ahead: sleeps it off
        {100.010, 5.100, RealSpeedPacer::kLongestNapSeconds}, // far ahead: one longest nap
        {100.200, 5.000, 0},                                  // behind: no sleep, no sprint either
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(pacer.NapSeconds(c.wall, c.simulated), c.nap, 1e-9)
            << c.wall << " " << c.simulated;
    }
    // Further behind than it may make up: measured afresh from there.
    EXPECT_EQ(pacer.NapSeconds(101.0, 5.0), 0);
    EXPECT_NEAR(pacer.NapSeconds(101.0, 5.003), 0.003, 1e-9);
    // Moved on by beats run while the worker was held: measured afresh, not slept off.
    EXPECT_EQ(pacer.NapSeconds(101.5, 17.5), 0);
    EXPECT_NEAR(pacer.NapSeconds(101.5, 17.503), 0.003, 1e-9);
}

TEST(RealSpeedPacer, AWorkerAtRealSpeedNeverRunsAheadOfTheClock) {
    // Nor twice or five times as fast ahead of its pace.
    for (const double speed : {kRealSpeed, 2.0, 5.0}) {
        PatientModel patient;
        CQuorvanThread worker(patient);
        worker.SetSpeed(speed);
        const auto start = std::chrono::steady_clock::now();
        worker.Resume();
        ASSERT_TRUE(WaitUntil([&] { return worker.SimulatedTime() >= 0.3; }));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Flat out the same model runs many times faster than real time.
        EXPECT_GE(wall, 0.3 / speed - RealSpeedPacer::kLeadSeconds - 0.002) << "x" << speed;
        worker.Pause();
    }
}
