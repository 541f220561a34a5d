#include "ServeGraph.h"

#include "ViewPacing.h"
#include "plot/PlotQuantity.h"
#include "plot/PlotValue.h"
#include "run/WindowTarget.h"

// Where the worker waits for the view: the pending area full with whole batches.
int32_t HeldAt(int32_t batchSize) {
    return kGraphPointSlots / batchSize * batchSize;
}

namespace {

// Adds a point to the pending points when some curve moved by a pixel since the last one
// (the first point of a batch always); returns the points now pending.
int32_t Sample(GraphPlot& plot, const PlotSource& source, int32_t batchSize) {
    const int32_t n = plot.pendingCount;
    // A batch begins where the one before it ends, handed over or not: the points are
    // those of a worker that waited for every batch. (The division only while one waits.)
    bool changed = n == 0 || (n >= batchSize && n % batchSize == 0);
    // Time is one value for every curve, whatever its index: its pixel is mapped once.
    const bool timeOnX = plot.xType == plot_type::Time;
    const bool timeOnY = plot.yType == plot_type::Time;
    const double time = timeOnX || timeOnY ? GetPlotValue(plot, source, plot_type::Time, 0) : 0;
    const PlotMapping map = PlotMapping::Of(plot);
    const int32_t timeX = timeOnX ? map.ColumnOf(time) : 0;
    const int32_t timeY = timeOnY ? map.RowOf(time) : 0;
    for (GraphCurve& curve : plot.curves) {
        GraphPoint& point = curve.pending[n];
        if (CurveColor(curve) == kNoPointsColor) {
            point.x = -1;
            continue;
        }
        GraphValue& value = curve.pendingValues[n];
        value.x = timeOnX ? time : GetPlotValue(plot, source, plot.xType, curve.xIndex);
        value.y = timeOnY ? time : GetPlotValue(plot, source, plot.yType, curve.yIndex);
        point.x = timeOnX ? timeX : map.ColumnOf(value.x);
        point.y = timeOnY ? timeY : map.RowOf(value.y);
        if (!changed) {
            changed = point != curve.pending[n - 1];
        }
    }
    if (changed) {
        plot.pendingCount = n + 1;
    }
    return plot.pendingCount;
}

// The pending area holds no further point: the worker can only wait for the view.
bool PendingAreaFull(int32_t count, int32_t batchSize) {
    return count >= batchSize && count >= HeldAt(batchSize);
}

// Moves the first batch of the pending points to the ready areas and the rest to the front,
// and hands it to the view; with the link's lock held and the view done with the batch
// before.
void HandOverFirstBatch(GraphLink& link, int32_t batchSize, ViewPacing& pacing) {
    GraphPlot& plot = *link.plot;
    const int32_t count = plot.pendingCount;
    for (GraphCurve& curve : plot.curves) {
        for (int32_t i = 0; i < batchSize; ++i) {
            curve.ready[i] = curve.pending[i];
            curve.readyValues[i] = curve.pendingValues[i];
        }
        for (int32_t i = batchSize; i < count; ++i) {
            curve.pending[i - batchSize] = curve.pending[i];
            curve.pendingValues[i - batchSize] = curve.pendingValues[i];
        }
    }
    plot.pendingCount = count - batchSize;
    pacing.PostBatch();
}

} // namespace

void ServeGraph(GraphLink& link, const PlotSource& source, int32_t batchSize, RunGate* gate) {
    ViewPacing pacing(link);
    int32_t count = 0;
    {
        const GraphLock::WorkerGuard guard(link.lock);
        // The window flags its link under this lock before its plot goes away, so a
        // clear flag seen here keeps the plot alive until the lock is released.
        if (link.Removed()) {
            return;
        }
        const int32_t before = link.plot->pendingCount;
        count = Sample(*link.plot, source, batchSize);
        if (count >= batchSize && pacing.Drawn()) {
            HandOverFirstBatch(link, batchSize, pacing);
            return;
        }
        // Otherwise the worker goes on collecting, batch after batch, and waits only where
        // the pending area holds no more.
        if (count != before) {
            pacing.Collected(count, batchSize);
        }
        if (!PendingAreaFull(count, batchSize)) {
            return;
        }
    }
    pacing.WaitUntilDrawn(gate);
    const GraphLock::WorkerGuard guard(link.lock);
    // The window may have changed the mapping while the worker waited (a resize, a zoom,
    // new ranges): it then started the batch afresh, and the points counted before the
    // wait are gone.
    if (link.Removed() || link.plot->pendingCount != count) {
        return;
    }
    HandOverFirstBatch(link, batchSize, pacing);
}

void UpdateSweep(GraphLink& link, const SweepChange& change) {
    const GraphLock::WorkerGuard guard(link.lock);
    if (link.Removed()) {
        return;
    }
    GraphPlot& plot = *link.plot;
    const bool timeOnX = plot.xType == plot_type::Time;
    if (!timeOnX && plot.yType != plot_type::Time) {
        return;
    }
    plot.beats += 1;
    double& span = timeOnX ? plot.xMax : plot.yMax;
    if (change.newRate) {
        span = change.newPeriod;
        // Points collected on the old time axis would land on the wrong columns.
        plot.pendingCount = 0;
        plot.view->Invalidate(true);
    }
    if (plot.beats * change.period >= span) {
        plot.beats = 0;
    }
}
