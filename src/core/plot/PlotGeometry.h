#pragma once
// The geometry of a graph window's plot area: where it lies in the view, which display
// values its pixels stand for, the ranges a dragged rectangle zooms to, and the small
// square that marks a phase plot's newest point.

#include "GraphPlot.h"
#include "PlotMapping.h"

#include <cstdint>
#include <optional>

// The view's client area less 50 pixels on the left, 30 at the top, 80 on the right and
// 30 at the bottom; in a view narrower than 400 pixels the right margin, where the x
// axis's name stands, shrinks with it to 45, so that a small tiled window keeps a plot.
PixelRect PlotRectForClient(int32_t width, int32_t height);

// left <= x < right and top <= y < bottom.
bool InPlotArea(const PixelRect& r, int32_t x, int32_t y);
bool IsEmptyArea(const PixelRect& r);

// The display value the column mx (row my) of r stands for on the ranges (model units),
// times the quantity's display factor.
double PointerValueX(const PixelRect& r, const AxisRanges& ranges, int32_t mx, double factor);
double PointerValueY(const PixelRect& r, const AxisRanges& ranges, int32_t my, double factor);

struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The display ranges a rectangle dragged from start to end zooms to, smaller value first
// on each axis whichever way it was dragged; none when start and end lie 10 pixels or less
// apart, or when the rectangle has no width or no height (it would make an axis flat).
std::optional<AxisRanges> ZoomRanges(const PixelRect& r, const AxisRanges& ranges, double xFactor,
                                     double yFactor, PixelPoint start, PixelPoint end);

// floor(v * 10^decimals) / 10^decimals, and the same with ceil.
double RoundDown(double v, int decimals);
double RoundUp(double v, int decimals);

// What the settings form shows of a zoomed range: both ends rounded down to 3 decimals,
// except that a maximum rounding down onto its minimum is rounded up, so that the fields
// never hold an empty range the zoom did not make.
struct ShownRange {
    double min = 0;
    double max = 0;
};
ShownRange ShownZoomRange(double min, double max);

// The 3 x 3 square beside q, on the side of the previous point p: columns q.x + 1 .. q.x + 3
// when p lies right of q, else q.x - 3 .. q.x - 1; rows likewise. The rectangle keeps its
// first corner next to q and is inclusive of its far corner. Only for a q inside the plot
// area, whose neighbours cannot overflow.
PixelRect MarkerRect(GraphPoint p, GraphPoint q);
