// Speed of the worker's pass: bare, serving one and four time plots whose views draw at
// once, and recording the value files (a whole default cycle, its append included), so
// that what graphs and recording add shows against the bare pass.

#include "model/Topology.h"
#include "plot/PlotQuantity.h"
#include "run/SimulationRun.h"
#include "run/ValueFiles.h"
#include "run/WindowTarget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A view that has drawn each batch by the time the worker looks again.
class DrawingView : public WindowTarget {
public:
    explicit DrawingView(GraphPlot& plot) : m_plot(plot) {}
    void Post(uint32_t) override {
        ++batches;
        m_plot.link->drawn.Set();
    }
    void Invalidate(bool) override {}
    long batches = 0;

private:
    GraphPlot& m_plot;
};

class NullWindow : public WindowTarget {
public:
    void Post(uint32_t) override {}
    void Invalidate(bool) override {}
};

// A patient's run with `graphs` time plots of the LV pressure, the info bar attached.
struct Bench {
    explicit Bench(int graphs, const std::filesystem::path& values = kValueFolder)
        : patient(std::make_unique<PatientModel>()), run(*patient, values) {
        for (int g = 0; g < graphs; ++g) {
            auto plot = std::make_unique<GraphPlot>();
            plot->plotRect = {0, 0, 800, 400};
            plot->xType = plot_type::Time;
            plot->xMax = 0.8;
            plot->yType = plot_type::P;
            plot->yMax = 21333.33;
            GraphCurve curve;
            curve.yIndex = compartment::LV;
            plot->curves.push_back(curve);
            views.push_back(std::make_unique<DrawingView>(*plot));
            run.RegisterGraph(*plot, *views.back());
            plots.push_back(std::move(plot));
        }
        run.SetInfoBar(&infoBar);
        run.EnterLoop();
    }
    ~Bench() {
        for (auto& plot : plots) {
            plot->link->MarkRemoved();
        }
        while (!run.GraphListEmpty()) {
            run.Pass();
        }
    }

    void Cycle() {
        while (!run.Pass().cycleEnded) {
        }
    }

    std::unique_ptr<PatientModel> patient;
    SimulationRun run;
    NullWindow infoBar;
    std::vector<std::unique_ptr<GraphPlot>> plots;
    std::vector<std::unique_ptr<DrawingView>> views;
};

// Times the passes and reports the batches handed over per pass.
void RunPasses(benchmark::State& state, Bench& bench) {
    for (auto _ : state) {
        bench.run.Pass();
        benchmark::DoNotOptimize(bench.patient->Model.State.P);
    }
    long batches = 0;
    for (const auto& view : bench.views) {
        batches += view->batches;
    }
    state.counters["batches"] =
        benchmark::Counter(static_cast<double>(batches), benchmark::Counter::kAvgIterations);
}

void BM_WorkerPass(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)));
    RunPasses(state, bench);
}
BENCHMARK(BM_WorkerPass)->Arg(0)->Arg(1)->Arg(4)->ArgName("graphs");

// The four plots of a lesson's graph presets (the Wiggers pressures, both pressure-volume
// loops, the valve flows: nine curves), their views drawing at once.
// Opens the four plots of a lesson's graph presets in the bench's run.
void AddLessonPlots(Bench& bench) {
    using namespace compartment;
    struct Plot {
        uint32_t xType;
        uint32_t yType;
        double xMax;
        double yMax;
        std::vector<std::pair<int32_t, int32_t>> curves;
    };
    const std::vector<Plot> lesson = {
        {plot_type::Time, plot_type::P, 0.8, 21333.33, {{0, Ao}, {0, LV}, {0, LA}}},
        {plot_type::V, plot_type::P, 2e-4, 21333.33, {{LV, LV}}},
        {plot_type::V, plot_type::P, 2e-4, 5333.33, {{RV, RV}}},
        {plot_type::Time,
         plot_type::F,
         0.8,
         1e-3,
         {{0, connection::RA_RV},
          {0, connection::RV_Pa},
          {0, connection::LA_LV},
          {0, connection::LV_Ao}}},
    };
    for (const Plot& shown : lesson) {
        auto plot = std::make_unique<GraphPlot>();
        plot->plotRect = {40, 20, 590, 420};
        plot->xType = shown.xType;
        plot->xMax = shown.xMax;
        plot->yType = shown.yType;
        plot->yMax = shown.yMax;
        for (const auto& [x, y] : shown.curves) {
            GraphCurve curve;
            curve.xIndex = x;
            curve.yIndex = y;
            plot->curves.push_back(curve);
        }
        bench.views.push_back(std::make_unique<DrawingView>(*plot));
        bench.run.RegisterGraph(*plot, *bench.views.back());
        bench.plots.push_back(std::move(plot));
    }
}

