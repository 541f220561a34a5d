/*
 * Collects the points of a running sweep and, when the caller says it was whole, moves them aside
 * as the sweep that LastWhole hands out and ExtremesOf can measure.
 */
#include "SweepRecord.h"

#include <algorithm>

void SweepRecord::Clear() {
    m_current.clear();
    // The count of whole sweeps is not reset, so the next one kept still changes it.
    m_whole.clear();
}

void SweepRecord::NextSweep(bool previousWasWhole) {
    if (previousWasWhole && !m_current.empty()) {
        m_whole = std::move(m_current);
        ++m_wholeSweeps;
    }
    // Also needed after the move, which leaves the vector's contents unspecified.
    m_current.clear();
}

void SweepRecord::Add(size_t position, const CurveTrace& curve, TracePoint point) {
    if (m_current.size() <= position) {
        // Adding at position 2 first leaves 0 and 1 as traces without points.
        m_current.resize(position + 1);
    }
    CurveTrace& trace = m_current[position];
    if (trace.points.empty()) {
        trace.xIndex = curve.xIndex;
        trace.yIndex = curve.yIndex;
    }
    trace.color = curve.color;
    trace.points.push_back(point);
}

const std::vector<CurveTrace>& SweepRecord::LastWhole() const {
    return m_whole.empty() ? m_current : m_whole;
}

std::optional<TraceExtremes> ExtremesOf(const std::vector<CurveTrace>& traces) {
    std::optional<TraceExtremes> extremes;
    for (const CurveTrace& trace : traces) {
        for (const TracePoint& p : trace.points) {
            if (!extremes) {
                extremes = TraceExtremes{{p.x, p.x}, {p.y, p.y}};
                continue;
            }
            extremes->x.min = std::min(extremes->x.min, p.x);
            extremes->x.max = std::max(extremes->x.max, p.x);
            extremes->y.min = std::min(extremes->y.min, p.y);
            extremes->y.max = std::max(extremes->y.max, p.y);
        }
    }
    return extremes;
}
