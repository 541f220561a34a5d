#pragma once
// The plotting state of one graph window and its curves. Shared by the simulation worker,
// which samples the curves into batches of pixel points, and the window, which draws
// them and edits the plot; the fields marked "guarded" change only under the lock of the
// plot's GraphLink.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

struct GraphLink;
class WindowTarget;

// Slots of a curve's ready and pending batches; the worker's batch size never exceeds it.
inline constexpr int kGraphPointSlots = 30;

// The colour of a curve that collects no points.
inline constexpr uint32_t kNoPointsColor = 0xFFFFFFFF;

struct GraphPoint {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const GraphPoint&, const GraphPoint&) = default;
};

// The model's values a point was mapped from, in model units.
struct GraphValue {
    double x = 0;
    double y = 0;
};

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct GraphCurve {
    int32_t xIndex = 0; // 0 in a time plot
    int32_t yIndex = 0;
    // 0x00BBGGRR, or kNoPointsColor. Changed by the window without the plot's lock, so
    // read and write it through CurveColor and SetCurveColor.
    uint32_t color = 0;
    std::array<GraphPoint, kGraphPointSlots> ready{};   // the batch handed to the view
    std::array<GraphPoint, kGraphPointSlots> pending{}; // the batch the worker fills
    // The values of the points of ready and pending, slot for slot: what the window keeps
    // of its curves and writes to a value file, exact where the pixels are not.
    std::array<GraphValue, kGraphPointSlots> readyValues{};
    std::array<GraphValue, kGraphPointSlots> pendingValues{};
    PixelRect marker; // newest point's square, phase plots
};

inline uint32_t CurveColor(const GraphCurve& curve) {
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(curve.color))
        .load(std::memory_order_relaxed);
}

inline void SetCurveColor(GraphCurve& curve, uint32_t color) {
    std::atomic_ref<uint32_t>(curve.color).store(color, std::memory_order_relaxed);
}

struct GraphPlot {
    GraphLink* link = nullptr;    // the window's entry in the worker's list, set at registration
    WindowTarget* view = nullptr; // receives the finished batches
    PixelRect plotRect;           // guarded; plot area in view client pixels
    double xMin = 0;              // guarded; axis ranges in model units
    double xMax = 0;
    double yMin = 0;
    double yMax = 0;
    uint32_t xType = 0; // guarded; plot quantity types, 0 is time
    uint32_t yType = 0;
    std::vector<GraphCurve> curves; // guarded; in the order they were added
    int32_t beats = 0;              // guarded; cycles completed since a time plot's left edge
    // guarded; points collected in every curve's pending batch. Written by the worker every
    // few passes: on a cache line of its own, apart from the fields the window reads for
    // every batch.
    alignas(64) int32_t pendingCount = 0;
};
