#include "ServeGraph.h"

#include "CpuRelax.h"
#include "RunGate.h"
#include "WindowTarget.h"
#include "plot/PlotQuantity.h"
#include "plot/PlotValue.h"

#include <chrono>

namespace {

// Adds a point to the pending batch when some curve moved by a pixel since the last one
// (the first point after a hand-over always); returns the points now pending.
int32_t Sample(GraphPlot& plot, const PlotSource& source) {
    const int32_t n = plot.pendingCount;
    bool changed = n == 0;
    // Time is one value for every curve, whatever its index: its pixel is mapped once.
    const bool timeOnX = plot.xType == plot_type::Time;
    const bool timeOnY = plot.yType == plot_type::Time;
    const int32_t timeX = timeOnX ? MapToPixelX(plot, source, 0) : 0;
    const int32_t timeY = timeOnY ? MapToPixelY(plot, source, 0) : 0;
    for (GraphCurve& curve : plot.curves) {
        GraphPoint& point = curve.pending[n];
        if (CurveColor(curve) == kNoPointsColor) {
            point.x = -1;
            continue;
        }
        point.x = timeOnX ? timeX : MapToPixelX(plot, source, curve.xIndex);
        point.y = timeOnY ? timeY : MapToPixelY(plot, source, curve.yIndex);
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
        count = Sample(*link.plot, source);
        // Half a batch on, with the batch before not drawn yet, the window is asked for its
        // answer by the time the rest of the batch is likely in (as long again as its first
        // half took); a whole batch on, at once, as the worker is about to wait. A window
        // that takes its messages in on its own time takes them then.
        if (count != before && (count == batchSize / 2 || count == batchSize) &&
            !link.drawn.IsSet()) {
            const auto needed = count == batchSize
                                    ? std::chrono::nanoseconds(0)
                                    : std::chrono::steady_clock::now() - link.handedOver;
            link.plot->view->Expedite(needed);
        }
    }
    if (count != batchSize || link.Removed()) {
        return;
    }
    WaitForDrawn(link, gate);
    const GraphLock::WorkerGuard guard(link.lock);
    if (link.Removed()) {
        return;
    }
    GraphPlot& plot = *link.plot;
    // The window may have changed the mapping while the worker waited (a resize, a zoom,
    // new ranges): it then started the batch afresh, and the points counted before the
    // wait are gone.
    if (plot.pendingCount != count) {
        return;
    }
    for (GraphCurve& curve : plot.curves) {
        for (int32_t i = 0; i < count; ++i) {
            curve.ready[i] = curve.pending[i];
        }
    }
    plot.pendingCount = 0;
    link.drawn.Reset();
    link.handedOver = std::chrono::steady_clock::now();
    plot.view->Post(WM_GRAPH_BATCH);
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
