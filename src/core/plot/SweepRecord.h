#pragma once
// The values a graph window's curves showed, kept in model units so that they outlive a
// change of the axes: those of the sweep being drawn, and those of the last whole sweep
// (a time plot's pass from the left edge to the right, a phase plot's heart cycle). The
// window fits its axes to them and freezes them as a reference.

#include "PlotFit.h"

#include <cstdint>
#include <optional>
#include <vector>

struct TracePoint {
    double x = 0; // model units
    double y = 0;
};

struct CurveTrace {
    int32_t xIndex = 0;
    int32_t yIndex = 0;
    uint32_t color = 0; // 0x00BBGGRR as the curve had it
    std::vector<TracePoint> points;
};

class SweepRecord {
public:
    // Drops both sweeps; the next one starts part way and so is not whole.
    void Clear();
    // Starts a new sweep; the one before becomes the last whole sweep if it was whole.
    void NextSweep(bool previousWasWhole);
    // The curve at `position` of the current sweep, created as it is first added to.
    void Add(size_t position, const CurveTrace& curve, TracePoint point);

    const std::vector<CurveTrace>& Current() const { return m_current; }
    bool HasWholeSweep() const { return !m_whole.empty(); }
    // How many whole sweeps have been kept so far: a new one changes it.
    uint64_t WholeSweeps() const { return m_wholeSweeps; }
    // The last whole sweep, or the current one while there is none.
    const std::vector<CurveTrace>& LastWhole() const;

private:
    std::vector<CurveTrace> m_current;
    std::vector<CurveTrace> m_whole;
    uint64_t m_wholeSweeps = 0;
};

// The extremes of the traces' values, x and y; none when they hold no point.
struct TraceExtremes {
    ValueSpan x;
    ValueSpan y;
};
std::optional<TraceExtremes> ExtremesOf(const std::vector<CurveTrace>& traces);
