/*
 * Turns the lesson presets into graph presets and opens a graph window from one. The list is
 * converted once and then shared; opening hands a preset's types and curves to OpenGraphWindow,
 * then adjusts the window that comes back. Only a plot over time has its x range worked out from
 * the patient's rate.
 */
#include "GraphPresets.h"

#include "document/CPacientDoc.h"
#include "graph/CGrafFrame.h"
#include "graph/CGrafView.h"
#include "graph/CInputView.h"
#include "graph/OpenGraphWindow.h"
#include "plot/GraphPlot.h"
#include "plot/PlotQuantity.h"
#include "study/Lesson.h"

#include <algorithm>
#include <cmath>

const std::vector<GraphPreset>& GraphPresets() {
    // Built on the first call and kept until the program ends, so references to its presets stay
    // valid.
    static const std::vector<GraphPreset> presets = [] {
        std::vector<GraphPreset> all;
        for (const LessonPreset& preset : LessonPresets()) {
            GraphPreset& graph = all.emplace_back();
            graph.name = QString::fromStdString(preset.name);
            graph.xType = preset.xType;
            graph.yType = preset.yType;
            for (const LessonCurve& curve : preset.curves) {
                graph.curves.emplace_back(curve.xIndex, curve.yIndex);
            }
        }
        return all;
    }();
    return presets;
}

CGrafFrame* OpenGraphPreset(CPacientDoc& doc, const GraphPreset& preset, bool blackBackground,
                            bool classroom, QMdiArea& area, DocumentInfoBar* infoBar) {
    CGrafFrame* frame =
        OpenGraphWindow(doc, static_cast<int>(preset.xType), static_cast<int>(preset.yType),
                        blackBackground, area, infoBar, preset.curves, classroom);
    if (frame != nullptr) {
        const double frequency = doc.Model().Active.Frequency;
        // Without a positive rate there is no period to compute, and the ranges from
        // OpenGraphWindow stay.
        if (preset.xType == plot_type::Time && frequency > 0) {
            // The sweep holds whole beats at the patient's rate, so its curves join up.
            const double period = 60.0 / frequency;
            // At a rate of 75 a beat lasts 60 / 75 = 0.8; three beats, say, would make the sweep
            // 2.4.
            const double sweep = PresetBeats(period) * period;
            frame->View()->Remap([sweep](GraphPlot& plot) {
                plot.xMin = 0;
                plot.xMax = sweep;
            });
            // The form takes the y limits scaled by the display factor, the time limits as they
            // are.
            const GraphPlot& plot = frame->Plot();
            frame->Form()->SetAxes(0, sweep, plot.yMin * DisplayFactor(plot.yType),
                                   plot.yMax * DisplayFactor(plot.yType));
        }
        frame->View()->FitAfterFirstSweep();
        // The preset has set the curves and the fit the axes: the plot gets the window.
        frame->Form()->SetCollapsed(true);
    }
    return frame;
}
