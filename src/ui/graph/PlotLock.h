#pragma once
// The lock a graph window's panes take before they change or read the shared fields of the
// window's plot.

#include "plot/GraphPlot.h"
#include "run/graph/GraphLink.h"

#include <mutex>

// The lock of the plot's link while the worker serves the plot: the window sets the link
// at registration and clears it when it lets go. Before and after that no other thread
// reads the plot, and the lock is empty.
inline std::unique_lock<GraphLock> LockPlot(const GraphPlot& plot) {
    return plot.link != nullptr ? std::unique_lock<GraphLock>(plot.link->lock)
                                : std::unique_lock<GraphLock>();
}
