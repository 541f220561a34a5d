// The two-way mapping between a plot's values and its pixels: there and back again.

#include "plot/PlotMapping.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct MappingCase {
    PixelRect r;
    AxisRanges ranges;
};

// A window's plot area at its default size, a small one and one at pixel ratio 2, over
// time, a pressure range through zero, a volume and a small current.
const MappingCase kCases[] = {
    {{50, 30, 710, 370}, {0, 2.4, -10, 160}},
    {{50, 30, 130, 90}, {0.5, 0.8, 40, 210}},
    {{100, 60, 1888, 1476}, {-3e-6, 7e-6, -1e-9, 4e-9}},
};

TEST(PlotMapping, EveryPixelsValueMapsBackToThatPixel) {
    for (const MappingCase& c : kCases) {
        const PlotMapping map{c.r, c.ranges};
        for (int32_t x = c.r.left; x <= c.r.right; ++x) {
            const double v = map.XAt(x);
            EXPECT_NEAR(map.ColumnAt(v), x, 1e-9) << x;
            // The worker's column is that pixel, or its neighbour toward the right edge
            // when the value falls a rounding short of it.
            EXPECT_LE(std::abs(map.ColumnOf(v) - x), 1) << x;
        }
        for (int32_t y = c.r.top; y <= c.r.bottom; ++y) {
            const double v = map.YAt(y);
            EXPECT_NEAR(map.RowAt(v), y, 1e-9) << y;
            EXPECT_LE(std::abs(map.RowOf(v) - y), 1) << y;
        }
    }
}

TEST(PlotMapping, TheRangesEndsAreTheAreasEdges) {
    for (const MappingCase& c : kCases) {
        const PlotMapping map{c.r, c.ranges};
        EXPECT_EQ(map.ColumnOf(c.ranges.xMax), c.r.right);
        EXPECT_EQ(map.RowOf(c.ranges.yMax), c.r.top);
        EXPECT_EQ(map.XAt(c.r.left), c.ranges.xMin);
        EXPECT_EQ(map.YAt(c.r.top), c.ranges.yMax);
        EXPECT_EQ(map.ColumnAt(c.ranges.xMin), c.r.left);
        EXPECT_EQ(map.RowAt(c.ranges.yMax), c.r.top);
        EXPECT_NEAR(map.XAt(c.r.right), c.ranges.xMax, 1e-12 * (c.ranges.xMax - c.ranges.xMin));
        EXPECT_NEAR(map.YAt(c.r.bottom), c.ranges.yMin, 1e-12 * (c.ranges.yMax - c.ranges.yMin));
    }
}

} // namespace
