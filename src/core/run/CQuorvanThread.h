#pragma once
// The simulation worker of one patient document: a thread that runs the patient's passes
// one after another, as fast as the processor allows at idle priority (or paced against
// the wall clock: at real speed, twice or five times as fast), until the document asks it
// to stop. Created paused; the first Resume enters the loop.

#include "RealSpeedPacer.h"
#include "RunGate.h"
#include "SimulationRun.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

class WindowTarget;
struct GraphPlot;

class CQuorvanThread {
public:
    // Creates the worker paused, at idle priority, with an empty graph list. The patient
    // must outlive the worker. The value files go into valueFolder.
    explicit CQuorvanThread(PatientModel& patient,
                            std::filesystem::path valueFolder = kValueFolder);
    // Stops the worker (RequestStop) if it has not ended yet. A cycle still being
    // recorded is dropped, not written.
    ~CQuorvanThread();

    CQuorvanThread(const CQuorvanThread&) = delete;
    CQuorvanThread& operator=(const CQuorvanThread&) = delete;

    // Lets the worker run (the first time: enters the loop).
    void Resume();
    // The worker steps no further than the top of its next pass; returns at once (or
    // after the few microseconds of a cycle-start step), without waiting for an idle
    // worker to get a processor. The stored cycle start and the edited parameters may be
    // read and saved afterwards.
    void Pause();
    // Lets the worker run to the end of the heart cycle in hand (a whole cycle from a
    // cycle start), where it pauses itself; returns at once.
    void RunOneBeat() { m_gate.RunOneBeat(); }
    // After Pause: returns once the worker stands still, so that any part of the model
    // may be read. It may wait long on a busy machine: not for the user interface.
    void WaitUntilHeld() { m_gate.WaitUntilHeld(); }
    bool IsRunning() const { return m_gate.IsRunning(); }
    // Any thread: what the last completed cycle measured.
    MeasuredFlows LastMeasured() const { return m_run.LastMeasured(); }
    // One thread (the user interface's): true the first time it is asked after the run
    // stopped being finite, with the cycle it stopped at and why (empty: no cause seen).
    bool TakeNotFiniteNews(int32_t& cycle, std::string& cause);
    // Any thread: the first cycle that was no longer finite, 0 while all gave numbers.
    int32_t FirstNotFiniteCycle() const { return m_run.FirstNotFiniteCycle(); }
    // Releases a pause and asks the loop to end, returning at once. The loop goes on,
    // removing one flagged graph link per pass, until the graph list is empty, so every
    // graph window must have marked its link removed.
    void BeginStop();
    // The loop has returned: the patient may go.
    bool HasEnded() const { return m_gate.HasEnded(); }
    // BeginStop, then waits until the loop has returned.
    void RequestStop();

    // The info bar the cycle messages go to, or none.
    void SetInfoBar(WindowTarget* infoBar) { m_run.SetInfoBar(infoBar); }
    // Adds a graph window: the worker posts its batches to view.
    void RegisterGraph(GraphPlot& plot, WindowTarget& view) { m_run.RegisterGraph(plot, view); }
    // Points per graph batch.
    int32_t BatchSize() const { return m_run.BatchSize(); }
    // The cycle length the worker runs with, in s.
    double CyclePeriod() const { return m_run.CyclePeriod(); }
    // Simulated time so far, in s; any thread.
    double SimulatedTime() const { return m_run.SimulatedTime(); }

    // Simulated seconds per wall-clock second: kRealSpeed, 2, 5, ... or kFastest (not
    // paced). Any thread; the worker takes it within a millisecond of simulated time.
    void SetSpeed(double speed) { m_speed.store(speed, std::memory_order_relaxed); }
    double Speed() const { return m_speed.load(std::memory_order_relaxed); }
    // Holds the simulated time level with the wall clock, or lets it run flat out.
    void SetRealSpeed(bool on) { SetSpeed(on ? kRealSpeed : kFastest); }
    bool RealSpeed() const { return Speed() == kRealSpeed; }

    // "Store values into file".
    void SetStoreValues(bool on) { m_run.SetStoreValues(on); }
    bool StoreValues() const { return m_run.StoreValues(); }
    ValueFileStatus ValueFiles() const { return m_run.ValueFiles(); }
    const std::filesystem::path& ValueFolder() const { return m_run.ValueFolder(); }

private:
    void Loop();

    SimulationRun m_run;
    bool m_notFiniteTold = false; // the user interface's thread only
    RunGate m_gate;
    std::atomic<double> m_speed{kFastest};
    std::thread m_thread; // last: starts once everything it uses exists
};
