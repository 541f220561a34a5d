#pragma once
// Pause, resume and stop between the owner of a worker and the worker itself.
//
// The worker runs in the idle scheduling class: on a busy machine it may wait a long
// time for a processor, anywhere in a pass. So the owner never waits for it to reach the
// top of a pass. Pause returns at once unless the worker is inside the model's and the
// chambers' first step of a cycle, the only part of a pass that writes what a save reads
// (the stored cycle start); that part is a few microseconds of a cycle. The worker stops
// at the top of its next pass, or right before a cycle-start step.
//
// The worker is also held while it waits for a graph view to draw, so a pause never
// waits for a view that can only draw once its own thread is free again.
//
// One beat: the owner lets the worker run to the end of the heart cycle in hand, and the
// worker pauses itself there, so the owner never waits for the cycle to end.
//
// No lock is shared with the worker: a worker that lost its processor while holding one
// would hold up the owner with it. Both sides meet through three atomic words.

#include <atomic>
#include <cstdint>

class RunGate {
public:
    // Owner.
    void Resume();
    // Lets the worker run to the end of the cycle in hand (a whole cycle when it stands
    // at a cycle start), where it pauses itself before the next cycle's first pass.
    // Resume or Pause meanwhile takes its place.
    void RunOneBeat();
    // The worker goes no further than the top of its next pass. Returns at once, or
    // once the cycle-start step it is in has ended.
    void Pause();
    // After Pause: returns once the worker stands still (held, or not in its loop at
    // all), so every part of the model may be read. Waits for the worker to get a
    // processor; for tests and tools, not for the user interface.
    void WaitUntilHeld();
    bool IsRunning() const { return (m_control.load(std::memory_order_acquire) & kRun) != 0; }
    // Releases a pause and asks the loop to end; returns at once.
    void RequestStop();
    bool StopRequested() const { return (m_control.load(std::memory_order_acquire) & kStop) != 0; }
    // The loop has returned.
    bool HasEnded() const { return m_worker.load(std::memory_order_acquire) == kEnded; }

    // Worker. Before the loop: returns once the worker is let run (or stopped).
    void WaitForStart() { Hold(); }
    // Top of a pass: one atomic load unless paused. True when the worker was held.
    bool PausePoint() {
        if ((m_control.load(std::memory_order_acquire) & (kRun | kStop)) == 0) {
            Hold();
            return true;
        }
        return false;
    }
    // At a cycle end: true when the cycle of a RunOneBeat has ended, the worker now
    // paused (held at its next PausePoint). One atomic load unless a beat was asked for.
    bool BeatEnded() {
        const int32_t control = m_control.load(std::memory_order_acquire);
        return (control & kOneBeat) != 0 && EndBeat(control);
    }
    // Around the first model and chamber steps of a cycle: a pause that comes first
    // holds the worker right there; a pause that comes later waits for LeaveCycleStart.
    void EnterCycleStart();
    void LeaveCycleStart();
    // Around a wait for another thread: the worker counts as held meanwhile, and stays
    // held afterwards while a pause lasts.
    void BeginWait();
    void EndWait() { Hold(); }
    // The loop has returned.
    void Ended();

private:
    // Whether it may run and whether it must stop, in one word, so the worker waits on one
    // address.
    static constexpr int32_t kRun = 1;
    static constexpr int32_t kStop = 2;
    // It runs to the end of the cycle in hand only (with kRun).
    static constexpr int32_t kOneBeat = 4;
    // What the worker is doing.
    static constexpr int32_t kStepping = 0;
    static constexpr int32_t kHeld = 1;
    static constexpr int32_t kEnded = 2;

    bool Released() const { return (m_control.load() & (kRun | kStop)) != 0; }
    void SetWorker(int32_t worker);
    // Clears kRun and kOneBeat together, unless the owner has taken the beat back.
    bool EndBeat(int32_t control);
    // Held until released. The sequentially consistent store of kStepping before the
    // last look at m_control pairs with Pause's store and WaitUntilHeld's look: either
    // the worker sees the pause, or the owner sees it stepping.
    void Hold();

    std::atomic<int32_t> m_control{0};
    std::atomic<int32_t> m_worker{kHeld}; // held before its loop
    std::atomic<int32_t> m_cycleStart{0}; // 1 inside a cycle-start step
};
