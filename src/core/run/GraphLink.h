#pragma once
// One graph window's entry in its worker's list of graphs.

#include "ManualResetEvent.h"
#include "SpinLock.h"
#include "plot/GraphPlot.h"

#include <atomic>
#include <chrono>
#include <cstdint>

struct GraphLink {
    GraphPlot* plot = nullptr;
    // Guards the plot's shared fields; the worker holds it while it samples, hands over a
    // batch or moves the sweep, the window while it changes the plot.
    SpinLock lock;
    // Set: the view has finished with the last batch, so the next may be handed over.
    ManualResetEvent drawn{true};
    // Set by the window when it goes away; never cleared. From then on the worker leaves
    // the plot and the view alone and frees the link.
    std::atomic<int32_t> removal{0};
    // The worker's own: when it handed over the last batch.
    std::chrono::steady_clock::time_point handedOver;
    GraphLink* prev = nullptr;
    GraphLink* next = nullptr; // null only in the list's empty tail

    // The window's last use of its link: sets the removal flag under the lock and
    // releases a worker waiting for the drawn event. The worker may free the link as soon
    // as this returns.
    void MarkRemoved();

    bool Removed() const { return removal.load(std::memory_order_acquire) != 0; }
};
