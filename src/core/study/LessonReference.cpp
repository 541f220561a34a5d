#include "LessonReference.h"

#include "SettlePatient.h"
#include "model/RunPass.h"
#include "plot/CurveColor.h"
#include "plot/PlotQuantity.h"
#include "plot/PlotValue.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// About how far apart the kept points lie: a few hundred to a beat, finer than a
// window's pixels and far coarser than the model's steps.
constexpr double kSampleSeconds = 1e-3;
// A reference is saved with the lesson, whose file holds so many points a trace at most
// (the first, one a sample and the beat's end): a longer axis gets the whole beats that
// fit, and a beat longer than that is sampled more sparsely. So a lesson's axis costs
// neither unbounded memory nor time.
constexpr size_t kSamples = kLessonTracePoints - 3;
constexpr double kMostSeconds = kSamples * kSampleSeconds;

// The whole beats a time axis of that length shows, as its sweep runs: a beat begun
// within the axis is drawn to its edge.
int BeatsOnAxis(double axisSeconds, double period) {
    if (!(axisSeconds > 0)) {
        return PresetBeats(period);
    }
    const double most = std::max(1.0, std::floor(kMostSeconds / period));
    return static_cast<int>(std::clamp(std::ceil(axisSeconds / period - 1e-9), 1.0, most));
}

} // namespace

std::vector<CurveTrace> ScenarioReferenceTraces(const Scenario& scenario,
                                                const LessonWindow& window, double timeAxisSeconds,
                                                std::string& error) {
    auto patient = std::make_unique<PatientModel>();
    if (error = ApplyScenario(scenario, *patient); !error.empty()) {
        return {};
    }
    patient->TakeEditedParameters();
    const PointOutcome outcome =
        SettlePatient(*patient, SettleRequest{scenario.settleTolerance, scenario.settleLimit});
    if (!outcome.refusal.empty()) {
        error = scenario.name + ": " + outcome.refusal;
        return {};
    }
    if (outcome.firstNonFiniteCycle != 0 || !outcome.settled) {
        error = scenario.name + (outcome.firstNonFiniteCycle != 0
                                     ? ": its values stopped being finite"
                                     : ": it did not settle within " +
                                           std::to_string(scenario.settleLimit) + " beats");
        return {};
    }

    // The window's plot as the worker serves it, to read the values through the same
    // function.
    GraphPlot plot;
    plot.xType = window.xType;
    plot.yType = window.yType;
    const bool timePlot = window.xType == plot_type::Time || window.yType == plot_type::Time;
    const double period = patient->Model.State.CycleLength;
    const int beats = timePlot ? BeatsOnAxis(timeAxisSeconds, period) : 1;
    const double span = timePlot && timeAxisSeconds > 0 ? std::min(timeAxisSeconds, beats * period)
                                                        : beats * period;
    const double interval = std::max(kSampleSeconds, span / kSamples);

    std::vector<CurveTrace> traces;
    for (size_t i = 0; i < window.curves.size(); ++i) {
        const LessonCurve& curve = window.curves[i];
        traces.push_back({curve.xIndex, curve.yIndex, DefaultCurveColor(static_cast<int>(i)), {}});
        traces.back().points.reserve(static_cast<size_t>(span / interval) + 3);
    }
    const auto sample = [&](double tInCycle) {
        const PlotSource source{patient.get(), period, tInCycle};
        for (CurveTrace& trace : traces) {
            trace.points.push_back({GetPlotValue(plot, source, plot.xType, trace.xIndex),
                                    GetPlotValue(plot, source, plot.yType, trace.yIndex)});
        }
    };
    EnterRunLoop(*patient);
    sample(0); // the state the first beat starts from
    double next = interval;
    for (int beat = 0; beat < beats; ++beat) {
        plot.beats = beat;
        for (bool ended = false; !ended;) {
            ended = RunModelPass(*patient).cycleEnded;
            const double tInCycle = std::min(patient->Model.State.Time, period);
            const double t = beat * period + tInCycle;
            if (t > span) {
                return traces;
            }
            if (t >= next || (ended && beat + 1 == beats)) {
                sample(tInCycle);
                next = std::floor(t / interval + 1) * interval;
            }
        }
    }
    return traces;
}
