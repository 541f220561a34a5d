// Settling a study both ways in one run: the points of a study settled by plain cycles
// and by the extrapolated cycle map, interleaved point by point, with the cycles and the
// wall-clock time each way as ratios; and the teaching scenarios settled both ways, each
// answer's distance from a long plain reference.

#include "study/AcceleratedSettle.h"
#include "study/CycleMapPoint.h"
#include "study/Scenario.h"
#include "study/StudyPoint.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct StudyPoint {
    double kChem;     // LV.kChem
    double frequency; // beats per minute
    double R9;        // systemic arteriolar resistance
    int pump;         // Activate[0]
    int speed;        // rot/min
};

// Contractility against pump speed, heart rates from 50 to 180, random points, and points
// that stop being finite (no arteriolar resistance; a weak heart against a pump running
// backwards at 1500 rot/min).
std::vector<StudyPoint> StudyPoints() {
    const double R9 = 1.7e8;
    std::vector<StudyPoint> points;
    for (const double kChem : {1.0e8, 1.32e8, 1.64e8}) {
        for (const int speed : {2000, 2250, 2500}) {
            points.push_back({kChem, 75, R9, 1, speed});
        }
    }
    for (int f = 50; f <= 180; f += 10) {
        points.push_back({1.64e8, static_cast<double>(f), R9, 0, 1000});
    }
    std::mt19937 random(20260103);
    std::uniform_real_distribution<double> kChem(0.9e8, 2.0e8);
    std::uniform_real_distribution<double> frequency(50, 180);
    std::uniform_real_distribution<double> resistance(1.2e8, 2.4e8);
    std::uniform_int_distribution<int> speed(2000, 2500);
    for (int i = 0; i < 12; ++i) {
        points.push_back({kChem(random), frequency(random), resistance(random), i % 3 == 0 ? 1 : 0,
                          speed(random)});
    }
    points.push_back({1.64e8, 75, 0, 0, 1000});
    points.push_back({1.0e8, 75, R9, 1, 1500});
    return points;
}

std::unique_ptr<PatientModel> MakePatient(const StudyPoint& p) {
    auto patient = std::make_unique<PatientModel>();
    patient->LV.Edited.kChem = p.kChem;
    patient->Model.Edited.Frequency = p.frequency;
    patient->Model.Edited.R[9] = p.R9;
    patient->Model.Edited.Activate[device::RotationPump] = p.pump;
    patient->Model.Edited.Speed = p.speed;
    patient->TakeEditedParameters();
    return patient;
}

