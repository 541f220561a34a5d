// What live graph windows cost the simulation: a patient runs for a while of wall-clock
// time in a real Qt event loop (offscreen) with four graph windows drawing every batch
// (a sweep of the left-ventricular and aortic pressures, a pressure-volume loop, a flow
// sweep and a membrane-potential sweep), and again with no window. The figure is the
// ratio of the passes per second of the two.

#include "QtBenchmarkMain.h"

#include "document/CPacientDoc.h"
#include "graph/CGrafFrame.h"
#include "graph/GraphPresets.h"
#include "graph/OpenGraphWindow.h"
#include "plot/CurveColor.h"
#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kLV = 7;
constexpr int kAorta = 8;
constexpr int kMitral = 6; // the LA->LV connection

struct Window {
    uint32_t xType;
    uint32_t yType;
    std::vector<std::pair<int, int>> curves;
};

void AddCurves(CGrafFrame& frame, const Window& window) {
    GraphPlot& plot = frame.Plot();
    const auto lock = frame.LockPlot();
    for (const auto& [x, y] : window.curves) {
        GraphCurve curve;
        curve.xIndex = x;
        curve.yIndex = y;
        curve.color = DefaultCurveColor(static_cast<int>(plot.curves.size()));
        plot.curves.push_back(curve);
    }
}

// Passes the patient's worker has run: simulated time over the step length.
double Passes(CPacientDoc& doc) {
    const ModelState& state = doc.Model().State;
    return (state.CycleStartTime + state.Time) / kRunStepLength;
}

// Runs the patients for `seconds` of wall-clock time in the event loop, once the windows
// have shown; the seconds they ran.
double RunFor(double seconds, std::initializer_list<CPacientDoc*> docs) {
    QCoreApplication::processEvents();
    for (CPacientDoc* doc : docs) {
        doc->Resume();
    }
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    for (CPacientDoc* doc : docs) {
        doc->Pause();
    }
    return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

// Runs the patient with the windows for `seconds` of wall-clock time in the event loop;
// passes per second. The four presets instead of the windows where presets is set.
double PassesPerSecond(const std::vector<Window>& windows, double seconds, bool presets = false) {
    auto doc = CPacientDoc::CreateNew();
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    std::vector<CGrafFrame*> frames;
    for (const Window& window : windows) {
        CGrafFrame* frame = OpenGraphWindow(*doc, static_cast<int>(window.xType),
                                            static_cast<int>(window.yType), true, area);
        AddCurves(*frame, window);
        frames.push_back(frame);
    }
    for (size_t p = 0; presets && p < GraphPresets().size(); ++p) {
        frames.push_back(OpenGraphPreset(*doc, GraphPresets()[p], true, false, area));
    }
    // The run first: the operands of a division may be evaluated in either order.
    const double elapsed = RunFor(seconds, {doc.get()});
    const double rate = Passes(*doc) / elapsed;
    ReleaseGraphWindows(*doc);
    doc.reset();
    for (CGrafFrame* frame : frames) {
        delete frame;
    }
    return rate;
}

// The two rates at once: a patient with the four presets open and one without any run side
// by side for `seconds` of wall-clock time, so that a change of the processor's speed
// meanwhile falls on both. {with the presets, without} in passes per second.
std::pair<double, double> PassesPerSecondBeside(double seconds) {
    auto bare = CPacientDoc::CreateNew();
    auto shown = CPacientDoc::CreateNew();
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    std::vector<CGrafFrame*> frames;
    for (const GraphPreset& preset : GraphPresets()) {
        frames.push_back(OpenGraphPreset(*shown, preset, true, false, area));
    }
    const double elapsed = RunFor(seconds, {shown.get(), bare.get()});
    const std::pair<double, double> rates{Passes(*shown) / elapsed, Passes(*bare) / elapsed};
    ReleaseGraphWindows(*shown);
    shown.reset();
    bare.reset();
    for (CGrafFrame* frame : frames) {
        delete frame;
    }
    return rates;
}

const std::vector<Window> kFourWindows = {
    {plot_type::Time, plot_type::P, {{0, kLV}, {0, kAorta}}},
    {plot_type::V, plot_type::P, {{kLV, kLV}}},
    {plot_type::Time, plot_type::F, {{0, kMitral}}},
    {plot_type::Time, plot_type::Vm, {{0, kLV}}},
};

// Runs without windows and with them, in turn, 2 s each, and reports both rates and their
// ratio. The order changes from one iteration to the next: of two bare patients run one
// after the other, the second ran up to 10 % slower here (0.90 to 1.00 of the first), which
// would otherwise fall on the windows every time.
void AgainstNone(benchmark::State& state, const std::vector<Window>& windows, bool presets) {
    constexpr double kSeconds = 2.0;
    double none = 0;
    double four = 0;
    bool noneFirst = true;
    for (auto _ : state) {
        if (noneFirst) {
            none += PassesPerSecond({}, kSeconds);
        }
        four += PassesPerSecond(windows, kSeconds, presets);
        if (!noneFirst) {
            none += PassesPerSecond({}, kSeconds);
        }
        noneFirst = !noneFirst;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["passes_per_s_none"] = none / runs;
    state.counters["passes_per_s_four"] = four / runs;
    state.counters["ratio"] = four / none;
}

void BM_FourLiveGraphWindowsAgainstNone(benchmark::State& state) {
    AgainstNone(state, kFourWindows, false);
}

BENCHMARK(BM_FourLiveGraphWindowsAgainstNone)->Iterations(4)->Unit(benchmark::kSecond);

// The lesson's windows: the four presets, live, fitted once their first sweep is drawn.
void BM_FourLivePresetWindowsAgainstNone(benchmark::State& state) {
    AgainstNone(state, {}, true);
}

BENCHMARK(BM_FourLivePresetWindowsAgainstNone)->Iterations(4)->Unit(benchmark::kSecond);

// The same windows against a patient without any that runs at the same time, on another
// processor: steadier where the processor's speed changes from one second to the next
// (a virtual machine on a shared host), where three processors are free.
void BM_FourLivePresetWindowsBesideNone(benchmark::State& state) {
    double shown = 0;
    double bare = 0;
    for (auto _ : state) {
        const auto [withWindows, without] = PassesPerSecondBeside(2.0);
        shown += withWindows;
        bare += without;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["passes_per_s_none"] = bare / runs;
    state.counters["passes_per_s_four"] = shown / runs;
    state.counters["ratio"] = shown / bare;
}

BENCHMARK(BM_FourLivePresetWindowsBesideNone)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
