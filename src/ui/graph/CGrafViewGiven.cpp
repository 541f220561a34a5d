// What a view takes as given rather than from its own curves: a reference and ranges kept
// in a file, shown as they were kept.

#include "CGrafView.h"

#include "plot/GraphPlot.h"
#include "plot/PlotQuantity.h"

void CGrafView::SetReference(std::vector<CurveTrace> traces, const QString& name) {
    std::erase_if(traces, [](const CurveTrace& trace) { return trace.points.empty(); });
    if (traces.empty()) {
        ClearReference();
        return;
    }
    m_reference = std::move(traces);
    m_referenceName = name;
    Redraw();
    RefreshLegend();
    update();
}

void CGrafView::SetUserRanges(const AxisRanges& ranges) {
    if (m_pPlot == nullptr) {
        return;
    }
    // As if typed: kept to the bit at every size, neither fitted nor widened.
    m_bFitPending = false;
    ForgetChosenRanges();
    Remap([&](GraphPlot& plot) {
        plot.xMin = ranges.xMin;
        plot.xMax = ranges.xMax;
        plot.yMin = ranges.yMin;
        plot.yMax = ranges.yMax;
    });
    const Shown shown = LockedShown();
    const double fx = DisplayFactor(shown.xType);
    const double fy = DisplayFactor(shown.yType);
    emit Zoomed(ranges.xMin * fx, ranges.xMax * fx, ranges.yMin * fy, ranges.yMax * fy);
}
