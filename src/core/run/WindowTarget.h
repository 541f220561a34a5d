#pragma once
// A window as the worker sees it: something to post a numbered message to and to
// invalidate. The user interface implements it by posting an event to its widget; the
// worker never waits for the window and knows no window class.

#include <chrono>
#include <cstdint>

// A batch of points is in every curve's ready area of the plot (to its graph view).
inline constexpr uint32_t WM_GRAPH_BATCH = 5120;
// The cycle that has just ended has its hemodynamic indices (to the info bar).
inline constexpr uint32_t WM_CYCLE_INDICES = 5121;
// Right after WM_CYCLE_INDICES: the initial volumes can be shown again (to the info bar).
inline constexpr uint32_t WM_CYCLE_VOLUMES = 5122;

class WindowTarget {
public:
    // Queues the message (both of its parameters 0) and returns at once; callable from
    // any thread.
    virtual void Post(uint32_t message) = 0;
    // Marks the whole window for repainting, with its background erased when erase is
    // set; callable from any thread.
    virtual void Invalidate(bool erase) = 0;
    // The worker will need the window's answer to what it has posted within `needed`: a
    // window that takes its messages in on its own time takes them now, unless it looks by
    // then anyway. Callable from any thread.
    virtual void Expedite(std::chrono::nanoseconds needed) { static_cast<void>(needed); }

protected:
    ~WindowTarget() = default;
};
