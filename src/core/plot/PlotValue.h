#pragma once
// The current value of a plotted quantity and its place in a plot's pixel area. Called by
// the worker, with the plot's lock held, for every curve in every pass: defined here, so
// that the worker's sampling has them inline.

#include "GraphPlot.h"
#include "PlotQuantity.h"
#include "PlotSource.h"
#include "model/PatientModel.h"

#include <cstdint>
#include <limits>

namespace plot_value_detail {

inline const ChamberState* ChamberAt(const PatientModel& patient, int32_t index) {
    switch (index) {
    case compartment::RA:
        return &patient.RA.State;
    case compartment::RV:
        return &patient.RV.State;
    case compartment::LA:
        return &patient.LA.State;
    case compartment::LV:
        return &patient.LV.State;
    default:
        return nullptr;
    }
}

inline double ChamberValue(const ChamberState& chamber, uint32_t type) {
    switch (type) {
    case plot_type::Vm:
        return chamber.Vm;
    case plot_type::CCa:
        return chamber.CCa;
    case plot_type::IK:
        return chamber.IK;
    case plot_type::Ix:
        return chamber.Ix;
    case plot_type::Is:
        return chamber.Is;
    case plot_type::Ist:
        return chamber.Ist;
    default:
        return chamber.INa;
    }
}

// edge + trunc(offset) as a pixel. A value the model let run to infinity or NaN, or an
// empty axis range, has no pixel; it lands far outside the area, where the view clips it,
// instead of an undefined conversion.
inline int32_t ToPixel(int32_t edge, double offset) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    // Within +-2^62 the conversion to an integer is the cut toward zero, exactly, and
    // cheaper than trunc on the processors without its instruction.
    if (offset > -0x1p62 && offset < 0x1p62) {
        const int64_t pixel = static_cast<int64_t>(edge) + static_cast<int64_t>(offset);
        if (pixel > kLowest && pixel <= kHighest) {
            return static_cast<int32_t>(pixel);
        }
        return pixel > 0 ? kHighest : kLowest;
    }
    // Far beyond the area, or not a number.
    return offset > 0 ? kHighest : kLowest;
}

} // namespace plot_value_detail

// The value in model units of quantity type `type` at `index` (a compartment, a
// connection or a chamber's compartment). Time is beats * cyclePeriod + tInCycle; a
// chamber quantity at an index that is no chamber, or an unknown type, is 0.
inline double GetPlotValue(const GraphPlot& plot, const PlotSource& source, uint32_t type,
                           int32_t index) {
    const PatientModel& patient = *source.patient;
    const ModelState& state = patient.Model.State;
    switch (type) {
    case plot_type::Time:
        return plot.beats * source.cyclePeriod + source.tInCycle;
    case plot_type::P:
        return index >= 0 && index < kCompartmentCount ? state.P[index] : 0;
    case plot_type::V:
        return index >= 0 && index < kCompartmentCount ? state.V[index] : 0;
    case plot_type::F:
        return index >= 0 && index < kConnectionCount ? state.F[index] : 0;
    default:
        if (type >= plot_type::Count) {
            return 0;
        }
        const ChamberState* chamber = plot_value_detail::ChamberAt(patient, index);
        return chamber != nullptr ? plot_value_detail::ChamberValue(*chamber, type) : 0;
    }
}

// The column (row) of plotRect at which the plot's x (y) quantity at xIndex (yIndex)
// lies: xMin at left, xMax at right, yMax at top, yMin at bottom, cut toward zero and not
// clamped to the area.
// The column (row) of plotRect at which the value v of the plot's x (y) quantity lies.
inline int32_t ValueToPixelX(const GraphPlot& plot, double v) {
    const PixelRect& r = plot.plotRect;
    const double width = static_cast<double>(r.right) - r.left;
    return plot_value_detail::ToPixel(r.right, width * (v - plot.xMax) / (plot.xMax - plot.xMin));
}

inline int32_t ValueToPixelY(const GraphPlot& plot, double v) {
    const PixelRect& r = plot.plotRect;
    const double height = static_cast<double>(r.top) - r.bottom;
    return plot_value_detail::ToPixel(r.top, height * (v - plot.yMax) / (plot.yMax - plot.yMin));
}

inline int32_t MapToPixelX(const GraphPlot& plot, const PlotSource& source, int32_t xIndex) {
    return ValueToPixelX(plot, GetPlotValue(plot, source, plot.xType, xIndex));
}

inline int32_t MapToPixelY(const GraphPlot& plot, const PlotSource& source, int32_t yIndex) {
    return ValueToPixelY(plot, GetPlotValue(plot, source, plot.yType, yIndex));
}
