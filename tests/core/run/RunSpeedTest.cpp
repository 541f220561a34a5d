// How fast a worker runs: the pacer holding each speed against a simulated machine's
// clock (no real sleeping), and one beat: a real worker that runs to a cycle's end and
// pauses itself there, once.

#include "run/CQuorvanThread.h"
#include "run/RealSpeedPacer.h"
#include "run/WindowTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kQuiet = 100ms;
constexpr auto kBounded = 20s;

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kBounded) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A machine that computes `machineSpeed` simulated seconds per wall-clock second, looked
// at by the pacer every millisecond of simulated time as the worker does; its naps pass
// on the machine's clock. Returns simulated seconds per wall-clock second over `seconds`
// of simulated time.
double RunOnMachine(double speed, double machineSpeed, double seconds) {
    constexpr double kLookEvery = 0.001;
    RealSpeedPacer pacer;
    double wall = 100.0;
    double simulated = 0;
    const double wallStart = wall;
    while (simulated < seconds) {
        simulated += kLookEvery;
        wall += kLookEvery / machineSpeed;
        wall += pacer.Look(wall, simulated, speed);
    }
    return simulated / (wall - wallStart);
}

} // namespace

TEST(RealSpeedPacer, HoldsEachSpeedAgainstTheWallClockAndFastestNotAtAll) {
    struct Case {
        double speed;
        double machineSpeed;
        double measured; // simulated seconds per wall-clock second
    };
    const Case cases[] = {
        {kRealSpeed, 40, 1}, // a machine 40 times as fast as real time
        {2, 40, 2},          //
        {5, 40, 5},          //
        {kFastest, 40, 40},  // as fast as the machine
        {5, 3, 3},           // a machine slower than the pace: flat out, no nap
    };
    for (const Case& c : cases) {
        // Over 20 simulated seconds the pacer's lead of 2 ms is below 0.1 %.
        EXPECT_NEAR(RunOnMachine(c.speed, c.machineSpeed, 20) / c.measured, 1, 0.001)
            << "speed " << c.speed << " on a machine of " << c.machineSpeed;
    }
}

TEST(RealSpeedPacer, ANewSpeedIsMeasuredFromTheLookItIsFirstSeenAt) {
    RealSpeedPacer pacer;
    EXPECT_EQ(pacer.Look(100.0, 5.0, kRealSpeed), 0); // first look: measures from here
    EXPECT_NEAR(pacer.Look(100.010, 5.013, kRealSpeed), 0.003, 1e-9);
    // At x5 the same 13 ms ahead would be 2.6 ms of wall-clock time, but the time run at
    // real speed is not counted against the new pace: it starts level.
    EXPECT_EQ(pacer.Look(100.010, 5.013, 5), 0);
    EXPECT_NEAR(pacer.Look(100.020, 5.078, 5), 0.003, 1e-9); // 65 ms simulated in 10 ms
    EXPECT_EQ(pacer.Look(100.020, 5.2, kFastest), 0);
    EXPECT_FALSE(pacer.Started());
}

namespace {

// The info bar as the worker sees it: counts the cycle starts it is told of.
class CycleCounter : public WindowTarget {
public:
    void Post(uint32_t message) override {
        if (message == WM_CYCLE_INDICES) {
            cycleStarts.fetch_add(1);
        }
    }
    void Invalidate(bool) override {}
    std::atomic<int> cycleStarts{0};
};

struct OneBeatWorker {
    PatientModel patient;
    CycleCounter infoBar;
    CQuorvanThread worker{patient};
    double period = patient.Model.State.CycleLength;

    OneBeatWorker() { worker.SetInfoBar(&infoBar); }

    // Asks for a beat and waits, bounded, until the worker has paused itself.
    bool OneBeat() {
        worker.RunOneBeat();
        if (!WaitUntil([&] { return !worker.IsRunning(); })) {
            return false;
        }
        worker.WaitUntilHeld();
        return true;
    }
};

} // namespace

TEST(OneBeat, TheWorkerRunsOneWholeCycleAndPausesItselfAtTheNextCycleStartOnce) {
    OneBeatWorker run;
    const ModelState& state = run.patient.Model.State;
    for (int beat = 1; beat <= 2; ++beat) {
        ASSERT_TRUE(run.OneBeat()) << "beat " << beat;
        EXPECT_EQ(state.StepInCycle, 0);
        EXPECT_DOUBLE_EQ(state.CycleStartTime, beat * run.period);
        EXPECT_EQ(run.worker.SimulatedTime(), state.CycleStartTime);
        // Held before the next cycle's start is told.
        EXPECT_EQ(run.infoBar.cycleStarts, beat);
        std::this_thread::sleep_for(kQuiet);
        EXPECT_FALSE(run.worker.IsRunning());
        EXPECT_EQ(run.worker.SimulatedTime(), state.CycleStartTime);
    }
}

TEST(OneBeat, FromTheMiddleOfACycleTheWorkerPausesAtItsEnd) {
    OneBeatWorker run;
    const ModelState& state = run.patient.Model.State;
    // Slow enough to catch it inside its second cycle.
    run.worker.SetSpeed(2);
    run.worker.Resume();
    ASSERT_TRUE(WaitUntil([&] { return run.worker.SimulatedTime() > 1.3 * run.period; }));
    ASSERT_TRUE(run.OneBeat());
    EXPECT_EQ(state.StepInCycle, 0);
    const int cycles = run.infoBar.cycleStarts;
    EXPECT_GE(cycles, 2);
    EXPECT_DOUBLE_EQ(state.CycleStartTime, cycles * run.period);
}

TEST(OneBeat, ResumeOrPauseTakesTheBeatsPlace) {
    OneBeatWorker run;
    run.worker.RunOneBeat();
    run.worker.Resume();
    // Running on past the beat's end.
    EXPECT_TRUE(WaitUntil([&] { return run.worker.SimulatedTime() > 3 * run.period; }));
    EXPECT_TRUE(run.worker.IsRunning());
    run.worker.RunOneBeat();
    run.worker.Pause();
    run.worker.WaitUntilHeld();
    const double held = run.worker.SimulatedTime();
    // A later Resume is not cut short by the beat asked for before the pause.
    run.worker.Resume();
    EXPECT_TRUE(WaitUntil([&] { return run.worker.SimulatedTime() > held + 2 * run.period; }));
    EXPECT_TRUE(run.worker.IsRunning());
}
