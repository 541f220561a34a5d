/*
 * Pure pixel and value arithmetic for a plot, with no state kept between calls. A client size
 * gives the plot area, and pointer positions in it become axis values multiplied by a factor. A
 * zoom drag reads both its corners that way, so its ranges come out already scaled.
 */
#include "PlotGeometry.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>

PixelRect PlotRectForClient(int32_t width, int32_t height) {
    // A client 300 wide ends the area at 240; at 95 or less it is empty, which IsEmptyArea
    // detects.
    return PixelRect{50, 30, width - std::clamp(width / 5, 45, 80), height - 30};
}

bool InPlotArea(const PixelRect& r, int32_t x, int32_t y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

bool IsEmptyArea(const PixelRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

double PointerValueX(const PixelRect& r, const AxisRanges& ranges, int32_t mx, double factor) {
    return PlotMapping{r, ranges}.XAt(mx) * factor;
}

double PointerValueY(const PixelRect& r, const AxisRanges& ranges, int32_t my, double factor) {
    return PlotMapping{r, ranges}.YAt(my) * factor;
}

std::optional<AxisRanges> ZoomRanges(const PixelRect& r, const AxisRanges& ranges, double xFactor,
                                     double yFactor, PixelPoint start, PixelPoint end) {
    const double dx = static_cast<double>(end.x) - start.x;
    const double dy = static_cast<double>(end.y) - start.y;
    // A drag along one axis would give the other a range of zero length.
    if (std::sqrt(dx * dx + dy * dy) <= 10 || dx == 0 || dy == 0) {
        return std::nullopt;
    }
    const double x1 = PointerValueX(r, ranges, start.x, xFactor);
    const double x2 = PointerValueX(r, ranges, end.x, xFactor);
    const double y1 = PointerValueY(r, ranges, start.y, yFactor);
    const double y2 = PointerValueY(r, ranges, end.y, yFactor);
    return AxisRanges{std::fmin(x1, x2), std::fmax(x1, x2), std::fmin(y1, y2), std::fmax(y1, y2)};
}

double RoundDown(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(v * scale) / scale;
}

double RoundUp(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::ceil(v * scale) / scale;
}

ShownRange ShownZoomRange(double min, double max) {
    ShownRange shown{RoundDown(min, 3), RoundDown(max, 3)};
    // Rounding down can merge the ends: 0.0012 and 0.0018 both give 0.001, so the maximum becomes
    // 0.002.
    if (shown.max <= shown.min && max > min) {
        shown.max = RoundUp(max, 3);
    }
    return shown;
}

PixelRect MarkerRect(GraphPoint p, GraphPoint q) {
    const int32_t dx = p.x > q.x ? 1 : -1;
    const int32_t dy = p.y > q.y ? 1 : -1;
    // Where p is not beyond q the edges run backwards: q (10, 10) with p (5, 20) gives left 9,
    // right 7.
    return PixelRect{q.x + dx, q.y + dy, q.x + 3 * dx, q.y + 3 * dy};
}
