#include "SimulationRun.h"

#include "CycleFinite.h"
#include "RunGate.h"
#include "WindowTarget.h"
#include "graph/ServeGraph.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Rows of a cycle buffer: trunc(period / Dt) + 3. A cycle length the model let run to
// infinity or NaN (a heart rate of 0 or not a number) has no row count of its own: it
// gets the most rows there can be, or none.
int32_t CycleRows(double period, double step) {
    const double steps = std::trunc(period / step);
    constexpr double kMostSteps = std::numeric_limits<int32_t>::max() - 3;
    if (steps >= kMostSteps) {
        return std::numeric_limits<int32_t>::max();
    }
    if (!(steps > -3)) {
        return 0;
    }
    return static_cast<int32_t>(steps) + 3;
}

} // namespace

struct SimulationRun::Hooks : NoPassHooks {
    SimulationRun& run;

    void BeforeStep(double period, bool cycleStart) {
        run.m_period.store(period, std::memory_order_relaxed);
        run.m_source.cyclePeriod = period;
        run.m_nRows = CycleRows(period, run.m_patient.Model.Dt);
        const ModelState& state = run.m_patient.Model.State;
        const bool store = run.StoreValues();
        if (store && cycleStart) {
            run.m_recorder.CycleStart(run.m_nRows, state.CycleStartTime, run.m_patient.Model.Dt);
        }
        run.GraphPass();
        if (store) {
            run.m_recorder.Step(run.m_patient, state.StepInCycle);
        } else {
            run.m_recorder.Interrupt();
        }
        run.m_cycleStartPass = cycleStart;
    }

    void AtCycleStart() {
        // Before the model's first step of the cycle, which resets the extremes the
        // indices are made from.
        if (WindowTarget* infoBar = run.m_pInfoBar.load(std::memory_order_acquire)) {
            run.m_patient.Model.ComputeHemodynamicIndices();
            infoBar->Post(WM_CYCLE_INDICES);
            infoBar->Post(WM_CYCLE_VOLUMES);
        }
        // From here to the end of the pass the stored cycle start is rewritten.
        if (run.m_gate != nullptr) {
            run.m_gate->EnterCycleStart();
        }
    }

    void AfterModelStep(double tInCycle) {
        run.m_source.tInCycle = tInCycle;
        const CCirculationModel& model = run.m_patient.Model;
        // The volumes the cycle's first step began from, once per cycle.
        std::array<double, kCompartmentCount> cycleStartV;
        if (run.m_cycleStartPass) {
            cycleStartV = model.ReadCycleSnapshot().volumes;
        }
        run.m_flowMeter.Add(model.State, {model.PumpOn(), model.ShuntOn(), model.DialysisOn()},
                            model.Dt, run.m_cycleStartPass ? &cycleStartV : nullptr);
    }

    void AtCycleEnd() {
        MeasuredFlows measured = run.m_flowMeter.Finish(run.m_patient.Model.Dt);
        measured.Vmin = run.m_patient.Model.State.Vmin;
        {
            std::lock_guard lock(run.m_measuredMutex);
            run.m_measured = measured;
        }
        run.m_cyclesEnded += 1;
        // Once: a state that went non-finite stays so.
        if (run.m_firstNotFinite.load(std::memory_order_relaxed) == 0 &&
            !CycleStayedFinite(run.m_patient.Model)) {
            std::string cause = FindNotFiniteCause(run.m_patient);
            {
                std::lock_guard lock(run.m_measuredMutex);
                run.m_notFiniteCause = std::move(cause);
            }
            run.m_firstNotFinite.store(run.m_cyclesEnded, std::memory_order_release);
        }
        // The state now opens the next cycle: the graphs sample it at its time in that cycle
        // (the step's overshoot past the cycle's length), not at the old cycle's length on
        // top of the beat the sweep moves on to.
        run.m_source.tInCycle -= run.m_source.cyclePeriod;
        run.SweepUpdate();
    }
};

SimulationRun::SimulationRun(PatientModel& patient, std::filesystem::path valueFolder)
    : m_patient(patient), m_recorder(std::move(valueFolder)),
      m_period(patient.Model.State.CycleLength) {
    m_source.patient = &patient;
    m_source.cyclePeriod = patient.Model.State.CycleLength;
}

void SimulationRun::EnterLoop() {
    EnterRunLoop(m_patient);
    m_source.tInCycle = 0;
}

ModelPassResult SimulationRun::Pass() {
    Hooks hooks{{}, *this};
    const ModelPassResult result = RunPass(m_patient, hooks);
    if (result.cycleStarted && m_gate != nullptr) {
        m_gate->LeaveCycleStart();
    }
    const ModelState& state = m_patient.Model.State;
    m_simulatedTime.store(state.CycleStartTime + (result.cycleEnded ? 0 : m_source.tInCycle),
                          std::memory_order_relaxed);
    return result;
}

void SimulationRun::GraphPass() {
    GraphLink* const last = m_graphs.Last();
    for (GraphLink* link = m_graphs.First(); link != last; link = link->next) {
        if (link->Removed()) {
            // One removal per pass; the links after it wait for the next pass.
            m_graphs.Remove(link);
            return;
        }
        ServeGraph(*link, m_source, kGraphBatchSize, m_gate);
    }
}

void SimulationRun::SweepUpdate() {
    if (m_graphs.Empty()) {
        return;
    }
    SweepChange change;
    change.period = m_source.cyclePeriod;
    if (const auto pending = m_patient.Model.PendingCycleLength()) {
        change.newRate = pending->rateChanges;
        change.newPeriod = pending->cycleLength;
    }
    const GraphLink* const last = m_graphs.Last();
    for (GraphLink* link = m_graphs.First(); link != last; link = link->next) {
        UpdateSweep(*link, change);
    }
}
