// Speed of the circulation: one run pass (model and four chambers) and one default
// heart cycle of 0.8 s, with the real-time factor (simulated seconds per wall second).

#include "model/RunPass.h"
#include "model/vector/CodePath.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_Pass(benchmark::State& state) {
    auto patient = std::make_unique<PatientModel>();
    EnterRunLoop(*patient);
    for (auto _ : state) {
        RunModelPass(*patient);
        benchmark::DoNotOptimize(patient->Model.State.P);
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRunStepLength, benchmark::Counter::kIsRate);
    // The run's pressure of the left ventricle, so that a faster build shows it still
    // computes the same thing.
    state.SetLabel("LV Pmax " + std::to_string(patient->Model.State.Pmax[compartment::LV]));
}
BENCHMARK(BM_Pass);

void RunCycle(PatientModel& patient) {
    while (!RunModelPass(patient).cycleEnded) {
    }
}

// Times whole cycles of one patient and runs a cycle of the other, untimed, after each,
// so that a change of the machine's speed meanwhile falls on both alike; the timed
// patient's real-time factor.
void TimeAlternatingCycles(benchmark::State& state, PatientModel& timed, PatientModel& other) {
    EnterRunLoop(timed);
    EnterRunLoop(other);
    double simulated = 0;
    for (auto _ : state) {
        simulated += timed.Model.State.CycleLength;
        RunCycle(timed);
        state.PauseTiming();
        RunCycle(other);
        state.ResumeTiming();
    }
    state.counters["realtime_factor"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

// The default cycle on each code path: 0 plain, 1 plain with FMA instructions, 2 vector
// (where the processor has them; otherwise the fastest it has).
void BM_DefaultCycle(benchmark::State& state) {
    const ModelCodePath before = CurrentModelCodePath();
    SetModelCodePath(static_cast<ModelCodePath>(state.range(0)));
    auto patient = std::make_unique<PatientModel>();
    EnterRunLoop(*patient);
    double simulated = 0;
    for (auto _ : state) {
        simulated += patient->Model.State.CycleLength;
        RunCycle(*patient);
    }
    state.counters["realtime_factor"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.SetLabel("LV Pmax " + std::to_string(patient->Model.State.Pmax[compartment::LV]));
    SetModelCodePath(before);
}
BENCHMARK(BM_DefaultCycle)->Arg(2)->Arg(1)->Arg(0)->ArgName("path")->Unit(benchmark::kMillisecond);

// The default cycle on the fastest path with each valve scheme: 0 sealed, 1 step-end,
// alternating a cycle at a time.
void BM_DefaultCycleValves(benchmark::State& state) {
    auto sealed = std::make_unique<PatientModel>();
    auto stepEnd = std::make_unique<PatientModel>();
    stepEnd->Numerics.valves = ValveScheme::StepEnd;
    PatientModel& timed = state.range(0) == 0 ? *sealed : *stepEnd;
    TimeAlternatingCycles(state, timed, state.range(0) == 0 ? *stepEnd : *sealed);
    state.SetLabel(std::string(ValveSchemeName(timed.Numerics.valves)) + ", LV Pmax " +
                   std::to_string(timed.Model.State.Pmax[compartment::LV]));
}
BENCHMARK(BM_DefaultCycleValves)->Arg(0)->Arg(1)->ArgName("valves")->Unit(benchmark::kMillisecond);

// The default cycle on the fastest path without (0) and with (1) the length-dependent
// activation in both ventricles, alternating a cycle at a time.
void BM_DefaultCycleFrankStarling(benchmark::State& state) {
    auto off = std::make_unique<PatientModel>();
    auto on = std::make_unique<PatientModel>();
    for (CHeartChamber* c : {&on->LV, &on->RV}) {
        c->EditParameters([](ChamberParameters& x) { x.FrankStarling = 1; });
    }
    on->TakeEditedParameters();
    PatientModel& timed = state.range(0) == 0 ? *off : *on;
    TimeAlternatingCycles(state, timed, state.range(0) == 0 ? *on : *off);
    state.SetLabel(std::string(state.range(0) == 0 ? "law off" : "law on") + ", LV Pmax " +
                   std::to_string(timed.Model.State.Pmax[compartment::LV]));
}
BENCHMARK(BM_DefaultCycleFrankStarling)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("law")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
