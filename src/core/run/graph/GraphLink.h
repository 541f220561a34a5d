#pragma once
// One graph window's entry in its worker's list of graphs.

#include "GraphLock.h"
#include "ManualResetEvent.h"
#include "plot/GraphPlot.h"

#include <atomic>
#include <chrono>
#include <cstdint>

// Laid out so that what the worker writes in every pass, what it only reads, and what the
// window writes for every batch lie on cache lines of their own: a line both write moves
// between their processors, and the worker would wait for it in the next pass.
struct GraphLink {
    GraphPlot* plot = nullptr;
    // Set by the window when it goes away; never cleared. From then on the worker leaves
    // the plot and the view alone and frees the link.
    std::atomic<int32_t> removal{0};
    GraphLink* prev = nullptr;
    GraphLink* next = nullptr; // null only in the list's empty tail
    // Guards the plot's shared fields; the worker holds it while it samples, hands over a
    // batch or moves the sweep, the window while it changes the plot.
    alignas(64) GraphLock lock;
    // The worker's own: when it handed over the last batch.
    std::chrono::steady_clock::time_point handedOver;
    // Set: the view has finished with the last batch, so the next may be handed over.
    alignas(64) ManualResetEvent drawn{true};

    // The window's last use of its link: sets the removal flag under the lock and
    // releases a worker waiting for the drawn event. The worker may free the link as soon
    // as this returns.
    void MarkRemoved();

    bool Removed() const { return removal.load(std::memory_order_acquire) != 0; }
};
