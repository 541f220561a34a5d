#pragma once
// The simulation worker of one patient document: a thread that runs the patient's passes
// one after another, as fast as the processor allows at idle priority, until the
// document asks it to stop. Created paused; the first Resume enters the loop.

#include "RunGate.h"
#include "SimulationRun.h"

#include <cstdint>
#include <filesystem>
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
    // Holds the worker where it holds no lock and the model is between steps; returns
    // once it is held, so the model can be read or saved meanwhile.
    void Pause();
    bool IsRunning() const { return m_gate.IsRunning(); }
    // Releases a pause, asks the loop to end and waits until it has. The loop goes on,
    // removing one flagged graph link per pass, until the graph list is empty, so every
    // graph window must have marked its link removed.
    void RequestStop();

    // The info bar the cycle messages go to, or none.
    void SetInfoBar(WindowTarget* infoBar) { m_run.SetInfoBar(infoBar); }
    // Adds a graph window: the worker posts its batches to view.
    void RegisterGraph(GraphPlot& plot, WindowTarget& view) { m_run.RegisterGraph(plot, view); }
    // Points per graph batch.
    int32_t BatchSize() const { return m_run.BatchSize(); }
    // The cycle length the worker runs with, in s.
    double CyclePeriod() const { return m_run.CyclePeriod(); }

    // "Store values into file".
    void SetStoreValues(bool on) { m_run.SetStoreValues(on); }
    bool StoreValues() const { return m_run.StoreValues(); }
    ValueFileStatus ValueFiles() const { return m_run.ValueFiles(); }
    const std::filesystem::path& ValueFolder() const { return m_run.ValueFolder(); }

private:
    void Loop();

    SimulationRun m_run;
    RunGate m_gate;
    std::thread m_thread; // last: starts once everything it uses exists
};
