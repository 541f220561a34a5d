#include "ServeGraph.h"

#include "CpuRelax.h"
#include "plot/PlotQuantity.h"
#include "plot/PlotValue.h"
#include "run/RunGate.h"
#include "run/WindowTarget.h"

#include <chrono>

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

// A window answers within some tens of microseconds, or a millisecond when it is busy
// painting: the worker looks that long before it sleeps, since a sleeping worker and the
// window that wakes it would each lose more than that to the wake-up.
constexpr std::chrono::microseconds kLookBeforeSleep(1000);

bool DrawnWithin(const ManualResetEvent& drawn, std::chrono::microseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (drawn.IsSet()) {
                return true;
            }
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
    }
}

void WaitForDrawn(GraphLink& link, RunGate* gate) {
    if (link.drawn.IsSet()) {
        return;
    }
    if (gate != nullptr) {
        gate->BeginWait();
    }
    if (!DrawnWithin(link.drawn, kLookBeforeSleep)) {
        link.drawn.Wait();
    }
    if (gate != nullptr) {
        gate->EndWait();
    }
}

} // namespace

// Where the worker waits for the view: the pending area full with whole batches.
int32_t HeldAt(int32_t batchSize) {
    return kGraphPointSlots / batchSize * batchSize;
}

namespace {

// Moves the first batch of the pending points to the ready areas and the rest to the front,
// and posts it; with the link's lock held and the view done with the batch before.
void HandOver(GraphLink& link, int32_t batchSize) {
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
    link.drawn.Reset();
    link.handedOver = std::chrono::steady_clock::now();
    plot.view->Post(WM_GRAPH_BATCH);
}

} // namespace

void ServeGraph(GraphLink& link, const PlotSource& source, int32_t batchSize, RunGate* gate) {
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
        if (count < batchSize) {
            // Half a batch on, with the batch before not drawn yet, the window is asked for
            // its answer by the time the rest of the batch is likely in (as long again as
            // its first half took). A window that takes its messages in on its own time
            // takes them then.
            if (count != before && count == batchSize / 2 && !link.drawn.IsSet()) {
                link.plot->view->Expedite(std::chrono::steady_clock::now() - link.handedOver);
            }
            return;
        }
        if (link.drawn.IsSet()) {
            HandOver(link, batchSize);
            return;
        }
        const int32_t held = HeldAt(batchSize);
        // A whole batch waits for the view, and the worker goes on collecting the next
        // ones meanwhile, as far as the pending area holds them: the view is asked for its
        // answer within as long as the waiting batch took, and at once where the area is full.
        if (count != before && count % batchSize == 0) {
            link.plot->view->Expedite(count == held
                                          ? std::chrono::nanoseconds(0)
                                          : std::chrono::steady_clock::now() - link.handedOver);
        }
        if (count < held) {
            return;
        }
    }
    WaitForDrawn(link, gate);
    const GraphLock::WorkerGuard guard(link.lock);
    // The window may have changed the mapping while the worker waited (a resize, a zoom,
    // new ranges): it then started the batch afresh, and the points counted before the
    // wait are gone.
    if (link.Removed() || link.plot->pendingCount != count) {
        return;
    }
    HandOver(link, batchSize);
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
