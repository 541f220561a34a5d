// Speed of the circulation: one run pass (model and four chambers) and one default
// heart cycle of 0.8 s, with the real-time factor (simulated seconds per wall second).

#include "model/CodePath.h"
#include "model/RunPass.h"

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

// The default cycle on the vector path (where the processor has AVX2) and on the plain
// scalar path that computes the same values.
void BM_DefaultCycle(benchmark::State& state) {
    const ModelCodePath before = CurrentModelCodePath();
    if (state.range(0) == 0) {
        SetModelCodePath(ModelCodePath::Plain);
    }
    auto patient = std::make_unique<PatientModel>();
    EnterRunLoop(*patient);
    double simulated = 0;
    for (auto _ : state) {
        simulated += patient->Model.State.CycleLength;
        while (!RunModelPass(*patient).cycleEnded) {
        }
    }
    state.counters["realtime_factor"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.SetLabel("LV Pmax " + std::to_string(patient->Model.State.Pmax[compartment::LV]));
    SetModelCodePath(before);
}
BENCHMARK(BM_DefaultCycle)->Arg(1)->Arg(0)->ArgName("vector")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
