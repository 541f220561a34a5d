#pragma once
// The two-way mapping between a plot's axis ranges and its pixel area: where a value is
// drawn, and which value a pixel stands for. Everything that maps between the two does it
// here: the worker placing its points, the view drawing its curves and axes, the pointer's
// values and the zoom. Defined inline: the worker maps every curve in every pass.

#include "GraphPlot.h"

#include <cstdint>
#include <limits>

// Axis ranges, in model or in display units as the caller says.
struct AxisRanges {
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    double yMax = 0;
};

namespace plot_value_detail {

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

// xMin at the left edge of r, xMax at its right edge, yMax at the top, yMin at the bottom.
struct PlotMapping {
    PixelRect r;
    AxisRanges ranges;

    static PlotMapping Of(const GraphPlot& plot) {
        return PlotMapping{plot.plotRect, AxisRanges{plot.xMin, plot.xMax, plot.yMin, plot.yMax}};
    }

    // The column (row) the value lies in, counted from the right (top) edge so that xMax
    // (yMax) is that edge exactly; cut toward zero and not clamped to the area. The worker's
    // points, which the view draws pixel by pixel.
    int32_t ColumnOf(double x) const {
        const double width = static_cast<double>(r.right) - r.left;
        return plot_value_detail::ToPixel(r.right,
                                          width * (x - ranges.xMax) / (ranges.xMax - ranges.xMin));
    }
    int32_t RowOf(double y) const {
        const double height = static_cast<double>(r.top) - r.bottom;
        return plot_value_detail::ToPixel(r.top,
                                          height * (y - ranges.yMax) / (ranges.yMax - ranges.yMin));
    }

    // The same place unrounded, counted from the left (top) edge: the view's lines through
    // the values, drawn smooth at any pixel ratio.
    double ColumnAt(double x) const {
        return r.left + (x - ranges.xMin) / (ranges.xMax - ranges.xMin) *
                            (static_cast<double>(r.right) - r.left);
    }
    double RowAt(double y) const {
        return r.top + (ranges.yMax - y) / (ranges.yMax - ranges.yMin) *
                           (static_cast<double>(r.bottom) - r.top);
    }

    // Back: the value the column mx (row my) stands for.
    double XAt(int32_t mx) const {
        const double offset = static_cast<double>(r.left) - mx;
        const double width = static_cast<double>(r.left) - r.right;
        return (ranges.xMax - ranges.xMin) * offset / width + ranges.xMin;
    }
    double YAt(int32_t my) const {
        const double offset = static_cast<double>(my) - r.top;
        const double height = static_cast<double>(r.top) - r.bottom;
        return (ranges.yMax - ranges.yMin) * offset / height + ranges.yMax;
    }
};