PointRun UntilSettled(double tolerance, int limit, SettleMethod method) {
    PointRun run;
    run.maxCycles = limit;
    run.settleTolerance = tolerance;
    run.method = method;
    return run;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Timed {
    PointOutcome outcome;
    double steps = 0; // the cost of a cycle is its steps: 60 / rate / 3e-5
    double seconds = 0;
    double cpuSeconds = 0;
};

Timed Settle(const StudyPoint& point, SettleMethod method) {
    auto patient = MakePatient(point);
    Timed timed;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    timed.outcome =
        RunStudyPoint(*patient, UntilSettled(kDefaultSettleTolerance, 1000, method),
                      [&](const CycleRecord& r) { timed.steps += static_cast<double>(r.steps); });
    timed.cpuSeconds = ThreadSeconds() - cpuStart;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    timed.seconds = took.count();
    return timed;
}

// The study at the default tolerance (1e-6) and limit (1000), one point after another on
// one thread, the two methods taking turns on each point (plain first on even points).
void BM_SettleStudy(benchmark::State& state) {
    const std::vector<StudyPoint> points = StudyPoints();
    double plainCycles = 0;
    double fastCycles = 0;
    double plainSteps = 0;
    double fastSteps = 0;
    double plainSeconds = 0;
    double fastSeconds = 0;
    double plainCpu = 0;
    double fastCpu = 0;
    int settledBoth = 0;
    int notFinite = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i) {
            Timed plain;
            Timed fast;
            if (i % 2 == 0) {
                plain = Settle(points[i], SettleMethod::Plain);
                fast = Settle(points[i], SettleMethod::Accelerated);
            } else {
                fast = Settle(points[i], SettleMethod::Accelerated);
                plain = Settle(points[i], SettleMethod::Plain);
            }
            plainCycles += plain.outcome.cyclesRun;
            fastCycles += fast.outcome.cyclesRun;
            plainSteps += plain.steps;
            fastSteps += fast.steps;
            plainSeconds += plain.seconds;
            fastSeconds += fast.seconds;
            plainCpu += plain.cpuSeconds;
            fastCpu += fast.cpuSeconds;
            settledBoth += plain.outcome.settled && fast.outcome.settled ? 1 : 0;
            notFinite += fast.outcome.firstNonFiniteCycle != 0 ? 1 : 0;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(points.size());
    state.counters["settled_both"] = settledBoth / iterations;
    state.counters["not_finite"] = notFinite / iterations;
    state.counters["cycles_plain"] = plainCycles / iterations;
    state.counters["cycles_anderson"] = fastCycles / iterations;
    state.counters["cycle_ratio"] = plainCycles / fastCycles;
    // Cycles differ in length with the heart rate: the steps are what a point costs.
    state.counters["step_ratio"] = plainSteps / fastSteps;
    state.counters["wall_ratio"] = plainSeconds / fastSeconds;
    state.counters["cpu_ratio"] = plainCpu / fastCpu;
    // 1 where the time saved is the steps saved: the extrapolation itself costs nothing.
    state.counters["wall_per_step"] = (plainSeconds / fastSeconds) / (plainSteps / fastSteps);
}
BENCHMARK(BM_SettleStudy)->Iterations(1)->Unit(benchmark::kSecond);

// One scenario of the library at its own tolerance and limit, both ways;
// the distance of each answer (CycleMapDistance: ml, ml/s, 1e-3 of a gate, mV, 1e-7
// mol/l) from the state of a plain run of 3,000 cycles (6,000 with the dialysis pump)
// at the same phase of the pump.
void SettleScenario(benchmark::State& state, const Scenario& scenario) {
    auto make = [&] {
        auto patient = std::make_unique<PatientModel>();
        ApplyScenario(scenario, *patient);
        patient->TakeEditedParameters();
        return patient;
    };
    for (auto _ : state) {
        auto plain = make();
        const PointOutcome plainOutcome = RunStudyPoint(
            *plain,
            UntilSettled(scenario.settleTolerance, scenario.settleLimit, SettleMethod::Plain),
            [](const CycleRecord&) {});
        auto fast = make();
        const PointOutcome fastOutcome = RunStudyPoint(
            *fast,
            UntilSettled(scenario.settleTolerance, scenario.settleLimit, SettleMethod::Accelerated),
            [](const CycleRecord&) {});
        const int period = CycleMapPeriod(fast->Model);
        int length = period == 1 ? 3000 : 6000;
        auto reference = make();
        // The reference at the phase of each answer: the answers' cycle counts modulo p.
        std::vector<std::pair<int, CycleMapPoint>> states;
        RunStudyPoint(*reference, UntilSettled(1e-300, length + 10, SettleMethod::Plain),
                      [&](const CycleRecord& r) {
                          if (r.cycle >= length) {
                              states.emplace_back(r.cycle, ReadCycleMapPoint(*reference));
                          }
                      });
        auto at = [&](int cycles) {
            const int p = period > 0 ? period : 1;
            for (const auto& [cycle, point] : states) {
                if ((cycle - cycles) % p == 0) {
                    return point;
                }
            }
            return states.front().second;
        };
        state.counters["cycles_plain"] = plainOutcome.cyclesRun;
        state.counters["cycles_anderson"] = fastOutcome.cyclesRun;
        state.counters["distance_plain"] =
            CycleMapDistance(ReadCycleMapPoint(*plain), at(plainOutcome.cyclesRun));
        state.counters["distance_anderson"] =
            CycleMapDistance(ReadCycleMapPoint(*fast), at(fastOutcome.cyclesRun));
        state.SetLabel(scenario.name + " " + fastOutcome.settle.method);
    }
}

} // namespace

// One benchmark per scenario of the library, BM_SettleScenario/NAME.
int main(int argc, char** argv) {
    std::string error;
    for (const Scenario& scenario : LoadScenarios(ScenarioFolder(RunningProgramFolder()), error)) {
        benchmark::RegisterBenchmark(
            ("BM_SettleScenario/" + scenario.name).c_str(),
            [scenario](benchmark::State& state) { SettleScenario(state, scenario); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