void BM_WorkerPassLessonPlots(benchmark::State& state) {
    Bench bench(0);
    AddLessonPlots(bench);
    RunPasses(state, bench);
}
BENCHMARK(BM_WorkerPassLessonPlots);

// The lesson's plots against none, in turns of a thousand passes of two patients that run
// alike, so that the processor's changes of speed fall on both: "serving" is the share
// the plots add to a bare pass.
void BM_LessonPlotsAgainstBarePass(benchmark::State& state) {
    constexpr int kTurn = 1000;
    Bench bare(0);
    Bench served(0);
    AddLessonPlots(served);
    double bareSeconds = 0;
    double servedSeconds = 0;
    const auto timeTurn = [](Bench& bench) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTurn; ++i) {
            bench.run.Pass();
        }
        benchmark::DoNotOptimize(bench.patient->Model.State.P);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        bareSeconds += timeTurn(bare);
        servedSeconds += timeTurn(served);
    }
    const auto passes = static_cast<double>(state.iterations()) * kTurn;
    state.counters["bare_ns"] = bareSeconds / passes * 1e9;
    state.counters["served_ns"] = servedSeconds / passes * 1e9;
    state.counters["serving"] = servedSeconds / bareSeconds - 1;
}
BENCHMARK(BM_LessonPlotsAgainstBarePass)->Unit(benchmark::kMillisecond);

std::filesystem::path BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("quorvan_bench_values_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// A whole default cycle per iteration, recording off (0) or on (1): the per-pass cost of
// recording is the difference averaged over the cycle's 26668 passes.
void BM_WorkerCycle(benchmark::State& state) {
    const bool record = state.range(0) != 0;
    const std::filesystem::path folder = BenchFolder();
    Bench bench(0, folder);
    bench.run.SetStoreValues(record);
    bench.Cycle();
    for (auto _ : state) {
        bench.Cycle();
        state.PauseTiming();
        DeleteValueFiles(folder); // the files stay small; the header goes in every time
        state.ResumeTiming();
    }
    const ValueFileStatus status = bench.run.ValueFiles();
    state.counters["per_pass_ns"] = benchmark::Counter(
        26668e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Simulated seconds per wall second: the default cycle is 0.8 s.
    state.counters["realtime_factor"] =
        benchmark::Counter(0.8, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(record ? "cycles written " + std::to_string(status.cyclesWritten) +
                                (status.lastError.empty() ? "" : ", " + status.lastError)
                          : "recording off");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WorkerCycle)->Arg(0)->Arg(1)->ArgName("record")->Unit(benchmark::kMillisecond);

// One default cycle's append to the ten files alone, of values with six significant
// digits in the magnitudes of the model's (flows, volumes, pressures, chamber values).
void BM_WriteValueFiles(benchmark::State& state) {
    const std::filesystem::path folder = BenchFolder();
    ValueBuffers buffers(26669, 123.45678);
    const double scales[kValueArrayCount] = {1e-4, 1e4, 1e-4, -10, -1, 1, 0.1, 1, -80, 1e-7};
    uint64_t seed = 88172645463325252ull;
    for (int a = 0; a < kValueArrayCount; ++a) {
        for (int32_t line = 0; line < buffers.lines; ++line) {
            double* row = buffers.Row(static_cast<ValueArray>(a), line);
            for (int c = 0; c < buffers.columns[a]; ++c) {
                seed ^= seed << 13;
                seed ^= seed >> 7;
                seed ^= seed << 17;
                row[c] = scales[a] * (1 + static_cast<double>(seed % 9000000) / 1000000);
            }
        }
    }
    TextBuffer text;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string report = WriteValueFiles(buffers, folder, text);
        benchmark::DoNotOptimize(report);
        state.PauseTiming();
        bytes = 0;
        for (const ValueFile& file : kValueFiles) {
            bytes += std::filesystem::file_size(folder / file.fileName);
        }
        DeleteValueFiles(folder);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(bytes) + " bytes");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteValueFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
