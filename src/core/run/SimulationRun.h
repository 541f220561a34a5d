#pragma once
// Everything one pass of a patient's worker reads and writes, and the pass itself: the
// graph windows served, the info bar told at every cycle start, the value files recorded,
// around the model's own share of the pass. A plain object, so that the tests and the
// batch runner step it deterministically on their own thread; CQuorvanThread only adds
// pause, resume, stop and priorities around it.

#include "MeasuredFlows.h"
#include "ValueRecorder.h"
#include "graph/GraphList.h"
#include "model/RunPass.h"
#include "plot/PlotSource.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

class RunGate;
class WindowTarget;

// Points per graph batch.
inline constexpr int32_t kGraphBatchSize = 10;

class SimulationRun {
public:
    explicit SimulationRun(PatientModel& patient, std::filesystem::path valueFolder = kValueFolder);

    SimulationRun(const SimulationRun&) = delete;
    SimulationRun& operator=(const SimulationRun&) = delete;

    // Loop entry: the run's step length, every counter at a cycle start.
    void EnterLoop();
    // One pass, in the run's order: cycle length, recorder cycle start, graph pass,
    // recorder step, indices and the two cycle messages, the model's and the chambers'
    // steps, and at a cycle end the sweep of every time plot.
    ModelPassResult Pass();

    // Any thread.
    void SetInfoBar(WindowTarget* infoBar) { m_pInfoBar.store(infoBar, std::memory_order_release); }
    void SetStoreValues(bool on) { m_bStoreValues.store(on ? 1 : 0, std::memory_order_relaxed); }
    bool StoreValues() const { return m_bStoreValues.load(std::memory_order_relaxed) != 0; }
    int32_t BatchSize() const { return kGraphBatchSize; }
    double CyclePeriod() const { return m_period.load(std::memory_order_relaxed); }
    // Simulated time at the end of the last pass, in s.
    double SimulatedTime() const { return m_simulatedTime.load(std::memory_order_relaxed); }
    ValueFileStatus ValueFiles() const { return m_recorder.Status(); }
    const std::filesystem::path& ValueFolder() const { return m_recorder.Folder(); }

    // User-interface thread: adds a graph window; the worker serves it from its next pass.
    void RegisterGraph(GraphPlot& plot, WindowTarget& view) { m_graphs.Register(plot, view); }

    // The worker's own thread.
    bool GraphListEmpty() const { return m_graphs.Empty(); }
    // Where the worker may be held while it waits for a view; none by default.
    void SetGate(RunGate* gate) { m_gate = gate; }
    // Appends the recorded cycle in hand, for a run that ends at a cycle end.
    std::string FinishValueFiles() { return m_recorder.Finish(); }
    int32_t Rows() const { return m_nRows; }
    // Any thread: what the last completed cycle measured (no samples before the first).
    MeasuredFlows LastMeasured() const {
        std::lock_guard lock(m_measuredMutex);
        return m_measured;
    }
    double TimeInCycle() const { return m_source.tInCycle; }
    // Any thread: the first cycle of this run (counted from 1) whose end was no longer
    // finite, 0 while every cycle gave numbers; and why, as FindNotFiniteCause said then
    // (empty when it saw no cause).
    int32_t FirstNotFiniteCycle() const { return m_firstNotFinite.load(std::memory_order_acquire); }
    std::string NotFiniteCause() const {
        std::lock_guard lock(m_measuredMutex);
        return m_notFiniteCause;
    }

private:
    struct Hooks;

    void GraphPass();
    void SweepUpdate();

    PatientModel& m_patient;
    GraphList m_graphs;
    ValueRecorder m_recorder;
    RunGate* m_gate = nullptr;
    std::atomic<WindowTarget*> m_pInfoBar{nullptr};
    std::atomic<int32_t> m_bStoreValues{0};
    std::atomic<double> m_period;
    std::atomic<double> m_simulatedTime{0};
    int32_t m_nRows = 0;
    FlowMeter m_flowMeter;
    bool m_cycleStartPass = false; // the pass in hand began a cycle
    int32_t m_cyclesEnded = 0;
    std::atomic<int32_t> m_firstNotFinite{0};
    // Written once per cycle end by the run's thread, read by any.
    mutable std::mutex m_measuredMutex;
    MeasuredFlows m_measured;
    std::string m_notFiniteCause; // written once, before m_firstNotFinite
    PlotSource m_source;          // the patient, this pass's cycle length, m_tInCycle
};
